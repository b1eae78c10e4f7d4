// The RAM window: cell texts and colours for a known target state, the change
// highlight, typing and the keypad (what is logged, what reaches the model),
// marks and hints, bank selection, read-only while running, the emulator path.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <vector>

#include "base/modes.h"
#include "chip/chipconfig.h"
#include "debugwin/kyram.h"
#include "debugwin/ramexcel.h"
#include "engine/ky_up.h"
#include "support/debug_target.h"
#include "support/fake_pod.h"
#include "support/modal_dialog.h"

namespace kyvor {
namespace {

// Shows a window attached to the model, and routes logged writes to a non-forced refresh the way
// the main window does.
class RamWindow : public test::DebugTargetTest {
 protected:
  void SetUp() override {
    DebugTargetTest::SetUp();
    ram = std::make_unique<TKy_RAM>();
    ram->AttachModel(up.get());
    // The main window's listener: a logged write refreshes the RAM view.
    onWrite = [this](int) { ram->RefreshRamView(false); };
    ram->show();
  }
  void TearDown() override {
    ram.reset();
    DebugTargetTest::TearDown();
  }
  // Cell of a data address in the bank shown.
  QModelIndex cellOf(int address) const {
    // Only the low byte of the address counts, because the grid shows a single bank. Row 0 and
    // column 0 are headers, so 0x123 gives i = 0x23, row 3, column 4.
    const int i = address & 0xFF;
    return ram->GridModel()->index(i / 16 + 1, i % 16 + 1);
  }
  const TGridCell& cell(int address) const {
    const QModelIndex i = cellOf(address);
    return ram->GridModel()->Cell(i.row(), i.column());
  }
  // Sends a key press straight to the grid, carrying the text of the key.
  void key(int k, const QString& text = QString()) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(ram->Grid(), &e);
  }
  void type(int address, const QString& keys) {
    ram->Grid()->setCurrentIndex(cellOf(address));
    // Each character goes as a key press with key code 0 and that character as its text.
    for (QChar c : keys) key(0, QString(c));
  }
  // Returns the first unimplemented address from 15 to 255, or -1 if bank 0 has none.
  int unimplementedAddress() const {
    for (int a = 15; a < 256; ++a)
      if (Chip().DataMemoryMap[std::size_t(a)] == 0) return a;
    return -1;
  }
  std::unique_ptr<TKy_RAM> ram;
};

TEST_F(RamWindow, TextsOfAKnownState) {
  up->WriteRegisterModel(0x80, 0x5A);
  up->WriteRegisterModel(5, 0x77);
  ram->RefreshRamView(true);
  const TRamModel& m = *ram->GridModel();
  // Header row 0 shows the column digits 0 to F, and column 0 shows each row's start address in
  // three hex digits.
  EXPECT_EQ(m.Text(0, 1), "0");
  EXPECT_EQ(m.Text(0, 16), "F");
  EXPECT_EQ(m.Text(1, 0), "000");
  EXPECT_EQ(m.Text(9, 0), "080");
  EXPECT_EQ(cell(0x80).Text, "5A");
  EXPECT_EQ(cell(5).Text, "=") << "indirect register";
  const int none = unimplementedAddress();
  ASSERT_GT(none, 0);
  EXPECT_EQ(cell(none).Text, "-");
  // The bank-select register shows only its implemented bits.
  up->WriteRegisterModel(42, 0xFF);
  ram->RefreshRamView(true);
  // From a write of 0xFF the cell shows 03, so only the two low bits count.
  EXPECT_EQ(cell(42).Text, "03");
  // In the simulator 26 and 27 show the program counter.
  up->SetProgramCounter(0x1234);
  ram->RefreshRamView(true);
  EXPECT_EQ(cell(26).Text, "12");
  EXPECT_EQ(cell(27).Text, "34");
  EXPECT_EQ(cell(0x80).Fore, gridcolour::Black);
  EXPECT_EQ(cell(0x80).Back, gridcolour::White);
  EXPECT_EQ(cell(0x80).Align, Qt::AlignCenter);
}

TEST_F(RamWindow, AChangedByteIsWhiteOnBlueForOneRefresh) {
  // A forced refresh takes the current values as the base for the change check.
  ram->RefreshRamView(true);
  up->WriteRegisterModel(0x81, 0x12);
  ram->RefreshRamView(false);
  EXPECT_EQ(Chip().ChangedMap[0x81], 1);
  EXPECT_EQ(cell(0x81).Back, gridcolour::Blue);
  EXPECT_EQ(cell(0x81).Fore, gridcolour::White);
  // A second refresh with no write in between clears the highlight.
  ram->RefreshRamView(false);
  EXPECT_EQ(cell(0x81).Back, gridcolour::White) << "unchanged since";
  up->WriteRegisterModel(0x81, 0x13);
  // A forced refresh takes the new value (0x13) as its base without highlighting the change.
  ram->RefreshRamView(true);
  EXPECT_EQ(cell(0x81).Back, gridcolour::White) << "a forced refresh shows no change";
  EXPECT_EQ(Chip().LastValueMap[0x81], 0x13);
  // The register areas keep their last values for the register window.
  up->WriteRegisterModel(41, 0x44);
  ram->RefreshRamView(false);
  EXPECT_EQ(cell(41).Back, gridcolour::Blue);
  EXPECT_EQ(Chip().LastValueMap[41], 0) << "left to the register window";
}

TEST_F(RamWindow, TypingInBankOneLogsTheWrite) {
  ram->SelectBank(1);
  EXPECT_EQ(ram->GridModel()->Text(1, 0), "100");
  // The panel of the selected bank is yellow, and the others have the button face colour.
  EXPECT_EQ(ram->BankPanel(1)->palette().color(QPalette::Window), gridcolour::Yellow);
  EXPECT_EQ(ram->BankPanel(0)->palette().color(QPalette::Window), gridcolour::ButtonFace);
  // The lower-case "3f" shows upper-case, but it stays an open edit until it is committed.
  type(0x123, "3f");
  EXPECT_EQ(cell(0x123).Text, "3F") << "the typed text shows";
  EXPECT_EQ(up->ReadRegister(0x123), 0) << "nothing written before Enter";
  key(Qt::Key_Return);
  EXPECT_EQ(up->ReadRegister(0x123), 0x3F);
  ASSERT_EQ(up->RegRecord.Count(), 1);
  // RegRecord items are numbered from 1.
  EXPECT_EQ(up->RegRecord.Item(1)->Address, 0x123);
  EXPECT_EQ(up->RegRecord.Item(1)->NewValue, 0x3F);
  EXPECT_EQ(cell(0x123).Text, "3F");
  // The logged write ran the fixture's non-forced refresh, which shows the change.
  EXPECT_EQ(cell(0x123).Back, gridcolour::Blue) << "the write refreshed the view";
}

TEST_F(RamWindow, TabWritesAndMovingAwayWritesAtTheStartAddress) {
  type(0x90, "7");
  key(Qt::Key_Tab);
  EXPECT_EQ(up->ReadRegister(0x90), 7);
  type(0x91, "A");
  // Moving the current cell commits the open edit to 0x91, where it began, and not to the new
  // cell, 0x95.
  ram->Grid()->setCurrentIndex(cellOf(0x95));  // moving on writes the open edit
  EXPECT_EQ(up->ReadRegister(0x91), 0x0A);
  EXPECT_EQ(up->ReadRegister(0x95), 0);
  EXPECT_EQ(up->RegRecord.Count(), 2);
}

TEST_F(RamWindow, OnlyAnOpenEditOfAtMostTwoDigitsIsWritten) {
  ram->Grid()->setCurrentIndex(cellOf(0x92));
  key(Qt::Key_Return);
  EXPECT_EQ(up->RegRecord.Count(), 0) << "Enter without an edit writes nothing";
  type(0x92, "123");
  // An edit keeps at most two digits, so the "3" is dropped.
  EXPECT_EQ(ram->EditText(), "12") << "a third digit is dropped";
  // Two backspaces empty the edit, and an empty edit is not written on Return.
  key(Qt::Key_Backspace);
  key(Qt::Key_Backspace);
  key(Qt::Key_Return);
  EXPECT_EQ(up->RegRecord.Count(), 0) << "an emptied edit is not written";
  type(0x92, "g-+");
  // An EditAddress of -1 means no edit is open. Keys that are not hex digits start none.
  EXPECT_EQ(ram->EditAddress(), -1) << "other keys are dropped";
}

TEST_F(RamWindow, IndirectAndUnimplementedCellsTakeNoTyping) {
  type(5, "12");
  key(Qt::Key_Return);
  EXPECT_EQ(cell(5).Text, "=");
  const int none = unimplementedAddress();
  type(none, "12");
  key(Qt::Key_Return);
  EXPECT_EQ(cell(none).Text, "-");
  EXPECT_EQ(up->RegRecord.Count(), 0);
  // The fixture's list of written registers stays empty as well.
  EXPECT_TRUE(written.empty());
}

TEST_F(RamWindow, ReadOnlyWhileTheTargetRuns) {
  type(0x93, "4");
  up->SetTargetRunning(1);
  // The run-start refresh drops the open edit without writing it.
  ram->Refresh(TRefreshReason::RunStarted);
  EXPECT_EQ(ram->EditAddress(), -1) << "the open edit is dropped";
  // Typing, Return and a double-click all do nothing while the target runs.
  type(0x93, "5");
  key(Qt::Key_Return);
  ram->Grid()->OnDoubleClick(cellOf(0x93));
  EXPECT_TRUE(popups.keypadRequests.empty());
  EXPECT_EQ(up->RegRecord.Count(), 0);
  // Once the target stops, editing works again.
  up->SetTargetRunning(0);
  type(0x93, "5");
  key(Qt::Key_Return);
  EXPECT_EQ(up->ReadRegister(0x93), 5);
}

TEST_F(RamWindow, DoubleClickOpensTheKeypadAtTheCell) {
  up->WriteRegisterModel(0x84, 0x21);
  ram->RefreshRamView(true);
  // Queues the value the next keypad returns.
  popups.keypad.push_back(0xC3);
  ram->Grid()->OnDoubleClick(cellOf(0x84));
  ASSERT_EQ(popups.keypadRequests.size(), 1u);
  const TKeypadRequest& r = popups.keypadRequests[0];
  EXPECT_EQ(r.Mask, "FF");
  EXPECT_EQ(r.Status, "00~FF");
  // The caption is "Ram", the address in four hex digits, "=", and the current value.
  EXPECT_EQ(r.Caption, "Ram0084=21");
  const QPoint at = ram->Grid()->CellBottomLeft(cellOf(0x84));
  EXPECT_EQ(QPoint(r.X, r.Y), at);
  EXPECT_EQ(up->ReadRegister(0x84), 0xC3);
  EXPECT_EQ(up->RegRecord.Count(), 1);
  // A cancelled keypad writes nothing; an indirect register opens none.
  ram->Grid()->OnDoubleClick(cellOf(0x84));
  ram->Grid()->OnDoubleClick(cellOf(3));
  EXPECT_EQ(popups.keypadRequests.size(), 2u);
  EXPECT_EQ(up->RegRecord.Count(), 1);
}

TEST_F(RamWindow, MarksAndHints) {
  ram->SetMouseDownCell(1, 9);  // address 0x80
  ram->MenuCommand("Set Mark");
  // A plain mark is grey (0x808080) with white text.
  EXPECT_EQ(cell(0x80).Back, QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(cell(0x80).Fore, gridcolour::White);
  popups.colours.push_back(0x00FF00);
  ram->SetMouseDownCell(2, 9);  // 0x81
  ram->MenuCommand("Set Mark(new color)");
  EXPECT_EQ(cell(0x81).Back, QColor(0, 255, 0));
  EXPECT_EQ(ram->Marks().MarkColour[0x81], 0x00FF00u);
  popups.input.push_back("counter");
  ram->SetMouseDownCell(1, 9);
  ram->MenuCommand("Set Hint");
  // A hinted cell is underlined.
  EXPECT_TRUE(cell(0x80).Underline);
  EXPECT_EQ(ram->Marks().HintText[0x80], "counter");
  // The reset commands act on the cell of the last mouse-down, 0x80.
  ram->MenuCommand("Reset Mark");
  EXPECT_EQ(cell(0x80).Back, gridcolour::White);
  ram->MenuCommand("Reset Hint");
  EXPECT_FALSE(cell(0x80).Underline);
  // A changed byte shows the change over its mark.
  ram->RefreshRamView(true);
  up->WriteRegisterModel(0x81, 9);
  ram->RefreshRamView(false);
  // The change highlight covers the green mark at 0x81.
  EXPECT_EQ(cell(0x81).Back, gridcolour::Blue);
  // "Reset All Mark" only after Yes.
  dialogs.answer(MsgResult::No);
  ram->MenuCommand("Reset All Mark");
  EXPECT_TRUE(ram->Marks().Marked(0x81));
  dialogs.answer(MsgResult::Yes);
  ram->MenuCommand("Reset All Mark");
  EXPECT_FALSE(ram->Marks().Marked(0x81));
  // The confirmation is asked both times, and only Yes clears the marks.
  EXPECT_EQ(dialogs.messages().back().text, "Are you sure to reset all mark?");
  ram->Marks().SetHint(0x90, "x");
  dialogs.answer(MsgResult::Yes);
  ram->MenuCommand("Reset All Hint");
  EXPECT_EQ(dialogs.messages().back().text, "Are you sure to reset all Hint?");
  EXPECT_FALSE(ram->Marks().Hinted(0x90));
  // An unimplemented address takes no mark.
  const int none = unimplementedAddress();
  // Column none % 16 + 1, row none / 16 + 1, as cellOf gives for an address in bank 0.
  ram->SetMouseDownCell(none % 16 + 1, none / 16 + 1);
  ram->MenuCommand("Set Mark");
  EXPECT_FALSE(ram->Marks().Marked(none));
}

TEST_F(RamWindow, HoverShowsTheOffsetAndTheHint) {
  ram->Marks().SetHint(0x123, "speed");
  ram->SelectBank(1);
  ram->Grid()->OnHover(cellOf(0x123), QPoint());
  EXPECT_TRUE(ram->HintPanel()->isVisible());
  // The hint text, then the offset within the bank in two hex digits: 0x123 gives <23>.
  EXPECT_EQ(ram->HintPanel()->text(), "speed: <23>");
  ram->Grid()->OnHover(cellOf(0x124), QPoint());
  EXPECT_EQ(ram->HintPanel()->text(), "<24>");
  const QRect c = ram->Grid()->visualRect(cellOf(0x124));
  const QPoint cellTop = ram->Grid()->viewport()->mapTo(ram.get(), c.topLeft());
  // The panel sits 10 pixels below the bottom of the cell, in the window's coordinates.
  EXPECT_EQ(ram->HintPanel()->y(), cellTop.y() + c.height() + 10);
  // An invalid index, meaning the mouse is over no cell, hides the panel.
  ram->Grid()->OnHover(QModelIndex(), QPoint());
  EXPECT_FALSE(ram->HintPanel()->isVisible());
}

// The mouse resting on a cell shows its offset ("<62>"). A right-click asks
// for the menu: the tip goes, and "Load RAM Data" or "Save To excel" chosen
// there opens its dialog without it, nor is it there when the dialog has
// closed. A dialog opened over the window while the tip shows (the keypad,
// a message) takes it away too.
TEST_F(RamWindow, TheHintGoesWhenAMenuOrADialogOpensOverIt) {
  QWidget* cells = ram->Grid()->viewport();
  // Rests the mouse on the centre of a cell with no button held, and returns that point for the
  // context menu.
  auto restOn = [&](int address) {
    const QPoint at = ram->Grid()->visualRect(cellOf(address)).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(at), cells->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(cells, &move);
    return at;
  };
  std::vector<const char*> commands{"Load RAM Data"};
  // The export command is only tried where it is offered.
  if (RamExportAvailable()) commands.push_back("Save To excel");
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    const QPoint at = restOn(0x62);
    ASSERT_TRUE(ram->HintPanel()->isVisible());
    ASSERT_EQ(ram->HintPanel()->text(), "<62>");
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, cells->mapToGlobal(at));
    QApplication::sendEvent(cells, &menu);
    EXPECT_FALSE(ram->HintPanel()->isVisible()) << "the menu opens";
    // The menu is closed and its command is run directly, as if it had been chosen.
    ram->PopupMenu()->hide();
    bool shownWhileAsked = true;
    // Runs while the file dialog is open, and records whether the tip shows then.
    dialogs.onFileDialog([&] { shownWhileAsked = ram->HintPanel()->isVisible(); });
    const int asked = dialogs.fileDialogs();
    // No file answer is queued, so the dialog is cancelled.
    ram->MenuCommand(command);  // cancelled
    ASSERT_EQ(dialogs.fileDialogs(), asked + 1);
    EXPECT_FALSE(shownWhileAsked);
    EXPECT_FALSE(ram->HintPanel()->isVisible()) << "the dialog has closed";
  }
  // Removes the callback so later dialogs don't run it.
  dialogs.onFileDialog(nullptr);

