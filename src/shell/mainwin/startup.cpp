/*
 * Starts the IDE. RunKyvorIde first checks that a display can be reached, builds QApplication
 * while TStartupMessages holds Qt's messages, installs the Qt dialog service and a clock pump,
 * then lets TKyProgram make the windows and run the event loop. TKyProgram owns the forms in one
 * Forms struct, made in a fixed order by CreateForms and wired to the main window through TKyForms
 * and the editor's callbacks. TKyEditPages adapts the editor to IEditorPages. The dialog service
 * and pump are taken back before the status is returned.
 */
#include "shell/mainwin/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QtGlobal>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/dialogs.h"
#include "chip/chiploader.h"
#include "debugwin/debugwins.h"
#include "engine/ky_up.h"
#include "link/pod_protocol.h"
#include "shell/editor/editor.h"
#include "shell/editor/editorlink.h"
#include "shell/editor/richedit.h"
#include "shell/mainwin/base_form.h"
#include "shell/mainwin/error_list.h"
#include "shell/mainwin/main_window.h"
#include "shell/mainwin/message_form.h"
#include "shell/mainwin/qt_dialogs.h"
#include "shell/mainwin/qt_translation.h"
#include "shell/mainwin/revision_viewer.h"
#include "shell/mainwin/views.h"
#include "shell/options/options_dialog.h"

namespace kyvor {

namespace {

// The editor's pages as the main window uses them.
class TKyEditPages final : public IEditorPages {
 public:
  // Holds a reference, so the editor must outlive it; in Forms, pages is declared last and so
  // destroyed first.
  explicit TKyEditPages(TKy_EDIT& ed) : ed_(ed) {}
  int PageCount() const override { return ed_.PageCount(); }
  int ActivePageIndex() const override { return ed_.CurrentPageIndex(); }
  void ActivatePage(int i) override { ed_.ActivatePage(i); }
  std::string PagePath(int i) const override { return ed_.PagePath(i).toStdString(); }
  bool PageModified(int i) const override { return ed_.IsPageModified(i); }
  bool SaveCurrentPageAs(const std::string& p) override {
    return ed_.SaveCurrentPageAs(QString::fromStdString(p));
  }
  bool ReloadPage(int i) override { return ed_.ReloadPage(i); }
  bool OpenFileInPage(const std::string& p) override {
    return ed_.OpenFileInPage(QString::fromStdString(p));
  }
  bool ActivatePageByPath(const std::string& p) override {
    return ed_.ActivatePageByPath(QString::fromStdString(p));
  }
  void SelectLine(int line) override { ed_.SelectLine(line); }
  void NewPage() override { ed_.NewFilePage(); }
  void CloseCurrentPage() override { ed_.CloseCurrentPage(); }
  void CloseAllPages() override { ed_.CloseAllPages(); }
  void CutSelection() override { ed_.CutSelection(); }
  void CopySelection() override { ed_.CopySelection(); }
  void PasteClipboard() override { ed_.PasteClipboard(); }
  void SelectAllText() override { ed_.SelectAllText(); }
  void UndoEdit() override { ed_.UndoEdit(); }
  void Find() override { ed_.ShowFindDialog(); }
  void Replace() override { ed_.ShowReplaceDialog(); }
  void FindNext() override { ed_.FindNext(); }
  // path is written only when the bookmark is set.
  bool GetBookmark(int b, int& line, std::string& path) const override {
    QString p;
    if (!ed_.GetBookmark(b, line, p)) return false;
    path = p.toStdString();
    return true;
  }
  bool BookmarkOnActivePage(int b) const override {
    const TEditorBookmark bm = ed_.Bookmark(b);
    // True only when set and on the page now shown.
    return bm.IsSet && bm.Page == ed_.CurrentPageIndex();
  }
  void SetBookmarkAtCaret(int b) override {
    // With no current edit no bookmark is set.
    if (TSRichEdit* e = ed_.CurrentEdit()) ed_.SetBookmark(b, ed_.CurrentPageIndex(), e->CaretLine());
  }
  void GotoBookmark(int b) override { ed_.GotoBookmark(b); }
  void PopupPageMenu(int x, int y) override { ed_.PopupPageMenu(x, y); }
  void GotoLineCentered(int line) override { ed_.GotoLineCentered(ed_.CurrentPageIndex(), line); }

