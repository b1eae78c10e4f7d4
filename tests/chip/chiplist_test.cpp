// Chip list file, built-in list, chip lookup by identification code, and the
// case-insensitive lookup of files in the include folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support/chip_folder.h"

namespace kyvor {
namespace {

using test::ScratchFolder;

// Chip() is shared state that ReadChipList and GetSELUP write. Resetting it on both sides keeps
// one test's list or loaded chip from leaking into the next.
class ChipListTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetChipState(); }
  void TearDown() override { test::ResetChipState(); }
};

TEST_F(ChipListTest, ShippedListHasSevenChipsAndHeader) {
  // ReadChipList returns the number of list entries. Each item is the text shown for that entry.
  ASSERT_EQ(ReadChipList(test::ShippedProgramFolder()), 7);
  const auto& items = Chip().ChipListItems;
  EXPECT_EQ(items[0], "KY08A16  (16K)");
  EXPECT_EQ(items[1], "QN08A4  (4K)");
  EXPECT_EQ(items[4], "QR08A3  (32K)");
  EXPECT_EQ(items[5], "QR08A1  (8K)");
  EXPECT_EQ(items[6], "QN08A2  (2K)");
  EXPECT_TRUE(Chip().ChipListFromFile);
  EXPECT_EQ(Chip().ChipListHeader, "V1.2 Kyvor chip list");
  // GetSELUP loads the chip at ChipIndex and returns 1 on success. The version 0x120 comes from
  // the header "V1.2", whose second and fourth characters are 1 and 2.
  Chip().ChipIndex = 0;
  ASSERT_EQ(GetSELUP(), 1);
  EXPECT_EQ(Chip().ChipListVersion, 0x120);
}

TEST_F(ChipListTest, MissingListGivesBuiltInFourChipsAndLoadsNothing) {
  ScratchFolder folder;
  // Without a list file the four built-in entries are offered, but they have no description files,
  // so loading one fails and leaves an error text.
  ASSERT_EQ(ReadChipList(folder.program()), 4);
  const std::vector<std::string> expected = {"KYM01 (16k)", "KYM02  (8k)", "KYM03  (4k)",
                                             "KYM04  (2k)"};
  EXPECT_EQ(Chip().ChipListItems, expected);
  EXPECT_FALSE(Chip().ChipListFromFile);
  EXPECT_TRUE(Chip().ChipListHeader.empty());
  Chip().ChipIndex = 1;
  EXPECT_EQ(GetSELUP(), 0);
  EXPECT_FALSE(Chip().LastLoadError.empty());
  // The index starts at 7 so the test can show that a failed search resets it to 0.
  uint16_t index = 7;
  EXPECT_FALSE(FindChipIndexById(0x71, index));
  EXPECT_EQ(index, 0);
}

TEST_F(ChipListTest, CommentOrEmptyLineAfterHeaderEndsTheList) {
  ScratchFolder folder;
  // The first line is the version header. A comment or empty line right after it ends the list, so
  // the entry below is never read.
  folder.writeInclude("KySel.INC", {"V1.0", "; a comment", "CHIP.INC  A  B"});
  EXPECT_EQ(ReadChipList(folder.program()), 0);
  folder.writeInclude("KySel.INC", {"V1.0", "", "CHIP.INC  A  B"});
  EXPECT_EQ(ReadChipList(folder.program()), 0);
}

TEST_F(ChipListTest, TwoCharacterFileNameEndsTheList) {
  ScratchFolder folder;
  // "AB" is too short to be a file name and ends the list, so THREE.INC is dropped. The item is
  // the words after the file name: "ONE  X".
  folder.writeInclude("KySel.INC",
                      {"V1.0", "ONE.INC  ONE  X", "AB  TWO  Y", "THREE.INC  THREE  Z"});
  ASSERT_EQ(ReadChipList(folder.program()), 1);
  EXPECT_EQ(Chip().ChipListItems[0], "ONE  X");
}

TEST_F(ChipListTest, ItemIsUpperCasedAndFileFoundWhateverItsCase) {
  ScratchFolder folder;
  // The words "chip demo" come back upper-cased and joined by two spaces, and the trailing comment
  // is dropped. The stored file name is upper-cased too, yet the lower-case file on disk is still
  // found.
  folder.writeInclude("KySel.INC", {"V1.0", "abc.inc chip demo ; comment"});
  folder.writeInclude("abc.inc", {"#ID", "1234H", "#PRODUCT", "Demo1"});
  ASSERT_EQ(ReadChipList(folder.program()), 1);
  EXPECT_EQ(Chip().ChipListItems[0], "CHIP  DEMO");
  const auto entries = ReadChipListEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].FileName, "ABC.INC");
  Chip().ChipIndex = 0;
  ASSERT_EQ(GetSELUP(), 1);
  // "1234H" is read as a hex literal, giving 0x1234, and the product name is upper-cased.
  EXPECT_EQ(Chip().ChipId, 0x1234);
  EXPECT_EQ(Chip().ChipProductName, "DEMO1");
}

