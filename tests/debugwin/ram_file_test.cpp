// ".ram" files and the spreadsheet export of the RAM window: the file's layout
// byte for byte, the round trip, what a load skips, the value count of a chip
// with a gap in its banks, and the cells of the written workbook.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "base/modes.h"
#include "base/outputfile.h"
#include "chip/chipconfig.h"
#include "debugwin/kyram.h"
#include "debugwin/ramdata.h"
#include "debugwin/ramexcel.h"
#include "engine/ky_up.h"
#include "support/debug_target.h"
#include "support/file_bytes.h"
#if defined(KYVOR_HAVE_XLSXWRITER)
#include "xlsx_reader.h"
#endif

namespace kyvor {
namespace {

// Splits the file's bytes at each CR LF pair. A last piece that has no CR LF after it is kept with
// "<no CR LF>" appended, so a missing final line break fails a compare instead of going unseen.
// For example, "AB\r\n07" gives {"AB", "07<no CR LF>"}, and an empty string gives no lines.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(bytes.substr(at) + "<no CR LF>");
      break;
    }
    out.push_back(bytes.substr(at, end - at));
    // Steps past both bytes of the pair, so the next search starts at the first byte of the next
    // line.
    at = end + 2;
  }
  return out;
}

// Gives the tests file names inside a temporary directory, which is removed along with the
// fixture.
class RamFile : public test::DebugTargetTest {
 protected:
  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
  QTemporaryDir dir;
};

TEST_F(RamFile, LayoutOfASavedFile) {
  // KY08A16: banks 0 to 3.
  ASSERT_EQ(RamFileValueCount(), 1024);
  up->WriteRegisterModel(0x80, 0xAB);
  up->WriteRegisterModel(41, 0x07);
  // Address 0x80 is marked with the colour 0x808080, 0x81 is only hinted, and the last address,
  // 0x3FF, is marked with 255.
  TRamMarks marks;
  marks.SetMark(0x80, 0x808080);
  marks.SetHint(0x81, "ticks");
  marks.SetMark(0x3FF, 255);
  ASSERT_TRUE(SaveRamFile(path("a.ram"), *up, marks));
  const auto lines = Lines(test::ReadFileBytes(path("a.ram")));
  // There is one value line per address (1024), then three lines per address for its mark entry:
  // 1024 + 3 * 1024 = 4096 lines.
  ASSERT_EQ(lines.size(), 1024u + 3 * 1024u);
  // Values are written as two upper-case hex digits.
  EXPECT_EQ(lines[0x80], "AB");
  EXPECT_EQ(lines[41], "07");
  // A hint alone leaves the value line as it is, and an unwritten byte reads "00".
  EXPECT_EQ(lines[0x81], "00");
  // An address whose DataMemoryMap entry is 0 is unimplemented and is saved as "-".
  const int none = 0x2F;
  ASSERT_EQ(Chip().DataMemoryMap[none], 0);
  EXPECT_EQ(lines[none], "-");
  // The mark entry of address a starts at line m + 3 * a, and its lines are the flags, the colour
  // and the hint.
  const std::size_t m = 1024;
  // The flags line is " marked hinted": 0x80 is marked and not hinted, while 0x81 below gives " 0
  // 1".
  EXPECT_EQ(lines[m + 3 * 0x80], " 1 0");
  // The colour is written in decimal: 0x808080 = 8421504.
  EXPECT_EQ(lines[m + 3 * 0x80 + 1], "8421504");
  EXPECT_EQ(lines[m + 3 * 0x80 + 2], "");
  EXPECT_EQ(lines[m + 3 * 0x81], " 0 1");
  // An unmarked entry still writes its colour, 0.
  EXPECT_EQ(lines[m + 3 * 0x81 + 1], "0");
  EXPECT_EQ(lines[m + 3 * 0x81 + 2], "ticks");
  EXPECT_EQ(lines[m + 3 * 0x3FF], " 1 0");
  EXPECT_EQ(lines[m + 3 * 0x3FF + 1], "255");
}

