/*
 * Tests the two-language text table and the language switch. Each row holds an English text and a
 * Big5 Chinese text, read by row through LangPair, LangRawText, LangText and LangTextUtf8; rows
 * outside the table give empty texts, and language values outside 0..1 are clamped. LangTest
 * resets the language state and modes around every test and installs a fake environment lookup, so
 * LC_ALL, LC_MESSAGES and LANG can be set per test. When Chinese is chosen on a Simplified Chinese
 * locale, texts are converted from Big5 to GB2312. Ky_Lang().SetLanguage stores 0 or 1, then calls
 * every registered caption target once per caption group, in a fixed order.
 */
#include "base/lang.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/big5.h"
#include "base/modes.h"

namespace kyvor {
namespace {

// Installs a fake environment for locale detection.
class LangTest : public ::testing::Test {
 protected:
  // ResetLangState runs first so the fake lookup goes onto a fresh state. The lambda captures this
  // and reads env_ on every call, so a test changes the locale just by editing env_ between calls.
  // A name that is absent yields nullopt, which is not the same as a name that is present with an
  // empty value.
  void SetUp() override {
    ResetLangState();
    ResetModes();
    LangState().Env = [this](const std::string& name) -> std::optional<std::string> {
      auto it = env_.find(name);
      if (it == env_.end()) return std::nullopt;
      return it->second;
    };
  }
  // Resetting again removes the lambda, which points into this fixture, so it cannot outlive the
  // fixture; after the reset, lookups go back to the real process environment.
  void TearDown() override {
    ResetLangState();
    ResetModes();
  }
  // Clears the whole map before setting LANG, so no LC_ALL or LC_MESSAGES left from earlier in the
  // test can outrank it.
  void SetLocale(const std::string& lang) {
    env_.clear();
    env_["LANG"] = lang;
  }