TEST_F(ChipListTest, IncludeFolderAndListFileAreFoundWhateverTheirCase) {
  ScratchFolder folder;
  // Renaming the folder to lower case shows that IncludeFolder records the folder's real name with
  // a trailing slash. The list file uses CRLF line ends.
  std::filesystem::rename(folder.include(), folder.program() + "include");
  {
    std::ofstream out(folder.program() + "include/kysel.inc", std::ios::binary);
    out << "V1.0\r\nX.INC  X  Y\r\n";
  }
  ASSERT_EQ(ReadChipList(folder.program()), 1);
  EXPECT_EQ(Chip().IncludeFolder, folder.program() + "include/");
}

TEST_F(ChipListTest, FindFileNoCaseOnlyFindsRegularFiles) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.include() + "SubDir");
  folder.writeInclude("SubDir/Inner.Inc", {"x"});
  // A backslash in the name steps into a subfolder, and the result carries the real case from
  // disk. A folder name, an empty name and an absent name all give "".
  EXPECT_EQ(FindFileNoCase(folder.include(), "SUBDIR\\INNER.INC"),
            folder.include() + "SubDir/Inner.Inc");
  EXPECT_EQ(FindFileNoCase(folder.include(), "SUBDIR"), "");
  EXPECT_EQ(FindFileNoCase(folder.include(), ""), "");
  EXPECT_EQ(FindFileNoCase(folder.include(), "NOPE.INC"), "");
}

TEST_F(ChipListTest, StaleChipIndexNeverOpensAFolder) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.include() + "SUBDIR");
  folder.writeInclude("KySel.INC", {"V1.0", "GOOD.INC  G  1", "SUBDIR  S  2"});
  folder.writeInclude("GOOD.INC", {"#ID", "5", "#STACK", "10"});
  ReadChipList(folder.program());
  Chip().ChipIndex = 0;
  ASSERT_EQ(GetSELUP(), 1);
  // Index 1 names a folder, and 2, 99 and -1 lie outside the list. Each fails to load and keeps
  // the fields of the chip loaded at index 0.
  for (int stale : {1, 2, 99, -1}) {
    Chip().ChipIndex = stale;
    EXPECT_EQ(GetSELUP(), 0) << stale;
    EXPECT_EQ(Chip().ChipId, 5) << "the previous chip stays loaded";
    EXPECT_EQ(Chip().StackDepth, 10);
  }
}

// A list entry is a file name and a text to show, both of characters: a line
// with neither, or with bytes that are no text, ends the list.
TEST_F(ChipListTest, LinesThatAreNoChipEntryEndTheList) {
  ScratchFolder folder;
  // "TWO.INC" has no text to show, so the list stops after ONE.
  folder.writeInclude("KySel.INC", {"V1.0", "ONE.INC  ONE  X", "TWO.INC", "THREE.INC  T  3"});
  ASSERT_EQ(ReadChipList(folder.program()), 1) << "an entry without a text to show";
  EXPECT_EQ(Chip().ChipListItems[0], "ONE  X");
  folder.writeInclude("KySel.INC", {"V1.0", "ONE.INC  ONE  X", "T\x01O.INC  TWO  Y"});
  EXPECT_EQ(ReadChipList(folder.program()), 1) << "a control character in the file name";
  // The next two lines differ only in the bytes of the text. The first pair is refused, while the
  // Big5 pair is kept as it is, without upper-casing.
  folder.writeInclude("KySel.INC", {"V1.0", "ONE.INC  ONE  X", "TWO.INC  T\xFF\x20  Y"});
  EXPECT_EQ(ReadChipList(folder.program()), 1) << "a byte that is no character";
  folder.writeInclude("KySel.INC", {"V1.0", "ONE.INC  ONE  X", "TWO.INC  \xA4\x40  Y"});
  ASSERT_EQ(ReadChipList(folder.program()), 2) << "a Big5 character is text";
  EXPECT_EQ(Chip().ChipListItems[1], "\xA4\x40  Y");
}

