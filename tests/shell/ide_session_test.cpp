// The whole program offscreen: start-up with and without a command-line
// file, Assemble & Debug of the shipped example, trace, step over, run and
// stop through the menu keys; every window, menu, dialog and question in the
// language chosen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <set>

#include "base/big5.h"
#include "base/lang.h"
#include "base/modes.h"
#include "base/options.h"
#include "base/outputfile.h"
#include "chip/chipconfig.h"
#include "debugwin/debugwins.h"
#include "engine/ky_up.h"
#include "shell/editor/editor.h"
#include "shell/editor/editorlink.h"
#include "shell/editor/replace_dialog.h"
#include "shell/editor/richedit.h"
#include "shell/mainwin/error_list.h"
#include "shell/mainwin/main_window.h"
#include "shell/mainwin/qt_dialogs.h"
#include "shell/mainwin/revision_viewer.h"
#include "shell/mainwin/startup.h"
#include "shell/mainwin/views.h"
#include "shell/options/options_dialog.h"
#include "shell/source/source_view.h"
#include "support/fake_clock.h"
#include "support/key_events.h"
#include "support/scripted_dialogs.h"
#include "support/programmer_session.h"
#include "support/session_support.h"

namespace kyvor {
namespace {

// Registers of the example program (BLINK.ASM / BLINK.INC).
constexpr int kCount = 0x80;
constexpr int kTicks = 0x81;
constexpr int kPortB = 0x51;
// kW is read with ReadRegister like the file registers; after the step over CALL DELAY the test
// expects 3 there, the value the subroutine's MVL DELAYCOUNT loads.
constexpr int kW = 41;

// Each test gets a fresh copy of the example in its own temporary folder, a fake clock that moves
// only when told, and a ScriptedDialogs that collects the messages the program asks and hands back
// answers queued with answer() or answerFile().
class IdeSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests read global state such as Modes() and Shell(), so it is put back before anything
    // else, including the clock and the copy.
    test::ResetProgramState();
    // From here on, time moves only through clock.advance; the debounce test relies on exact gaps
    // of 9, 10, 49 and 1 ms between clicks.
    clock.install();
    // source receives the path of the copied BLINK.ASM; the build writes blink.lst and blink.err
    // beside it in dir.
    ASSERT_NO_FATAL_FAILURE(test::CopyExample(dir, source));
  }

  // Presses a key the way the keyboard does: the main window is active and
  // the key goes to the widget with the focus.
  void press(TKYMAIN& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The 100 ms step is longer than the 10 ms trace and 50 ms step-over windows the debounce test
    // shows, so no pressed key is dropped as a repeat.
    clock.advance(std::chrono::milliseconds(100));
    test::PressInWindow(w, key, mods);
  }

  // Lets the run timer drive the run until it stops (bounded).
  bool waitRunStopped(TKYMAIN& w, int ms = 5000) {
    // The bound is real time from QElapsedTimer, not the fake clock, which stands still while the
    // run timer works.
    QElapsedTimer t;
    t.start();
    while (w.RunTimerActive() && t.elapsed() < ms) QApplication::processEvents();
    // False means the run was still going when the bound ran out; callers ASSERT on it so a hung
    // run ends the test.
    return !w.RunTimerActive();
  }

  test::FakeClock clock;
  // Any message box the program raises lands here; several tests finish by checking that its list
  // stayed empty.
  test::ScriptedDialogs dialogs;
  // Removed with the fixture, so the copied example and every file a build writes beside it go
  // with it.
  QTemporaryDir dir;
  std::string source;
};

