// The SRAM record's files without a window: "KySRAM.CSV" byte for byte, read
// back, its faulty lines and the 1,024-entry limit; the patch lines of each
// entry in both core variants; lines inserted into a source file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "debugwin/sramdata.h"

namespace kyvor {
namespace {

// Reads the whole file in binary mode, so the CR LF pairs stay as they are in the compares.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the bytes exactly as given, with no line-end translation.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class SramData : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
  // Patch lines of the fixture's log for core variant 0 or 1.
  std::vector<std::string> lines(int variant) const { return SramPatchLines(log, variant); }
  QTemporaryDir dir;
  TRegRecord log;
};

TEST_F(SramData, TheCsvFileIsWrittenByteForByte) {
  // Add takes the name, the address, the new value and the old value, in the order of the CSV's
  // "Last Data" and "Before Data" columns.
  log.Add("COUNT", 0x80, 0x12, 0x00);
  log.Add("", 0x123, 0x05, 0xFF);
  ASSERT_TRUE(WriteSramCsv(path("KySRAM.CSV"), log));
  // Each item is numbered from 1, the name is padded to 32 columns, the address is written in four
  // hex digits and the bytes in two, each with "h".
  EXPECT_EQ(ReadAll(path("KySRAM.CSV")),
            "Item, Name                            , Address, Last Data, Before Data\r\n"
            "1   , COUNT                           , 0080h  , 12h      , 00h\r\n"
            "2   ,                                 , 0123h  , 05h      , FFh\r\n");
  EXPECT_FALSE(WriteSramCsv(path("no/such/folder/KySRAM.CSV"), log));
}

// Read back with "Continue" each entry is appended; without it an address
// already in the log keeps its one entry, which takes the file's values.
TEST_F(SramData, ASavedFileReadsBackAsTheWritesItHolds) {
  log.Add("COUNT", 0x80, 0x12, 0x00);
  log.Add("PORTB", 0x51, 0xA5, 0x5A);
  ASSERT_TRUE(WriteSramCsv(path("a.csv"), log));
  // With Continue, both entries are appended after the two already there, giving four.
  ASSERT_EQ(ReadSramCsv(path("a.csv"), log, true), TSramLoad::Loaded);
  ASSERT_EQ(log.Count(), 4);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(log.Item(i + 2)->Name, log.Item(i)->Name);
    EXPECT_EQ(log.Item(i + 2)->Address, log.Item(i)->Address);
    EXPECT_EQ(log.Item(i + 2)->NewValue, log.Item(i)->NewValue);
    EXPECT_EQ(log.Item(i + 2)->OldValue, log.Item(i)->OldValue);
  }
  TRegRecord once;
  once.Add("COUNT", 0x80, 0x77, 0x12);
  // Without Continue, the 0x80 entry already in the log takes the file's 0x12 and 0x00, and PORTB
  // is appended.
  ASSERT_EQ(ReadSramCsv(path("a.csv"), once, false), TSramLoad::Loaded);
  ASSERT_EQ(once.Count(), 2);
  EXPECT_EQ(once.Item(1)->Address, 0x80);
  EXPECT_EQ(once.Item(1)->NewValue, 0x12);
  EXPECT_EQ(once.Item(1)->OldValue, 0x00);
  EXPECT_EQ(once.Item(2)->Name, "PORTB");
  ASSERT_EQ(ReadSramCsv(path("a.csv"), once, false), TSramLoad::Loaded);
  EXPECT_EQ(once.Count(), 2) << "one entry per address";
  EXPECT_EQ(ReadSramCsv(path("missing.csv"), log, true), TSramLoad::CannotOpen);
}

TEST_F(SramData, LinesThatAreNoEntriesAreSkipped) {
  // Skipped are the header, a line of garbage, an address that is not hex, a line with only three
  // fields and an empty line. The last line is accepted despite its tabs, its LF ending and its
  // one-digit values.
  WriteAll(path("b.csv"),
           "Item, Name, Address, Last Data, Before Data\r\n"
           "garbage\r\n"
           "1   , A , 0080h  , 12h      , 00h\r\n"
           "2   , B , zzzzh  , 12h      , 00h\r\n"
           "3   , C , 0081h\r\n"
           "\r\n"
           "4\t, D\t, 0082h, 7h, 1h\n");
  ASSERT_EQ(ReadSramCsv(path("b.csv"), log, true), TSramLoad::Loaded);
  ASSERT_EQ(log.Count(), 2);
  EXPECT_EQ(log.Item(1)->Name, "A");
  EXPECT_EQ(log.Item(2)->Name, "D");
  EXPECT_EQ(log.Item(2)->Address, 0x82);
  EXPECT_EQ(log.Item(2)->NewValue, 7);
  EXPECT_EQ(log.Item(2)->OldValue, 1);
}

TEST_F(SramData, TheLogTakesAtMost1024Entries) {
  log.Add("A", 0x80, 1, 0);
  log.Add("B", 0x81, 2, 0);
  log.Add("C", 0x82, 3, 0);
  ASSERT_TRUE(WriteSramCsv(path("c.csv"), log));
  TRegRecord full;
  // 1022 entries leave room for two, so the third entry of the file does not fit.
  for (int i = 0; i < 1022; ++i) full.Add("", 0x80, 0, 0);
  EXPECT_EQ(ReadSramCsv(path("c.csv"), full, true), TSramLoad::BufferFull);
  EXPECT_EQ(full.Count(), 1024) << "the entries read before stay";
  // A log that is already full takes nothing more and reports BufferFull again.
  EXPECT_EQ(ReadSramCsv(path("c.csv"), full, true), TSramLoad::BufferFull);
  EXPECT_EQ(full.Count(), 1024);
}