// Random bytes where the chip list belongs: no entry is offered, and loading
// names the file.
TEST_F(ChipListTest, GarbageChipListOffersNoChipAndIsNamed) {
  ScratchFolder folder;
  // A fixed seed makes the 3000 random bytes the same on every run.
  std::mt19937 rng(36);
  std::string garbage;
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>(rng() & 0xFF);
  folder.writeIncludeBytes("KySel.INC", garbage);
  folder.writeInclude("GOOD.INC", {"#ID", "5"});
  EXPECT_EQ(ReadChipList(folder.program()), 0);
  EXPECT_TRUE(Chip().ChipListItems.empty());
  EXPECT_TRUE(ReadChipListEntries().empty());
  // The file has a first line, yet no header is kept because no chip entry follows it.
  EXPECT_EQ(Chip().ChipListHeader, "") << "no version text of a file that names no chip";
  Chip().ChipIndex = 0;
  EXPECT_EQ(GetSELUP(), 0);
  EXPECT_EQ(Chip().ChipListHeader, "");
  // The error gives the full path of the list file.
  EXPECT_EQ(Chip().LastLoadError,
            "The chip list " + folder.include() + "KySel.INC is not a chip list file: it names no chip");
}

TEST_F(ChipListTest, UnreadableChipListIsNamedAndOffersNoChip) {
  ScratchFolder folder;
  folder.writeInclude("KySel.INC", {"V1.0", "GOOD.INC  G  1"});
  folder.writeInclude("GOOD.INC", {"#ID", "5"});
  folder.makeUnreadable("KySel.INC");
  test::ReadingAsAUser user;
  // An unreadable file yields no entries, whereas a missing one falls back to the built-in four.
  EXPECT_EQ(ReadChipList(folder.program()), 0) << "not the built-in list of a missing file";
  Chip().ChipIndex = 0;
  EXPECT_EQ(GetSELUP(), 0);
  EXPECT_EQ(Chip().LastLoadError, "The chip list " + folder.include() + "KySel.INC cannot be read");
}

TEST_F(ChipListTest, FindChipIndexByIdFindsShippedChips) {
  // The search reads each listed description file in list order and returns the position of the
  // first match. On a miss the index is set to 0.
  ReadChipList(test::ShippedProgramFolder());
  uint16_t index = 0;
  ASSERT_TRUE(FindChipIndexById(0x71, index));
  EXPECT_EQ(index, 1);
  ASSERT_TRUE(FindChipIndexById(0x0A03, index));
  EXPECT_EQ(index, 4);
  ASSERT_TRUE(FindChipIndexById(0x72, index));
  EXPECT_EQ(index, 6);
  EXPECT_FALSE(FindChipIndexById(0x4242, index));
  EXPECT_EQ(index, 0);
}

TEST_F(ChipListTest, FindChipIndexByIdReturnsTheFirstOfTwoEqualCodes) {
  ScratchFolder folder;
  folder.writeInclude("KySel.INC", {"V1.0", "A.INC  A  X", "B.INC  B  X", "C.INC  C  X"});
  folder.writeInclude("A.INC", {"#ID", "10H"});
  // In B.INC a comment and a blank line lie between "#ID" and "20H", and the number is still
  // found. B comes before C, so index 1 wins.
  folder.writeInclude("B.INC", {"#PRODUCT", "B", "#ID", "; the code", "", "20H"});
  folder.writeInclude("C.INC", {"#ID", "20H"});
  ReadChipList(folder.program());
  uint16_t index = 0;
  ASSERT_TRUE(FindChipIndexById(0x20, index));
  EXPECT_EQ(index, 1);
}

// A chip's id is the one its summary reads, which is the id the loader gives
// the chip: the first number of an "#ID" section (not a directive right after
// it), kept to 16 bits.
TEST_F(ChipListTest, FindChipIndexByIdFindsTheIdTheChipIsLoadedWith) {
  ScratchFolder folder;
  folder.writeInclude("KySel.INC", {"V1.0", "A.INC  A  X", "B.INC  B  X"});
  // A's first "#ID" is followed directly by a directive and gives no id. The second gives 0x10030,
  // which kept to 16 bits is 0x30, so A at index 0 matches before B.
  folder.writeInclude("A.INC", {"#ID", "#PRODUCT", "A", "#ID", "10030H"});
  folder.writeInclude("B.INC", {"#ID", "30H"});
  ReadChipList(folder.program());
  uint16_t index = 7;
  ASSERT_TRUE(FindChipIndexById(0x30, index));
  EXPECT_EQ(index, 0);
  Chip().ChipIndex = index;
  ASSERT_EQ(GetSELUP(), 1);
  EXPECT_EQ(Chip().ChipId, 0x30);
}

