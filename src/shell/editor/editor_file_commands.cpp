// The editor window's file commands: open a file in a new page, new page,
// save, save as, reload, close and close all, the owner's open and the
// question before modified pages are left, and files dropped on the window.
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QUrl>
#include <algorithm>

#include "base/dialogs.h"
#include "shell/editor/editor.h"
#include "shell/editor/editor_page.h"
#include "shell/editor/editor_texts.h"
#include "shell/editor/editorlink.h"
#include "shell/editor/richedit.h"
#include "shell/editor/source_file_text.h"

namespace kyvor {

namespace {

// Title of every message box these commands show.
const char* const kCaption = "Kyvor-IDE";
// Filter string handed to the save dialog when an unnamed page is given a name; TF_MFile's Browse
// passes the same literal to its open dialog.
const QString kFileFilter = QStringLiteral("*.asm|*.asm|*.*|*.*");

}  // namespace

// QTextDocument::toRawText separates blocks with U+2029 rather than '\n', so "a", U+2029, "b"
// becomes "a\nb". The result is both what loadInto compares with the file's text and what
// writePage writes.
QString PageText(const TSRichEdit* edit) {
  QString text = edit->document()->toRawText();
  text.replace(QChar(QChar::ParagraphSeparator), QChar('\n'));
  return text;
}

// A failed read returns false before the page is touched. On success the page's modified flag,
// find highlight and extra selections are cleared, and the read TEdTextFile becomes p->file, which
// writePage later hands to WriteTextFile.
bool TKy_EDIT::loadInto(Page* p, const QString& path, bool freshPage) {
  TEdTextFile file;
  if (!ReadTextFile(path, file)) return false;
  // A page that already shows what the file holds (as after a save) keeps
  // its text, and so its undo history, caret and scroll position.
  if (freshPage || PageText(p->edit) != file.text) showFileText(p, file.text, freshPage);
  // A file larger than kMaxLength raises the page's limit to its byte size plus one; a file of
  // kMaxLength + 1 bytes gets kMaxLength + 2. Smaller files keep kMaxLength.
  p->edit->SetMaxLength(file.byteSize > kMaxLength ? static_cast<int>(file.byteSize + 1)
                                                   : kMaxLength);
  // Cleared after the text was set, so the loaded text itself never counts as an unsaved change.
  p->edit->document()->setModified(false);
  p->rec.FindHighlightLength = 0;
  p->edit->setExtraSelections({});
  // Moved last, because file.text is read by the comparison above.
  p->file = std::move(file);
  return true;
}

void TKy_EDIT::showFileText(Page* p, const QString& text, bool freshPage) {
  // Caret and scroll position are captured before setPlainText replaces them; a fresh page starts
  // at 0 for both.
  const int caret = freshPage ? 0 : p->edit->textCursor().position();
  const int top = freshPage ? 0 : p->edit->verticalScrollBar()->value();
  // tracking is false only for the duration of the text replacement.
  p->tracking = false;
  p->edit->setPlainText(text);
  p->tracking = true;
  p->lineCount = p->edit->document()->blockCount();
  if (!freshPage) {
    QTextCursor c = p->edit->textCursor();
    // The old caret is clamped to the new length: a caret at 500 in a text that now has 300
    // characters lands at 300.
    c.setPosition(std::clamp(caret, 0, p->edit->TextLength()));
    p->edit->setTextCursor(c);
    // The scroll value is set after the caret, so the old view position is the one that remains.
    p->edit->verticalScrollBar()->setValue(top);
  }
}

// Returns false without creating a page when path is not a regular file or kMaxPages pages are
// open. The tab is added only after the file was read, so a failure leaves the tab bar unchanged.
bool TKy_EDIT::OpenFileInPage(const QString& path) {
  if (!QFileInfo(path).isFile()) return false;
  if (pageCount_ >= kMaxPages) return false;
  const int previous = currentPage_;
  const int n = CreateEditorPage();
  Page* p = page(n);
  // Only the stored name is cut to kPathLimit; the full path is what gets read.
  p->rec.Path = path.left(kPathLimit);
  if (!loadInto(p, path, true)) {
    // An unreadable file leaves no empty page behind that could later be
    // saved over it.
    RemovePageControls(n);
    // previous is 0 when no page was active, in which case nothing is reactivated.
    if (previous >= 1) ActivatePage(previous);
    return false;
  }
  currentPage_ = n;
  {
    // Tab-bar signals are blocked while the tab is added; ActivatePage then switches to the page
    // explicitly.
    const QSignalBlocker block(tabSet_);
    tabSet_->addTab(fileNamePart(p->rec.Path));
  }
  ActivatePage(n);
  showPanels();
  return true;
}

// Returns 0 when the page limit is reached, else 1. Each new page gets the next number, so "~New3"
// is followed by "~New4". The counter only advances when a page was actually made. The "~New"
// prefix is what IsUnnamedPagePath detects, so savePage will ask for a name.
int TKy_EDIT::NewFilePage() {
  if (pageCount_ >= kMaxPages) return 0;
  const int n = CreateEditorPage();
  Page* p = page(n);
  currentPage_ = n;
  p->rec.Path = QStringLiteral("~New%1").arg(newFileCounter_);
  {
    const QSignalBlocker block(tabSet_);
    tabSet_->addTab(p->rec.Path);
  }
  ++newFileCounter_;
  ActivatePage(n);
  showPanels();
  return 1;
}

// On a failed write the error is reported and the page keeps its path and modified flag. On
// success the bytes actually written are decoded again with the same encoding, so the next save
// compares against the disk contents.
bool TKy_EDIT::writePage(Page* p, const QString& path) {
  QString error;
  QByteArray written;
  if (!WriteTextFile(path, PageText(p->edit), p->file, &error, &written)) {
    Dialogs().messageBox(
        ("Cannot save " + path + "\n" + error + "\nThe file was not saved.").toStdString(),
        kCaption, MsgIcon::Error, MbCancel);
    return false;
  }
  // What is on disk now is the reference for the next save.
  p->file = DecodeTextFile(written, p->file.encoding);
  p->rec.Path = path.left(kPathLimit);
  // The page is located by pointer because it need not be the current one. Pages are 1-based and
  // tabs 0-based, hence n - 1.
  for (int n = 1; n <= pageCount_; ++n)
    if (pages_[n].get() == p) tabSet_->setTabText(n - 1, fileNamePart(p->rec.Path));
  p->edit->document()->setModified(false);
  if (p == page(currentPage_)) showPanels();
  return true;
}

bool TKy_EDIT::SaveCurrentPageAs(const QString& path) {
  Page* p = page(currentPage_);
  if (!p) return false;
  return writePage(p, path);
}

bool TKy_EDIT::IsUnnamedPath(const QString& path) { return IsUnnamedPagePath(path.toStdString()); }

// A named page is written to its own path. An unnamed page asks for a name, starting in the main
// file's folder, or with no start folder when there is no main file. A cancelled or empty choice
// gives Cancelled, not Failed.
TKy_EDIT::SaveOutcome TKy_EDIT::savePage(int n) {
  Page* p = page(n);
  if (!p) return SaveOutcome::Failed;
  if (!IsUnnamedPath(p->rec.Path))
    return writePage(p, p->rec.Path) ? SaveOutcome::Saved : SaveOutcome::Failed;
  QString start = mainFileName_.isEmpty() ? QString() : QFileInfo(mainFileName_).absolutePath();
  auto chosen = Dialogs().saveFileName(LangTextUtf8(lt::MenuSaveAs), start.toStdString(),
                                       kFileFilter.toStdString());
  if (!chosen || chosen->empty()) return SaveOutcome::Cancelled;
  QString name = QString::fromStdString(*chosen);
  // Only the file-name part is checked for a dot: "/a.b/prog" becomes "/a.b/prog.asm", while
  // "prog.v2" is kept as it is.
  if (!QFileInfo(name).fileName().contains(QChar('.'))) name += QStringLiteral(".asm");
  return writePage(p, name) ? SaveOutcome::Saved : SaveOutcome::Failed;
}

// Cancelled and Failed both become false here.
bool TKy_EDIT::SavePage(int n) { return savePage(n) == SaveOutcome::Saved; }

bool TKy_EDIT::ReloadPage(int n) {
  Page* p = page(n);
  if (!p) return false;
  // A page with unsaved changes is not read over: the changes would be lost.
  if (p->edit->document()->isModified()) return false;
  // Not a fresh page, so when the disk text equals the page's text, undo, caret and scroll are
  // kept.
  if (!loadInto(p, p->rec.Path, false)) return false;
  ActivatePage(n);
  return true;
}

// Asks nothing about unsaved changes. After closing the last of three pages, the current page
// becomes 2; after closing page 2 of 3, index 2 now shows what was page 3.
void TKy_EDIT::CloseCurrentPage() {
  if (currentPage_ < 1) return;
  RemovePageControls(currentPage_);
  if (currentPage_ > pageCount_) currentPage_ = pageCount_;
  if (currentPage_ > 0)
    ActivatePage(currentPage_);
  else
    hideEditor();
}

// Asks nothing about unsaved changes. Each container is removed from the stack and hidden at once,
// but deleteLater frees it only once control returns to the event loop.
void TKy_EDIT::CloseAllPages() {
  for (int n = 1; n <= pageCount_; ++n) {
    detachPage(pages_[n].get());
    stack_->removeWidget(pages_[n]->container);
    pages_[n]->container->hide();
    pages_[n]->container->deleteLater();
    pages_[n].reset();
  }
  pageCount_ = 0;
  currentPage_ = 0;
  // The bookmarks belonged to the closed files.
  for (auto& bm : bookmarks_) bm.IsSet = 0;
  {
    const QSignalBlocker block(tabSet_);
    while (tabSet_->count() > 0) tabSet_->removeTab(0);
  }
  showPanels();
  hideEditor();
}

// The page limit matters only when path is not already open, because an open page is replaced
// rather than added. A modified page is first offered for saving; after that it is closed and read
// again from disk.
TEdOpenResult TKy_EDIT::OpenSourceFile(const QString& path) {
  const int existing = FindPageByPath(path);
  if (existing == 0 && pageCount_ >= kMaxPages) {
    Dialogs().messageBox(LangTextUtf8(lt::MaxEditedFiles) + std::to_string(kMaxPages), kCaption,
                         MsgIcon::Information, MbOk);
    return TEdOpenResult::TooManyPages;
  }
  if (existing) {
    ActivatePage(existing);
    // Cancel (or a save that failed) keeps the page with its changes.
    if (!SaveModifiedFiles(PagePath(existing), false)) return TEdOpenResult::KeptOpen;
    RemovePageControls(existing);
    if (currentPage_ > pageCount_) currentPage_ = pageCount_;
  }
  if (!OpenFileInPage(path)) {
    // The page removed above may have shifted currentPage_, so whatever page is now current is
    // shown again.
    if (currentPage_ >= 1) ActivatePage(currentPage_);
    Dialogs().messageBox(("Cannot open " + path).toStdString(), kCaption, MsgIcon::Error, MbCancel);
    return TEdOpenResult::Failed;
  }
  return TEdOpenResult::Opened;
}

// An empty onlyPath covers every page; otherwise only pages whose path matches ignoring case.
// Unmodified pages are skipped. Cancel returns false at once, and saves already made stay made.
// With three modified pages, answering No and then All skips page 1 and saves pages 2 and 3
// without further questions.
bool TKy_EDIT::SaveModifiedFiles(const QString& onlyPath, bool saveAll) {
  if (pageCount_ == 0) return true;
  bool all = saveAll;
  bool ok = true;
  for (int n = 1; n <= pageCount_; ++n) {
    Page* p = page(n);
    if (!onlyPath.isEmpty() && p->rec.Path.compare(onlyPath, Qt::CaseInsensitive) != 0) continue;
    if (!p->edit->document()->isModified()) continue;
    // Starts as All, so when no question is asked each modified page is saved.
    MsgResult answer = MsgResult::All;
    if (!all) {
      unsigned buttons = MbYes | MbNo | MbCancel;
      // All is offered only when several files may be concerned.
      if (onlyPath.isEmpty()) buttons |= MbAll;
      answer =
          Dialogs().messageBox(LangTextUtf8(lt::SaveChangesTo) + p->rec.Path.toStdString() + "?",
                               kCaption, MsgIcon::None, buttons);
    }
    if (answer == MsgResult::Cancel) return false;
    if (answer == MsgResult::All) all = true;
    if (answer == MsgResult::Yes || answer == MsgResult::All) {
      // An unnamed page whose name dialog was cancelled stays unsaved; a
      // write that failed has been reported and makes the result false.
      if (savePage(n) == SaveOutcome::Failed) ok = false;
    }
  }
  if (currentPage_ >= 1) showPanels();
  return ok;
}

void TKy_EDIT::dragEnterEvent(QDragEnterEvent* e) {
  // Drops are accepted only when they carry URLs and a handler is assigned.
  if (e->mimeData()->hasUrls() && OnOpenFile) e->acceptProposedAction();
}

void TKy_EDIT::dropEvent(QDropEvent* e) {
  if (!OnOpenFile) return;
  bool any = false;
  for (const QUrl& url : e->mimeData()->urls())
    if (url.isLocalFile()) any = OnOpenFile(url.toLocalFile()) || any;
  if (any) e->acceptProposedAction();
}

}  // namespace kyvor
