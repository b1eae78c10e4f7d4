// The stack window: the state and the entries for known values of register
// 24, typing and the keypad, which entries are written back and where (the
// model in the simulator, the pod's stack level in the emulator).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "base/modes.h"
#include "chip/chipconfig.h"
#include "debugwin/kystk.h"
#include "engine/ky_up.h"
#include "support/debug_target.h"
#include "support/fake_pod.h"

namespace kyvor {
namespace {

class StackWindow : public test::DebugTargetTest {
 protected:
  void SetUp() override {
    DebugTargetTest::SetUp();
    // The row counts and the OVER and FULL checks below need a depth of 8, so the fixture stops
    // here if the chip is configured otherwise.
    ASSERT_EQ(Chip().StackDepth, 8);
    // The pod is attached to the model before the window attaches, so the emulator test finds it
    // in place.
    up->SetPod(&pod);
    stk = std::make_unique<TKy_STK>();
    stk->AttachModel(up.get());
    stk->show();
  }
  void TearDown() override {
    // The window is destroyed first, while the model still has its pod; the pod is detached before
    // the base fixture tears the model down.
    stk.reset();
    up->SetPod(nullptr);
    DebugTargetTest::TearDown();
  }
  QString text(int r, int c) const { return stk->GridModel()->Text(r, c); }
  // Selects column 1 of the level's row (row 0 is the state row, so level n is row n), then sends
  // one key press per character, with key code 0 and the character as its text; an empty string
  // only selects the cell.
  void type(int level, const QString& keys) {
    stk->Grid()->setCurrentIndex(stk->GridModel()->index(level, 1));
    for (QChar ch : keys) {
      QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(stk->Grid(), &e);
    }
  }
  void enter() {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(stk->Grid(), &e);
  }
  test::FakePod pod;
  std::unique_ptr<TKy_STK> stk;
};

TEST_F(StackWindow, OverWinsOverFullAndAllRowsShow) {
  // Level r holds 0x100*r + r, for example 0x0808 for level 8, so each row's text shows which
  // level it came from.
  for (int r = 1; r <= 8; ++r) up->SetStackEntry(r, uint32_t(0x100 * r + r));
  // The test checks the state word expected for each of three values written to register 24.
  up->WriteRegisterModel(24, 0xA8);
  stk->RefreshStackView(false);
  // Eight levels plus the state row.
  EXPECT_EQ(stk->GridModel()->rowCount(), 9);
  EXPECT_EQ(text(0, 0), "Stack = ");
  EXPECT_EQ(text(0, 1), "OVER");
  EXPECT_EQ(text(1, 0), "1");
  EXPECT_EQ(text(8, 0), "8");
  EXPECT_EQ(text(1, 1), "0101");
  EXPECT_EQ(text(8, 1), "0808");
  up->WriteRegisterModel(24, 0x88);
  stk->RefreshStack();
  EXPECT_EQ(text(0, 1), "FULL");
  up->WriteRegisterModel(24, 0x40);
  stk->RefreshStack();
  EXPECT_EQ(text(0, 1), "UNDER");
  // Row 1 shows nothing in this state even though level 1 still holds 0x0101.
  EXPECT_EQ(text(1, 1), "");
}

TEST_F(StackWindow, DepthTwoFillsTwoRows) {
  up->SetStackEntry(1, 0x0012);
  // 0x12345 is wider than a level, so only its low four hex digits are shown.
  up->SetStackEntry(2, 0x12345);
  up->SetStackEntry(3, 0x0099);
  up->WriteRegisterModel(24, 0x02);
  stk->RefreshStack();
  EXPECT_EQ(text(0, 1), "2");
  EXPECT_EQ(text(1, 1), "0012");
  EXPECT_EQ(text(2, 1), "2345") << "four hex digits";
  // Level 3 holds 0x0099, but register 24 gives a depth of two, so its row stays empty.
  EXPECT_EQ(text(3, 1), "");
}

TEST_F(StackWindow, ShowingTheWindowAndADebugEntryRefreshIt) {
  up->WriteRegisterModel(24, 0x01);
  up->SetStackEntry(1, 0x0042);
  stk->hide();
  // Showing the window refreshes it without any explicit refresh call.
  stk->show();
  EXPECT_EQ(text(1, 1), "0042");
  Chip().StackDepth = 5;
  stk->Refresh(TRefreshReason::DebugEntry);
  // A debug-entry refresh rebuilds the grid for the new depth: 5 levels plus the state row.
  EXPECT_EQ(stk->GridModel()->rowCount(), 6);
}

TEST_F(StackWindow, GridFollowsTheChipsDepth) {
  Chip().StackDepth = 4;
  stk->RefreshStack();
  EXPECT_EQ(stk->GridModel()->rowCount(), 5);
  EXPECT_EQ(stk->Grid()->columnWidth(0), 60);
  EXPECT_EQ(stk->Grid()->columnWidth(1), 60);
}

TEST_F(StackWindow, SimulatorEnterWritesTheModelOnly) {
  up->WriteRegisterModel(24, 0x03);
  stk->RefreshStack();
  // Five characters are typed; the cell keeps four hex digits and shows them in upper case.
  type(2, "1a2b3");
  EXPECT_EQ(text(2, 1), "1A2B") << "a fifth digit is dropped";
  enter();
  EXPECT_EQ(up->GetStackEntry(2), 0x1A2Bu);
  EXPECT_EQ(text(2, 1), "1A2B");
  EXPECT_TRUE(pod.calls.empty()) << "the simulator does not talk to the pod";
  // Enter on an untouched cell writes nothing.
  up->SetStackEntry(1, 0x0456);
  stk->RefreshStack();
  // Selects level 1 without typing, so the Enter below finds no edit.
  type(1, "");
  enter();
  EXPECT_EQ(up->GetStackEntry(1), 0x0456u);
}

TEST_F(StackWindow, LeavingWritesOnlyTheEditedLevelAndNothingWhileRunning) {
  up->WriteRegisterModel(24, 0x03);
  up->SetStackEntry(1, 0x1111);
  up->SetStackEntry(3, 0x3333);
  stk->RefreshStack();
  type(2, "22");
  // The model changes behind the window (a step); only the typed level goes back.
  up->SetStackEntry(1, 0x0001);
  // Only levels with an edit are written: level 1 keeps the model's new 0x0001, level 2 gets the
  // typed 0x22, and level 3 stays untouched.
  stk->WriteBackStack();
  EXPECT_EQ(up->GetStackEntry(1), 0x0001u);
  EXPECT_EQ(up->GetStackEntry(2), 0x0022u);
  EXPECT_EQ(up->GetStackEntry(3), 0x3333u);
  EXPECT_FALSE(stk->HasEdit(2));

  type(3, "44");
  up->SetTargetRunning(1);
  // With the target running, the pending level-3 edit is not written.
  stk->WriteBackStack();
  EXPECT_EQ(up->GetStackEntry(3), 0x3333u) << "nothing while running";
  // A run-start refresh discards the pending edit.
  stk->Refresh(TRefreshReason::RunStarted);
  EXPECT_FALSE(stk->HasEdit(3));
  type(3, "55");
  EXPECT_FALSE(stk->HasEdit(3)) << "no typing while running";
  up->SetTargetRunning(0);
}

TEST_F(StackWindow, KeypadWritesTheLevel) {
  up->WriteRegisterModel(24, 0x02);
  up->SetStackEntry(2, 0x0777);
  stk->RefreshStack();
  // The fake popup answers the next keypad request with 0xBEEF.
  popups.keypad.push_back(0xBEEF);
  stk->Grid()->OnDoubleClick(stk->GridModel()->index(2, 1));
  ASSERT_EQ(popups.keypadRequests.size(), 1u);
  EXPECT_EQ(popups.keypadRequests[0].Caption, "Stack0020=0777");
  EXPECT_EQ(popups.keypadRequests[0].Mask, "FFFF");
  EXPECT_EQ(popups.keypadRequests[0].Status, "00~FFFF");
  EXPECT_EQ(up->GetStackEntry(2), 0xBEEFu);
  EXPECT_EQ(text(2, 1), "BEEF");
  stk->Grid()->OnDoubleClick(stk->GridModel()->index(0, 1));
  EXPECT_EQ(popups.keypadRequests.size(), 1u) << "the state row opens nothing";
}

// In the emulator the level goes through the pod's stack pointer: all five
// level bits select it (levels above 7 included), the pointer is restored.
TEST_F(StackWindow, EmulatorWritesThePodLevelWithFiveBits) {
  Chip().StackDepth = 16;
  up->ApplyChipConfig();
  Modes().SimulatorMode = 0;
  pod.memory[24] = 0xC3;
  pod.pc = 0x0123;
  up->WriteRegisterModel(24, 0x0A);
  stk->RefreshStack();
  // Level 9 is row 9; at depth 16 the grid has a row for it.
  type(9, "4567");
  // Calls made while typing are cleared, so only the calls from Enter are compared.
  pod.calls.clear();
  enter();
  // In both passes register 18 is read, set to C9 while the pod works, and then written back as
  // C3, so it is left as it was read; between the passes the PC takes the typed value and is then
  // restored to 123.
  const std::vector<std::string> expected = {
      "PodReadRegister 18",     "PodWriteRegister 18=C9", "PodReadPC",
      "PodWritePC 4567",        "PodWriteRegister 17=0",  "PodWritePC 123",
      "PodWriteRegister 18=C3", "PodReadRegister 18",     "PodWriteRegister 18=C9",
      "PodReadRegister 15",     "PodReadRegister 16",     "PodReadRegister 17",
      "PodWriteRegister 18=C3"};
  EXPECT_EQ(pod.calls, expected);
  EXPECT_EQ(pod.stack.at(8), 0x4567u) << "level 9 stored through the pod's PC";
  EXPECT_EQ(up->GetStackEntry(9), 0x4567u) << "the model takes the level as read back";
  EXPECT_EQ(pod.pc, 0x0123u) << "the pod's PC is put back";
}

}  // namespace
}  // namespace kyvor