// One session on the example: F4 builds and enters debug mode, F7 traces, F8 steps over, F5 runs,
// F12 stops, F6 resets and Ctrl+F11 returns to edit mode.
TEST_F(IdeSession, AssembleAndDebugThenTraceStepRunAndStop) {
  TKyProgram prog(KYVOR_DATA_DIR);
  // An empty argument list means no command-line file, so the program comes up in edit mode.
  ASSERT_TRUE(prog.Start({}));
  TKYMAIN& w = prog.Main();
  TKy_UP& up = prog.Up();
  EXPECT_TRUE(w.windowTitle().startsWith("KYIDE HID - Mode:[Edit] ")) << w.windowTitle().toStdString();
  EXPECT_EQ(w.ConnectText(), "Simulator");

  // The file opened becomes the main file, which is what Assemble & Debug builds.
  ASSERT_TRUE(w.OpenSourceFile(source));
  EXPECT_EQ(Shell().MainFileName, source);

  press(w, Qt::Key_F4);
  // The text after << is built only on failure, so reading entry 0 is reached only when a failed
  // build left the program out of debug mode.
  ASSERT_EQ(Modes().DebugMode, 1) << (w.Forms().err()->Count() ? w.Forms().err()->TextAt(0) : "");
  EXPECT_EQ(w.Forms().err()->Count(), 0);
  EXPECT_TRUE(w.windowTitle().startsWith("KyvorIDE - Simulation   ***  Chip = KY08A16"))
      << w.windowTitle().toStdString();
  EXPECT_TRUE(w.windowTitle().contains("ICE Inteface = (none)"));
  EXPECT_EQ(w.CheckSumText().rfind("Checksum = 0x", 0), 0u) << w.CheckSumText();
  // "Checksum = 0x" is 13 characters, so the text holds exactly four more after it.
  EXPECT_EQ(w.CheckSumText().size(), 17u);
  EXPECT_TRUE(QFile::exists(dir.filePath("blink.lst")));
  EXPECT_TRUE(w.IsViewShowing(w.Forms().source()));
  EXPECT_FALSE(w.IsViewShowing(w.Forms().edit()));
  EXPECT_TRUE(w.Action(TMenuItem::SMenu_Trace)->isEnabled());
  EXPECT_FALSE(w.Action(TMenuItem::SMenu_AssembleDebug)->isEnabled());
  EXPECT_EQ(up.GetPC(), 0u);
  EXPECT_EQ(w.Forms().source()->PCLine(), 15) << "START: CLRF COUNT";

  // Non-zero values are put in first so each CLRF is seen to clear its register, and PORTB still
  // holding 0x44 after the first trace shows that one F7 runs one instruction.
  up.WriteRegisterModel(kCount, 0x33);
  up.WriteRegisterModel(kPortB, 0x44);
  press(w, Qt::Key_F7);  // CLRF COUNT
  EXPECT_EQ(up.GetPC(), 1u);
  EXPECT_EQ(up.ReadRegister(kCount), 0);
  EXPECT_EQ(up.ReadRegister(kPortB), 0x44);
  EXPECT_EQ(w.Forms().source()->PCLine(), 16);
  press(w, Qt::Key_F7);  // CLRF PORTB
  EXPECT_EQ(up.GetPC(), 2u);
  EXPECT_EQ(up.ReadRegister(kPortB), 0);

  // Step over CALL DELAY: the subroutine runs and returns to the second
  // word of the two-word CALL.
  press(w, Qt::Key_F8);
  ASSERT_TRUE(waitRunStopped(w));
  EXPECT_EQ(up.GetPC(), 3u);
  EXPECT_EQ(up.ReadRegister(kW), 3) << "MVL DELAYCOUNT";
  EXPECT_EQ(up.ReadRegister(kTicks), 0) << "the delay loop counted down";
  EXPECT_EQ(up.ReadRegister(kCount), 0);
  EXPECT_EQ(w.Forms().source()->PCLine(), 17) << "still the CALL line";
  EXPECT_TRUE(w.Action(TMenuItem::SMenu_Trace)->isEnabled());
  EXPECT_FALSE(w.Action(TMenuItem::SMenu_Stop)->isEnabled());

  press(w, Qt::Key_F7);  // the CALL's second word
  EXPECT_EQ(up.GetPC(), 4u);
  EXPECT_EQ(w.Forms().source()->PCLine(), 18) << "INF COUNT, 1";
  press(w, Qt::Key_F7);  // INF COUNT, 1
  EXPECT_EQ(up.GetPC(), 5u);
  EXPECT_EQ(up.ReadRegister(kCount), 1);

  // Run: the main loop goes on until Stop.
  press(w, Qt::Key_F5);
  EXPECT_TRUE(w.RunTimerActive());
  EXPECT_EQ(Modes().TargetRunning, 1);
  EXPECT_TRUE(w.Action(TMenuItem::SMenu_Stop)->isEnabled());
  EXPECT_FALSE(w.Action(TMenuItem::SMenu_Trace)->isEnabled());
  EXPECT_TRUE(w.Button(TToolButton::TBtK_F12)->isEnabled());
  // Twenty passes let the run timer fire several times; the run must outlast them.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_TRUE(w.RunTimerActive()) << "the window stays alive while the target runs";
  // F12 stops at once: nothing is waited for before the timer and TargetRunning are checked.
  press(w, Qt::Key_F12);
  EXPECT_FALSE(w.RunTimerActive());
  EXPECT_EQ(Modes().TargetRunning, 0);
  EXPECT_GT(up.ReadRegister(kCount), 1) << "the loop went round";
  EXPECT_LT(up.GetPC(), 15u);
  // After the stop, the source view's last PC is the engine's PC, so the PC mark is moved to where
  // the run stopped.
  EXPECT_EQ(w.Forms().source()->LastPC(), up.GetPC()) << "the PC line follows the stop";
  EXPECT_TRUE(w.Action(TMenuItem::SMenu_Trace)->isEnabled());
  EXPECT_FALSE(w.Action(TMenuItem::SMenu_Stop)->isEnabled());
  EXPECT_TRUE(w.windowTitle().startsWith("KyvorIDE - Simulation"));

  // Reset puts the PC back to 0.
  press(w, Qt::Key_F6);
  EXPECT_EQ(up.GetPC(), 0u);

  // Edit mode (Ctrl+F11): the edit-mode title comes back.
  press(w, Qt::Key_F11, Qt::ControlModifier);
  EXPECT_EQ(Modes().DebugMode, 0);
  EXPECT_TRUE(w.windowTitle().startsWith("KYIDE HID - Mode:[Edit] "));
  EXPECT_TRUE(w.Action(TMenuItem::SMenu_AssembleDebug)->isEnabled());
  EXPECT_TRUE(w.IsViewShowing(w.Forms().edit()));
  // As with the build assertion, messages()[0] is read only when the list is not empty.
  EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages()[0].text;
}