  std::map<std::string, std::string> env_;
};

// True only when every byte lies in 0x20..0x7E, so a tab or any byte of 0x80 and above fails; an
// empty string passes.
bool IsPrintableAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

// ---- the table ----

TEST_F(LangTest, TableHas306RowsAndIdentifiersAreRowNumbers) {
  // Each lt:: identifier equals its row number, so lt::RomWriter indexes row 238 directly, and the
  // last identifier, 305, is LanguageTextCount - 1.
  EXPECT_EQ(LanguageTextCount, 306);
  EXPECT_EQ(sizeof(LanguageTextTable) / sizeof(LanguageTextTable[0]), 306u);
  EXPECT_EQ(lt::MaxEditedFiles, 0);
  EXPECT_EQ(lt::IceConnectError, 44);
  EXPECT_EQ(lt::RomWriter, 238);
  EXPECT_EQ(lt::ToolAddCurrentPc, 304);
  EXPECT_EQ(lt::NoChipDataMemory, 305);
}

// Column 0 is compared byte for byte, including doubled ampersands, trailing spaces, embedded
// quotes and backslashes.
TEST_F(LangTest, EnglishRowsCarryTheSystemTexts) {
  EXPECT_EQ(LanguageTextTable[0][0], "max number of edited file: ");
  EXPECT_EQ(LanguageTextTable[2][0], " - Mode:[Edit]");
  EXPECT_EQ(LanguageTextTable[15][0], "Please set the \"Mail File\".");
  EXPECT_EQ(LanguageTextTable[40][0], "Be Sure Voltage about 12V  ");
  EXPECT_EQ(LanguageTextTable[42][0],
            "Copy \"PortCom.sys\" to --Win NT,2000 C:\\WINNT\\System32\\Drivers\\ OR Windows XP "
            "C:\\Windows\\System32\\Drivers");
  EXPECT_EQ(LanguageTextTable[44][0], "KyVor-IDE Connect Error , Please check !!");
  EXPECT_EQ(LanguageTextTable[60][0], "Over Write \"");
  EXPECT_EQ(LanguageTextTable[62][0], "Save  \"");
  EXPECT_EQ(LanguageTextTable[63][0], "Load  \"");
  EXPECT_EQ(LanguageTextTable[121][0], "Assemble&&Run");
  EXPECT_EQ(LanguageTextTable[238][0], "RomWriter");
  EXPECT_EQ(LanguageTextTable[304][0], "Add Current PC Address");
}

// The rows listed in unused are empty in both columns, and every other row must have both texts.
// Each Chinese text must decode from Big5 with no U+FFFD, and its GB2312 conversion must decode
// with no U+FFFD and no □ either.
TEST_F(LangTest, EveryRowIsAsciiEnglishAndValidBig5Chinese) {
  const std::vector<int> unused = {54, 55, 56, 57, 58, 59, 69, 284, 285, 286};
  for (int row = 0; row < LanguageTextCount; ++row) {
    const TLangTextPair& p = LanguageTextTable[row];
    EXPECT_TRUE(IsPrintableAscii(p[0])) << row;
    const bool isUnused = std::find(unused.begin(), unused.end(), row) != unused.end();
    EXPECT_EQ(p[0].empty(), isUnused) << row;
    EXPECT_EQ(p[1].empty(), isUnused) << row;
    // Every Chinese byte sequence decodes without a replacement character,
    // and converts to GB2312 that decodes cleanly too.
    const std::string utf8 = Big5ToUtf8(p[1]);
    EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << row;
    const std::string gb = Gb2312ToUtf8(Big5ToGB(p[1]));
    EXPECT_EQ(gb.find("\xEF\xBF\xBD"), std::string::npos) << row;
    EXPECT_EQ(gb.find("□"), std::string::npos) << row;
  }
}

// Rows 26 and 27 share one English text, so a lookup by English text could not tell them apart;
// callers must go by row.
TEST_F(LangTest, RowsWithSharedEnglishDifferInChinese) {
  // Write error and read error of the programmer.
  EXPECT_EQ(LanguageTextTable[26][0], LanguageTextTable[27][0]);
  EXPECT_NE(LanguageTextTable[26][1], LanguageTextTable[27][1]);
  EXPECT_EQ(Big5ToUtf8(LanguageTextTable[lt::RomWriterWriteError][1]), "燒錄器寫入錯誤");
  EXPECT_EQ(Big5ToUtf8(LanguageTextTable[lt::RomWriterReadError][1]), "燒錄器讀取錯誤");
}

// Row 5 is a single "!" in English but more than 8 bytes in Chinese, so the two columns of a row
// need not have similar lengths.
TEST_F(LangTest, EnglishExclamationRowIsASentenceInChinese) {
  EXPECT_EQ(LanguageTextTable[5][0], "!");
  EXPECT_GT(LanguageTextTable[5][1].size(), 8u);
}

TEST_F(LangTest, CaptionsTheDialogsCarryInChinese) {
  EXPECT_EQ(Big5ToUtf8(LanguageTextTable[lt::FindLabelString][1]), "尋找字串");
  EXPECT_EQ(Big5ToUtf8(LanguageTextTable[lt::FindButtonFind][1]), "尋找");
  EXPECT_EQ(Big5ToUtf8(LanguageTextTable[lt::FindButtonCancel][1]), "取消");
  EXPECT_EQ(Big5ToUtf8(LanguageTextTable[lt::TitleMessage][1]), "錯誤訊息");
  EXPECT_EQ(Big5ToUtf8(LanguageTextTable[lt::MenuViewBreakPoint][1]), "中斷點");
}

// The Chinese open and file prefixes must keep the English byte length, because callers cut them
// off by that length. The save, load and overwrite prefixes must end with the quote that comes
// before the file name.
TEST_F(LangTest, PrefixesKeepTheirByteLength) {
  // Callers cut these prefixes off again by length ("Open " + path).
  EXPECT_EQ(LanguageTextTable[lt::OpenPrefix][1].size(), LanguageTextTable[lt::OpenPrefix][0].size());
  EXPECT_EQ(LanguageTextTable[lt::FilePrefix][1].size(), LanguageTextTable[lt::FilePrefix][0].size());
  EXPECT_EQ(LanguageTextTable[lt::OverWritePrefix][1].back(), '"');
  EXPECT_EQ(LanguageTextTable[lt::SavePrefix][1].back(), '"');
  EXPECT_EQ(LanguageTextTable[lt::LoadPrefix][1].back(), '"');
}

// Caption groups are contiguous, so item k of a group is base + k; for example OptInterfaceSetup +
// 7 is "Programmer". The menu group runs from row 73 to row 98, which is 26 rows, because MenuView
// - MenuFile = 25.
TEST_F(LangTest, CaptionGroupItemKIsBasePlusK) {
  const char* find[] = {"String", "Find", "Cancel"};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(LangPair(lt::FindLabelString + k)[0], find[k]);
  const char* options[] = {"Interface Setup", "Hardware Interface", "Interface Mode",
                           "Program Memory Select", "Chip Select", "IDE Mode",
                           "emulate and Debug", "Programmer"};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(LangPair(lt::OptInterfaceSetup + k)[0], options[k]);
  const char* popup[] = {"Edit", "Set Bookmark", "Goto Bookmark", "Close file", "Set Main File"};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(LangPair(lt::PopupEdit + k)[0], popup[k]);
  // The menu group 73-98 has a text in every row.
  for (int row = lt::MenuFile; row <= lt::MenuView; ++row) EXPECT_FALSE(LangPair(row)[0].empty());
  EXPECT_EQ(lt::MenuView - lt::MenuFile, 25);
}

// ---- out of range ----

TEST_F(LangTest, RowsOutsideTheTableGiveEmptyTexts) {
  // Negative rows, the row one past the end, and INT_MIN and INT_MAX all give empty texts through
  // every accessor.
  for (int row : {-1, 306, 307, 100000, INT_MAX, INT_MIN}) {
    EXPECT_TRUE(LangPair(row)[0].empty()) << row;
    EXPECT_TRUE(LangPair(row)[1].empty()) << row;
    EXPECT_TRUE(LangRawText(row, 1).empty()) << row;
    EXPECT_EQ(LangText(row), "") << row;
    EXPECT_EQ(LangTextUtf8(row), "") << row;
  }
}

// A language below 0 reads English and one above 1 reads Chinese. A LanguageIndex set directly
// outside 0..1 is clamped the same way: 9 gives the Chinese text and -3 gives English. The zh_TW
// locale keeps the text unconverted.
TEST_F(LangTest, LanguageOutsideZeroOneIsClamped) {
  EXPECT_EQ(LangRawText(lt::KeypadClear, -7), "Clear");
  EXPECT_EQ(LangRawText(lt::KeypadClear, INT_MIN), "Clear");
  EXPECT_EQ(LangRawText(lt::KeypadClear, 2), LanguageTextTable[lt::KeypadClear][1]);
  EXPECT_EQ(LangRawText(lt::KeypadClear, INT_MAX), LanguageTextTable[lt::KeypadClear][1]);
  LangState().LanguageIndex = 9;
  SetLocale("zh_TW.Big5");
  EXPECT_EQ(LangTextUtf8(lt::KeypadClear), "清除");
  LangState().LanguageIndex = -3;
  EXPECT_EQ(LangTextUtf8(lt::KeypadClear), "Clear");
}

// ---- locale detection ----

TEST_F(LangTest, LocaleNamesMapToLanguageIds) {
  // Only a zh_CN or zh-cn name, alone or followed by a '.' or '@' suffix, means Simplified
  // Chinese; "zh_CNX" falls back to English US, as do "C" and the empty name.
  EXPECT_EQ(LangIdFromLocale("zh_CN.UTF-8"), LangIdSimplifiedChinese);
  EXPECT_EQ(LangIdFromLocale("zh_CN"), LangIdSimplifiedChinese);
  EXPECT_EQ(LangIdFromLocale("zh_CN.GB2312"), LangIdSimplifiedChinese);
  EXPECT_EQ(LangIdFromLocale("zh_CN.gb18030@pinyin"), LangIdSimplifiedChinese);
  EXPECT_EQ(LangIdFromLocale("zh-cn"), LangIdSimplifiedChinese);
  EXPECT_EQ(LangIdFromLocale("zh_TW.Big5"), LangIdChineseTaiwan);
  EXPECT_EQ(LangIdFromLocale("zh_HK.UTF-8"), LangIdChineseHongKong);
  EXPECT_EQ(LangIdFromLocale("zh_SG.UTF-8"), LangIdChineseSingapore);
  EXPECT_EQ(LangIdFromLocale("en_US.UTF-8"), LangIdEnglishUS);
  EXPECT_EQ(LangIdFromLocale("C"), LangIdEnglishUS);
  EXPECT_EQ(LangIdFromLocale(""), LangIdEnglishUS);
  EXPECT_EQ(LangIdFromLocale("zh_CNX"), LangIdEnglishUS);
}

// The priority is LC_ALL, then LC_MESSAGES, then LANG. An empty value is skipped as if it were
// unset, and with nothing set the result is English US.
TEST_F(LangTest, LcAllThenLcMessagesThenLang) {
  env_ = {{"LANG", "zh_CN.UTF-8"}};
  EXPECT_EQ(SystemDefaultLangID(), LangIdSimplifiedChinese);
  env_ = {{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}};
  EXPECT_EQ(SystemDefaultLangID(), LangIdEnglishUS);
  env_ = {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}, {"LC_ALL", "zh_CN.UTF-8"}};
  EXPECT_EQ(SystemDefaultLangID(), LangIdSimplifiedChinese);
  // Empty values do not count.
  env_ = {{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}};
  EXPECT_EQ(SystemDefaultLangID(), LangIdSimplifiedChinese);
  env_.clear();
  EXPECT_EQ(SystemDefaultLangID(), LangIdEnglishUS);
}

// With no fake installed, the real process environment is read. LC_ALL is saved first and then
// restored or unset, so later tests see the environment unchanged.
TEST_F(LangTest, DefaultLookupReadsTheProcessEnvironment) {
  ResetLangState();  // no fake installed
  const char* saved = std::getenv("LC_ALL");
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  EXPECT_EQ(SystemDefaultLangID(), LangIdSimplifiedChinese);
  setenv("LC_ALL", "zh_TW.UTF-8", 1);
  EXPECT_EQ(SystemDefaultLangID(), LangIdChineseTaiwan);
  if (saved) setenv("LC_ALL", keep.c_str(), 1); else unsetenv("LC_ALL");
}

// ---- translation and the language switch ----

TEST_F(LangTest, SetLanguageStoresZeroOrOne) {
  // Any value above 0 is stored as 1 and any value at or below 0 is stored as 0, INT_MIN included.
  Ky_Lang().SetLanguage(5);
  EXPECT_EQ(Ky_Lang().Language, 1);
  Ky_Lang().SetLanguage(1);
  EXPECT_EQ(Ky_Lang().Language, 1);
  Ky_Lang().SetLanguage(0);
  EXPECT_EQ(Ky_Lang().Language, 0);
  Ky_Lang().SetLanguage(-4);
  EXPECT_EQ(Ky_Lang().Language, 0);
  Ky_Lang().SetLanguage(INT_MIN);
  EXPECT_EQ(Ky_Lang().Language, 0);
}

// Conversion needs both the Chinese language and a zh_CN locale; zh_TW and en_US give back the
// Big5 bytes unchanged. The locale is read again on each call, so changing it after SetLanguage
// still takes effect.
TEST_F(LangTest, ChineseIsConvertedOnlyOnASimplifiedChineseSystem) {
  const std::string big5(LanguageTextTable[lt::RamAccessError][1]);
  Ky_Lang().SetLanguage(1);
  SetLocale("zh_TW.UTF-8");
  EXPECT_FALSE(Ky_Lang().ConvertsToGB());
  EXPECT_EQ(Ky_Lang().TranslateText(big5), big5);
  SetLocale("en_US.UTF-8");
  EXPECT_EQ(Ky_Lang().TranslateText(big5), big5);
  SetLocale("zh_CN.UTF-8");
  EXPECT_TRUE(Ky_Lang().ConvertsToGB());
  EXPECT_EQ(Ky_Lang().TranslateText(big5), Big5ToGB(big5));
  EXPECT_NE(Ky_Lang().TranslateText(big5), big5);
  EXPECT_EQ(Gb2312ToUtf8(Ky_Lang().TranslateText(big5)), "RAM 存取错误!");
}

// With English chosen nothing is converted, even on zh_CN and even when the text passed in is
// Big5.
TEST_F(LangTest, EnglishLeavesTextsUnchangedEvenOnSimplifiedChinese) {
  SetLocale("zh_CN.UTF-8");
  Ky_Lang().SetLanguage(0);
  const std::string big5(LanguageTextTable[lt::RamAccessError][1]);
  EXPECT_EQ(Ky_Lang().TranslateText(big5), big5);
  EXPECT_EQ(Ky_Lang().TranslateText("Ram accessed error!"), "Ram accessed error!");
}

// With LanguageIndex 0, LangText gives the English column. With index 1 on zh_TW, LangText gives
// the raw Big5 bytes and LangTextUtf8 decodes them. On zh_CN the same rows come out simplified,
// and ToUtf8 of LangText matches LangTextUtf8.
TEST_F(LangTest, LangTextPicksLanguageIndexAndDisplaysUtf8) {
  SetLocale("zh_TW.UTF-8");
  EXPECT_EQ(LangText(lt::IceConnectError), "KyVor-IDE Connect Error , Please check !!");
  EXPECT_EQ(LangTextUtf8(lt::FindLabelString), "String");

  LangState().LanguageIndex = 1;
  Ky_Lang().SetLanguage(LangState().LanguageIndex);
  EXPECT_EQ(LangText(lt::FindLabelString), std::string(LanguageTextTable[lt::FindLabelString][1]));
  EXPECT_EQ(LangTextUtf8(lt::FindLabelString), "尋找字串");
  EXPECT_EQ(LangTextUtf8(lt::RamAccessError), "RAM 存取錯誤!");

  SetLocale("zh_CN.UTF-8");
  EXPECT_EQ(LangTextUtf8(lt::FindLabelString), "寻找字串");
  EXPECT_EQ(LangTextUtf8(lt::RamAccessError), "RAM 存取错误!");
  EXPECT_EQ(Ky_Lang().ToUtf8(LangText(lt::RamAccessError)), "RAM 存取错误!");
}

// GetRomWriter starts in English after the reset. After SetLanguage(1), GetRomWriterUtf8 gives the
// simplified or the traditional text according to the current locale.
TEST_F(LangTest, GetRomWriterFollowsTheLanguage) {
  SetLocale("zh_CN.UTF-8");
  EXPECT_EQ(Ky_Lang().GetRomWriter(), "RomWriter");
  Ky_Lang().SetLanguage(1);
  EXPECT_EQ(Ky_Lang().GetRomWriterUtf8(), "烧录器");
  SetLocale("zh_TW.UTF-8");
  EXPECT_EQ(Ky_Lang().GetRomWriterUtf8(), "燒錄器");
  EXPECT_EQ(Ky_Lang().GetRomWriter(), std::string(LanguageTextTable[lt::RomWriter][1]));
}

// ---- caption targets ----

// A caption target that logs each operation applied to it; it leaves the
// targets when it dies, as the windows do.
class RecordingTarget : public ILangCaptionTarget {
 public:
  explicit RecordingTarget(std::vector<std::string>* log, std::string tag)
      : log_(log), tag_(std::move(tag)) {}
  // Unregistering in the destructor keeps Ky_Lang from calling a target that has gone out of
  // scope; the targets in these tests live on the stack.
  ~RecordingTarget() override { Ky_Lang().RemoveCaptionTarget(this); }
  void RebuildMainTitle() override { Log("title"); }
  void ApplyMenuCaptions() override { Log("menu"); }
  void ApplyEditorPopupCaptions() override { Log("editor"); }
  void ApplySourcePopupCaptions() override { Log("source"); }
  void ApplyToolbarHints() override { Log("toolbar"); }
  void ApplyFindDialogCaptions() override { Log("find"); }
  void ApplyRegisterWindowCaptions() override { Log("reg"); }
  void ApplySourceTitle() override { Log("sourceTitle"); }
  void ApplyHexTitle() override { Log("hexTitle"); }
  void ApplyRamTitle() override { Log("ramTitle"); }
  void ApplyErrTitle() override { Log("errTitle"); }
  void ApplyOptionCaptions() override { Log("options"); }