  restOn(0x63);
  ASSERT_TRUE(ram->HintPanel()->isVisible());
  bool shownWhileOpen = true;
  ASSERT_NO_FATAL_FAILURE(
      test::WhileADialogIsOpenOver(*ram, [&] { shownWhileOpen = ram->HintPanel()->isVisible(); }));
  EXPECT_FALSE(shownWhileOpen);
  EXPECT_FALSE(ram->HintPanel()->isVisible());
}

TEST_F(RamWindow, BankPanelClickAndMenuItemsSelectTheBank) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(ram->BankPanel(2), &press);
  EXPECT_EQ(ram->CurrentBank(), 2);
  // Row 16 of bank 2 starts at 0x2F0, the last row of 0x200 to 0x2FF.
  EXPECT_EQ(ram->GridModel()->Text(16, 0), "2F0");
  // The bank items of the popup menu are found by their object names.
  for (QAction* a : ram->PopupMenu()->actions())
    if (a->objectName() == "RAMBANK3") a->trigger();
  EXPECT_EQ(Chip().CurrentRamBank, 3);
  // The selected bank's panel is raised, and the others are sunken.
  EXPECT_EQ(ram->BankPanel(3)->frameShadow(), QFrame::Raised);
  EXPECT_EQ(ram->BankPanel(2)->frameShadow(), QFrame::Sunken);
}

