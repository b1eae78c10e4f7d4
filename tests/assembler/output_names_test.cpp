// Names of the output files derived from the main file.
#include "handoff_fixture.h"

namespace kyvor::test {
namespace {

class OutputFileNames : public ::testing::Test {
 protected:
  // The stored main name lives outside any fixture object, so each test resets it; otherwise later
  // tests would see an earlier name.
  void TearDown() override { ResetOutputFileState(); }
};

TEST_F(OutputFileNames, NothingBeforeTheFirstStore) {
  ResetOutputFileState();
  // Before any name is stored, every kind, including 0, yields an empty string, and MainFileDir
  // returns false without touching its argument.
  for (int k = 0; k <= 20; ++k) EXPECT_EQ(OutputFileName(k), "") << k;
  std::string folder = "keep";
  EXPECT_FALSE(MainFileDir(folder));
  EXPECT_EQ(folder, "keep");
}

TEST_F(OutputFileNames, SuffixesByKind) {
  // Kind 0 returns the stored name itself. The other kinds replace the extension with a fixed
  // suffix; some also add _inv, _L or _H to the base name.
  StoreMainFileName("C:\\work.1\\main.asm");
  EXPECT_EQ(OutputFileName(0), "C:\\work.1\\main.asm");
  EXPECT_EQ(OutputFileName(4), "C:\\work.1\\main.err");
  EXPECT_EQ(OutputFileName(5), "C:\\work.1\\main.lst");
  EXPECT_EQ(OutputFileName(6), "C:\\work.1\\main.obj");
  EXPECT_EQ(OutputFileName(7), "C:\\work.1\\main.hex");
  EXPECT_EQ(OutputFileName(8), "C:\\work.1\\main.asc");
  EXPECT_EQ(OutputFileName(9), "C:\\work.1\\main_inv.hex");
  EXPECT_EQ(OutputFileName(11), "C:\\work.1\\main.pro");
  EXPECT_EQ(OutputFileName(12), "C:\\work.1\\main.ifo");
  EXPECT_EQ(OutputFileName(13), "C:\\work.1\\main_L.msk");
  EXPECT_EQ(OutputFileName(14), "C:\\work.1\\main_H.msk");
  EXPECT_EQ(OutputFileName(15), "C:\\work.1\\main_H.hex");
  EXPECT_EQ(OutputFileName(16), "C:\\work.1\\main_L.hex");
  EXPECT_EQ(OutputFileName(17), "C:\\work.1\\main.map");
  EXPECT_EQ(OutputFileName(18), "C:\\work.1\\main.CSV");
  EXPECT_EQ(OutputFileName(19), "C:\\work.1\\main.EEH");
  // Kinds without a suffix (1 to 3 and 10) and kinds out of range, such as 20 and -1, give an
  // empty string.
  for (int k : {1, 2, 3, 10, 20, -1}) EXPECT_EQ(OutputFileName(k), "") << k;
}

TEST_F(OutputFileNames, OnlyAShortExtensionIsCut) {
  StoreMainFileName("main.s");
  // Only a dot within the last four characters cuts the name, so ".s" and ".asm" are removed.
  // "file.asmx" has no dot in "asmx" and is kept whole, and a name without a dot just gains the
  // suffix.
  EXPECT_EQ(OutputFileName(5), "main.lst");
  StoreMainFileName("prog.old.asm");
  EXPECT_EQ(OutputFileName(5), "prog.old.lst");
  StoreMainFileName("file.asmx");
  EXPECT_EQ(OutputFileName(5), "file.asmx.lst");
  StoreMainFileName("prog");
  EXPECT_EQ(OutputFileName(5), "prog.lst");
}

TEST_F(OutputFileNames, MainFileFolder) {
  std::string folder;
  StoreMainFileName("\\main.asm");
  EXPECT_FALSE(MainFileDir(folder));
  StoreMainFileName("main.asm");
  folder = "x";
  EXPECT_TRUE(MainFileDir(folder));
  EXPECT_EQ(folder, "");
  StoreMainFileName("C:\\p\\main.asm");
  EXPECT_TRUE(MainFileDir(folder));
  EXPECT_EQ(folder, "C:\\p\\");
  StoreMainFileName("/home/u/p/main.asm");
  EXPECT_TRUE(MainFileDir(folder));
  EXPECT_EQ(folder, "/home/u/p/");
}

TEST_F(OutputFileNames, ADotInAFolderNameDoesNotCutThePath) {
  StoreMainFileName("/p/w.1/m");
  EXPECT_EQ(OutputFileName(5), "/p/w.1/m.lst");
  StoreMainFileName("C:\\p\\w.1\\m");
  EXPECT_EQ(OutputFileName(7), "C:\\p\\w.1\\m.hex");
  // In "/p/a.b/" the dot lies in the last four characters but before the final separator, so
  // nothing is cut and the suffix follows the slash.
  StoreMainFileName("/p/a.b/");
  EXPECT_EQ(OutputFileName(4), "/p/a.b/.err");
  // Only a dot after the last separator starts the extension.
  StoreMainFileName("/p/w.1/m.s");
  EXPECT_EQ(OutputFileName(5), "/p/w.1/m.lst");
  StoreMainFileName("/p/w.1/.a");
  // A name that is only an extension, ".a", is cut to nothing, leaving the folder plus ".map".
  EXPECT_EQ(OutputFileName(17), "/p/w.1/.map");
  StoreMainFileName("/p/w.1/m.asmx");
  EXPECT_EQ(OutputFileName(5), "/p/w.1/m.asmx.lst");
}

class OutputFileNaming : public ::testing::Test {
 protected:
  // Resetting in SetUp as well keeps the first test here independent of whatever ran before.
  void SetUp() override { ResetOutputFileState(); }
  void TearDown() override { ResetOutputFileState(); }
};

TEST_F(OutputFileNaming, NothingBeforeTheFirstStore) {
  for (int kind = 0; kind <= 20; ++kind) EXPECT_EQ(OutputFileName(kind), "") << kind;
  std::string folder = "keep";
  EXPECT_FALSE(MainFileDir(folder));
  EXPECT_EQ(folder, "keep");
}

TEST_F(OutputFileNaming, EveryKindOfTheTable) {
  StoreMainFileName("C:\\p\\main.asm");
  EXPECT_EQ(OutputFileName(0), "C:\\p\\main.asm");
  const char* expected[20] = {nullptr,   "",        "",          "",           "C:\\p\\main.err",
                              "C:\\p\\main.lst", "C:\\p\\main.obj", "C:\\p\\main.hex",
                              "C:\\p\\main.asc", "C:\\p\\main_inv.hex", "",
                              "C:\\p\\main.pro", "C:\\p\\main.ifo", "C:\\p\\main_L.msk",
                              "C:\\p\\main_H.msk", "C:\\p\\main_H.hex", "C:\\p\\main_L.hex",
                              "C:\\p\\main.map", "C:\\p\\main.CSV", "C:\\p\\main.EEH"};
  for (int kind = 1; kind < 20; ++kind) EXPECT_EQ(OutputFileName(kind), expected[kind]) << kind;
  EXPECT_EQ(OutputFileName(20), "");
  EXPECT_EQ(OutputFileName(-1), "");
  EXPECT_EQ(OutputFileName(255), "");
  std::string out = "x";
  // The two-argument overload writes the name into its second argument, replacing what was there.
  OutputFileName(5, out);
  EXPECT_EQ(out, "C:\\p\\main.lst");
}

TEST_F(OutputFileNaming, OnlyTheLastFourCharactersAreSearchedForTheDot) {
  StoreMainFileName("C:\\work.1\\main.asm");
  EXPECT_EQ(OutputFileName(5), "C:\\work.1\\main.lst");
  StoreMainFileName("main.s");
  EXPECT_EQ(OutputFileName(5), "main.lst");
  StoreMainFileName("prog.old.asm");
  EXPECT_EQ(OutputFileName(5), "prog.old.lst");
  StoreMainFileName("file.asmx");
  EXPECT_EQ(OutputFileName(5), "file.asmx.lst");
  StoreMainFileName("prog");
  EXPECT_EQ(OutputFileName(5), "prog.lst");
  StoreMainFileName("C:\\a.b\\prog");
  EXPECT_EQ(OutputFileName(17), "C:\\a.b\\prog.map");
  // The first dot of the last four characters is taken.
  StoreMainFileName("ab.c.d");
  EXPECT_EQ(OutputFileName(4), "ab.err");
}

TEST_F(OutputFileNaming, FolderOfTheMainFile) {
  std::string folder = "keep";
  StoreMainFileName("\\main.asm");
  EXPECT_FALSE(MainFileDir(folder));
  EXPECT_EQ(folder, "keep");
  StoreMainFileName("main.asm");
  EXPECT_TRUE(MainFileDir(folder));
  EXPECT_EQ(folder, "");
  StoreMainFileName("C:\\p\\main.asm");
  EXPECT_TRUE(MainFileDir(folder));
  EXPECT_EQ(folder, "C:\\p\\");
  // An empty stored name behaves like no name: the call returns false and the argument is kept.
  StoreMainFileName("");
  folder = "keep";
  EXPECT_FALSE(MainFileDir(folder));
  EXPECT_EQ(folder, "keep");
}

class OutputNames : public HandOffFixture {};

TEST_F(OutputNames, OutputNamesFollowTheMainFile) {
  Write("prog.asmx", Lines({"  NOP"}));
  // The output names follow the extension rule, so "prog.asmx" keeps its whole name as the base.
  ASSERT_EQ(Run("prog.asmx"), 1);
  EXPECT_TRUE(Exists("prog.asmx.lst"));
  EXPECT_TRUE(Exists("prog.asmx.map"));
  EXPECT_TRUE(Exists("prog.asmx.asc"));
  EXPECT_TRUE(Exists("prog.asmx.hex"));
  Write("work.1/main.s", Lines({"  MVL NOPE"}));
  // A failing run still writes the error file, the listing and the map next to the source in
  // work.1. Each error line holds the code, the source path, the line number and the message, then
  // CR LF.
  EXPECT_EQ(Run("work.1/main.s"), 0);
  EXPECT_TRUE(Exists("work.1/main.err"));
  EXPECT_TRUE(Exists("work.1/main.lst"));
  EXPECT_TRUE(Exists("work.1/main.map"));
  EXPECT_EQ(Read("work.1/main.err"),
            "Error(code:5)   " + P("work.1/main.s") + " 1: Undefined Symbol [NOPE]\r\n");
}

}  // namespace
}  // namespace kyvor::test