// Repeated Trace and Step Over clicks that come too soon after one another are dropped; the clicks
// go straight to the handlers with the fake clock set between them.
TEST_F(IdeSession, TraceAndStepOverAreDebounced) {
  TKyProgram prog(KYVOR_DATA_DIR);
  ASSERT_TRUE(prog.Start({}));
  TKYMAIN& w = prog.Main();
  ASSERT_TRUE(w.OpenSourceFile(source));
  w.SMenu_AssembleDebugClick();
  ASSERT_EQ(Modes().DebugMode, 1);
  clock.advance(std::chrono::milliseconds(100));
  w.SMenu_TraceClick();
  clock.advance(std::chrono::milliseconds(9));
  // 9 ms after the accepted trace: dropped, so the PC stays at 1.
  w.SMenu_TraceClick();  // within 10 ms: ignored
  EXPECT_EQ(prog.Up().GetPC(), 1u);
  clock.advance(std::chrono::milliseconds(10));
  // 19 ms after the accepted trace and 10 ms after the dropped one: it runs, so 9 ms is inside the
  // trace window and 10 ms is not.
  w.SMenu_TraceClick();
  EXPECT_EQ(prog.Up().GetPC(), 2u);
  clock.advance(std::chrono::milliseconds(100));
  w.SMenu_StepOverClick();
  ASSERT_TRUE(waitRunStopped(w));
  EXPECT_EQ(prog.Up().GetPC(), 3u);
  clock.advance(std::chrono::milliseconds(49));
  // 49 ms after the accepted step over at PC 2: dropped.
  w.SMenu_StepOverClick();  // within 50 ms: ignored
  EXPECT_EQ(prog.Up().GetPC(), 3u);
  clock.advance(std::chrono::milliseconds(1));
  // Only 1 ms after the dropped click but 50 ms after the accepted one, and it runs, so the
  // dropped click does not start the 50 ms again.
  w.SMenu_StepOverClick();  // not a call: one instruction
  ASSERT_TRUE(waitRunStopped(w));
  EXPECT_EQ(prog.Up().GetPC(), 4u);
}

TEST_F(IdeSession, CommandLineFileIsAssembledAndDebuggedAtStartUp) {
  TKyProgram prog(KYVOR_DATA_DIR);
  // A file on the command line is assembled and the program enters debug mode during Start.
  ASSERT_TRUE(prog.Start({QString::fromStdString(source)}));
  TKYMAIN& w = prog.Main();
  EXPECT_EQ(Shell().StartedWithFile, 1);
  EXPECT_EQ(Modes().DebugMode, 1);
  EXPECT_EQ(Shell().MainFileName, source);
  EXPECT_TRUE(w.windowTitle().startsWith("KyvorIDE - Simulation   ***  Chip = KY08A16"));
  // Started with a file, the File, Edit and Option menus and Edit Mode stay disabled in debug
  // mode.
  EXPECT_FALSE(w.Action(TMenuItem::Menu_File)->isEnabled());
  EXPECT_FALSE(w.Action(TMenuItem::Menu_Edit)->isEnabled());
  EXPECT_FALSE(w.Action(TMenuItem::Menu_Option)->isEnabled());
  EXPECT_FALSE(w.Action(TMenuItem::SMenu_EditMode)->isEnabled());
  EXPECT_TRUE(dialogs.messages().empty());
  // Moves past the trace window so the first click counts.
  clock.advance(std::chrono::milliseconds(100));
  w.SMenu_TraceClick();
  EXPECT_EQ(prog.Up().GetPC(), 1u);
}

// Started with a file again and again (scripts/run), the editor holds one
// page of it: the configuration reopens the page the last run had, and the
// start takes that page rather than opening another one.
TEST_F(IdeSession, EveryStartWithTheSameFileKeepsOnePageOfIt) {
  // Three starts in a row with the same file; each must find one editor page of it.
  for (int run = 1; run <= 3; ++run) {
    TKyProgram prog(KYVOR_DATA_DIR);
    ASSERT_TRUE(prog.Start({QString::fromStdString(source)}));
    ASSERT_EQ(Modes().DebugMode, 1) << "run " << run;
    EXPECT_EQ(prog.Editor()->PageCount(), 1) << "run " << run;
    // close() returns true only when the window really closed, i.e. nothing held it open.
    ASSERT_TRUE(prog.Main().close());
    // Another reset than SetUp's, used between runs; the test depends on what the last run left
    // for the next start coming back.
    test::ResetProgramStateForRestart();
  }
  // After the runs with a file, a start without one must also show the page once.
  TKyProgram plain(KYVOR_DATA_DIR);
  ASSERT_TRUE(plain.Start({}));
  EXPECT_EQ(plain.Editor()->PageCount(), 1) << "a start without a file shows the page once";
}

TEST_F(IdeSession, MissingCommandLineFileShowsTheMessageAndEnds) {
  TKyProgram prog(KYVOR_DATA_DIR);
  // Constructed before Start, so the line Start writes to standard error is in text().
  test::CapturedStandardError standardError;
  // Start reports failure by returning false; the program never enters debug mode.
  EXPECT_FALSE(prog.Start({dir.filePath("nothere.asm")}));
  EXPECT_EQ(standardError.text(), "Kyvor-IDE: Error! file do't exist! (" +
                                      dir.filePath("nothere.asm").toStdString() + ")\n");
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].text, "Error! file do't exist!");
  EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Error);
  // The message box offers a Cancel button and nothing else.
  EXPECT_EQ(dialogs.messages()[0].buttons, unsigned(MbCancel));
  EXPECT_TRUE(prog.Main().IsClosed());
  EXPECT_FALSE(prog.Main().isVisible());
  EXPECT_EQ(Modes().DebugMode, 0);
}