TEST_F(RamFile, TwoBanksGive512ValuesAnd1536MarkLines) {
  // Emptying the ranges of banks 2 and 3 leaves 2 * 256 = 512 value lines and 512 * 3 = 1536 mark
  // lines.
  for (int b = 2; b < kRamBankCount; ++b) Chip().RamBankRanges[std::size_t(b)] = {};
  ASSERT_TRUE(SaveRamFile(path("b.ram"), *up, TRamMarks{}));
  EXPECT_EQ(Lines(test::ReadFileBytes(path("b.ram"))).size(), 512u + 1536u);
}

// A chip that leaves a bank out below its highest one: the file still covers
// the highest bank, so its bytes survive a save and a load.
TEST_F(RamFile, AGapInTheBanksLosesNoData) {
  // Bank 2 gets an empty range and all its addresses are marked unimplemented. The memory size
  // drops to 1024 - 256 = 768, but bank 3 still ends at 0x3FF, so the file keeps 1024 values.
  Chip().RamBankRanges[2] = {0x200, 0x200};
  for (int a = 0x200; a < 0x300; ++a) Chip().DataMemoryMap[std::size_t(a)] = 0;
  ASSERT_EQ(DataMemorySize(), 768);
  EXPECT_EQ(RamFileValueCount(), 1024);
  up->WriteRegisterModel(0x3F0, 0x5C);
  ASSERT_TRUE(SaveRamFile(path("gap.ram"), *up, TRamMarks{}));
  const auto lines = Lines(test::ReadFileBytes(path("gap.ram")));
  EXPECT_EQ(lines[0x3F0], "5C");
  // An address in the gap is saved as "-".
  EXPECT_EQ(lines[0x210], "-");
  // A fresh model under the same chip configuration takes the load, so the byte can only come from
  // the file.
  TKy_UP other;
  other.ApplyChipConfig();
  TRamFileContent c;
  // The reader is told how many value lines come before the mark section.
  ASSERT_TRUE(ReadRamFile(path("gap.ram"), RamFileValueCount(), c));
  TRamMarks marks;
  ApplyRamFile(c, other, marks);
  EXPECT_EQ(other.ReadRegister(0x3F0), 0x5C);
}

TEST_F(RamFile, RoundTripIsByteExactAndSkipsIndirectAndDashCells) {
  // Fills every implemented address from 15 up with the low byte of a * 7. For example, 0x123 * 7
  // = 0x7F5 gives 0xF5.
  for (int a = 15; a < 1024; ++a)
    if (Chip().DataMemoryMap[std::size_t(a)]) up->WriteRegisterModel(a, uint8_t(a * 7));
  TRamMarks marks;
  marks.SetMark(0x90, 0x123456);
  marks.SetHint(0x91, "first");
  marks.SetHint(0x391, "last one");
  ASSERT_TRUE(SaveRamFile(path("c.ram"), *up, marks));

  TKy_UP other;
  other.ApplyChipConfig();
  int logged = 0;
  // Sees each register the load writes. The checks say that no address below 15 and no
  // unimplemented address is written.
  other.Hooks.RegisterWritten = [&](int a) {
    ++logged;
    EXPECT_GT(a, 14) << "the indirect registers are not written";
    EXPECT_NE(Chip().DataMemoryMap[std::size_t(a)], 0) << "nor a \"-\" cell";
  };
  // A value the load must not touch, because register 5 lies among the indirect registers that the
  // load skips.
  other.WriteRegisterModel(5, 0x99);
  TRamFileContent c;
  ASSERT_TRUE(ReadRamFile(path("c.ram"), RamFileValueCount(), c));
  TRamMarks back;
  ApplyRamFile(c, other, back);
  EXPECT_GT(logged, 100);
  // The load writes through to the model but adds nothing to RegRecord, so the register log stays
  // empty.
  EXPECT_EQ(other.RegRecord.Count(), 0) << "a load is not logged";
  EXPECT_EQ(other.ReadRegister(5), 0x99);
  EXPECT_EQ(other.ReadRegister(0x123), uint8_t(0x123 * 7));
  EXPECT_TRUE(back.Marked(0x90));
  EXPECT_EQ(back.MarkColour[0x90], 0x123456u);
  EXPECT_EQ(back.HintText[0x391], "last one");
  EXPECT_TRUE(back.Hinted(0x91));
  // Clears the 0x99 that the load left in register 5, so the second save can equal the first.
  other.WriteRegisterModel(5, 0);
  ASSERT_TRUE(SaveRamFile(path("d.ram"), other, back));
  // The bytes of the whole file are compared, mark section included.
  EXPECT_TRUE(test::ReadFileBytes(path("c.ram")) == test::ReadFileBytes(path("d.ram"))) << "saved again, byte for byte";
}