 private:
  TKy_EDIT& ed_;
};

// What is missing when the program cannot open a window: empty when Qt is
// to use a platform without a display, or one of X11 and Wayland is named.
std::string MissingDisplay(int argc, char** argv) {
  // An explicit platform argument leaves the choice to Qt, so no check.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-platform" || arg == "--platform") return std::string();
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string_view chosen = platform ? platform : "";
  // A named platform other than X11 or Wayland, such as offscreen, needs no display variable.
  if (!chosen.empty() && !chosen.starts_with("xcb") && !chosen.starts_with("wayland"))
    return std::string();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    // Either variable, when non-empty, is enough.
    if (value && *value) return std::string();
  }
  return "none is open here (DISPLAY is not set)";
}

std::string NoDisplayText(const std::string& why) {
  return "Kyvor-IDE needs a graphical display, and " + why +
         ".\nStart it in a desktop session, or over ssh with X forwarding (ssh -X), or, to "
         "try it without a screen,\non a virtual display: xvfb-run -a scripts/run\n";
}

// Qt's messages while the application is made are held back: when no window
// system can be reached, Qt ends the process with advice to reinstall it;
// instead the program says what it needs and ends with status 1. Otherwise
// the messages go on to the handler before it.
class TStartupMessages {
 public:
  // Qt's handler is a plain function pointer, so held_ and previous_ are static and only one
  // holder may exist at a time.
  TStartupMessages() { previous_ = qInstallMessageHandler(&TStartupMessages::Hold); }
  ~TStartupMessages() {
    // The earlier handler comes back first, then the held messages go to it in their order.
    qInstallMessageHandler(previous_);
    for (const THeld& m : held_) {
      const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(),
                                       m.category.c_str());
      Pass(m.type, context, m.text);
    }
    held_.clear();
  }
  TStartupMessages(const TStartupMessages&) = delete;
  TStartupMessages& operator=(const TStartupMessages&) = delete;

 private:
  struct THeld {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
  };
  static void Pass(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (previous_) {
      previous_(type, context, text);
    } else {
      qt_message_output(type, context, text);
    }
  }
  static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // A fatal message about the platform plugin gets the program's own text instead; _Exit ends at
    // once with status 1, running no destructors or exit handlers.
    if (type == QtFatalMsg && text.contains("platform plugin")) {
      const char* display = std::getenv("DISPLAY");
      std::cerr << NoDisplayText(display && *display
                                     ? std::string("the display \"") + display +
                                           "\" could not be opened"
                                     : std::string("none could be opened"));
      std::cerr.flush();
      std::_Exit(1);
    }
    // Other fatal messages are not held but passed on straight away.
    if (type == QtFatalMsg) return Pass(type, context, text);
    // The context's strings are copied, with null read as "", as they are rebuilt from the copies
    // when replayed.
    held_.push_back({type, context.file ? context.file : "",
                     context.function ? context.function : "",
                     context.category ? context.category : "", context.line, text});
  }
  static inline std::vector<THeld> held_;
  static inline QtMessageHandler previous_ = nullptr;
};

}  // namespace

// Every window of the program: the views (made by their rows of the views
// table) and the forms that are no views.
struct TKyProgram::Forms {
  // Members are destroyed in reverse order: pages first, the views after the forms declared below
  // them, qtTexts last.
  std::unique_ptr<TQtTranslation> qtTexts;
  std::unique_ptr<TKy_ADDWCH> addwch;
  std::unique_ptr<TKy_BASE> base;
  std::array<std::unique_ptr<QWidget>, ViewCount> views;
  std::unique_ptr<TKy_WCHEDIT> wchedit;
  std::unique_ptr<TProgramPopups> popups;
  std::unique_ptr<TKy_Message> message;
  std::unique_ptr<TSRAMRecord> sramRecord;
  std::unique_ptr<TKy_Revision> revision;
  std::unique_ptr<TKyEditPages> pages;
};

TKyProgram::TKyProgram(const std::string& programFolder) : forms_(std::make_unique<Forms>()) {
  std::string folder = programFolder;
  // An empty folder means the executable's own; a trailing '/' is added so file names can be
  // appended.
  if (folder.empty()) folder = QCoreApplication::applicationDirPath().toStdString();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  Shell().ProgramFolder = folder;
}

TKyProgram::~TKyProgram() {
  // up_'s callbacks and hooks are emptied before any window goes.
  if (up_) {
    up_->OnRunStopped = nullptr;
    up_->OnTraceStep = nullptr;
    up_->Hooks = TKyUpHooks{};
  }
  // The main window goes first: it only refers to the others.
  main_.reset();
}

TKy_EDIT* TKyProgram::Editor() const {
  return static_cast<TKy_EDIT*>(forms_->views[ViewEdit].get());
}
IEditorPages* TKyProgram::EditorPages() const { return forms_->pages.get(); }

