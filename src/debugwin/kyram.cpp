/*
 * Shows one 256-byte bank of data memory as a 16 by 16 hex grid, with sixteen bank panels, a hover
 * hint, a popup menu for marks, hints and files, and hex editing in place. TRamModel holds the
 * cells: Refresh reads each address's text and updates the chip's ChangedMap and LastValueMap, and
 * Paint turns those, the marks and any value being typed into coloured cells. TKy_RAM builds its
 * widgets on first use through BuildContents and turns refresh reasons into RefreshRamView calls.
 * Typing is kept in editAddress_ and editText_, which Paint shows in place of the cell's text. The
 * pending value is written through Model()->LogRegisterChange on Enter, on focus loss, on a change
 * of current cell or before a bank switch.
 */
#include "debugwin/kyram.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "base/dialogs.h"
#include "base/lang_ids.h"
#include "base/modes.h"
#include "base/numbers.h"
#include "base/outputfile.h"
#include "chip/chipconfig.h"
#include "debugwin/popups.h"
#include "debugwin/ramexcel.h"
#include "engine/ky_up.h"
#include "guicommon/hovertip.h"

namespace kyvor {

namespace {

// Pixel height of each grid row; the grid's minimum height is five of these rows.
constexpr int kRowHeight = 18;

// Column headers use one digit and row labels two.
QString Hex(int value, int width) { return QString::fromStdString(IntToHexPad(value, uint16_t(width))); }

// Windows colour values are blue-green-red.
QColor FromWindowsColour(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
// Swaps the low and high bytes and keeps the middle one, so 0x123456 becomes 0x563412. The swap
// undoes itself, so the same function also converts back.
uint32_t ToRgb(uint32_t bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); }
uint32_t ToWindowsColour(uint32_t rgb) { return ToRgb(rgb); }

// The desktop's viewer for the file; false when there is none. Where the
// desktop names the program for a file type (xdg-mime), a type without one
// counts as none, since the opener would start and fail unseen.
bool OpenWithDesktopViewer(const std::string& path) {
  const QString file = QString::fromStdString(path);
  // When xdg-mime is not found the query is skipped and the desktop opener alone decides.
  const QString query = QStandardPaths::findExecutable("xdg-mime");
  if (!query.isEmpty()) {
    QProcess p;
    p.start(query, {"query", "default", QMimeDatabase().mimeTypeForFile(file).name()});
    // Only a query that finishes within 3 seconds, exits with 0 and prints nothing counts as no
    // viewer; a timeout or error falls through to the opener.
    if (p.waitForFinished(3000) && p.exitCode() == 0 &&
        p.readAllStandardOutput().trimmed().isEmpty())
      return false;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// Both ends of each range are inclusive. Refresh uses this test to leave these addresses' last
// values alone.
bool InRegisterArea(int a) {
  const TChipConfig& c = Chip();
  return (a >= c.Reg0Start && a <= c.Reg0End) || (a >= c.Reg1Start && a <= c.Reg1End);
}

// Header cell: the text on the button-face background.
TGridCell FixedCell(const QString& text) {
  TGridCell c;
  c.Text = text;
  c.Back = gridcolour::ButtonFace;
  return c;
}

// The menu's items in order; an empty caption is a separator.
const char* const kMenuItems[] = {"Set Mark",      "Set Mark(new color)", "Reset Mark",
                                  "Reset All Mark", "",                    "Set Hint",
                                  "Reset Hint",    "Reset All Hint",      "",
                                  "Load RAM Data", "Save RAM Data",       "Save To excel"};

}  // namespace

// ---------------------------------------------------------------------------
// Model
// ---------------------------------------------------------------------------

TRamModel::TRamModel(QObject* parent) : TKyGridModel(parent) {
  // Row 0 and column 0 are headers, which leaves 16 by 16 cells for the 256 addresses of a bank.
  SetSize(17, 17);
  SetCell(0, 0, FixedCell(QString()));
  // Column c shows the address's low digit c-1, from 0 to F.
  for (int c = 1; c <= 16; ++c) SetCell(0, c, FixedCell(Hex(c - 1, 1)));
}

void TRamModel::WriteRowLabels(int bank) {
  // Each label is the address of the row's first cell: bank 2, row 1 gives 2*16+0 = 0x20, shown as
  // "20" plus "0", that is "200". Bank 15, row 16 gives "FF0".
  for (int r = 1; r <= 16; ++r) SetCell(r, 0, FixedCell(Hex(bank * 16 + r - 1, 2) + "0"));
}

// A forced refresh clears every change highlight of the bank. Otherwise a cell is flagged when its
// implemented bits differ from the value kept at the last refresh.
void TRamModel::Refresh(const TKy_UP& up, int bank, bool force) {
  TChipConfig& chip = Chip();
  WriteRowLabels(bank);
  for (int i = 0; i < 256; ++i) {
    // Absolute address: bank 1, i = 0x23 gives 0x123; texts_ is indexed by i alone.
    const int a = bank * 256 + i;
    const std::size_t ai = std::size_t(a);
    const uint8_t shown = ImplementedBits(up, a);
    chip.ChangedMap[ai] = 0;
    texts_[std::size_t(i)] = QString::fromStdString(RamCellText(up, a));
    if (!force && shown != chip.LastValueMap[ai]) chip.ChangedMap[ai] = 1;
    // The register window keeps the last values of the register areas.
    if (!InRegisterArea(a)) chip.LastValueMap[ai] = shown;
  }
}

// Blue "changed" colouring wins over a mark's colour. Addresses 0 to 14 never show the changed
// colour. Hinted cells are underlined whatever their colour.
void TRamModel::Paint(int bank, const TRamMarks& marks, int editAddress, const QString& editText) {
  const TChipConfig& chip = Chip();
  for (int i = 0; i < 256; ++i) {
    const int a = bank * 256 + i;
    TGridCell c;
    // While typing, the edited address shows the typed digits instead of its value.
    c.Text = a == editAddress ? editText : texts_[std::size_t(i)];
    if (chip.ChangedMap[std::size_t(a)] && a > 14) {
      c.Fore = gridcolour::White;
      c.Back = gridcolour::Blue;
    } else if (marks.Marked(a)) {
      c.Fore = gridcolour::White;
      c.Back = FromWindowsColour(marks.MarkColour[std::size_t(a)]);
    }
    c.Underline = marks.Hinted(a);
    // Cell i = 0x23 goes to row 3, column 4, past the header row and column.
    SetCell(i / 16 + 1, i % 16 + 1, c);
  }
  // All 256 cells are set first and published once.
  Publish();
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

TKy_RAM::TKy_RAM(QWidget* parent)
    : TKyDebugForm("Ky_RAM", "Data Memory", parent), model_(new TRamModel(this)) {
  // SaveToExcel calls this hook after writing a workbook, so it can be replaced.
  OpenDocument = OpenWithDesktopViewer;
  // Row labels are written before any widget exists.
  RAMBANKShow();
  model_->Publish();
  Ky_Lang().AddCaptionTarget(this);
  // Registration is paired with the removal in the destructor.
  Ky_Lang().ApplyCaptionsTo(*this);
}

TKy_RAM::~TKy_RAM() { Ky_Lang().RemoveCaptionTarget(this); }

// Runs once; grid_ is the guard, and each accessor below calls it so the widgets exist on first
// use. RAMBANKSEL is called last because it does nothing while grid_ is null.
void TKy_RAM::BuildContents() {
  if (grid_) return;
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(2, 2, 2, 2);
  lay->setSpacing(2);
  lay->addLayout(buildBankPanels());
  lay->addWidget(buildGrid(), 1);
  lay->addStretch(0);
  pnlHint_ = new QLabel(this);
  pnlHint_->setObjectName("PnlHint");
  pnlHint_->setAutoFillBackground(true);
  QPalette hp = pnlHint_->palette();
  hp.setColor(QPalette::Window, QColor(255, 255, 225));
  pnlHint_->setPalette(hp);
  pnlHint_->setFrameStyle(QFrame::Box | QFrame::Plain);
  pnlHint_->hide();
  HideTipAwayFrom(pnlHint_, grid_->viewport());
  buildMenu();
  // The bank panels get their colours only here, once the grid exists.
  RAMBANKSEL(CurrentBank());
  // The whole bank shows at the window's own size; smaller, the grid scrolls.
  resize(grid_->ContentSize().width() + 4 + grid_->verticalScrollBar()->sizeHint().width(),
         ContentHeight());
}

// Two rows of eight panels: bank n sits at row n/8, column n%8. The event filter turns a press on
// a panel into SelectBank.
QLayout* TKy_RAM::buildBankPanels() {
  auto* bankBox = new QGridLayout;
  bankBox->setSpacing(2);
  for (int n = 0; n < 16; ++n) {
    auto* p = new QLabel(QString("Bank%1").arg(n), this);
    p->setObjectName(QString("PBank%1").arg(n));
    p->setAlignment(Qt::AlignCenter);
    p->setAutoFillBackground(true);
    p->setFixedHeight(18);
    p->installEventFilter(this);
    bankBox->addWidget(p, n / 8, n % 8);
    banks_[std::size_t(n)] = p;
  }
  auto* banks = new QHBoxLayout;
  banks->addLayout(bankBox);
  banks->addStretch(1);
  return banks;
}

TKyGrid* TKy_RAM::buildGrid() {
  grid_ = new TKyGrid(this, "SGD", model_, kRowHeight);
  // Columns of 28 and 24 pixels, wider when the font needs it ("FF0", "FF").
  const QFontMetrics fm(grid_->font());
  std::vector<int> widths(17, std::max(24, fm.horizontalAdvance("FF") + 12));
  widths[0] = std::max(28, fm.horizontalAdvance("FF0") + 12);
  grid_->SetColumnWidths(widths);
  // The grid can shrink to half its content width and five rows, and the maximum stops it from
  // growing past the whole bank plus a scroll bar each way.
  grid_->setMinimumSize(grid_->ContentSize().width() / 2, 5 * kRowHeight);
  const int bar = grid_->verticalScrollBar()->sizeHint().width();
  grid_->setMaximumSize(grid_->ContentSize() + QSize(bar, bar));
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  grid_->OnKey = [this](QKeyEvent* e) { return onKey(e); };
  grid_->OnDoubleClick = [this](const QModelIndex& i) { onDoubleClick(i); };
  grid_->OnMouseDown = [this](const QModelIndex& i, QPoint) {
    // The pressed cell is kept, -1 for none, so the menu commands act on the cell under the
    // pointer rather than the current one.
    mouseCol_ = i.isValid() ? i.column() : -1;
    mouseRow_ = i.isValid() ? i.row() : -1;
  };
  grid_->OnHover = [this](const QModelIndex& i, QPoint) { onHover(i); };
  // Leaving the grid or moving to another cell writes the pending value.
  grid_->OnFocusOut = [this] { commitEdit(); };
  grid_->OnCurrentChanged = [this](const QModelIndex&, const QModelIndex&) { commitEdit(); };
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](QPoint p) { menu_->popup(grid_->viewport()->mapToGlobal(p)); });
  return grid_;
}

TKyGrid* TKy_RAM::Grid() {
  BuildContents();
  return grid_;
}

QMenu* TKy_RAM::PopupMenu() {
  BuildContents();
  return menu_;
}

QLabel* TKy_RAM::HintPanel() {
  BuildContents();
  return pnlHint_;
}

QLabel* TKy_RAM::BankPanel(int n) {
  BuildContents();
  // at() throws for n outside 0 to 15.
  return banks_.at(std::size_t(n));
}

// A window is framed and shown with its grid made.
int TKy_RAM::ContentHeight() const {
  // Zero until the grid exists; otherwise the grid's full height plus a fixed 50 pixels.
  return grid_ ? grid_->ContentSize().height() + 2 * 20 + 10 : 0;
}

int TKy_RAM::ContentWidth() const {
  // The grid's content, both frame edges, the vertical scroll bar and the layout's left and right
  // margins.
  if (!grid_) return 0;
  const QMargins m = layout()->contentsMargins();
  return grid_->ContentSize().width() + 2 * grid_->frameWidth() +
         grid_->verticalScrollBar()->sizeHint().width() + m.left() + m.right();
}

void TKy_RAM::ApplyRamTitle() {
  setWindowTitle(QString::fromStdString(LangTextUtf8(lt::TitleDataMemory)));
}

// Each action passes its caption to MenuCommand, so the captions here must match the comparisons
// there. Sixteen bank actions follow a final separator.
void TKy_RAM::buildMenu() {
  menu_ = new QMenu(this);
  menu_->setObjectName("PMenu");
  for (const char* item : kMenuItems) {
    const QString caption = item;
    if (caption.isEmpty()) {
      menu_->addSeparator();
      continue;
    }
    // Without the spreadsheet library the export is not offered.
    if (caption == "Save To excel" && !RamExportAvailable()) continue;
    menu_->addAction(caption, this, [this, caption] { MenuCommand(caption); });
  }
  menu_->addSeparator();
  for (int n = 0; n < 16; ++n) {
    QAction* a = menu_->addAction(QString("RAMBANK%1").arg(n), this, [this, n] { SelectBank(n); });
    a->setObjectName(QString("RAMBANK%1").arg(n));
  }
}

// Only the low four bits count, so a stored 0x13 selects bank 3.
int TKy_RAM::CurrentBank() const { return Chip().CurrentRamBank & 0x0F; }

void TKy_RAM::RAMBANKShow() { model_->WriteRowLabels(CurrentBank()); }

// The selected bank's panel is yellow and raised; the others use the button face and are sunken.
void TKy_RAM::RAMBANKSEL(int bank) {
  if (!grid_) return;  // the panels show the bank when they are made
  for (int n = 0; n < 16; ++n) {
    QLabel* p = banks_[std::size_t(n)];
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, n == bank ? gridcolour::Yellow : gridcolour::ButtonFace);
    p->setPalette(pal);
    p->setFrameStyle(QFrame::Panel | (n == bank ? QFrame::Raised : QFrame::Sunken));
  }
}

void TKy_RAM::repaintCells() {
  model_->Paint(CurrentBank(), marks_, editAddress_, editText_);
  RAMBANKSEL(CurrentBank());
}

// No refresh while a file is being applied; LoadRamData does one forced refresh after.
void TKy_RAM::RefreshRamView(bool force) {
  noteRefresh(force);
  if (!Model() || loading_) return;
  model_->Refresh(*Model(), CurrentBank(), force);
  repaintCells();
}

// Step, stop and register writes refresh without force so changes are highlighted. Reset forces,
// and a run start drops any pending edit unwritten.
void TKy_RAM::Refresh(TRefreshReason reason) {
  switch (reason) {
    case TRefreshReason::Step:
    case TRefreshReason::RunStopped:
    case TRefreshReason::RegisterWrite: RefreshRamView(false); break;
    case TRefreshReason::Reset: RefreshRamView(true); break;
    case TRefreshReason::RunStarted: cancelEdit(); break;
    default: break;
  }
}

void TKy_RAM::SelectBank(int n) {
  // Banks outside 0 to 15 are ignored. The pending value is written to its own address before the
  // view moves.
  if (n < 0 || n > 15) return;
  commitEdit();
  Chip().CurrentRamBank = uint8_t(n);
  RAMBANKSEL(n);
  RAMBANKShow();
  RefreshRamView(false);
}

// Shown again after it was hidden: a forced refresh. A frame that only changes
// its state (maximized, restored) keeps the highlight of the last refresh.
void TKy_RAM::showEvent(QShowEvent* event) {
  TKyDebugForm::showEvent(event);
  // The filter is installed once for each new parent frame, so the frame's own hiding can be seen.
  if (QWidget* frame = parentWidget(); frame && frame != frame_) {
    frame_ = frame;
    frame->installEventFilter(this);
  }
  // Only a show that follows a recorded hide forces a refresh.
  if (!hidden_) return;
  hidden_ = false;
  RefreshRamView(true);
}

void TKy_RAM::hideEvent(QHideEvent* event) {
  TKyDebugForm::hideEvent(event);
  // A framed window leaves this to eventFilter.
  if (!parentWidget()) hidden_ = true;  // a window of its own
}

bool TKy_RAM::eventFilter(QObject* watched, QEvent* event) {
  // The frame being hidden counts as hiding the window; a frame that changes
  // its state (maximized, restored) hides and shows at once and does not.
  if (watched == frame_ && event->type() == QEvent::Hide) {
    // The check waits for the next event loop pass. A frame that only changes state is visible
    // again by then, so hidden_ stays false.
    QTimer::singleShot(0, this, [this] {
      if (frame_ && frame_->isHidden()) hidden_ = true;
    });
  }
  // A press on a bank panel selects that bank and is consumed.
  if (event->type() == QEvent::MouseButtonPress) {
    for (int n = 0; n < 16; ++n)
      if (watched == banks_[std::size_t(n)]) {
        SelectBank(n);
        return true;
      }
  }
  return TKyDebugForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

int TKy_RAM::cellAddress(const QModelIndex& index) const {
  // Header cells and invalid indexes give -1; otherwise the cell maps to an address in the current
  // bank.
  if (!index.isValid() || index.row() < 1 || index.column() < 1) return -1;
  return TRamModel::AddressOf(CurrentBank(), index.column(), index.row());
}

int TKy_RAM::mouseDownAddress() const {
  // The cell recorded at mouse down; -1 when it was a header or no cell.
  if (mouseRow_ < 1 || mouseRow_ > 16 || mouseCol_ < 1 || mouseCol_ > 16) return -1;
  return TRamModel::AddressOf(CurrentBank(), mouseCol_, mouseRow_);
}

void TKy_RAM::SetMouseDownCell(int col, int row) {
  mouseCol_ = col;
  mouseRow_ = row;
}

bool TKy_RAM::editable(int address) const {
  // Indirect registers and addresses not set in DataMemoryMap cannot be typed into.
  return address >= 0 && !IsIndirectRegister(address) &&
         Chip().DataMemoryMap[std::size_t(address)] != 0;
}

void TKy_RAM::cancelEdit() {
  // Discards the typed digits without writing anything; no-op when nothing is being edited.
  if (editAddress_ < 0) return;
  editAddress_ = -1;
  editText_.clear();
  repaintCells();
}

// Writes the value being typed (at most two digits, never an empty one) to the
// address where the typing started.
void TKy_RAM::commitEdit() {
  if (editAddress_ < 0) return;
  const int address = editAddress_;
  const QString text = editText_;
  // The state is cleared before writing, so a second commit triggered by the write does nothing.
  editAddress_ = -1;
  editText_.clear();
  // An empty edit, no model or a running target drops the value unwritten.
  if (text.isEmpty() || !Model() || Modes().TargetRunning == 1) {
    repaintCells();
    return;
  }
  // "A" writes 0x0A and "3F" writes 0x3F.
  Model()->LogRegisterChange(address, uint8_t(HexStrToInt(text.toStdString())));
  repaintCells();
}

// Returning true consumes the key; false leaves it to the grid.
bool TKy_RAM::onKey(QKeyEvent* e) {
  const int key = e->key();
  const QString t = e->text();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
  const bool back = key == Qt::Key_Backspace;
  const QChar ch = t.size() == 1 ? t[0].toUpper() : QChar();
  const bool hex = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F');
  // Keys without text, such as arrows, pass to the grid unless they are Enter, Tab or Backspace.
  if (!enter && !back && t.isEmpty()) return false;  // moving keys keep the grid's behaviour
  if (Modes().TargetRunning == 1) return true;
  const int address = cellAddress(grid_->currentIndex());
  if (!editable(address)) return true;
  if (enter) {
    commitEdit();
    return true;
  }
  if (back) {
    // Backspace only affects the cell already being edited.
    if (editAddress_ == address && !editText_.isEmpty()) {
      editText_.chop(1);
      repaintCells();
    }
    return true;
  }
  if (!hex) return true;
  // Typing on another cell writes the previous cell's value first and starts empty.
  if (editAddress_ != address) {
    commitEdit();
    editAddress_ = address;
    editText_.clear();
  }
  // A third digit is ignored: after "3F", typing 7 leaves "3F".
  if (editText_.size() < 2) editText_ += ch;
  repaintCells();
  return true;
}

void TKy_RAM::onDoubleClick(const QModelIndex& index) {
  const int address = cellAddress(index);
  if (!Model() || Modes().TargetRunning == 1 || !editable(address)) return;
  commitEdit();
  const QPoint at = grid_->CellBottomLeft(index);
  // The caption reads, for example, "Ram0123=5A": the four-digit address and the cell's shown
  // text.
  const std::string caption =
      "Ram" + IntToHexPad(address, 4) + "=" + model_->Text(index.row(), index.column()).toStdString();
  uint32_t value = 0;
  if (AskHexKeypad(at.x(), at.y(), caption, "FF", "00~FF", value))
    Model()->LogRegisterChange(address, uint8_t(value));
}

// Header cells hide the hint. Otherwise it shows the low byte, such as "<23>", after the hint text
// when there is one ("count: <23>").
void TKy_RAM::onHover(const QModelIndex& index) {
  const int address = cellAddress(index);
  if (address < 0) {
    pnlHint_->hide();
    return;
  }
  QString text = "<" + Hex(address & 0xFF, 2) + ">";
  if (marks_.Hinted(address))
    text = QString::fromStdString(marks_.HintText[std::size_t(address)]) + ": " + text;
  pnlHint_->setText(text);
  pnlHint_->adjustSize();
  const QRect cell = grid_->visualRect(index);
  const QPoint topLeft = grid_->viewport()->mapTo(this, cell.topLeft());
  int y = topLeft.y() + cell.height() + 10;
  // The hint sits 10 pixels below the cell and moves above it when it would pass the window's
  // bottom. x is clamped so the label stays inside the width where it fits.
  if (y + pnlHint_->height() > height()) y = topLeft.y() - 28;
  int x = std::min(topLeft.x(), std::max(0, width() - pnlHint_->width()));
  pnlHint_->move(x, y);
  pnlHint_->show();
  pnlHint_->raise();
}

// ---------------------------------------------------------------------------
// Marks, hints, files
// ---------------------------------------------------------------------------

bool TKy_RAM::confirm(const char* question) {
  // Only Yes confirms.
  return Dialogs().messageBox(question, "Confirm", MsgIcon::Question, MbYes | MbNo) ==
         MsgResult::Yes;
}

// Set and Reset act on the cell pressed with the mouse, and only when DataMemoryMap marks it.
// Unlike typing, indirect registers are allowed. The "Reset All" commands ask first. Every
// completed command repaints.
void TKy_RAM::MenuCommand(const QString& caption) {
  const int address = mouseDownAddress();
  const bool implemented = address >= 0 && Chip().DataMemoryMap[std::size_t(address)] != 0;
  if (caption == "Set Mark" || caption == "Set Mark(new color)") {
    if (!implemented) return;
    if (caption == "Set Mark(new color)") {
      // The stored BGR colour is offered as RGB and stored back as BGR. Cancelling leaves both the
      // colour and the mark unchanged. The new colour is kept for later plain Set Mark commands.
      uint32_t rgb = ToRgb(markColour_);
      if (!DebugPopups().ChooseColour(rgb)) return;
      markColour_ = ToWindowsColour(rgb);
    }
    marks_.SetMark(address, markColour_);
  } else if (caption == "Reset Mark") {
    if (!implemented) return;
    marks_.ResetMark(address);
  } else if (caption == "Reset All Mark") {
    if (!confirm("Are you sure to reset all mark?")) return;
    marks_.ResetAllMarks();
  } else if (caption == "Set Hint") {
    if (!implemented) return;
    std::string text;
    const QPoint at = mapToGlobal(QPoint(100, 100));
    if (!DebugPopups().ExecuteInputBox(at.x(), at.y(), text)) return;
    marks_.SetHint(address, text);
  } else if (caption == "Reset Hint") {
    if (!implemented) return;
    // An empty hint removes it.
    marks_.SetHint(address, std::string());
  } else if (caption == "Reset All Hint") {
    if (!confirm("Are you sure to reset all Hint?")) return;
    marks_.ResetAllHints();
  } else if (caption == "Load RAM Data") {
    LoadRamData();
  } else if (caption == "Save RAM Data") {
    SaveRamData();
  } else if (caption == "Save To excel") {
    SaveToExcel();
  }
  repaintCells();
}

namespace {
std::string MainFolder() {
  std::string folder;
  MainFileDir(folder);
  return folder;
}
}  // namespace

void TKy_RAM::LoadRamData() {
  // The file writes the target: not while it runs.
  if (!Model() || Modes().TargetRunning == 1) return;
  auto path = Dialogs().openFileName("Load RAM Data", MainFolder(), "*.ram|*.ram");
  if (!path) return;
  TRamFileContent content;
  // A file that cannot be read leaves everything unchanged.
  if (!ReadRamFile(*path, RamFileValueCount(), content)) return;
  // The pending edit is dropped so it cannot be written over the loaded data. The forced refresh
  // after loading leaves no cell highlighted as changed.
  cancelEdit();
  loading_ = true;
  ApplyRamFile(content, *Model(), marks_);
  loading_ = false;
  RefreshRamView(true);
}

void TKy_RAM::SaveRamData() {
  if (!Model()) return;
  // The window asks its own question before replacing a file.
  auto path = Dialogs().saveFileName("Save RAM Data", MainFolder(), "*.ram|*.ram",
                                     OverwriteQuestion::ByCaller);
  if (!path) return;
  // Because the dialog was told the caller asks, this question is the only overwrite check.
  if (QFileInfo::exists(QString::fromStdString(*path))) {
    const std::string q = "File " + *path + " exist! Overwrite?";
    if (Dialogs().messageBox(q, "Confirm", MsgIcon::Question, MbYes | MbNo) != MsgResult::Yes)
      return;
  }
  SaveRamFile(*path, *Model(), marks_);
}

// The workbook's proposed name: the main file's, with ".xlsx", beside it.
std::string TKy_RAM::ExcelFileProposal() {
  const std::string main = OutputFileState().OutputMainFile;
  // With no main file the proposal is a bare "RAM.xlsx".
  if (main.empty()) return "RAM.xlsx";
  const QFileInfo info(QString::fromStdString(main));
  // completeBaseName keeps all but the last suffix: "/p/prog.v2.asm" gives "/p/prog.v2.xlsx".
  return info.dir().filePath(info.completeBaseName() + ".xlsx").toStdString();
}

// Returns the written path. It returns an empty string when there is no model, no export, a
// cancelled dialog or a failed write.
std::string TKy_RAM::SaveToExcel() {
  if (!Model() || !RamExportAvailable()) return std::string();
  auto chosen = Dialogs().saveFileName("Save To excel", ExcelFileProposal(),
                                       "Excel workbook (*.xlsx)|*.xlsx");
  if (!chosen) return std::string();
  const std::string path = WithDefaultExtension(*chosen, ".xlsx");
  if (!ExportRamToXlsx(path, *Model())) {
    Dialogs().messageBox("Can't write " + path, "Error", MsgIcon::Error, MbOk);
    return std::string();
  }
  // The workbook stays saved when no viewer opens it; the message names its path.
  if (!OpenDocument || !OpenDocument(path))
    Dialogs().messageBox("No program to show the workbook was found. It is saved as " + path,
                         "Information", MsgIcon::Information, MbOk);
  return path;
}

}  // namespace kyvor