// QR08A3 reads bits 5 and 6 of LDOCON (30H) back set after a write; a file
// saved with them clear still loads back as it was saved.
TEST_F(RamFile, ALoadGivesBackTheSavedBytesOfRegistersWithReadBackRules) {
  // Switching the chip index must also switch the core variant and turn on quirk flag 2; the
  // asserts check both before the test relies on them.
  Chip().ChipIndex = 4;
  ASSERT_EQ(GetSELUP(), 1);
  ASSERT_EQ(Chip().RegisterQuirkFlags[2], 1);
  // A new model is built after the chip change so that it takes the new configuration.
  up = std::make_unique<TKy_UP>();
  up->ApplyChipConfig();
  up->WriteRegisterModel(0x30, 0x00);
  up->WriteRegisterModel(0x3C, 0x18);
  up->WriteRegisterModel(0x80, 0x5A);
  ASSERT_TRUE(SaveRamFile(path("q.ram"), *up, TRamMarks{}));
  // Disturbs the saved registers, so the checks below can only pass if the load restores them.
  up->WriteRegisterModel(0x30, 0x81);
  up->WriteRegisterModel(0x80, 0);
  TRamFileContent c;
  ASSERT_TRUE(ReadRamFile(path("q.ram"), RamFileValueCount(), c));
  TRamMarks marks;
  ApplyRamFile(c, *up, marks);
  // The load gives back the saved 0x00, even though a user write would read back with bits 5 and 6
  // set.
  EXPECT_EQ(up->ReadRegister(0x30), 0x00);
  EXPECT_EQ(up->ReadRegister(0x3C), 0x18);
  EXPECT_EQ(up->ReadRegister(0x80), 0x5A);
  ASSERT_TRUE(SaveRamFile(path("r.ram"), *up, TRamMarks{}));
  EXPECT_TRUE(test::ReadFileBytes(path("q.ram")) == test::ReadFileBytes(path("r.ram")));
  // A write of the user still reads back as the chip gives it: bits 5 and 6
  // set, and of the rest only the implemented bits, in the window and the file.
  ASSERT_EQ(Chip().DataMemoryMap[0x30], 0xF3);
  // Typed value and the text expected, going by (value & 0xF3) | 0x60. For example, 0xA5 & 0xF3 =
  // 0xA1, then | 0x60 = 0xE1; 0x12 gives 0x72; 0x00 gives 0x60.
  const std::pair<uint8_t, const char*> typed[] = {{0x00, "60"}, {0x12, "72"}, {0xA5, "E1"}};
  for (const auto& [value, shown] : typed) {
    // The path of a user edit, which applies the chip's read-back rule, unlike WriteRegisterModel
    // above.
    up->LogRegisterChange(0x30, value);
    EXPECT_EQ(RamCellText(*up, 0x30), shown);
    ASSERT_TRUE(SaveRamFile(path("s.ram"), *up, TRamMarks{}));
    EXPECT_EQ(Lines(test::ReadFileBytes(path("s.ram")))[0x30], shown);
  }
}

