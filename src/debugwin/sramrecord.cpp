/*
 * A Qt window that shows the model's register change log in a grid and offers menu items for it:
 * save it as CSV, load it back, clear it, write a patch assembly file, or insert the patch at the
 * source line of the current PC. The actions are made in the constructor. The menu bar, grid and
 * status bar are made lazily by BuildContents on the first Grid or ShowSDG call. Status texts are
 * kept in panels_ and shown once the labels exist. The Continue choice lives in
 * Options().ChContinue, which decides how a load records the entries.
 */
#include "debugwin/sramrecord.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>

#include "base/dialogs.h"
#include "base/lang.h"
#include "base/lang_ids.h"
#include "base/options.h"
#include "base/outputfile.h"
#include "chip/chipconfig.h"
#include "debugwin/sramdata.h"
#include "engine/ky_up.h"

namespace kyvor {

namespace {

// The error shown for any file that could not be read or written.
const char kOpenFailed[] = "File has been Open, Please Close Open File!!!!!";

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string Hex(unsigned v, int digits) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*X", digits, v);
  return b;
}

// A text-table prefix that ends in an opening double quote.
std::string QuotedPrefix(int row) {
  // Adds a closing quote if missing, so that a path appended after it reads as quoted.
  std::string s = LangTextUtf8(row);
  if (s.empty() || s.back() != '"') s += '"';
  return s;
}

// Splits on both '/' and '\'.
std::string FileNamePart(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The grid's header cells: a row of the text table, or the window's own text
// where the table has none.
struct THeaderCell {
  int row;
  const char* text;
};
// Only the address column takes its text from the text table; the others use the fixed text.
const THeaderCell kHeader[] = {
    {-1, "Item"}, {-1, "Name"}, {lt::SramAddress, nullptr}, {-1, "Last Data"}, {-1, "Befor Data"}};

QString HeaderText(const THeaderCell& h) { return h.row >= 0 ? Q(LangTextUtf8(h.row)) : h.text; }

// The menu items: object name and text-table row.
struct TItemCaption {
  const char* name;
  int row;
};
// Each name must match an object name set in makeActions, because MenuItem finds the action by
// that name.
const TItemCaption kItemCaptions[] = {{"Save", lt::SramSaveRecord},
                                      {"DownLoad", lt::ToolDownload},
                                      {"Clear", lt::SramClearRecord},
                                      {"Close", lt::SramClose},
                                      {"ChContinue", lt::Continue},
                                      {"CkNoContinue", lt::NotContinue},
                                      {"CreateNewFile", lt::ToolCreateNewFile},
                                      {"ADDCurrent", lt::ToolAddCurrentPc}};

}  // namespace

// The actions are made before the captions are applied, so MenuItem and showContinueState find
// them.
TSRAMRecord::TSRAMRecord(QWidget* parent) : TKyChildForm("SRAMRecord", "SRAM Record", parent) {
  setWindowFlag(Qt::Window);
  makeActions();
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(5, 0, 5, 0);
  setMinimumSize(kMinWidth, kMinHeight);
  resize(kMinWidth + 100, kMinHeight);
  // Registered for caption changes; the destructor removes it.
  Ky_Lang().AddCaptionTarget(this);
  Ky_Lang().ApplyCaptionsTo(*this);
}

TSRAMRecord::~TSRAMRecord() { Ky_Lang().RemoveCaptionTarget(this); }

void TSRAMRecord::ApplyMenuCaptions() {
  setWindowTitle(Q(LangTextUtf8(lt::MenuSramRecord)));
  for (const TItemCaption& c : kItemCaptions) MenuItem(c.name)->setText(Q(LangTextUtf8(c.row)));
  // The menus and grid exist only after BuildContents, which calls this again once it has made
  // them.
  if (fileMenu_) {
    fileMenu_->setTitle(Q(LangTextUtf8(lt::ToolFile)));
    continueMenu_->setTitle(Q(LangTextUtf8(lt::Continue)));
    compilerMenu_->setTitle(Q(LangTextUtf8(lt::ToolCompiler)));
  }
  if (grid_) {
    for (int c = 0; c < 5; ++c) grid_->item(0, c)->setText(HeaderText(kHeader[c]));
  }
  showContinueState();
}

void TSRAMRecord::makeActions() {
  // Each action has this window as parent, so findChild finds it and Qt deletes it with the
  // window.
  auto make = [this](const char* name, void (TSRAMRecord::*fn)()) {
    auto* a = new QAction(this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, fn);
    return a;
  };
  make("Save", &TSRAMRecord::SaveClick);
  make("DownLoad", &TSRAMRecord::DownLoadClick);
  make("Clear", &TSRAMRecord::ClearClick);
  make("Close", &TSRAMRecord::CloseClick);
  chContinue_ = new QAction(this);
  chContinue_->setObjectName("ChContinue");
  connect(chContinue_, &QAction::triggered, this, [this] { SetContinue(true); });
  ckNoContinue_ = new QAction(this);
  ckNoContinue_->setObjectName("CkNoContinue");
  connect(ckNoContinue_, &QAction::triggered, this, [this] { SetContinue(false); });
  // The group makes the two Continue items exclusive: checking one unchecks the other.
  auto* group = new QActionGroup(this);
  for (QAction* a : {chContinue_, ckNoContinue_}) {
    a->setCheckable(true);
    group->addAction(a);
  }
  make("CreateNewFile", &TSRAMRecord::CreateNewFileClick);
  // Kept so SetAddCurrentEnabled can reach the action.
  addCurrent_ = make("ADDCurrent", &TSRAMRecord::AddCurrentClick);
}

void TSRAMRecord::BuildContents() {
  // Built once; later calls return at once.
  if (grid_) return;
  auto* bar = new QMenuBar(this);
  // The menus take their titles with the other captions, below.
  fileMenu_ = bar->addMenu(QString());
  for (const char* name : {"Save", "DownLoad", "Clear", "Close"})
    fileMenu_->addAction(MenuItem(name));
  continueMenu_ = bar->addMenu(QString());
  continueMenu_->addActions({chContinue_, ckNoContinue_});
  compilerMenu_ = bar->addMenu(QString());
  compilerMenu_->addActions({MenuItem("CreateNewFile"), addCurrent_});
  // Two rows: the header row and one empty row.
  grid_ = new QTableWidget(2, 5, this);
  grid_->setObjectName("RecSDG");
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  for (int i = 0; i < 2; ++i) {
    TStatusPanel& p = panels_[i];
    p.label = new QLabel(this);
    // Shows the status text stored before the label existed.
    showStatus(i, p.text, p.shown, p.tip);
    // The first panel stretches twice as much as the second.
    status->addWidget(p.label, i == 0 ? 2 : 1);
  }
  // The layout made in the constructor.
  auto* lay = static_cast<QVBoxLayout*>(layout());
  lay->setMenuBar(bar);
  lay->addWidget(grid_, 1);
  lay->addWidget(status);
  fitColumns();
  // With no log, this shows the header row and one empty row.
  fillGrid(nullptr);
  ApplyMenuCaptions();
}

// Builds the window's contents on first use.
QTableWidget* TSRAMRecord::Grid() {
  BuildContents();
  return grid_;
}

QAction* TSRAMRecord::MenuItem(const QString& name) const { return findChild<QAction*>(name); }

// Any panel other than 0 is panel 1.
QString TSRAMRecord::StatusText(int panel) const { return panels_[panel == 0 ? 0 : 1].text; }

void TSRAMRecord::setStatus(int panel, const QString& text) {
  showStatus(panel, text, text, QString());
}

void TSRAMRecord::setFileStatus(const std::string& opening, const std::string& path) {
  const QString text = Q(opening + path + "\"");
  // The full path goes into the stored text and the tooltip; the label shows only the file name.
  // Example: "Save to \"" with "C:/p/KySRAM.CSV" shows Save to "KySRAM.CSV".
  showStatus(0, text, Q(opening + FileNamePart(path) + "\""), text);
}

void TSRAMRecord::showStatus(int panel, const QString& text, const QString& shown,
                             const QString& tip) {
  TStatusPanel& p = panels_[panel == 0 ? 0 : 1];
  p.text = text;
  p.shown = shown;
  p.tip = tip;
  // Before BuildContents no label exists; the values are kept and shown when BuildContents makes
  // the labels.
  if (!p.label) return;
  p.label->setText(shown);
  p.label->setToolTip(tip);
}

void TSRAMRecord::ShowSDG() {
  Grid();
  // Without a model the grid shows only its header and an empty row.
  fillGrid(Model() ? &Model()->RegRecord : nullptr);
}

// Needs grid_ to exist; ShowSDG and BuildContents build it first.
void TSRAMRecord::fillGrid(const TRegRecord* log) {
  const int count = log ? log->Count() : 0;
  grid_->clearContents();
  // An empty log keeps two rows; three entries give four rows.
  grid_->setRowCount(count > 0 ? count + 1 : 2);
  auto put = [this](int row, int col, const std::string& text) {
    auto* item = new QTableWidgetItem(Q(text));
    item->setTextAlignment(Qt::AlignCenter);
    grid_->setItem(row, col, item);
  };
  // Row 0 is the fixed header row.
  for (int c = 0; c < 5; ++c) {
    put(0, c, HeaderText(kHeader[c]).toStdString());
    QTableWidgetItem* h = grid_->item(0, c);
    // Enabled only, so header cells cannot be selected.
    h->setFlags(Qt::ItemIsEnabled);
    h->setBackground(palette().button());
  }
  grid_->setCurrentItem(nullptr);
  for (int r = 1; r <= count; ++r) {
    const TRegChange* e = log->Item(r);
    put(r, 0, std::to_string(r));
    put(r, 1, e->Name);
    put(r, 2, Hex(unsigned(e->Address) & 0xFFFF, 4) + "h");
    put(r, 3, Hex(e->NewValue, 2) + "h");
    put(r, 4, Hex(e->OldValue, 2) + "h");
  }
}

void TSRAMRecord::RecordClearA() {
  if (Model()) Model()->RegRecord.Clear();
  // A grid not made yet would show the empty log.
  if (grid_) ShowSDG();
}

void TSRAMRecord::ClearLastAction() { setStatus(0, QString()); }

void TSRAMRecord::SetContinue(bool on) {
  // Stored in the options, so ReadSramCsv picks it up on the next load.
  Options().ChContinue = on ? 1 : 0;
  showContinueState();
}

bool TSRAMRecord::ContinueChecked() const { return Options().ChContinue != 0; }

void TSRAMRecord::showContinueState() {
  const bool on = ContinueChecked();
  chContinue_->setChecked(on);
  ckNoContinue_->setChecked(!on);
  setStatus(1, "Status: " + Q(LangTextUtf8(on ? lt::Continue : lt::NotContinue)));
}

void TSRAMRecord::SetAddCurrentEnabled(bool on) { addCurrent_->setEnabled(on); }

void TSRAMRecord::showEvent(QShowEvent* e) {
  TKyChildForm::showEvent(e);
  showContinueState();
}

void TSRAMRecord::resizeEvent(QResizeEvent* e) {
  TKyChildForm::resizeEvent(e);
  if (grid_) fitColumns();
}

// The grid's columns and the status panels follow the window's width.
void TSRAMRecord::fitColumns() {
  // Example: a width of 540 gives (540 - 40) / 5 = 100 per column; never below 1.
  const int w = std::max(1, (width() - 40) / 5);
  for (int c = 0; c < 5; ++c) grid_->setColumnWidth(c, w);
  // The first status panel is given at least two thirds of the window's width.
  panels_[0].label->setMinimumWidth(width() * 2 / 3);
}

std::string TSRAMRecord::RecordFolder() {
  std::string main;
  // An empty result means no main file folder; callers treat it as a folder error.
  if (!MainFileDir(main)) return std::string();
  return main + kSramFolderName + "/";
}

bool TSRAMRecord::ask(const std::string& text) {
  return Dialogs().messageBox(text, "Confirm", MsgIcon::Question, MbYes | MbNo) == MsgResult::Yes;
}

void TSRAMRecord::error(const std::string& text) {
  Dialogs().messageBox(text, "Error", MsgIcon::Error, MbCancel);
}

bool TSRAMRecord::folderForWrite(std::string& folder) {
  folder = RecordFolder();
  std::error_code ec;
  // A missing folder is created, with any missing parent folders.
  if (folder.empty() || (!std::filesystem::is_directory(folder, ec) &&
                         !std::filesystem::create_directories(folder, ec))) {
    folderError();
    return false;
  }
  return true;
}

void TSRAMRecord::folderError() { error("KyvorTemp can't been Created!!!!!"); }

void TSRAMRecord::ClearClick() {
  if (!ask(LangTextUtf8(lt::ClearRecordQuestion))) return;
  setStatus(0, Q(LangTextUtf8(lt::SramClearRecord)));
  RecordClearA();
}

void TSRAMRecord::CloseClick() { hide(); }

// A file of the record folder made from a log that is not empty, after the
// user agreed.
void TSRAMRecord::saveRecordFile(const char* name,
                                 const std::function<bool(const std::string&)>& write) {
  // Nothing happens without a model or with an empty log.
  if (!Model() || Model()->RegRecord.Count() == 0) return;
  std::string folder = RecordFolder();
  if (folder.empty()) {
    folderError();
    return;
  }
  const std::string path = folder + name;
  if (!ask(QuotedPrefix(lt::SavePrefix) + path + "\" ?")) return;
  // The folder is made once the user agreed to the file.
  if (!folderForWrite(folder)) return;
  setFileStatus("Save to \"", path);
  if (!write(path)) error(kOpenFailed);
}

void TSRAMRecord::SaveClick() {
  saveRecordFile(kSramCsvName,
                 [this](const std::string& path) { return WriteSramCsv(path, Model()->RegRecord); });
}

void TSRAMRecord::DownLoadClick() {
  if (!Model()) return;
  const std::string folder = RecordFolder();
  std::error_code ec;
  // Loading never creates the folder; a missing folder and a missing file are each reported.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
    error(folder + "  is not Exist!!!!");
    return;
  }
  const std::string path = folder + kSramCsvName;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error(path + " is not Exist!!!!");
    return;
  }
  if (!ask(QuotedPrefix(lt::LoadPrefix) + path + "\" ?")) return;
  setFileStatus(LangTextUtf8(lt::ToolDownload) + " \"", path);
  // With Continue on, each line becomes a new entry; otherwise an address already logged keeps its
  // one entry.
  switch (ReadSramCsv(path, Model()->RegRecord, ContinueChecked())) {
    case TSramLoad::CannotOpen: error(kOpenFailed); return;
    case TSramLoad::BufferFull:
      // No return here: the entries read before the log filled up stay and are shown below.
      error("SRAM Buffer is over 1024, Please clear SRAM Buffer !!!");
      break;
    case TSramLoad::Loaded: break;
  }
  ShowSDG();
}

