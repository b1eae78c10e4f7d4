// The calibration step of Program and Auto on a chip with HAO data whose
// programmer answers its identity: each result of the writer's calibration
// with its lines (and whether the command goes on), the display command of a
// failed check, the calibrated protect after a good run, and the step skipped
// while the hardware calibration is off.
#include "support/file_bytes.h"
#include "support/programmer_session.h"

namespace kyvor::test {
namespace {

using Lines = std::vector<std::string>;

// Fixture for a chip whose include file carries a HAO record, with the writer already holding the
// image, so Program and Auto reach the calibration step instead of a hand-over.
class ProgrammerCalibration : public ProgrammerSession {
 protected:
  // QR08B2 with HAO data: an extended device (the writer's identity counts)
  // that calibrates.
  ProgrammerCalibration() {
    // The shipped include is copied, then rewritten as its own bytes plus one appended HAO record,
    // so the chip's other data stays as shipped.
    CopyShippedInclude(folder);
    const std::string file = folder.include() + "QR08B2.INC";
    const std::string chip = ReadFileBytes(file);
    folder.writeIncludeBytes("QR08B2.INC",
                             chip + "#HAO\r\n02EH  55H  0AAH  1234H  1700000  2100000  0\r\n");
  }
  std::string programFolder() const override { return folder.program(); }
  void SetUp() override {
    ProgrammerSession::SetUp();
    // The base SetUp may fail fatally; the steps below need its session, so they stop here.
    if (HasFatalFailure()) return;
    // Confirms the appended record was read before any test relies on calibration.
    ASSERT_EQ(Chip().OscCalibration.HaoPresent, 1);
    Options().HaoEnabled = 1;
    // Writer image, program readback and code checksum all agree on 0xC0DE.
    putImageInWriter(imageWords(), imageHeader(0xC0DE));
    up().Info.InfoReadback[infoword::CodeChecksum] = 0xC0DE;
    SetCodeChecksum(0xC0DE);
  }
  // Scripts the writer's calibration reply. With the defaults a good run prints "HAO Clock = 2000
  // KHz" (2000000 / 1000), and a failed check ends its line with the count, as in "- 3".
  void answer(uint8_t result, uint8_t flags = 0x5A, uint8_t count = 3, uint32_t value = 2000000) {
    writer().Calibration.Result = result;
    writer().Calibration.Flags = flags;
    writer().Calibration.Count = count;
    writer().Calibration.Value = value;
  }
  // rfind(prefix, 0) == 0 is a prefix test; each matching packet adds 1.
  int count(const std::string& prefix) {
    int n = 0;
    for (const std::string& p : packets()) n += p.rfind(prefix, 0) == 0;
    return n;
  }
  ScratchFolder folder;
};

const Lines kProgramOk = {"Program Chip OK", "Program SBM OK", "Verify Chip OK", "Verify SBM OK"};

// head is taken by value, so the caller's list is left unchanged.
Lines With(Lines head, const Lines& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST_F(ProgrammerCalibration, AGoodCalibrationIsSaidAndTheProtectIsCalibrated) {
  answer(0);
  openLink();
  main().SMenu_ProgramClick();
  EXPECT_EQ(labelled().front(), "Next|HAO Calibration OK");
  EXPECT_EQ(lines(), With({"HAO Calibration OK", "HAO Clock = 2000 KHz"}, kProgramOk));
  EXPECT_EQ(count("B8 07"), 1);
  const Lines sent = packets();
  const auto calibrate = std::find(sent.begin(), sent.end(), "B8 07");
  ASSERT_NE(calibrate, sent.end());
  const auto program = std::find(sent.begin(), sent.end(), "B8 00");
  ASSERT_NE(program, sent.end());
  // Both iterators point into the same vector, so this checks that calibration is sent before the
  // program operation.
  EXPECT_LT(calibrate, program);
  EXPECT_EQ(writer().CalibratedOperations, (std::vector<uint8_t>{0x5A})) << "B8 80 with the flags";
  EXPECT_EQ(Options().EnHAO, 1) << "the switch follows the chip's saved state";
  EXPECT_TRUE(pod.Violations.empty());
}

TEST_F(ProgrammerCalibration, AChipCalibratedBeforeGoesOn) {
  answer(1);
  main().SMenu_ProgramClick();
  EXPECT_EQ(lines(), With({"HAO had been Calibrated"}, kProgramOk));
}

TEST_F(ProgrammerCalibration, AFailedCheckNamesItsKindAndStops) {
  struct Case {
    uint8_t flags;
    const char* line;
  };
  for (const Case& c :
       {Case{0x40, "CHIPID Check Error!! - 3"}, Case{0x10, "Blank Check Error!! - 3"},
        Case{0x80, "HAO output Error!! - 3"}}) {
    // Failure results are negative values stored in a byte; -2 becomes 0xFE.
    answer(uint8_t(-2), c.flags);
    // Clearing the log for each case lets the count below see only this run's packets.
    pod.ClearLog();
    main().SMenu_ProgramClick();
    EXPECT_EQ(labelled(), (Lines{std::string("ERROR|") + c.line}));
    EXPECT_EQ(count("BB 00 00 28"), 1) << "display command 40";
  }
  // Holds across all three cases: a failed check stops before any writer operation.
  EXPECT_TRUE(writer().Operations.empty());
}

TEST_F(ProgrammerCalibration, FrequencyAndVoltageFailuresStop) {
  answer(uint8_t(-3), 0, 0, 2500000);
  main().SMenu_ProgramClick();
  EXPECT_EQ(lines(), (Lines{"Frequency is out of range\xEF\xBC\x8CHAOSYS=2500000"}));
  answer(uint8_t(-4));
  main().SMenu_AutoClick();
  EXPECT_EQ(lines(), (Lines{"Chip Blank OK", "SBM Blank OK", "Abnormal voltage"}));
  // Auto runs its two blank operations before the calibration fails.
  EXPECT_EQ(writer().Operations, (std::vector<int>{2, 3}));
}

TEST_F(ProgrammerCalibration, AnAnomalousOutputStopsAutoButNotProgram) {
  answer(uint8_t(-5));
  main().SMenu_AutoClick();
  EXPECT_EQ(labelled().back(), "ERROR|Frequency output detect anomalies");
  EXPECT_EQ(writer().Operations, (std::vector<int>{2, 3}));
  // A fresh chip with the selected chip's id, so Program starts from a blank, matching chip.
  writer().Chip = TVirtualChip();
  writer().Chip.Id = Chip().ChipId;
  main().SMenu_ProgramClick();
  EXPECT_EQ(lines(), kProgramOk) << "Program goes on without a line";
}

TEST_F(ProgrammerCalibration, NoAnswerIsALostLinkNotAResult) {
  openLink();
  pod.Faults.SilentFromPacket =
      pod.HostPacketCount() + 6;  // B8 07 after the reload, open, lock, identity
  main().SMenu_ProgramClick();
  // Silence is reported as the connect error, not read as a calibration result.
  EXPECT_EQ(labelled(), (Lines{"ERROR|KyVor-IDE Connect Error , Please check !!"}));
  EXPECT_TRUE(writer().Operations.empty());
}

TEST_F(ProgrammerCalibration, WithTheHardwareCalibrationOffNothingIsAsked) {
  Options().HaoEnabled = 0;
  openLink();
  main().SMenu_ProgramClick();
  EXPECT_EQ(count("B8 07"), 0);
  EXPECT_EQ(lines(), kProgramOk);
  EXPECT_TRUE(writer().CalibratedOperations.empty());
}

}  // namespace
}  // namespace kyvor::test
