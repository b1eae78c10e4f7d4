// The register write path: the change log of user writes, the read-back rules
// and the writes that go to the pod in emulator mode.
#include "engine/reg_record.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/modes.h"
#include "base/options.h"
#include "chip/chipconfig.h"
#include "engine/ky_up.h"
#include "support/cpu_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_pod.h"
#include "support/instruction_patterns.h"
#include "support/scripted_dialogs.h"

namespace kyvor {
namespace {

// Fixture over the shared CPU test harness. Tests reach the model through up() or up_ and read
// register contents back with regAt or ReadRegister.
class ChangeLogTest : public test::CpuFixture {
 protected:
  void SetUp() override {
    CpuFixture::SetUp();
    // Each call of the RegisterWritten hook appends its address here in call order, so a test can
    // count refreshes and see which register each was for. A test that installs its own hook
    // replaces this one.
    up().Hooks.RegisterWritten = [this](int a) { refreshed_.push_back(a); };
  }
  std::vector<int> refreshed_;
};

// A write the pod does not take leaves the model with its last state read
// and is not recorded as a change.
TEST_F(ChangeLogTest, EmulatorWriteWithoutAPodLeavesTheModelAndTheLogAsTheyWere) {
  // SimulatorMode 0 sends the write to the pod, and the pod's refusal leaves 0x11 in the model.
  Modes().SimulatorMode = 0;  // the default pod: every access fails
  setReg(0x80, 0x11);
  up_->WriteRegisterThrough(0x80, 0x55);
  EXPECT_EQ(regAt(0x80), 0x11);
  // Both log policies are tried: with or without ChContinue, a pod write that fails adds no entry.
  for (uint8_t cont : {uint8_t(0), uint8_t(1)}) {
    Options().ChContinue = cont;
    up_->LogRegisterChange(0x80, 0x55);
    EXPECT_EQ(regAt(0x80), 0x11);
    EXPECT_EQ(up_->RegRecord.Count(), 0) << "Continue " << int(cont);
  }
  // There are three refreshes: one from WriteRegisterThrough and one for each LogRegisterChange.
  // So the hook fires even when the pod refused the value.
  EXPECT_EQ(refreshed_, (std::vector<int>{0x80, 0x80, 0x80})) << "the windows show it again";
}

TEST_F(ChangeLogTest, LogUpdatesTheEntryOfTheSameAddress) {
  useRomWords(4096);
  Options().ChContinue = 0;
  up_->LogRegisterChange(0x80, 0x12);
  // With ChContinue 0 the second write to 0x80 rewrites entry 1 in place. Its OldValue becomes
  // 0x12, the value the first write left, not the register's original 0.
  up_->LogRegisterChange(0x80, 0x34);
  ASSERT_EQ(up_->RegRecord.Count(), 1);
  // Items are numbered from 1.
  const TRegChange* c = up_->RegRecord.Item(1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Address, 0x80);
  EXPECT_EQ(c->NewValue, 0x34);
  EXPECT_EQ(c->OldValue, 0x12);
  EXPECT_EQ(regAt(0x80), 0x34);
  // A new address adds entry 2. The next write to 0x80 again updates entry 1 (old 0x34, new 0x56)
  // and leaves 0x81 at position 2, so an updated entry keeps its place.
  up_->LogRegisterChange(0x81, 0x01);
  up_->LogRegisterChange(0x80, 0x56);
  ASSERT_EQ(up_->RegRecord.Count(), 2);
  EXPECT_EQ(up_->RegRecord.Item(1)->NewValue, 0x56);
  EXPECT_EQ(up_->RegRecord.Item(1)->OldValue, 0x34);
  EXPECT_EQ(up_->RegRecord.Item(2)->Address, 0x81);
}

TEST_F(ChangeLogTest, ContinueAppendsEveryWrite) {
  useRomWords(4096);
  Options().ChContinue = 1;
  up_->LogRegisterChange(0x80, 0x12);
  // With ChContinue 1 each write gets its own entry, even for the same address. Each OldValue is
  // the register's value just before that write: 0, then 0x12.
  up_->LogRegisterChange(0x80, 0x34);
  ASSERT_EQ(up_->RegRecord.Count(), 2);
  EXPECT_EQ(up_->RegRecord.Item(1)->NewValue, 0x12);
  EXPECT_EQ(up_->RegRecord.Item(1)->OldValue, 0x00);
  EXPECT_EQ(up_->RegRecord.Item(2)->NewValue, 0x34);
  EXPECT_EQ(up_->RegRecord.Item(2)->OldValue, 0x12);
}

TEST_F(ChangeLogTest, LogEntryCarriesTheSymbolName) {
  useRomWords(4096);
  // The symbol at 0x90 gives that entry its Name; 0x91 has no symbol, so its entry's Name is
  // empty.
  up_->AddSymbol("PORTA", 0x90, 0, 'C');
  up_->LogRegisterChange(0x90, 0x01);
  up_->LogRegisterChange(0x91, 0x02);
  EXPECT_EQ(up_->RegRecord.Item(1)->Name, "PORTA");
  EXPECT_EQ(up_->RegRecord.Item(2)->Name, "");
}

TEST_F(ChangeLogTest, LogHoldsAtMost1024Entries) {
  useRomWords(4096);
  Options().ChContinue = 1;
  // i runs from 0 to 1023, so the last stored NewValue is uint8_t(1023) = 0xFF.
  for (int i = 0; i < 1024; ++i) up_->LogRegisterChange(0x100, uint8_t(i));
  EXPECT_EQ(up_->RegRecord.Count(), 1024);
  up_->LogRegisterChange(0x101, 0x77);  // the 1,025th
  EXPECT_EQ(up_->RegRecord.Count(), 1024);
  EXPECT_EQ(up_->RegRecord.Item(1024)->NewValue, 0xFF);
  EXPECT_EQ(regAt(0x101), 0x77);  // the write itself still happens
  // Valid indexes are 1..Count(); 0 and Count()+1 give nullptr.
  EXPECT_EQ(up_->RegRecord.Item(0), nullptr);
  EXPECT_EQ(up_->RegRecord.Item(1025), nullptr);
}

TEST_F(ChangeLogTest, FullLogStillUpdatesAnExistingAddress) {
  useRomWords(4096);
  Options().ChContinue = 0;
  // Addresses 0..1023 fill the log with one entry each. Address 5 sits at Item(6) because items
  // are numbered from 1.
  for (int i = 0; i < 1024; ++i) up_->LogRegisterChange(i, 1);
  ASSERT_EQ(up_->RegRecord.Count(), 1024);
  // A write to an address already in a full log still updates that address's entry.
  up_->LogRegisterChange(5, 9);
  EXPECT_EQ(up_->RegRecord.Count(), 1024);
  EXPECT_EQ(up_->RegRecord.Item(6)->NewValue, 9);
  EXPECT_EQ(up_->RegRecord.Item(6)->OldValue, 1);
  // A new address (2000) finds no room and is dropped.
  up_->LogRegisterChange(2000, 3);
  EXPECT_EQ(up_->RegRecord.Count(), 1024);
}

TEST_F(ChangeLogTest, RegRecordItemsAndClear) {
  useRomWords(4096);
  TRegRecord r;
  EXPECT_EQ(r.Item(0), nullptr);
  EXPECT_EQ(r.Item(1), nullptr);
  // Add returns 0 when it stores the entry.
  EXPECT_EQ(r.Add("A", 1, 2, 3), 0);
  EXPECT_EQ(r.Count(), 1);
  EXPECT_NE(r.Item(1), nullptr);
  EXPECT_EQ(r.Item(2), nullptr);
  EXPECT_EQ(r.Item(-1), nullptr);
  // 1023 more adds bring the log to 1024 entries, so the add for 5000 finds it full and Count()
  // does not change.
  for (int i = 1; i < 1024; ++i) r.Add("", i, 0, 0);
  EXPECT_EQ(r.Count(), 1024);
  r.Add("X", 5000, 0, 0);
  EXPECT_EQ(r.Count(), 1024);
  // After Clear even Item(1) is nullptr.
  r.Clear();
  EXPECT_EQ(r.Count(), 0);
  EXPECT_EQ(r.Item(1), nullptr);
}

// One read-back rule check: with only RegisterQuirkFlags[flag] set, writing `written` to `address`
// must leave `kept` in the model.
struct QuirkCase {
  int flag;
  int address;
  uint8_t written;
  uint8_t kept;
};

TEST_F(ChangeLogTest, ReadBackRulesInTheModel) {
  useRomWords(4096);
  // Traced from the table: flag 0 clears bit 4 of 61 (0xFF→0xEF) and flag 1 clears bit 5 of 61.
  // Flag 2 sets bits 5 and 6 of 48 (0x00→0x60). Flag 3 sets bits 3 and 4 of 60 together when
  // either is written. Flags 4 and 5 clear bit 6 and bit 5 of 60.
  const QuirkCase cases[] = {
      {0, 61, 0xFF, 0xEF}, {1, 61, 0xFF, 0xDF}, {2, 48, 0x00, 0x60}, {3, 60, 0x08, 0x18},
      {3, 60, 0x10, 0x18}, {3, 60, 0x00, 0x00}, {4, 60, 0xFF, 0xBF}, {5, 60, 0xFF, 0xDF},
  };
  for (const QuirkCase& c : cases) {
    SCOPED_TRACE("flag " + std::to_string(c.flag) + " address " + std::to_string(c.address) +
                 " value " + std::to_string(c.written));
    // The flags are cleared before each case so every rule is seen alone.
    Chip().RegisterQuirkFlags.fill(0);
    Chip().RegisterQuirkFlags[size_t(c.flag)] = 1;
    up_->WriteRegisterThrough(c.address, c.written);
    EXPECT_EQ(regAt(c.address), c.kept);
  }
  // Without the flag nothing changes; a rule touches only its own address.
  Chip().RegisterQuirkFlags.fill(0);
  up_->WriteRegisterThrough(61, 0xFF);
  EXPECT_EQ(regAt(61), 0xFF);
  // Flag 0's rule belongs to 61, so a write to 60 keeps 0xFF.
  Chip().RegisterQuirkFlags[0] = 1;
  up_->WriteRegisterThrough(60, 0xFF);
  EXPECT_EQ(regAt(60), 0xFF);
}

TEST_F(ChangeLogTest, WriteThroughRefreshesTheWindows) {
  useRomWords(4096);
  int refreshed = -1, times = 0, logged = -1;
  // This hook replaces the fixture's. It records the log's Count() at the moment of the refresh,
  // which shows whether the entry was added before the refresh.
  up_->Hooks.RegisterWritten = [&](int a) {
    refreshed = a;
    ++times;
    logged = up_->RegRecord.Count();
  };
  up_->WriteRegisterThrough(0x123, 0x45);
  EXPECT_EQ(refreshed, 0x123);
  EXPECT_EQ(times, 1);
  EXPECT_EQ(up_->RegRecord.Count(), 0);  // not logged
  up_->LogRegisterChange(0x124, 0x46);
  EXPECT_EQ(refreshed, 0x124);
  EXPECT_EQ(up_->RegRecord.Count(), 1);
  EXPECT_EQ(logged, 1) << "recorded before the windows show it";
}

TEST_F(ChangeLogTest, SimulatorWritesDoNotTouchThePod) {
  useRomWords(4096);
  // Attaching a pod is not enough. Without UseEmulator both write paths change only the model and
  // make no pod call, not even the control read.
  up_->SetPod(&pod_);
  up_->LogRegisterChange(0x80, 0x12);
  up_->WriteRegisterThrough(0x81, 0x13);
  EXPECT_EQ(regAt(0x80), 0x12);
  EXPECT_EQ(regAt(0x81), 0x13);
  EXPECT_EQ(pod_.count("PodWriteRegister "), 0);
  EXPECT_EQ(pod_.count("PodReadControl") + pod_.count("PodReadCycles"), 0);
}

TEST_F(ChangeLogTest, EmulatorWriteKeepsTheTableDataRegisters) {
  useRomWords(4096);
  UseEmulator();
  pod_.memory[31] = 0xA1;
  pod_.memory[32] = 0xB2;
  pod_.writeMask[0x80] = 0x0F;  // the pod keeps only the low nibble
  // The pod stores 0x5C & 0x0F = 0x0C, and the model is updated from the pod's read-back, not from
  // the value written.
  up_->WriteRegisterThrough(0x80, 0x5C);
  EXPECT_EQ(regAt(0x80), 0x0C);  // the model takes the byte read back
  // Registers 0x1F and 0x20 (31 and 32) are read before the target write and written back with
  // 0xA1 and 0xB2 after it. The order is checked through the indexes of the calls.
  const int r31 = pod_.indexOf("PodReadRegister 1F"), r32 = pod_.indexOf("PodReadRegister 20");
  const int w = pod_.indexOf("PodWriteRegister 80=5C");
  const int w31 = pod_.indexOf("PodWriteRegister 1F=A1"), w32 = pod_.indexOf("PodWriteRegister 20=B2");
  ASSERT_GE(r31, 0);
  ASSERT_GE(r32, 0);
  ASSERT_GE(w, 0);
  ASSERT_GE(w31, 0);
  ASSERT_GE(w32, 0);
  EXPECT_LT(r31, w);
  EXPECT_LT(r32, w);
  EXPECT_GT(w31, w);
  EXPECT_GT(w32, w);
}

TEST_F(ChangeLogTest, EmulatorWriteOfTableDataIsNotSaved) {
  useRomWords(4096);
  UseEmulator();
  pod_.memory[32] = 0xB2;
  // When the target is 31 itself, neither register is saved. There is no read or write of 0x20,
  // and 0x1F is written once, with the new value.
  up_->WriteRegisterThrough(31, 0x77);
  EXPECT_EQ(pod_.count("PodReadRegister 20"), 0);
  EXPECT_EQ(pod_.count("PodWriteRegister 20="), 0);
  EXPECT_EQ(pod_.count("PodWriteRegister 1F=77"), 1);
  EXPECT_EQ(pod_.memory[31], 0x77);
  EXPECT_EQ(regAt(31), 0x77);
}

TEST_F(ChangeLogTest, EmulatorReadBackRuleIsWrittenAgain) {
  useRomWords(4096);
  UseEmulator();
  Chip().RegisterQuirkFlags[0] = 1;
  // The pod gets the raw 0xFF first, then the value after flag 0's rule (bit 4 cleared, 0xEF), so
  // the pod and the model end up agreeing.
  up_->WriteRegisterThrough(61, 0xFF);
  EXPECT_EQ(regAt(61), 0xEF);
  EXPECT_EQ(pod_.count("PodWriteRegister 3D=FF"), 1);
  EXPECT_EQ(pod_.count("PodWriteRegister 3D=EF"), 1);
  EXPECT_LT(pod_.indexOf("PodWriteRegister 3D=FF"), pod_.indexOf("PodWriteRegister 3D=EF"));
}

TEST_F(ChangeLogTest, EmulatorLogKeepsTheControlRegister) {
  useRomWords(4096);
  UseEmulator();
  // The control register is read before the logged write, and 0x5A is written back after it. The
  // entry is still recorded.
  pod_.control = 0x5A;
  up_->LogRegisterChange(0x90, 0x01);
  const int rc = pod_.indexOf("PodReadControl"), w = pod_.indexOf("PodWriteRegister 90=1"), wc = pod_.indexOf("PodWriteControl 5A");
  ASSERT_GE(rc, 0);
  ASSERT_GE(w, 0);
  ASSERT_GE(wc, 0);
  EXPECT_LT(rc, w);
  EXPECT_GT(wc, w);
  EXPECT_EQ(up_->RegRecord.Count(), 1);
}

// Checks TRegRecord on its own, without the CPU fixture.
TEST(RegRecord, AddItemClearAndLimit) {
  TRegRecord log;
  EXPECT_EQ(log.Item(0), nullptr);
  EXPECT_EQ(log.Item(1), nullptr);
  EXPECT_EQ(log.Add("COUNT", 0x80, 1, 0), 0);
  EXPECT_EQ(log.Count(), 1);
  EXPECT_EQ(log.Item(1)->Name, "COUNT");
  EXPECT_EQ(log.Item(2), nullptr);
  for (int i = 1; i < 1024; ++i) EXPECT_EQ(log.Add("", i, uint8_t(i), 0), 0);
  EXPECT_EQ(log.Count(), 1024);
  // Add returns 1 for an entry it drops because the log is full.
  EXPECT_EQ(log.Add("", 7, 7, 7), 1);  // the 1,025th is not stored
  EXPECT_EQ(log.Count(), 1024);
  // The last stored entry is the one added with i = 1023.
  EXPECT_EQ(log.Item(1024)->Address, 1023);
  EXPECT_EQ(log.Item(1025), nullptr);
  log.Clear();
  EXPECT_EQ(log.Count(), 0);
  // A 40-character name is stored cut to 32 characters.
  EXPECT_EQ(log.Add(std::string(40, 'N'), 1, 1, 1), 0);
  EXPECT_EQ(log.Item(1)->Name.size(), 32u);
}

TEST_F(ChangeLogTest, WithoutContinueTheEntryOfAnAddressIsUpdated) {
  useRomWords(4096);
  // Both writes to 0x80 share one entry named after the symbol, and ReadRegister shows the last
  // value.
  up().AddSymbol("COUNT", 0x80, 0, 'D');
  up().LogRegisterChange(0x80, 0x12);
  up().LogRegisterChange(0x80, 0x34);
  ASSERT_EQ(up().RegRecord.Count(), 1);
  const TRegChange* c = up().RegRecord.Item(1);
  EXPECT_EQ(c->Name, "COUNT");
  EXPECT_EQ(c->Address, 0x80);
  EXPECT_EQ(c->NewValue, 0x34);
  EXPECT_EQ(c->OldValue, 0x12);
  EXPECT_EQ(up().ReadRegister(0x80), 0x34);
  up().LogRegisterChange(0x81, 0x01);
  EXPECT_EQ(up().RegRecord.Count(), 2);
  EXPECT_EQ(up().RegRecord.Item(2)->Name, "");
  // There is one refresh for each logged write, including the write that only updated an existing
  // entry.
  EXPECT_EQ(refreshed_, (std::vector<int>{0x80, 0x80, 0x81}));
}

TEST_F(ChangeLogTest, WithContinueEveryWriteAppends) {
  useRomWords(4096);
  Options().ChContinue = 1;
  up().LogRegisterChange(0x80, 0x12);
  up().LogRegisterChange(0x80, 0x34);
  ASSERT_EQ(up().RegRecord.Count(), 2);
  EXPECT_EQ(up().RegRecord.Item(1)->NewValue, 0x12);
  EXPECT_EQ(up().RegRecord.Item(1)->OldValue, 0x00);
  EXPECT_EQ(up().RegRecord.Item(2)->NewValue, 0x34);
  EXPECT_EQ(up().RegRecord.Item(2)->OldValue, 0x12);
}

TEST_F(ChangeLogTest, FullLogStillWritesTheRegister) {
  useRomWords(4096);
  Options().ChContinue = 1;
  // Addresses cycle over 0x100..0x131. The 1025th write (i = 1024) goes to 0x100 + 24 with
  // uint8_t(1024) = 0. The full log drops it, yet the value still reaches the register.
  for (int i = 0; i < 1025; ++i) up().LogRegisterChange(0x100 + (i % 50), uint8_t(i));
  EXPECT_EQ(up().RegRecord.Count(), 1024);
  EXPECT_EQ(up().ReadRegister(0x100 + (1024 % 50)), uint8_t(1024));
  // Out-of-range addresses are neither logged nor written.
  Options().ChContinue = 0;
  up().RegRecord.Clear();
  up().LogRegisterChange(4096, 1);
  up().LogRegisterChange(-1, 1);
  EXPECT_EQ(up().RegRecord.Count(), 0);
}

TEST_F(ChangeLogTest, ReadBackRulesInTheSimulator) {
  useRomWords(4096);
  // All six flags at once combine. On 61, 0xFF loses bits 4 and 5 (0xCF). On 60, 0x08 still brings
  // bit 4, and 0x60 loses bit 6 and bit 5 to flags 4 and 5, giving 0x00. On 48, a written 0 gains
  // bits 5 and 6.
  Chip().RegisterQuirkFlags = {1, 1, 1, 1, 1, 1};
  up().WriteRegisterThrough(61, 0xFF);
  EXPECT_EQ(up().ReadRegister(61), 0xCF);  // bits 4 and 5 cleared
  up().WriteRegisterThrough(60, 0x08);
  EXPECT_EQ(up().ReadRegister(60), 0x18);  // bit 3 brings bit 4
  up().WriteRegisterThrough(60, 0x60);
  EXPECT_EQ(up().ReadRegister(60), 0x00);
  up().WriteRegisterThrough(48, 0x00);
  EXPECT_EQ(up().ReadRegister(48), 0x60);
  // The empty list clears every flag, so 61 keeps 0xFF.
  Chip().RegisterQuirkFlags = {};
  up().WriteRegisterThrough(61, 0xFF);
  EXPECT_EQ(up().ReadRegister(61), 0xFF);
}

TEST_F(ChangeLogTest, WriteGoesToThePodAndTakesItsReadBack) {
  useRomWords(4096);
  UseEmulator();
  pod_.writeMask[0x90] = 0x0F;  // the pod's register keeps only the low nibble
  pod_.memory[31] = 0xAA;
  pod_.memory[32] = 0xBB;
  // The pod keeps 0xFF as 0x0F, and that read-back is what ReadRegister returns.
  up().WriteRegisterThrough(0x90, 0xFF);
  EXPECT_EQ(up().ReadRegister(0x90), 0x0F);
  // The table-data registers were kept and written back.
  EXPECT_EQ(pod_.count("PodWriteRegister 1F=AA"), 1);
  EXPECT_EQ(pod_.count("PodWriteRegister 20=BB"), 1);
}

TEST_F(ChangeLogTest, TableDataRegistersAreNotSavedAroundThemselves) {
  useRomWords(4096);
  UseEmulator();
  // Writing 31 makes exactly one pod register write and no read of 32.
  up().WriteRegisterThrough(31, 0x12);
  EXPECT_EQ(pod_.count("PodReadRegister 20"), 0);
  EXPECT_EQ(pod_.count("PodWriteRegister"), 1);
  EXPECT_EQ(pod_.memory[31], 0x12);
}

TEST_F(ChangeLogTest, ReadBackRuleWritesThePodAgain) {
  useRomWords(4096);
  UseEmulator();
  Chip().RegisterQuirkFlags[0] = 1;
  // After the second write the pod's memory holds 0xEF, the same value the model has.
  up().WriteRegisterThrough(61, 0xFF);
  EXPECT_EQ(up().ReadRegister(61), 0xEF);
  EXPECT_EQ(pod_.count("PodWriteRegister 3D=FF"), 1);
  EXPECT_EQ(pod_.count("PodWriteRegister 3D=EF"), 1);
  EXPECT_EQ(pod_.memory[61], 0xEF);
}

TEST_F(ChangeLogTest, LoggedWriteKeepsThePodControlRegister) {
  useRomWords(4096);
  UseEmulator();
  pod_.control = 0x5A;
  up().LogRegisterChange(0x80, 0x01);
  // The control read is the first pod call of the logged write and its restore the last, so the
  // two bracket the register write.
  EXPECT_EQ(pod_.calls.front(), "PodReadControl");
  EXPECT_EQ(pod_.calls.back(), "PodWriteControl 5A");
  EXPECT_EQ(up().RegRecord.Count(), 1);
}

}  // namespace
}  // namespace kyvor