 private:
  // Each entry is tag, then group, then stored language; tag "a", the menu group and language 1
  // give "amenu1". Because the digit is read at call time, it shows that Language is stored before
  // any caption is applied.
  void Log(const char* what) {
    // Captions are applied after the language is stored.
    log_->push_back(tag_ + what + std::to_string(Ky_Lang().Language));
  }
  // Not owned; the vector belongs to the test and must outlive the target.
  std::vector<std::string>* log_;
  std::string tag_;
};

// A window that lives on through the reset (one shared by every test, say)
// still follows the language afterwards.
TEST_F(LangTest, ResetRestoresEnglishAndTheProcessEnvironmentAndKeepsLiveTargets) {
  // The reset clears LanguageIndex, Language and Env but keeps the registered target, so
  // SetLanguage(1) afterwards still gives all 12 caption calls.
  std::vector<std::string> log;
  RecordingTarget t(&log, "");
  Ky_Lang().AddCaptionTarget(&t);
  LangState().LanguageIndex = 1;
  Ky_Lang().SetLanguage(1);
  ResetLangState();
  EXPECT_EQ(LangState().LanguageIndex, 0);
  EXPECT_EQ(Ky_Lang().Language, 0);
  EXPECT_FALSE(static_cast<bool>(LangState().Env));
  log.clear();
  Ky_Lang().SetLanguage(1);
  EXPECT_EQ(log.size(), 12u);
}

// 3 is stored as 1, so every entry ends in 1, and the twelve groups run in exactly this order.
TEST_F(LangTest, SetLanguageAppliesEveryGroupInOrder) {
  std::vector<std::string> log;
  RecordingTarget t(&log, "");
  Ky_Lang().AddCaptionTarget(&t);
  Ky_Lang().SetLanguage(3);
  const std::vector<std::string> expected = {
      "title1", "menu1", "editor1", "source1", "toolbar1", "find1",
      "reg1", "sourceTitle1", "hexTitle1", "ramTitle1", "errTitle1", "options1"};
  EXPECT_EQ(log, expected);
}

// DebugMode 1 skips only RebuildMainTitle, leaving 11 calls that start with the menu group.
TEST_F(LangTest, TitleIsNotRebuiltInDebugMode) {
  std::vector<std::string> log;
  RecordingTarget t(&log, "");
  Ky_Lang().AddCaptionTarget(&t);
  Modes().DebugMode = 1;
  Ky_Lang().SetLanguage(0);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "menu0");
  EXPECT_EQ(log.size(), 11u);
}