TEST_F(IdeSession, FailedBuildOfTheCommandLineFileEndsTheProgram) {
  QFile bad(dir.filePath("bad.asm"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("        ORG 0\r\n        FOO 1\r\n        END\r\n");
  bad.close();
  TKyProgram prog(KYVOR_DATA_DIR);
  test::CapturedStandardError standardError;
  EXPECT_FALSE(prog.Start({dir.filePath("bad.asm")}));
  EXPECT_TRUE(prog.Main().IsClosed());
  EXPECT_GT(prog.Main().Forms().err()->Count(), 0);
  // Standard error says why, with the lines of the error file.
  QFile err(dir.filePath("bad.err"));
  ASSERT_TRUE(err.open(QIODevice::ReadOnly));
  // The error file is turned into LF line ends; standard error must hold it in that form after the
  // one-line header.
  const std::string listed = err.readAll().replace("\r\n", "\n").toStdString();
  ASSERT_NE(listed.find("bad.asm 2: "), std::string::npos) << listed;
  EXPECT_EQ(standardError.text(), "Kyvor-IDE: the build of " +
                                      dir.filePath("bad.asm").toStdString() +
                                      " failed, so the program ends:\n" + listed);
}

// A chip file that cannot be read ends a start with a file too, and standard
// error names it; nothing is built.
TEST_F(IdeSession, ChipFileThatCannotBeLoadedEndsTheStartAndIsNamed) {
  // A scratch program folder with the shipped include files, in which the chip file is then
  // overwritten by 3000 equal bytes.
  test::ScratchFolder folder;
  test::CopyShippedInclude(folder);
  folder.writeIncludeBytes("KY08A16.INC", std::string(3000, '\x91'));
  // The program runs from the scratch folder, so it loads the spoiled chip file.
  TKyProgram prog(folder.program());
  test::CapturedStandardError standardError;
  EXPECT_FALSE(prog.Start({QString::fromStdString(source)}));
  EXPECT_TRUE(prog.Main().IsClosed());
  const std::string why = folder.include() +
                          "KY08A16.INC is not a chip description file: no line of it starts a "
                          "section such as #PRODUCT or #ROM";
  EXPECT_EQ(standardError.text(),
            "Kyvor-IDE: the build of " + source + " failed, so the program ends:\n" + why + "\n");
  // Neither the error file nor the listing exists: the failure came before any assembly.
  EXPECT_FALSE(QFile::exists(dir.filePath("blink.err"))) << "no build ran";
  EXPECT_FALSE(QFile::exists(dir.filePath("blink.lst")));
}

// The program started where no graphical display is open (over ssh without
// X forwarding, in a container): it says what it needs and how to give it
// one, and ends with status 1 instead of aborting. Also when the display it
// is told of cannot be opened.
TEST(ProgramWithoutDisplay, SaysHowToGiveItOneAndEndsWithStatusOne) {
  // A temporary HOME and XDG_CONFIG_HOME keep the child away from the user's own configuration.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // Two rounds: first with no display at all, then with a display name that cannot be opened.
  for (const QString& display : {QString(), QString(":987654")}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three are removed so nothing in the inherited environment points Qt at a display or
    // platform.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    if (!display.isEmpty()) env.insert("DISPLAY", display);
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(KYVOR_IDE_PROGRAM, {});
    // The program is started as a real child process; 60 s bounds a hang.
    ASSERT_TRUE(program.waitForFinished(60000)) << display.toStdString();
    // NormalExit with code 1 tells a deliberate exit apart from a crash.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort, no core dump";
    EXPECT_EQ(program.exitCode(), 1);
    const std::string said = program.readAllStandardError().toStdString();
    EXPECT_NE(said.find("Kyvor-IDE needs a graphical display"), std::string::npos) << said;
    for (const char* way : {"desktop session", "ssh -X", "xvfb-run"})
      EXPECT_NE(said.find(way), std::string::npos) << way << "\n" << said;
    EXPECT_EQ(said.find("Reinstalling"), std::string::npos) << said;
    if (!display.isEmpty()) {
      // In the second round the message quotes the display it was given.
      EXPECT_NE(said.find("\":987654\""), std::string::npos) << said;
    }
  }
}

// A build with errors lists them and stays in edit mode with the build commands enabled again.
TEST_F(IdeSession, AssembleErrorsGoToTheErrorListAndStayInEditMode) {
  QFile bad(dir.filePath("bad.asm"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("        ORG 0\r\n        CLRF\r\n        FOO 1\r\n        END\r\n");
  bad.close();
  TKyProgram prog(KYVOR_DATA_DIR);
  ASSERT_TRUE(prog.Start({}));
  TKYMAIN& w = prog.Main();
  ASSERT_TRUE(w.OpenSourceFile(dir.filePath("bad.asm").toStdString()));
  w.SMenu_AssembleDebugClick();
  EXPECT_EQ(Modes().DebugMode, 0);
  TKy_ERR* err = w.Forms().err();
  ASSERT_GT(err->Count(), 0);
  EXPECT_TRUE(w.IsViewShowing(err));
  // Each entry carries the path of the file it belongs to, here the source opened.
  EXPECT_EQ(err->PathAt(0), dir.filePath("bad.asm").toStdString());
  EXPECT_TRUE(w.Action(TMenuItem::SMenu_AssembleDebug)->isEnabled())
      << "the build commands come back";
  // Double-click on the first error selects its line in the editor.
  EXPECT_TRUE(err->OpenEntry(0));
  EXPECT_TRUE(w.IsViewShowing(w.Forms().edit()));
}

TEST_F(IdeSession, NoMainFileGivesTheMainFileMessage) {
  TKyProgram prog(KYVOR_DATA_DIR);
  ASSERT_TRUE(prog.Start({}));
  TKYMAIN& w = prog.Main();
  // A new unnamed page and no main file: Assemble & Debug has nothing to build.
  w.SMenu_NewClick();
  ASSERT_EQ(prog.EditorPages()->PageCount(), 1);
  w.SMenu_AssembleDebugClick();
  // Exactly one message, and debug mode is not entered.
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].text, "Please set the \"Mail File\".");
  EXPECT_EQ(Modes().DebugMode, 0);
  EXPECT_TRUE(w.Action(TMenuItem::SMenu_AssembleDebug)->isEnabled());
}

// After a trace, only the views that are showing are refreshed, except the watch values, which are
// refreshed even when hidden.
TEST_F(IdeSession, RunStoppedRefreshReachesTheShowingWindowsOnly) {
  TKyProgram prog(KYVOR_DATA_DIR);
  ASSERT_TRUE(prog.Start({}));
  TKYMAIN& w = prog.Main();
  ASSERT_TRUE(w.OpenSourceFile(source));
  w.SMenu_AssembleDebugClick();
  ASSERT_EQ(Modes().DebugMode, 1);
  // RAM is shown; the stack view is not.
  w.SMenu_ViewClick(ViewRam);
  // The counts are taken before the trace so only its refreshes are compared.
  const int ram0 = w.Forms().view<TKy_RAM>(ViewRam)->refreshCount();
  const int stk0 = w.Forms().view<TKy_STK>(ViewStk)->refreshCount();
  const int watch0 = w.Forms().view<TKy_WATCH>(ViewWatch)->refreshCount();
  // Moves past the trace window so the click counts.
  clock.advance(std::chrono::milliseconds(100));
  w.SMenu_TraceClick();
  EXPECT_EQ(w.Forms().view<TKy_RAM>(ViewRam)->refreshCount(), ram0 + 1);
  EXPECT_EQ(w.Forms().view<TKy_STK>(ViewStk)->refreshCount(), stk0) << "not showing";
  EXPECT_EQ(w.Forms().view<TKy_WATCH>(ViewWatch)->refreshCount(), watch0 + 1) << "the watch values always";
  // Leaving debug mode remembers the RAM view; the next debug entry shows it.
  w.SMenu_EditModeClick();
  EXPECT_TRUE(Shell().DebugViewShown[ShownSlot(ViewRam)]);
  EXPECT_FALSE(w.IsViewShowing(w.Forms().view<TKy_RAM>(ViewRam)));
  // The next debug entry shows again the views recorded as shown.
  w.SMenu_AssembleDebugClick();
  EXPECT_TRUE(w.IsViewShowing(w.Forms().view<TKy_RAM>(ViewRam)));
}

TEST_F(IdeSession, BreakpointOnTheSourceLineStopsTheRun) {
  TKyProgram prog(KYVOR_DATA_DIR);
  ASSERT_TRUE(prog.Start({QString::fromStdString(source)}));
  TKYMAIN& w = prog.Main();
  ASSERT_EQ(Modes().DebugMode, 1);
  TKy_Source* src = w.Forms().source();
  src->SelectRow(19);  // line 20: BTGF
  press(w, Qt::Key_F2);
  EXPECT_EQ(prog.Up().BreakpointCount(), 1);
  EXPECT_EQ(prog.Up().GetBreakpointFlag(7, 2), 1);
  EXPECT_TRUE(src->HasBreakMark(20));
  press(w, Qt::Key_F5);
  ASSERT_TRUE(waitRunStopped(w));
  // The first run from address 0 stops at 7 after COUNT's first increment.
  EXPECT_EQ(prog.Up().GetPC(), 7u);
  EXPECT_EQ(prog.Up().ReadRegister(kCount), 1);
  EXPECT_EQ(src->PCLine(), 20);
  // Run again from the breakpoint: it leaves address 7 and stops there again one loop later, COUNT
  // now 2.
  press(w, Qt::Key_F5);
  ASSERT_TRUE(waitRunStopped(w));
  EXPECT_EQ(prog.Up().GetPC(), 7u);
  EXPECT_EQ(prog.Up().ReadRegister(kCount), 2) << "once more round the loop";
  // F2 on the same row takes the breakpoint off, and its mark goes with it.
  press(w, Qt::Key_F2);  // off again
  EXPECT_EQ(prog.Up().BreakpointCount(), 0);
  EXPECT_FALSE(src->HasBreakMark(20));
}

// ---- every text in the chosen language ----

// A text as the user reads it: a '&' that marks a key is not shown ("&&"
// shows one '&'), nor a key name after a tab, nor blanks around it.
QString Shown(const QString& text) {
  // Example: "E&xit\tAlt+X" gives "Exit" (the '&' before x is dropped, the copy stops at the tab)
  // and "Save && Quit" gives "Save & Quit"; a lone '&' at the end is dropped.
  QString out;
  for (qsizetype i = 0; i < text.size() && text[i] != QLatin1Char('\t'); ++i) {
    if (text[i] != QLatin1Char('&')) {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
      // The second '&' of a pair is kept and skipped over, so it does not start a new pair.
      out += text[++i];
    }
  }
  return out.trimmed();
}

// Looks for characters of the Unicode CJK blocks: symbols and punctuation, the unified ideographs
// with extension A, compatibility ideographs and half- and full-width forms. Only UTF-16 code
// units are checked, so characters outside the basic plane are not seen.
bool HasChinese(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x9FFF) ||
        (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF))
      return true;
  }
  return false;
}