namespace kyvor {
namespace {

// The file dialogs' default extension looks at the file-name part only.
TEST(DefaultExtension, IsAddedOnlyToANameWithoutADot) {
  // The extension is added only when the part after the last separator has no dot. The dot in the
  // folder "v1.2" is ignored, and a name that already has an extension is returned unchanged.
  EXPECT_EQ(WithDefaultExtension("/home/u/proj/main", ".asm"), "/home/u/proj/main.asm");
  EXPECT_EQ(WithDefaultExtension("/home/u/proj/main.inc", ".asm"), "/home/u/proj/main.inc");
  EXPECT_EQ(WithDefaultExtension("/home/u/v1.2/setup", ".cfg"), "/home/u/v1.2/setup.cfg");
  EXPECT_EQ(WithDefaultExtension("plain", ".hex"), "plain.hex");
}

// A file's folder, as the folder holding it and as the part before its name.
TEST(FileFolder, IsThePathUpToTheLastSeparator) {
  // ParentFolder drops the trailing separator and FolderPrefix keeps it, so "/main.asm" gives ""
  // and "/". A bare name or an empty path gives "" for both.
  const struct {
    const char *path, *parent, *prefix;
  } rows[] = {{"/home/u/v1.2/main.asm", "/home/u/v1.2", "/home/u/v1.2/"},
              {"C:\\p\\main.asm", "C:\\p", "C:\\p\\"},
              {"/main.asm", "", "/"},
              {"main.asm", "", ""},
              {"", "", ""}};
  for (const auto& r : rows) {
    EXPECT_EQ(ParentFolder(r.path), r.parent) << r.path;
    EXPECT_EQ(FolderPrefix(r.path), r.prefix) << r.path;
  }
}

}  // namespace
}  // namespace kyvor