// Calls go group by group: within each group, every target is called in registration order, so a
// and b alternate. The duplicate add and nullptr are ignored, leaving 2 targets × 12 groups = 24
// entries. After a is removed, only b's 12 remain.
TEST_F(LangTest, TargetsAreAppliedOperationByOperationAndCanBeRemoved) {
  std::vector<std::string> log;
  RecordingTarget a(&log, "a");
  RecordingTarget b(&log, "b");
  Ky_Lang().AddCaptionTarget(&a);
  Ky_Lang().AddCaptionTarget(&b);
  Ky_Lang().AddCaptionTarget(&a);  // registered once only
  Ky_Lang().AddCaptionTarget(nullptr);
  Ky_Lang().SetLanguage(1);
  ASSERT_EQ(log.size(), 24u);
  EXPECT_EQ(log[0], "atitle1");
  EXPECT_EQ(log[1], "btitle1");
  EXPECT_EQ(log[2], "amenu1");
  log.clear();
  Ky_Lang().RemoveCaptionTarget(&a);
  Ky_Lang().SetLanguage(0);
  ASSERT_EQ(log.size(), 12u);
  EXPECT_EQ(log[0], "btitle0");
}

// The target removes itself during the menu group, so the later options group never reaches it and
// calls stays at 1.
TEST_F(LangTest, TargetRemovedWhileApplyingIsNotCalledAgain) {
  struct SelfRemoving : ILangCaptionTarget {
    int calls = 0;
    void ApplyMenuCaptions() override {
      ++calls;
      Ky_Lang().RemoveCaptionTarget(this);
    }
    void ApplyOptionCaptions() override { ++calls; }
  } t;
  Ky_Lang().AddCaptionTarget(&t);
  Ky_Lang().SetLanguage(1);
  EXPECT_EQ(t.calls, 1);
}