// The English texts of the text table (as shown) whose Chinese text differs.
std::set<QString> EnglishTextsOfTheTable() {
  // Column 0 is English; column 1 is Big5 and is converted to UTF-8 first. Both are compared in
  // their shown form.
  std::set<QString> texts;
  for (int row = 0; row < LanguageTextCount; ++row) {
    const QString english = Shown(QString::fromStdString(std::string(LangRawText(row, 0))));
    const QString chinese = Shown(QString::fromStdString(Big5ToUtf8(LangRawText(row, 1))));
    // A text the same in both languages is left out: seeing it with Chinese chosen is no error.
    if (!english.isEmpty() && english != chinese) texts.insert(english);
  }
  return texts;
}

// Every text a window shows, each with where it was seen: titles, labels,
// buttons, group titles, the items of lists and combo boxes, tabs, the items
// of its menus (opened or not), tips, place holders and the cells and headers
// of its grids.
class ShownTexts {
 public:
  // where is the path of step, window and widget names, used only in the failure report.
  struct Seen {
    QString where;
    QString text;
  };

  void add(const QString& where, const QString& text) {
    // Texts made only of blanks, an accelerator mark or a key name after a tab are skipped; the
    // text is kept as the widget has it.
    if (!Shown(text).isEmpty()) seen.push_back({where, text});
  }