TEST_F(ChipListTest, MissingDescriptionFileStopsTheSearch) {
  ScratchFolder folder;
  std::vector<std::string> list = {"V1.0"};
  for (int i = 0; i < 6; ++i) {
    list.push_back("C" + std::to_string(i) + ".INC  C  X");
    // C2.INC is never written. The search stops at that missing file, so C3 to C5 (ids 103 to 105,
    // read as decimal) are never reached.
    if (i != 2) folder.writeInclude("C" + std::to_string(i) + ".INC", {"#ID", std::to_string(i + 100)});
  }
  folder.writeInclude("KySel.INC", list);
  ReadChipList(folder.program());
  uint16_t index = 0;
  EXPECT_TRUE(FindChipIndexById(101, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(FindChipIndexById(105, index));
}

TEST_F(ChipListTest, VersionIsFormedFromSecondAndFourthCharacters) {
  ScratchFolder folder;
  // '3' and 'A' are taken as hex digits and placed above a zero digit, giving 0x3A0. The header
  // keeps the whole first line.
  folder.writeInclude("KySel.INC", {"V3.A release", "X.INC  X  Y"});
  folder.writeInclude("X.INC", {"#ID", "1"});
  ReadChipList(folder.program());
  Chip().ChipIndex = 0;
  ASSERT_EQ(GetSELUP(), 1);
  EXPECT_EQ(Chip().ChipListVersion, 0x3A0);
  EXPECT_EQ(Chip().ChipListHeader, "V3.A release");
}

}  // namespace
}  // namespace kyvor

namespace kyvor {
namespace {

TEST(ChipSummaryTest, NameIdAndRomOfEachShippedChip) {
  test::ResetChipState();
  // ReadChipList runs first because it sets the include folder where the summaries are looked up.
  // Names are matched regardless of case, as "qn08a4.inc" shows.
  ReadChipList(test::ShippedProgramFolder());
  TChipSummary s;
  ASSERT_TRUE(ReadChipSummary("KY08A16.INC", s));
  EXPECT_EQ(s.ProductName, "KY08A16");
  EXPECT_EQ(s.ChipId, 0x0A16);
  EXPECT_EQ(s.RomWords, 16384u);
  EXPECT_FALSE(s.ShortLayout) << "#DEVICE 2";
  ASSERT_TRUE(ReadChipSummary("qn08a4.inc", s));
  EXPECT_EQ(s.ChipId, 0x71);
  ASSERT_TRUE(ReadChipSummary("QR08B2.INC", s));
  EXPECT_TRUE(s.ShortLayout) << "#DEVICE 3";
  EXPECT_FALSE(ReadChipSummary("NONE.INC", s));
  EXPECT_TRUE(ChipFileHasHaoLine("QN08A4.INC"));
  EXPECT_FALSE(ChipFileHasHaoLine("KY08A16.INC"));
  test::ResetChipState();
}

TEST(ChipSummaryTest, SmallRomMeansFourK) {
  test::ResetChipState();
  test::ScratchFolder folder;
  // 100 words is below 4096, so the size is raised to 4096, and the comment line between "#ROM"
  // and its value is skipped. The bare "#hao" line counts as a hao line, while "#HAO " with a
  // trailing space and "#HAO;" do not.
  folder.writeInclude("X.INC", {"#ROM", "; size", "100", "#PRODUCT", "x1", "#hao ", "#hao"});
  ReadChipList(folder.program());
  TChipSummary s;
  ASSERT_TRUE(ReadChipSummary("X.INC", s));
  EXPECT_EQ(s.RomWords, 4096u);
  EXPECT_EQ(s.ProductName, "X1");
  EXPECT_TRUE(ChipFileHasHaoLine("X.INC"));
  folder.writeInclude("Y.INC", {"#HAO ", "#HAO;"});
  EXPECT_FALSE(ChipFileHasHaoLine("Y.INC"));
  test::ResetChipState();
}

TEST(ChipSummaryTest, NegativeRomMeansFourK) {
  test::ResetChipState();
  test::ScratchFolder folder;
  // A negative size is raised to 4096 as well.
  folder.writeInclude("X.INC", {"#ROM", "-1"});
  ReadChipList(folder.program());
  TChipSummary s;
  ASSERT_TRUE(ReadChipSummary("X.INC", s));
  EXPECT_EQ(s.RomWords, 4096u);
  test::ResetChipState();
}

// The summary's size is the one the loader gives the chip.
TEST(ChipSummaryTest, RomBeyondTheProgramMemoryIsCutAsWhenLoaded) {
  test::ResetChipState();
  test::ScratchFolder folder;
  folder.writeInclude("X.INC", {"#ROM", "40000"});
  ReadChipList(folder.program());
  TChipSummary s;
  ASSERT_TRUE(ReadChipSummary("X.INC", s));
  // 40000 is cut down to kMaxRomWords.
  EXPECT_EQ(s.RomWords, kMaxRomWords);
  test::ResetChipState();
}

}  // namespace
}  // namespace kyvor