// ---- main window title ----

TEST_F(LangTest, MainWindowTitleInBothLanguages) {
  // Engineer mode appends "-Engineer" to the chip list header. Chinese changes only the mode
  // segment and leaves the rest in English, and on zh_CN that segment comes out simplified.
  TMainTitleParts parts;
  parts.ChipListHeader = "KySel V2.3";
  parts.ChipName = "K08A100";
  parts.InterfaceName = "USB";
  parts.ProjectName = "demo.prj";
  SetLocale("en_US.UTF-8");
  Ky_Lang().SetLanguage(0);
  EXPECT_EQ(MainWindowTitle(parts),
            "KYIDE HID - Mode:[Edit] KySel V2.3        Chip = KY - K08A100     ICE Inteface = USB"
            "   Project = demo.prj");
  parts.EngineerMode = true;
  Ky_Lang().SetLanguage(1);
  EXPECT_EQ(MainWindowTitle(parts),
            "KYIDE HID - 模式:[編輯] KySel V2.3-Engineer        Chip = KY - K08A100     ICE "
            "Inteface = USB   Project = demo.prj");
  SetLocale("zh_CN.UTF-8");
  EXPECT_EQ(MainWindowTitle(parts).rfind("KYIDE HID - 模式:[编辑] KySel V2.3-Engineer", 0), 0u);
}

}  // namespace
}  // namespace kyvor