  void window(const QWidget& w, const QString& step) {
    // Names build a path such as "debug mode / TKYMAIN / LabSt" so a report says where a text was
    // found.
    const QString name = step + " / " + Name(w);
    add(name + " title", w.windowTitle());
    part(w, name);
    // findChildren searches the whole tree, so nested widgets are covered; hidden ones are
    // skipped.
    for (const QWidget* c : w.findChildren<QWidget*>())
      if (c->isVisible()) part(*c, name + " / " + Name(*c));
    // Menus are read whether or not they are open, since a closed menu is not visible but its
    // items are still what the user will see.
    for (const QMenu* m : w.findChildren<QMenu*>()) menu(*m, name + " / menu " + Name(*m));
  }

  // Every window the user sees now.
  void screen(const QString& step) {
    for (const QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) window(*w, step);
  }

  std::vector<Seen> seen;

 private:
  static QString Name(const QObject& o) {
    // A widget without an object name is named by its class.
    return o.objectName().isEmpty() ? QString(o.metaObject()->className()) : o.objectName();
  }

  void menu(const QMenu& m, const QString& where) {
    // A menu whose action is hidden contributes no title, but its visible items are still read.
    if (m.menuAction()->isVisible()) add(where, m.title());
    for (const QAction* a : m.actions())
      if (a->isVisible() && !a->isSeparator()) add(where + " item", a->text());
  }

  // One widget can match several of the casts below; each match adds its own text.
  void part(const QWidget& c, const QString& where) {
    add(where + " tip", c.toolTip());
    // Sub-window frames carry the title of a view; top-level titles are taken in window().
    if (qobject_cast<const QMdiSubWindow*>(&c)) add(where + " title", c.windowTitle());
    if (auto* l = qobject_cast<const QLabel*>(&c)) add(where, l->text());
    if (auto* b = qobject_cast<const QAbstractButton*>(&c)) add(where, b->text());
    if (auto* g = qobject_cast<const QGroupBox*>(&c)) add(where, g->title());
    if (auto* e = qobject_cast<const QLineEdit*>(&c)) add(where, e->placeholderText());
    if (auto* bar = qobject_cast<const QStatusBar*>(&c)) add(where, bar->currentMessage());
    if (auto* combo = qobject_cast<const QComboBox*>(&c)) {
      for (int i = 0; i < combo->count(); ++i) add(where + " item", combo->itemText(i));
    }
    if (auto* tabs = qobject_cast<const QTabBar*>(&c)) {
      for (int i = 0; i < tabs->count(); ++i) {
        add(where + " tab", tabs->tabText(i));
        add(where + " tab tip", tabs->tabToolTip(i));
      }
    }
    // QHeaderView is itself an item view, so it is tested first and the else keeps a header from
    // being read as a grid of cells.
    if (auto* header = qobject_cast<const QHeaderView*>(&c)) {
      if (const QAbstractItemModel* model = header->model()) {
        // Hidden sections are skipped: the user does not see their titles.
        for (int i = 0; i < header->count(); ++i)
          if (!header->isSectionHidden(i))
            add(where, model->headerData(i, header->orientation()).toString());
      }
    } else if (auto* view = qobject_cast<const QAbstractItemView*>(&c)) {
      cells(*view, where);
    }
  }

  // The cells of a grid or list (the first rows: what a window shows).
  void cells(const QAbstractItemView& view, const QString& where) {
    const QAbstractItemModel* model = view.model();
    if (!model) return;
    const QModelIndex root = view.rootIndex();
    // At most 64 rows are read: enough for what a window shows without walking a whole memory
    // grid.
    for (int r = 0; r < std::min(model->rowCount(root), 64); ++r)
      for (int c = 0; c < model->columnCount(root); ++c)
        add(where + " cell", model->index(r, c, root).data().toString());
  }
};

