// The main window without a build: title, menus and keys, edit and debug
// mode, the status label and the language of menus and tool buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>
#include <set>

#include "base/lang.h"
#include "base/modes.h"
#include "base/outputfile.h"
#include "debugwin/debugwins.h"
#include "engine/ky_up.h"
#include "shell/mainwin/base_form.h"
#include "shell/mainwin/error_list.h"
#include "shell/mainwin/main_window.h"
#include "support/fake_editor.h"
#include "support/main_window_fixture.h"
#include "support/scripted_dialogs.h"

namespace kyvor {
namespace {

using I = TMenuItem;

using test::FakeEditor;
using test::ScriptedDialogs;

// Gives these tests their own name over the shared fixture, whose `main` window, `Modes()`,
// `Shell()` and language state they read and change.
class MainWindow : public test::MainWindowFixture {};

// Builds a fresh window instead of using the fixture's, so the title checked is the one set at
// construction, before any FormActivate or mode change.
TEST_F(MainWindow, IsTitledAndHasDocumentArea) {
  TKYMAIN w;
  EXPECT_EQ(w.windowTitle().toStdString(), "Kyvor-IDE");
  EXPECT_NE(w.mdiArea(), nullptr);
}

TEST_F(MainWindow, MenuKeysAreTheMenuItemsKeys) {
  // Each pair ties a menu item to the key its QAction must carry. QKeySequence parses the text on
  // both sides, so "Ctrl+F10" is compared as a key sequence and not as a string.
  const std::pair<TMenuItem, const char*> keys[] = {{I::SMenu_AssembleDebug, "F4"},
                                                    {I::SMenu_Trace, "F7"},
                                                    {I::SMenu_StepOver, "F8"},
                                                    {I::SMenu_Run, "F5"},
                                                    {I::SMenu_Stop, "F12"},
                                                    {I::SMenu_Reset, "F6"},
                                                    {I::StepBack1, "F9"},
                                                    {I::SMenu_STKOUT, "F10"},
                                                    {I::SMenu_TraceContinue, "F11"},
                                                    {I::SMenu_SetBP, "F2"},
                                                    {I::SMenu_FindAgain, "F3"},
                                                    {I::SMenu_Assemble, "Ctrl+F10"},
                                                    {I::SMenu_EditMode, "Ctrl+F11"},
                                                    {I::SMenu_New, "Ctrl+N"},
                                                    {I::SMenu_Open, "Ctrl+O"},
                                                    {I::SMenu_Save, "Ctrl+S"},
                                                    {I::SMenu_Exit, "Ctrl+Q"}};
  for (auto [id, key] : keys) {
    QAction* a = main->Action(id);
    // ASSERT ends the test at the first missing action, since the next line would dereference it.
    // The key text in the message shows which entry failed.
    ASSERT_NE(a, nullptr) << key;
    EXPECT_EQ(a->shortcut(), QKeySequence(key)) << a->objectName().toStdString();
  }
  // The run button captioned "F9" runs; the F9 key belongs to Step Back.
  EXPECT_EQ(main->Button(TToolButton::TBtK_F9)->text(), "F9");
  EXPECT_EQ(main->Action(TMenuItem::SMenu_Run)->shortcut(), QKeySequence("F5"));
  // No two menu items share a key.
  std::map<QString, QString> seen;
  // Walks every QAction under the window, not just the listed ones, so items left out of the table
  // are checked too. Actions without a shortcut are skipped so that empty sequences don't count as
  // clashes.
  for (QAction* a : main->findChildren<QAction*>()) {
    if (a->shortcut().isEmpty()) continue;
    // emplace returns false when the key text was already seen, and it->second then holds the name
    // of the action that took it first. For example, two actions on "F9" would report both names.
    auto [it, fresh] = seen.emplace(a->shortcut().toString(), a->objectName());
    EXPECT_TRUE(fresh) << a->objectName().toStdString() << " and " << it->second.toStdString();
  }
}

TEST_F(MainWindow, EveryMenuItemAndToolButtonHasItsOwnId) {
  std::set<QString> names;
  std::set<QObject*> items;
  // Treats every index from 0 up to kMenuItemCount-1 as a valid TMenuItem. Each must map to an
  // action object and an object name that no earlier id already used.
  for (int i = 0; i < kMenuItemCount; ++i) {
    QAction* a = main->Action(TMenuItem(i));
    ASSERT_NE(a, nullptr) << i;
    EXPECT_TRUE(items.insert(a).second) << a->objectName().toStdString();
    EXPECT_TRUE(names.insert(a->objectName()).second) << a->objectName().toStdString();
  }
  // Buttons go into the same two sets as actions, so a button may not share an object or a name
  // with any menu item either.
  for (int i = 0; i < kToolButtonCount; ++i) {
    QToolButton* b = main->Button(TToolButton(i));
    ASSERT_NE(b, nullptr) << i;
    EXPECT_TRUE(items.insert(b).second) << b->objectName().toStdString();
    EXPECT_TRUE(names.insert(b->objectName()).second) << b->objectName().toStdString();
  }
  // The ids name the items of their rows.
  EXPECT_EQ(main->Action(I::Menu_Programmer)->objectName(), "Menu_Programmer");
  // Menu_Programmer is a top-level row, so its action carries a submenu rather than a command.
  EXPECT_NE(main->Action(I::Menu_Programmer)->menu(), nullptr);
  EXPECT_EQ(main->Action(I::SMenu_Record)->objectName(), "SMenu_Record");
  EXPECT_EQ(main->Button(TToolButton::Tk_Auto)->objectName(), "Tk_Auto");
  // The button's parent shows which panel it sits on, here the one named ProgramPanel.
  EXPECT_EQ(main->Button(TToolButton::Tk_Auto)->parentWidget()->objectName(), "ProgramPanel");
}

TEST_F(MainWindow, StartsInEditModeWithNoFile) {
  // The fixture's window starts with DebugMode 0 and SimulatorMode 1. With no main file set, the
  // run, trace, assemble-debug and save items are off, as are the error view item and the RAM view
  // button.
  EXPECT_EQ(Modes().DebugMode, 0);
  EXPECT_EQ(Modes().SimulatorMode, 1);
  EXPECT_FALSE(main->Action(TMenuItem::SMenu_Run)->isEnabled());
  EXPECT_FALSE(main->Action(TMenuItem::SMenu_Trace)->isEnabled());
  EXPECT_FALSE(main->Action(TMenuItem::SMenu_AssembleDebug)->isEnabled());
  EXPECT_FALSE(main->Action(TMenuItem::SMenu_Save)->isEnabled());
  EXPECT_FALSE(main->ViewAction(ViewErr)->isEnabled());
  EXPECT_FALSE(main->ViewButton(ViewRam)->isEnabled());
}

TEST_F(MainWindow, DebugModeSwitchesMenusButtonsAndTitle) {
  EXPECT_EQ(main->windowTitle(), "Kyvor-IDE");
  // The edit-mode title appears only after FormActivate. Until then the constructor's title stays.
  main->FormActivate();
  EXPECT_TRUE(main->windowTitle().startsWith("KYIDE HID - Mode:[Edit] "));
  main->SetDebugMode(1);
  EXPECT_EQ(Modes().DebugMode, 1);
  // Only the fixed parts of the debug title are matched, because the chip and project values come
  // from state this test does not set.
  EXPECT_TRUE(main->windowTitle().startsWith("KyvorIDE - Simulation   ***  Chip = "));
  EXPECT_TRUE(main->windowTitle().contains("     ICE Inteface = (none)   Project = "));
  for (TMenuItem n : {I::SMenu_Run, I::SMenu_Trace, I::SMenu_StepOver, I::SMenu_Reset,
                      I::SMenu_STKOUT, I::SMenu_EditMode, I::SMenu_SetBP})
    EXPECT_TRUE(main->Action(n)->isEnabled()) << main->Action(n)->objectName().toStdString();
  for (TMenuItem n : {I::SMenu_AssembleDebug, I::SMenu_Assemble, I::SMenu_MainFile, I::w1})
    EXPECT_FALSE(main->Action(n)->isEnabled()) << main->Action(n)->objectName().toStdString();
  EXPECT_TRUE(main->Button(TToolButton::TBtK_F7)->isEnabled());
  EXPECT_FALSE(main->Button(TToolButton::TBtK_F12)->isEnabled());
  // ALLMenudisable gives the reverse of the state just after SetDebugMode(1): stepping items and
  // the F7 button go off, while Stop and the F12 button come on.
  main->ALLMenudisable();
  EXPECT_TRUE(main->Action(TMenuItem::SMenu_Stop)->isEnabled());
  EXPECT_FALSE(main->Action(TMenuItem::SMenu_Trace)->isEnabled());
  EXPECT_TRUE(main->Button(TToolButton::TBtK_F12)->isEnabled());
  EXPECT_FALSE(main->Button(TToolButton::TBtK_F7)->isEnabled());
  // Leaving debug mode turns Stop off again, and with no main file set, Run stays off.
  main->SetDebugMode(0);
  EXPECT_TRUE(main->windowTitle().startsWith("KYIDE HID - Mode:[Edit] "));
  EXPECT_FALSE(main->Action(TMenuItem::SMenu_Stop)->isEnabled());
  EXPECT_FALSE(main->Action(TMenuItem::SMenu_Run)->isEnabled());
}

TEST_F(MainWindow, StartedWithFileKeepsFileEditAndOptionsMenusOff) {
  // The flag lives in Shell() state. While it is set, File, Edit and Options stay disabled in
  // debug mode, and File stays off after returning to edit mode.
  Shell().StartedWithFile = 1;
  main->SetDebugMode(1);
  EXPECT_FALSE(main->Action(TMenuItem::Menu_File)->isEnabled());
  EXPECT_FALSE(main->Action(TMenuItem::Menu_Edit)->isEnabled());
  EXPECT_FALSE(main->Action(TMenuItem::Menu_Option)->isEnabled());
  EXPECT_FALSE(main->Action(TMenuItem::SMenu_EditMode)->isEnabled());
  main->SetDebugMode(0);
  EXPECT_FALSE(main->Action(TMenuItem::Menu_File)->isEnabled());
}

TEST_F(MainWindow, MainFileAndStatusLabel) {
  // SetMainFile stores the path in Shell().MainFileName and shows it in the status label behind
  // the " main: " prefix.
  main->SetMainFile("/p/main.asm");
  EXPECT_EQ(Shell().MainFileName, "/p/main.asm");
  EXPECT_EQ(main->StatusText(), " main: /p/main.asm");
  // The first argument picks the form: 1 shows the text as given, while 0 adds the prefix, so
  // "/q.asm" becomes " main: /q.asm".
  main->SetStatusText(1, "Please wait...");
  EXPECT_EQ(main->StatusText(), "Please wait...");
  main->SetStatusText(0, "/q.asm");
  EXPECT_EQ(main->StatusText(), " main: /q.asm");
  // The caption pads to four uppercase hex digits, so 0x0abc gives "0ABC".
  EXPECT_EQ(CheckSumCaption(0x0abc), "Checksum = 0x0ABC");
}

TEST_F(MainWindow, MenusAndToolButtonsFollowTheLanguage) {
  // Expected text comes from the language table's raw entry for a row and language, passed through
  // DisplayText, so no translation is written into the test.
  auto text = [](int row, int language) {
    return QString::fromStdString(Ky_Lang().DisplayText(LangRawText(row, language)));
  };
  // Both the stored index and Ky_Lang are switched. The existing menus and tool tips must then
  // show language-1 text without the window being rebuilt.
  LangState().LanguageIndex = 1;
  Ky_Lang().SetLanguage(1);
  EXPECT_EQ(main->Action(TMenuItem::SMenu_Save)->text(), text(lt::MenuSave, 1));
  EXPECT_EQ(main->Action(TMenuItem::Menu_File)->text(), text(lt::MenuFile, 1));
  EXPECT_EQ(main->ViewAction(ViewRam)->text(), text(lt::MenuViewStaticRam, 1)) << "a view item";
  EXPECT_EQ(main->Button(TToolButton::TBtK_F7)->toolTip(), text(lt::HintTraceInto, 1));
  EXPECT_EQ(main->ViewButton(ViewRam)->toolTip(), text(lt::HintGotoRamWindow, 1));
  // Fails if the language-1 text equals the English caption, since then the checks above would
  // pass even without a switch.
  EXPECT_NE(main->Action(TMenuItem::SMenu_Save)->text(), "Save(&S)");
  EXPECT_EQ(main->Action(TMenuItem::SMenu_TraceContinue)->text(), text(lt::Continue, 1));
  LangState().LanguageIndex = 0;
  Ky_Lang().SetLanguage(0);
  EXPECT_EQ(main->Action(TMenuItem::SMenu_Save)->text(), "Save(&S)");
  EXPECT_EQ(main->Button(TToolButton::TBtK_F7)->toolTip(), "trace into");
  EXPECT_EQ(main->Action(TMenuItem::SMenu_TraceContinue)->text(), "Continue");
  // Step Back has no table row, so its caption is the same fixed text in either language.
  EXPECT_EQ(main->Action(TMenuItem::StepBack1)->text(), "Step Back") << "a caption without a row";
  // Puts the language state back so later tests start from the default.
  ResetLangState();
}

}  // namespace
}  // namespace kyvor