void TKyProgram::CreateForms() {
  // A second call does nothing, so Start may follow an earlier CreateForms.
  if (main_) return;
  Forms& f = *forms_;
  // Qt's own texts first: they take the language before the windows' captions.
  f.qtTexts = std::make_unique<TQtTranslation>();
  main_ = std::make_unique<TKYMAIN>();
  f.addwch = std::make_unique<TKy_ADDWCH>();
  // The shared base form first: the views take its font.
  f.base = std::make_unique<TKy_BASE>();
  // The options dialog's creation reads the chip list.
  ReadChipList(Shell().ProgramFolder);
  // Each view is made by its row and stored at the row's index.
  for (const TViewRow& row : ViewRows()) f.views[row.index] = row.make();
  f.wchedit = std::make_unique<TKy_WCHEDIT>();
  f.popups = std::make_unique<TProgramPopups>();
  f.message = std::make_unique<TKy_Message>();
  main_->DeferOptionDialog();
  f.sramRecord = std::make_unique<TSRAMRecord>();
  up_ = std::make_unique<TKy_UP>();
  up_->SetProgramFolder(Shell().ProgramFolder);
  up_->SetPod(&ThePod());
  f.revision = std::make_unique<TKy_Revision>();

  TKy_EDIT* edit = Editor();
  // The editor takes the base font now and follows each later change.
  edit->SetEditorFont(f.base->EditorFont());
  QObject::connect(f.base.get(), &TKy_BASE::editorFontChanged, edit, &TKy_EDIT::SetEditorFont);
  f.pages = std::make_unique<TKyEditPages>(*edit);

  TKyForms forms;
  forms.base = f.base.get();
  forms.editor = f.pages.get();
  forms.up = up_.get();
  forms.revision = f.revision.get();
  forms.sram = f.sramRecord.get();
  for (int i = 0; i < ViewCount; ++i) forms.views[i] = f.views[i].get();
  main_->AttachForms(forms);
  // The watch window drives its two dialogs and labels data in the RAM window.
  if (auto* watch = qobject_cast<TKy_WATCH*>(f.views[ViewWatch].get())) {
    watch->AttachDialogs(f.addwch.get(), f.wchedit.get());
    if (auto* ram = qobject_cast<TKy_RAM*>(f.views[ViewRam].get()))
      watch->AttachRamMarks(&ram->Marks());
  }
  TKYMAIN* m = main_.get();
  // The editor's page commands, opened files and hide requests reach the main window through these
  // captured pointers.
  edit->OnPageCommand = [m](TKy_EDIT*, int command, const QString& path) {
    m->EditorPageCommand(command, path.toStdString());
  };
  edit->OnOpenFile = [m](const QString& path) { return m->OpenSourceFile(path.toStdString()); };
  edit->OnHideEditor = [m] { m->ShowView(ViewEdit, 0); };
}

// True when the main window is still open after activation; otherwise there is no event loop to
// run.
bool TKyProgram::Start(const QStringList& args) {
  CreateForms();
  main_->SetCommandLine(args);
  main_->FormActivate();
  return !main_->IsClosed();
}

int RunKyvorIde(int argc, char** argv) {
  // Said on stderr, with status 1, before Qt is touched.
  if (const std::string missing = MissingDisplay(argc, argv); !missing.empty()) {
    std::cerr << NoDisplayText(missing);
    return 1;
  }
  // Holds Qt's messages only while QApplication is built; reset restores the earlier handler and
  // passes on what was held.
  auto messages = std::make_unique<TStartupMessages>();
  QApplication app(argc, argv);
  messages.reset();
  QApplication::setApplicationName("Kyvor-IDE");
  QtDialogService dialogs;
  SetDialogs(&dialogs);
  // Lets the steady clock run Qt's pending events.
  DefaultSteadyClock().setPump([] { QCoreApplication::processEvents(); });

  int rc = 1;
  // The placement file is named after the program file.
  Shell().ProgramFile = QCoreApplication::applicationFilePath().toStdString();
  {
    TKyProgram program;  // program folder: the executable's folder
    program.CreateForms();
    // The main window parents the dialogs until the loop ends, and is unset again before the
    // program and its windows are destroyed.
    dialogs.setParent(&program.Main());
    QStringList args = QApplication::arguments();
    // The program's own path is dropped.
    args.removeFirst();
    // rc stays 1 when the main window closed during start.
    if (program.Start(args)) rc = QApplication::exec();
    dialogs.setParent(nullptr);
  }
  // After the program is gone, the dialog service and pump are removed.
  SetDialogs(nullptr);
  DefaultSteadyClock().setPump(nullptr);
  return rc;
}

}  // namespace kyvor