// The program's own windows and the standard ones of Qt, each in the
// language chosen, step by step.
class LanguageSweep : public IdeSession {
 protected:
  // name goes into SCOPED_TRACE; run is the member function of the step.
  struct Step {
    const char* name;
    void (LanguageSweep::*run)(ShownTexts& seen);
  };

  // Runs `act`, which opens a modal dialog; the dialog's texts are taken
  // while it is open, then it is closed.
  void whileModal(ShownTexts& seen, const char* step, const std::function<void()>& act) {
    bool looked = false;
    // The timer is queued before act; a modal dialog runs its own event loop, which fires it while
    // the dialog is open. Rejecting the dialog lets act return.
    QTimer::singleShot(0, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        seen.window(*modal, step);
        looked = true;
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
      }
    });
    act();
    // If act opened no modal dialog, looked stays false and the step is reported.
    EXPECT_TRUE(looked) << step << ": no dialog opened";
  }

  TKYMAIN& w() { return prog->Main(); }

  void editMode(ShownTexts& seen) {
    // A page is opened only if none is there, so the later steps have an editor page and a main
    // file.
    if (prog->EditorPages()->PageCount() == 0) {
      ASSERT_TRUE(w().OpenSourceFile(source));
    }
    seen.screen("edit mode");
  }
  void optionPages(ShownTexts& seen) {
    TOption* opt = w().Forms().option;
    for (int page = 0; page < TOption::PageCount; ++page) {
      opt->ShowPage(TOption::TPage(page));
      opt->show();
      seen.window(*opt, "options page " + QString::number(page));
      // Each page is hidden after its sweep so later screens do not list it again.
      opt->hide();
    }
  }
  void findDialogs(ShownTexts& seen) {
    // Find is modal and is taken by whileModal; Replace is not, so it is shown, swept with screen
    // and hidden.
    whileModal(seen, "find", [&] { prog->Editor()->ShowFindDialog(); });
    prog->Editor()->ShowReplaceDialog();
    seen.screen("replace");
    prog->Editor()->ReplaceDialog()->hide();
    whileModal(seen, "main file", [&] { w().SMenu_MainFileClick(); });
  }
  void debugWindows(ShownTexts& seen) {
    // Enters debug mode; popUps is the step that leaves it again.
    w().SMenu_AssembleDebugClick();
    ASSERT_EQ(Modes().DebugMode, 1);
    showChipViews();
    seen.screen("debug mode");
    auto* watch = w().Forms().view<TKy_WATCH>(ViewWatch);
    watch->MenuCommand("Add/Delete Watches");
    seen.screen("add watches");
    for (QWidget* d : QApplication::topLevelWidgets())
      if (qobject_cast<TKy_ADDWCH*>(d)) {
        // The add-watches window is hidden after its sweep so the edit-watch screen does not list
        // it again.
        static_cast<TKy_ADDWCH*>(d)->MoveAllToWatches();
        d->hide();
      }
    watch->MenuCommand("Edit Watch");
    seen.screen("edit watch");
    for (QWidget* d : QApplication::topLevelWidgets())
      if (qobject_cast<TKy_WCHEDIT*>(d)) d->hide();
  }
  void sramRecord(ShownTexts& seen) {
    TSRAMRecord* rec = w().Forms().sram;
    // One logged change gives the record window a row, so its grid cells are swept too.
    rec->SetContinue(false);
    prog->Up().LogRegisterChange(kCount, 0x12);
    rec->SaveClick();
    w().SMenu_RecordClick();
    seen.screen("SRAM record");
    rec->hide();
  }
  void popUps(ShownTexts& seen) {
    // A request filled in so the keypad pop-up has a mask, a status and a caption to show.
    TKeypadRequest request;
    request.Mask = "FF";
    request.Status = "00~FF";
    request.Caption = "Ram0080=12";
    KyPopSelHex()->Prepare(request);
    KyPopSelHex()->show();
    seen.window(*KyPopSelHex(), "keypad");
    KyPopSelHex()->hide();
    KyIntStr()->Prepare(0, 0);
    KyIntStr()->show();
    seen.window(*KyIntStr(), "input box");
    KyIntStr()->hide();
    whileModal(seen, "about", [&] { w().AboutClick(); });
    // Back to edit mode so the layout and chip steps start there.
    w().SMenu_EditModeClick();
    ASSERT_EQ(Modes().DebugMode, 0);
  }
  void programmerLayout(ShownTexts& seen) {
    // The programmer layout is applied by FormActivate; the option is set back and applied again
    // so later steps see the IDE layout.
    Options().PProg = 1;
    w().FormActivate();
    w().SMenu_ViewClick(ViewHex);
    seen.screen("programmer layout");
    Options().PProg = 0;
    w().FormActivate();
  }
  // The analog windows of each chip family, with the chip's register window.
  void chips(ShownTexts& seen) {
    for (size_t i = 0; i < Chip().ChipListItems.size(); ++i) {
      // Choosing each chip in turn brings its own peripheral views, which are then shown and
      // swept.
      w().Forms().option->CbSeluPChange(int(i));
      showChipViews();
      seen.screen("chip " + QString::number(i));
    }
    // Chip 0 is chosen again for the steps that follow.
    w().Forms().option->CbSeluPChange(0);
  }
  // The questions: a page with unsaved edits at Close All, Exit and Load
  // Configuration, each cancelled; the file dialogs' captions.
  void questions(ShownTexts& seen) {
    // Cleared so only this step's questions are read below.
    dialogs.clear();
    // An unsaved edit makes Close All, Exit and Load Configuration ask before going on.
    prog->Editor()->CurrentEdit()->insertPlainText("; changed\n");
    for (auto command : {&TKYMAIN::SMenu_CloseAllClick, &TKYMAIN::SMenu_ExitClick,
                         &TKYMAIN::SMenu_LoadConfigClick}) {
      // One Cancel is queued for each command, so Exit leaves the window open, as checked after
      // the loop.
      dialogs.answer(MsgResult::Cancel);
      (w().*command)();
    }
    ASSERT_FALSE(w().IsClosed());
    // File dialogs, each cancelled.
    for (auto command :
         {&TKYMAIN::SMenu_SaveAsClick, &TKYMAIN::SMenu_OpenClick, &TKYMAIN::SMenu_SaveConfigClick})
      (w().*command)();
    // Each question's text and caption is swept like any other text shown.
    ASSERT_FALSE(dialogs.messages().empty());
    for (const test::AskedMessage& m : dialogs.messages()) {
      seen.add("question", QString::fromStdString(m.text));
      seen.add("question title", QString::fromStdString(m.caption));
    }
    ASSERT_FALSE(dialogs.fileDialogCaptions().empty());
    for (const std::string& caption : dialogs.fileDialogCaptions())
      seen.add("file dialog title", QString::fromStdString(caption));
    // The page changed above is saved at the end of the step.
    w().SMenu_SaveClick();
  }
  // Qt's own question box and file dialog.
  void qtDialogs(ShownTexts& seen) {
    // Replaces running the file dialog: it is shown without a modal loop, swept, and rejected so
    // no file is chosen.
    struct LookingDialogs : QtDialogService {
      ShownTexts* seen = nullptr;
      int execFileDialog(QFileDialog& dialog) override {
        dialog.show();
        seen->window(dialog, "Qt file dialog");
        return QDialog::Rejected;
      }
    } qt;
    qt.seen = &seen;
    qt.setParent(&w());
    whileModal(seen, "Qt question", [&] {
      // All four buttons are asked for so each of their captions is swept.
      qt.messageBox("?", "Kyvor-IDE", MsgIcon::None, MbYes | MbNo | MbCancel | MbAll);
    });
    // Goes through execFileDialog above, which sweeps the dialog.
    qt.openFileName("?", dir.path().toStdString(), "*.asm|*.asm");
  }

  // The views the loaded chip has, shown.
  void showChipViews() {
    // Only the views the loaded chip has are shown.
    for (const TViewRow& row : ViewRows())
      if (ChipHasView(row)) w().ShowView(row.index, 1);
  }

  // Every step in `language`: what the user sees.
  std::vector<ShownTexts::Seen> sweep(int language) {
    // The order matters: edit mode opens the page later steps use, debugWindows enters debug mode,
    // popUps leaves it, programmerLayout and chips set back what they changed.
    static const Step kSteps[] = {
        {"edit mode", &LanguageSweep::editMode},
        {"options", &LanguageSweep::optionPages},
        {"find dialogs", &LanguageSweep::findDialogs},
        {"debug windows", &LanguageSweep::debugWindows},
        {"SRAM record", &LanguageSweep::sramRecord},
        {"pop-ups", &LanguageSweep::popUps},
        {"programmer layout", &LanguageSweep::programmerLayout},
        {"chips", &LanguageSweep::chips},
        {"questions", &LanguageSweep::questions},
        {"Qt dialogs", &LanguageSweep::qtDialogs},
    };
    // Both the stored index and the language object are set; the event pass lets the windows take
    // the change of language before anything is read.
    LangState().LanguageIndex = language;
    Ky_Lang().SetLanguage(language);
    QApplication::processEvents();  // the windows take Qt's change of language
    ShownTexts seen;
    for (const Step& step : kSteps) {
      SCOPED_TRACE(step.name);
      (this->*step.run)(seen);
      // Later steps depend on the earlier ones, so the sweep ends at the first fatal failure.
      if (HasFatalFailure()) break;
    }
    return seen.seen;
  }

  // Held by the fixture so the step methods reach the program; reset at the end of the test.
  std::unique_ptr<TKyProgram> prog;
};

// The same program is swept twice: with Chinese chosen no English text of the table may show, and
// with English chosen no Chinese character may.
TEST_F(LanguageSweep, EveryWindowShowsTheTextsOfTheLanguageChosen) {
  prog = std::make_unique<TKyProgram>(KYVOR_DATA_DIR);
  ASSERT_TRUE(prog->Start({}));
  const std::set<QString> english = EnglishTextsOfTheTable();
  std::vector<std::string> left;
  for (const auto& s : sweep(LangChinese))
    if (english.count(Shown(s.text))) left.push_back((s.where + ": " + s.text).toStdString());
  EXPECT_TRUE(left.empty()) << "English with Chinese chosen:\n" << ::testing::PrintToString(left);
  left.clear();
  for (const auto& s : sweep(LangEnglish))
    if (HasChinese(s.text)) left.push_back((s.where + ": " + s.text).toStdString());
  EXPECT_TRUE(left.empty()) << "Chinese with English chosen:\n" << ::testing::PrintToString(left);
  // The program is destroyed here, before the fixture's clock and temporary folder go.
  prog.reset();
}
}  // namespace
}  // namespace kyvor