TEST_F(RamWindow, EmulatorWritesGoToThePodAndShowItsReadBack) {
  test::FakePod pod;
  // The pod keeps only value & 0x0F when 0x85 is written.
  pod.writeMask[0x85] = 0x0F;  // the pod keeps only the low nibble
  up->SetPod(&pod);
  // Mode 0 sends writes to the pod instead of the simulator.
  Modes().SimulatorMode = 0;
  ram->RefreshRamView(true);
  type(0x85, "A7");
  key(Qt::Key_Return);
  // The pod gets the typed value, 0xA7. The model then holds what the pod reads back, 0xA7 & 0x0F
  // = 0x07, while the log keeps the typed 0xA7.
  EXPECT_EQ(pod.count("PodWriteRegister 85=A7"), 1);
  EXPECT_EQ(up->ReadRegister(0x85), 0x07);
  EXPECT_EQ(cell(0x85).Text, "07");
  EXPECT_EQ(up->RegRecord.Item(1)->NewValue, 0xA7);
  // In the emulator 26 and 27 are the image's bytes.
  up->WriteRegisterModel(26, 0x55);
  ram->RefreshRamView(true);
  EXPECT_EQ(cell(26).Text, "55");
  // Detaches the pod before the local FakePod goes out of scope.
  up->SetPod(nullptr);
}

TEST_F(RamWindow, ExportIsOfferedOnlyWithTheLibrary) {
  bool listed = false;
  // Goes through every menu action, not just the first match.
  for (QAction* a : ram->PopupMenu()->actions()) listed |= a->text() == "Save To excel";
  EXPECT_EQ(listed, RamExportAvailable());
}

}  // namespace
}  // namespace kyvor