TEST_F(SramData, AByteWriteThenAOneBitChangeOfTheSameAddress) {
  log.Add("", 0x80, 0x12, 0x00);
  log.Add("", 0x80, 0x13, 0x12);
  log.Add("", 0x80, 0x03, 0x13);
  // The first entry takes the byte form. 0x12 to 0x13 sets only bit 0, giving BSF, and 0x13 to
  // 0x03 clears only bit 4, giving BCF.
  EXPECT_EQ(lines(0), (std::vector<std::string>{"       MVL     012h", "       MVF     0080h, 1, 0",
                                                 "       BSF     0080h, 0, 0",
                                                 "       BCF     0080h, 4, 0"}));
}

TEST_F(SramData, TheFirstEntryAndNewAddressesAlwaysTakeTheByteForm) {
  log.Add("COUNT", 0x80, 0x01, 0x00);  // one bit, but the first entry
  log.Add("TICKS", 0x81, 0x40, 0x00);  // one bit, an address not written before
  // Named entries carry the name in a trailing comment.
  EXPECT_EQ(lines(0), (std::vector<std::string>{
                          "       MVL     001h", "       MVF     0080h, 1, 0   ; MVF   COUNT, F, ACCE",
                          "       MVL     040h", "       MVF     0081h, 1, 0   ; MVF   TICKS, F, ACCE"}));
}

TEST_F(SramData, BanksUnderK08AAndNoneUnderK08B) {
  log.Add("R1", 0x123, 0x56, 0x00);
  log.Add("", 0x124, 0x01, 0x00);
  log.Add("R1", 0x123, 0x57, 0x56);
  log.Add("", 0x85, 0x02, 0x00);
  log.Add("", 0x200, 0x03, 0x00);
  // Under variant 0 the bank is address >> 8. A new bank gets an LBSR, and banked lines end in 1.
  // Address 0x85 is written with 0 and needs no LBSR, and the bank stays 1 until 0x200 selects
  // bank 2.
  EXPECT_EQ(lines(0), (std::vector<std::string>{
                          "       LBSR    1   ; LBSR   R1", "       MVL     056h",
                          "       MVF     0123h, 1, 1   ; MVF   R1, F, BANK",
                          "       MVL     001h", "       MVF     0124h, 1, 1",
                          "       BSF     0123h, 0, 1   ; BSF   R1, 0, BANK",
                          "       MVL     002h", "       MVF     0085h, 1, 0",
                          "       LBSR    2", "       MVL     003h", "       MVF     0200h, 1, 1"}));
  // AddInProgram fills the array with the lines of one entry (numbered from 1) and returns their
  // count, updating the bank in use.
  std::array<std::string, 3> one;
  int bank = 0;
  // Entry 1 gives LBSR, MVL and MVF, and sets the bank to 1.
  EXPECT_EQ(AddInProgram(log, 1, bank, 0, one), 3);
  EXPECT_EQ(bank, 1);
  EXPECT_EQ(AddInProgram(log, 3, bank, 0, one), 1) << "bit form, bank already selected";
  EXPECT_EQ(AddInProgram(log, 6, bank, 0, one), 0) << "no such entry";
  // Variant 1 has no LBSR lines, and every line ends in 0 with "ACCE".
  EXPECT_EQ(lines(1), (std::vector<std::string>{
                          "       MVL     056h", "       MVF     0123h, 1, 0   ; MVF   R1, F, ACCE",
                          "       MVL     001h", "       MVF     0124h, 1, 0",
                          "       BSF     0123h, 0, 0   ; BSF   R1, 0, ACCE",
                          "       MVL     002h", "       MVF     0085h, 1, 0",
                          "       MVL     003h", "       MVF     0200h, 1, 0"}));
  // CheckAddrBeen looks only at the first n entries, and 0x124 is entry 2.
  EXPECT_TRUE(CheckAddrBeen(log, 0x124, 2));
  EXPECT_FALSE(CheckAddrBeen(log, 0x124, 1));
}

TEST_F(SramData, LinesAreInsertedAfterALineThroughAWorkFile) {
  const std::string src = path("m.asm"), work = path("MyTemp.tmp");
  WriteAll(src, "  NOP\r\n  NOP\r\n  END");
  ASSERT_EQ(InsertLinesAfter(src, 1, {"  MVL 1", "  MVF 80H, 1, 0"}, work), TInsertLines::Done);
  EXPECT_EQ(ReadAll(src), "  NOP\r\n  MVL 1\r\n  MVF 80H, 1, 0\r\n  NOP\r\n  END");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(work)));
  // After the last line (which has no line break of its own), with LF lines.
  WriteAll(src, "A\nB");
  ASSERT_EQ(InsertLinesAfter(src, 2, {"C"}, work), TInsertLines::Done);
  // A line break is added after "B" before the new line is appended.
  EXPECT_EQ(ReadAll(src), "A\nB\nC\n");
  ASSERT_EQ(InsertLinesAfter(src, 0, {"Z"}, work), TInsertLines::Done);
  EXPECT_EQ(ReadAll(src), "Z\nA\nB\nC\n");
  EXPECT_EQ(InsertLinesAfter(path("none.asm"), 1, {"X"}, work), TInsertLines::CannotRead);
  // A work file that cannot be written leaves the source as it was.
  EXPECT_EQ(InsertLinesAfter(src, 1, {"X"}, path("no/dir/MyTemp.tmp")), TInsertLines::CannotWrite);
  EXPECT_EQ(ReadAll(src), "Z\nA\nB\nC\n");
}

}  // namespace
}  // namespace kyvor