void TSRAMRecord::CreateNewFileClick() {
  saveRecordFile(kSramAsmName, [this](const std::string& path) {
    // The core variant decides whether the bank register lines are written.
    return WriteTextLines(path, SramPatchLines(Model()->RegRecord, Chip().CoreVariant));
  });
}

void TSRAMRecord::AddCurrentClick() {
  TKy_UP* up = Model();
  // Needs a model, a log that is not empty and a way to map the PC to a source line.
  if (!up || up->RegRecord.Count() == 0 || !SourceLineOfPc) return;
  std::string path;
  int line = 0;
  if (!SourceLineOfPc(up->GetPC(), path, line) || line <= 0 || path.empty()) return;
  if (!ask(QuotedPrefix(lt::OverWritePrefix) + FileNamePart(path) + "\" ?")) return;
  bool wasOpen = false;
  // The editor page is released before the file is rewritten; if that fails, nothing is written.
  if (ReleaseEditorPage && !ReleaseEditorPage(path, wasOpen)) return;
  setFileStatus(QuotedPrefix(lt::OverWritePrefix), path);
  const TInsertLines r =
      InsertLinesAfter(path, line, SramPatchLines(up->RegRecord, Chip().CoreVariant),
                       FolderPrefix(path) + kSramWorkName);
  if (r != TInsertLines::Done) error(kOpenFailed);
  // The page is reopened even after a failed insert, so the editor gets its page back either way.
  if (wasOpen && ReopenEditorPage) ReopenEditorPage(path, line);
  if (r != TInsertLines::Done) return;
  // After a successful insert the user may rebuild; the window hides before Rebuild runs.
  if (!ask("\"" + path + "\"  " + LangTextUtf8(lt::RebuildMainProgram))) return;
  hide();
  if (Rebuild) Rebuild();
}

}  // namespace kyvor