TEST_F(RamFile, AFlagCountsOnlyWhenItIsOne) {
  std::ofstream out(path("e.ram"), std::ios::binary);
  // Writes all 1024 value lines, then only two mark entries instead of 1024.
  for (int a = 0; a < 1024; ++a) out << "00\r\n";
  // Flag " 2 1" means the mark flag is not 1, so the address is not marked, while its hint flag is
  // 1. The next entry, " 1 3", is marked and not hinted.
  out << " 2 1\r\n255\r\nhint\r\n";
  out << " 1 3\r\n7\r\nx\r\n";
  out.close();
  TRamFileContent c;
  ASSERT_TRUE(ReadRamFile(path("e.ram"), 1024, c));
  // MarkEntries counts the entries actually read, 2, even though 1024 could follow.
  EXPECT_EQ(c.MarkEntries, 2) << "a short file gives what it has";
  EXPECT_FALSE(c.Marks.Marked(0));
  EXPECT_TRUE(c.Marks.Hinted(0));
  EXPECT_TRUE(c.Marks.Marked(1));
  EXPECT_FALSE(c.Marks.Hinted(1));
  EXPECT_FALSE(ReadRamFile(path("missing.ram"), 1024, c));
}

// Adds a RAM window attached to the model. Its OpenDocument is replaced by a recorder that reports
// success, so no viewer is started.
class RamFileCommands : public RamFile {
 protected:
  void SetUp() override {
    RamFile::SetUp();
    ram = std::make_unique<TKy_RAM>();
    ram->AttachModel(up.get());
    opened.clear();
    ram->OpenDocument = [this](const std::string& p) {
      opened.push_back(p);
      return true;
    };
  }
  void TearDown() override {
    // The window holds the raw model pointer given to AttachModel, so it is destroyed before the
    // base fixture's teardown.
    ram.reset();
    RamFile::TearDown();
  }
  std::unique_ptr<TKy_RAM> ram;
  std::vector<std::string> opened;
};

TEST_F(RamFileCommands, SaveAsksBeforeOverwritingAndLoadRefusesWhileRunning) {
  up->WriteRegisterModel(0x88, 0x42);
  // Queues the path that the next file dialog returns.
  dialogs.answerFile(path("f.ram"));
  ram->MenuCommand("Save RAM Data");
  ASSERT_TRUE(QFile::exists(QString::fromStdString(path("f.ram"))));
  // No overwrite question is asked for a file that does not exist yet.
  EXPECT_TRUE(dialogs.messages().empty());
  up->WriteRegisterModel(0x88, 0x43);
  dialogs.answerFile(path("f.ram"));
  // Answers the overwrite question with No.
  dialogs.answer(MsgResult::No);
  ram->MenuCommand("Save RAM Data");
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].text, "File " + path("f.ram") + " exist! Overwrite?");
  EXPECT_EQ(dialogs.lastOverwriteQuestion(), OverwriteQuestion::ByCaller)
      << "the save dialog must not ask as well";
  EXPECT_EQ(Lines(test::ReadFileBytes(path("f.ram")))[0x88], "42") << "No keeps the file";

  up->SetTargetRunning(1);
  dialogs.answerFile(path("f.ram"));
  ram->MenuCommand("Load RAM Data");
  EXPECT_EQ(up->ReadRegister(0x88), 0x43) << "no load while running";
  up->SetTargetRunning(0);
  ram->MenuCommand("Load RAM Data");  // the queued answer
  EXPECT_EQ(up->ReadRegister(0x88), 0x42);
  // Address 0x88 is at row 0x88 / 16 + 1 = 9 and column 8 + 1 = 9.
  EXPECT_EQ(ram->GridModel()->Text(9, 9), "42");
}

#if defined(KYVOR_HAVE_XLSXWRITER)
// Searches the process's memory map listing in /proc/self/maps for a line that contains the name.
bool LibraryMapped(const char* name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(name) != std::string::npos) return true;
  return false;
}

// The spreadsheet library is no part of the program's start: the first
// export loads it (checked in a process of its own).
TEST(RamExcelLibraryDeathTest, IsLoadedByTheFirstExport) {
  // The threadsafe style starts the test binary again for the child, so the child begins with only
  // the libraries that the program's start maps.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 1 if the library is already mapped, with 2 if the export fails or leaves
  // it unmapped, and with 0 only when the export mapped it.
  EXPECT_EXIT(
      {
        if (LibraryMapped("libxlsxwriter")) std::exit(1);
        QTemporaryDir dir;
        TKy_UP up;
        const bool written = ExportRamToXlsx(dir.filePath("ram.xlsx").toStdString(), up);
        std::exit(written && LibraryMapped("libxlsxwriter") ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(RamFileCommands, ExcelExportWritesTheUserDataSheetAndOpensIt) {
  up->WriteRegisterModel(0x80, 0x3C);
  up->WriteRegisterModel(0x3FF, 0xFE);
  // The workbook is proposed beside the main file, under its name.
  StoreMainFileName(path("blink.asm"));
  // The answer has no extension, so the workbook should become "dump.xlsx".
  dialogs.answerFile(path("dump"));
  const std::string file = ram->SaveToExcel();
  EXPECT_EQ(dialogs.lastStartPath(), path("blink.xlsx"));
  ASSERT_EQ(file, path("dump.xlsx")) << "the chosen name with the workbook's extension";
  // The written workbook is handed to the viewer exactly once.
  ASSERT_EQ(opened, std::vector<std::string>{file});
  EXPECT_TRUE(dialogs.messages().empty()) << "the viewer shows it: nothing to say";
  test::XlsxReader x(file);
  EXPECT_EQ(x.sheetNames(), std::vector<std::string>{"USER Data"});
  const auto cells = x.cells();
  // Address 0x80: row 0x80 div 16 + 3 = 11, columns 3 and 20 (C and T).
  EXPECT_EQ(cells.at("C11"), "60");
  // The hex columns start 17 to the right of the decimal ones (C = 3, T = 20), and hold the value
  // with an "h" suffix.
  EXPECT_EQ(cells.at("T11"), "3Ch");
  // Address 0x3FF: row 66, columns 18 and 35 (R and AI).
  EXPECT_EQ(cells.at("R66"), "254");
  EXPECT_EQ(cells.at("AI66"), "FEh");
  // An unimplemented address (0x2F): row 5, column 18 and 35.
  EXPECT_EQ(cells.at("R5"), "-");
  EXPECT_EQ(cells.at("AI5"), "-");
  EXPECT_EQ(cells.count("C67"), 0u) << "nothing beyond the last bank";
  // The reader finds exactly two cells for each of the 1024 addresses and no others.
  EXPECT_EQ(cells.size(), 2u * 1024u);
}

TEST_F(RamFileCommands, ExcelExportAsksWhereAndSaysWhereWhenNoViewerOpensIt) {
  // A cancelled file dialog.
  dialogs.answerFile(std::nullopt);
  EXPECT_EQ(ram->SaveToExcel(), "");
  EXPECT_EQ(dialogs.fileDialogs(), 1);
  EXPECT_TRUE(opened.empty()) << "cancelled: nothing written";
  EXPECT_TRUE(QDir(dir.path()).entryList({"*.xlsx"}).isEmpty());

  // This viewer reports failure, so the window must tell the user where the file is.
  ram->OpenDocument = [this](const std::string& p) {
    opened.push_back(p);
    return false;
  };
  dialogs.answerFile(path("ram.xlsx"));
  ram->MenuCommand("Save To excel");
  ASSERT_TRUE(QFile::exists(QString::fromStdString(path("ram.xlsx"))));
  ASSERT_EQ(opened, std::vector<std::string>{path("ram.xlsx")});
  // One message, which holds the workbook's path.
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].text.find(path("ram.xlsx")), std::string::npos)
      << dialogs.messages()[0].text;
}
#endif

}  // namespace
}  // namespace kyvor
