// The main window's remaining commands on the whole program offscreen: the
// view buttons and the editor tool bar that follow the active window, the
// bookmark tool buttons, tiling in two columns and in one, F10 back to edit
// mode, the stack status and the wait lights, the layout after File > Open,
// the View menu of the chip, the SRAM record, the main-file dialog and
// projects.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "base/modes.h"
#include "base/options.h"
#include "chip/chipconfig.h"
#include "chip/chiploader.h"
#include "debugwin/debugwins.h"
#include "debugwin/watchdata.h"
#include "engine/ky_up.h"
#include "shell/editor/editorlink.h"
#include "shell/editor/find_dialogs.h"
#include "shell/mainwin/startup.h"
#include "shell/editor/editor.h"
#include "shell/mainwin/main_window.h"
#include "shell/source/source_view.h"
#include "shell/editor/richedit.h"
#include "support/fake_clock.h"
#include "support/file_bytes.h"
#include "support/key_events.h"
#include "support/scripted_dialogs.h"
#include "support/program_session.h"

namespace kyvor {
namespace {

class MainCommands : public test::ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    ASSERT_NO_FATAL_FAILURE(test::CopyExample(dir, source));
    ASSERT_NO_FATAL_FAILURE(start());
  }
  void debug() {
    ASSERT_TRUE(w().OpenSourceFile(source));
    w().SMenu_AssembleDebugClick();
    ASSERT_EQ(Modes().DebugMode, 1);
  }
  void activate(QWidget* form) { w().mdiArea()->setActiveSubWindow(w().ViewFrame(form)); }
  QRect frame(QWidget* form) { return w().ViewFrame(form)->geometry(); }
  QColor digitColour(int d) {
    return w().DigitButton(d)->palette().color(QPalette::ButtonText);
  }

  std::string source;
};

TEST_F(MainCommands, TwoColumnsLeaveTheLastRightHalfEmptyAndOneColumnStacks) {
  debug();
  QWidget* src = w().Forms().source();
  QWidget* ram = w().ViewForm(ViewRam);
  QWidget* stk = w().ViewForm(ViewStk);
  w().ShowView(ViewRam, 1);
  w().ShowView(ViewStk, 1);
  const QSize area = w().mdiArea()->viewport()->size();
  w().SMenu_NextClick();
  const int cw = area.width() / 2, rh = area.height() / 2;
  // Tile order: source, RAM, stack.
  EXPECT_EQ(frame(src), QRect(0, 0, cw, rh));
  EXPECT_EQ(frame(ram), QRect(cw, 0, cw, rh));
  EXPECT_EQ(frame(stk), QRect(0, rh, cw, rh));
  EXPECT_FALSE(w().HoldsDefaultPlace(src)) << "tiled windows keep their place";
  w().SMenu_PrevClick();
  const int h = area.height() / 3;
  EXPECT_EQ(frame(src), QRect(0, 0, area.width(), h));
  EXPECT_EQ(frame(ram), QRect(0, h, area.width(), h));
  EXPECT_EQ(frame(stk), QRect(0, 2 * h, area.width(), h));
  // Alt+Down with a single window does nothing.
  w().ShowView(ViewRam, 0);
  w().ShowView(ViewStk, 0);
  const QRect before = frame(src);
  w().SMenu_NextClick();
  EXPECT_EQ(frame(src), before);
  EXPECT_EQ(w().ViewBounds(ViewRam), QRect(0, h, area.width(), h)) << "bounds of a hidden view";
}

// A window shown after Windows > Tile joins the tiling: the free place of
// two columns, or a cell of the tiling done again; it covers no tiled window.
// The windows put back in their cells at a later debug entry still count as
// tiled.
TEST_F(MainCommands, AWindowShownAfterTilingJoinsTheTiling) {
  debug();
  QWidget* src = w().Forms().source();
  w().ShowView(ViewRam, 1);
  w().ShowView(ViewStk, 1);
  const QSize area = w().mdiArea()->viewport()->size();
  w().SMenu_NextClick();
  const int cw = area.width() / 2, rh = area.height() / 2;
  w().SMenu_ViewClick(ViewBp);
  EXPECT_EQ(frame(w().ViewForm(ViewBp)), QRect(cw, rh, cw, rh)) << "the free place";
  EXPECT_EQ(frame(src), QRect(0, 0, cw, rh));
  w().SMenu_EditModeClick();
  w().SMenu_AssembleDebugClick();
  ASSERT_EQ(Modes().DebugMode, 1);
  ASSERT_EQ(frame(w().ViewForm(ViewBp)), QRect(cw, rh, cw, rh));
  // The area a few pixels lower since (the tool bars of another language).
  w().resize(w().width(), w().height() - 3);
  QApplication::processEvents();
  const QSize now = w().mdiArea()->viewport()->size();
  ASSERT_NE(now, area);
  w().SMenu_ViewClick(ViewWatch);
  const int rh3 = now.height() / 3;
  // Tile order: source, RAM, stack, watch, breakpoints.
  EXPECT_EQ(frame(w().ViewForm(ViewWatch)), QRect(cw, rh3, cw, rh3)) << "in tile order";
  EXPECT_EQ(frame(w().ViewForm(ViewBp)), QRect(0, 2 * rh3, cw, rh3));
  w().SMenu_PrevClick();
  w().SMenu_ViewClick(ViewReg2);
  const int h = now.height() / 6;
  EXPECT_EQ(frame(w().ViewForm(ViewReg2)), QRect(0, 3 * h, now.width(), h));
  // The tiled windows moved away by the user: a window shown then takes its
  // default place.
  w().ShowView(ViewReg2, 0);
  for (TViewIndex v : {ViewSource, ViewRam, ViewStk, ViewWatch, ViewBp})
    w().ViewFrame(w().ViewForm(v))->move(10 + v, 10 + v);
  w().SMenu_ViewClick(ViewHex);
  EXPECT_TRUE(w().HoldsDefaultPlace(w().ViewForm(ViewHex)));
}

TEST_F(MainCommands, ViewButtonsAndTheEditorToolBarFollowTheActiveWindow) {
  debug();
  w().ShowView(ViewRam, 1);
  activate(w().ViewForm(ViewRam));
  EXPECT_EQ(w().CurrentChild(), w().ViewForm(ViewRam));
  EXPECT_TRUE(w().ViewButton(ViewRam)->isChecked());
  EXPECT_FALSE(w().ViewButton(ViewSource)->isChecked());
  EXPECT_EQ(w().ToolBarHolder(), nullptr);
  EXPECT_FALSE(w().Button(TToolButton::TBtK_Find)->isVisibleTo(&w()));
  activate(w().Forms().source());
  EXPECT_EQ(w().PreviousChild(), w().ViewForm(ViewRam));
  EXPECT_TRUE(w().ViewButton(ViewSource)->isChecked());
  EXPECT_FALSE(w().ViewButton(ViewRam)->isChecked());
  EXPECT_EQ(w().ToolBarHolder(), w().Forms().source());
  EXPECT_TRUE(w().Button(TToolButton::TBtK_Find)->isVisibleTo(&w()));
  EXPECT_FALSE(w().Button(TToolButton::TBtK_Open)->isEnabled()) << "Open only in the editor";
  // Find again on the source view searches its lines.
  Ky_NFind().SetFindText("CLRF");
  w().Forms().source()->SelectRow(0);
  w().SMenu_FindAgainClick();
  EXPECT_EQ(w().Forms().source()->CurrentSourceLine(), 15);
  // A window without a view button leaves the tool bar where it is.
  w().ShowView(ViewStk, 1);
  activate(w().ViewForm(ViewStk));
  EXPECT_EQ(w().CurrentChild(), w().ViewForm(ViewStk));
  EXPECT_EQ(w().ToolBarHolder(), w().Forms().source());
  EXPECT_TRUE(w().Button(TToolButton::TBtK_Find)->isVisibleTo(&w()));
  w().SMenu_FindAgainClick();
  EXPECT_EQ(w().Forms().source()->CurrentSourceLine(), 16) << "the source view's next CLRF";
  // Without the editor tool bar option it stays hidden.
  Options().ShowEditToolBar = 0;
  w().SyncViewButtons(w().Forms().source());
  EXPECT_FALSE(w().Button(TToolButton::TBtK_Find)->isVisibleTo(&w()));
}

// A failed build shows its messages; the editor keeps its tool bar, as it
// does through a visit of the programmer layout.
TEST_F(MainCommands, TheEditorKeepsItsToolBarWhileTheMessagesShow) {
  ASSERT_TRUE(w().OpenSourceFile(source));
  activate(w().Forms().edit());
  ASSERT_TRUE(w().Button(TToolButton::TBtK_Find)->isVisibleTo(&w()));
  const std::string good = test::ReadFileBytes(source);
  test::WriteFileBytes(source, "        FOO\r\n" + good);
  w().SMenu_AssembleDebugClick();
  ASSERT_EQ(Modes().DebugMode, 0);
  activate(w().ViewForm(ViewErr));
  EXPECT_EQ(w().CurrentChild(), w().ViewForm(ViewErr));
  EXPECT_EQ(w().ToolBarHolder(), w().Forms().edit());
  EXPECT_TRUE(w().Button(TToolButton::TBtK_Find)->isVisibleTo(&w()));
  Options().PProg = 1;
  w().FormActivate();
  EXPECT_FALSE(w().Button(TToolButton::TBtK_Find)->isVisibleTo(&w())) << "the programmer layout";
  Options().PProg = 0;
  w().FormActivate();
  EXPECT_TRUE(w().Button(TToolButton::TBtK_Find)->isVisibleTo(&w())) << "back in the IDE layout";
}

// A view's button shows as pressed while its window is in use; its window
// closed with the frame's own close button, the button comes up again.
TEST_F(MainCommands, AViewButtonComesUpWhenItsWindowIsClosed) {
  debug();
  for (TViewIndex view : {ViewHex, ViewRam, ViewSource}) {
    w().ViewButton(view)->click();
    ASSERT_TRUE(w().IsViewShowing(w().ViewForm(view)));
    EXPECT_TRUE(w().ViewButton(view)->isChecked());
    w().ViewFrame(w().ViewForm(view))->close();
    QApplication::processEvents();
    EXPECT_FALSE(w().IsViewShowing(w().ViewForm(view)));
    EXPECT_FALSE(w().ViewButton(view)->isChecked()) << w().ViewForm(view)->objectName().toStdString();
  }
}

TEST_F(MainCommands, BookmarkButtonsSetAndGoOnTheSourceView) {
  debug();
  TKy_Source* src = w().Forms().source();
  activate(src);
  src->SetSourceBookmark(5, 1, 2);
  src->SelectRow(9);
  w().Button(TToolButton::TBtK_SBK)->click();
  ASSERT_TRUE(w().Button(TToolButton::TBtK_SBK)->isChecked());
  EXPECT_TRUE(w().DigitBar()->isVisibleTo(&w()));
  EXPECT_EQ(digitColour(5), QColor(Qt::red));
  EXPECT_EQ(digitColour(3), QColor(Qt::black));
  EXPECT_TRUE(w().DigitButton(3)->isEnabled());
  w().DigitButton(3)->click();
  EXPECT_TRUE(src->IsSourceBookmarkSet(3));
  EXPECT_EQ(src->Bookmark(3).Row, 9);
  EXPECT_FALSE(w().Button(TToolButton::TBtK_SBK)->isChecked()) << "the button is released";
  EXPECT_FALSE(w().DigitBar()->isVisibleTo(&w()));
  // Go-to mode: blue digits, only the set ones usable.
  w().Button(TToolButton::TBtK_GBK)->click();
  EXPECT_EQ(digitColour(0), QColor(Qt::blue));
  EXPECT_FALSE(w().DigitButton(0)->isEnabled());
  EXPECT_TRUE(w().DigitButton(5)->isEnabled());
  // The two buttons are one group.
  w().Button(TToolButton::TBtK_SBK)->click();
  EXPECT_FALSE(w().Button(TToolButton::TBtK_GBK)->isChecked());
  w().Button(TToolButton::TBtK_GBK)->click();
  EXPECT_FALSE(w().Button(TToolButton::TBtK_SBK)->isChecked());
  w().DigitButton(5)->click();
  EXPECT_EQ(src->CurrentSourceLine(), 3);
  // A click on the page releases them.
  w().Button(TToolButton::TBtK_SBK)->click();
  ASSERT_TRUE(src->OnMouseDown);
  src->OnMouseDown();
  EXPECT_FALSE(w().Button(TToolButton::TBtK_SBK)->isChecked());
}

TEST_F(MainCommands, F10LeavesDebugModeEvenWhenTheAnimationNeverFinishes) {
  debug();
  up().StepReady = 0;  // a step that never ends
  const auto start = clock.now();
  w().TBtK_F10Click();
  EXPECT_EQ(Modes().DebugMode, 0);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start);
  EXPECT_GE(waited.count(), 2000);
  EXPECT_LT(waited.count(), 2500);
  EXPECT_TRUE(w().windowTitle().startsWith("KYIDE HID - Mode:[Edit] "));
}

TEST_F(MainCommands, F10KeepsUnsavedEditsOfTheEditor) {
  debug();
  TKy_EDIT* ed = prog->Editor();
  ASSERT_EQ(ed->PageCount(), 1);
  ed->CurrentEdit()->textCursor().insertText("; changed while debugging\n");
  ASSERT_TRUE(ed->IsPageModified(1));
  w().TBtK_F10Click();
  EXPECT_EQ(Modes().DebugMode, 0);
  EXPECT_TRUE(ed->IsPageModified(1));
  EXPECT_TRUE(ed->CurrentEdit()->toPlainText().startsWith("; changed")) << "not reloaded";
}

TEST_F(MainCommands, StackStatusAndWaitLights) {
  debug();
  auto* lab = w().findChild<QLabel*>("LabSt");
  const struct {
    uint8_t r24;
    const char* text;
    QColor colour;
  } cases[] = {{0xA0, "Stack Full and Over Flow", Qt::red},
               {0x20, "Stack Over Flow", Qt::red},
               {0x80, "Stack Full", Qt::yellow},
               {0x40, "Stack Under Flow", Qt::red}};
  for (const auto& c : cases) {
    up().WriteRegisterModel(24, c.r24);
    w().ShowStackStatus();
    EXPECT_EQ(lab->text().toStdString(), c.text);
    EXPECT_EQ(lab->palette().color(QPalette::Window), c.colour) << c.text;
  }
  up().WriteRegisterModel(24, 0);
  w().ShowStackStatus();
  EXPECT_EQ(lab->text().toStdString(), Shell().MainFileName);
  // The wait lights: one per second since the build started, at most 20.
  auto* panel = w().findChild<QWidget*>("ProWait");
  panel->show();
  for (int i = 0; i < 20; ++i) w().findChild<QLabel*>(QString("PWait%1").arg(i))->hide();
  Shell().WaitStartTime = clock.now();
  w().Timer3Timer();
  EXPECT_FALSE(w().findChild<QLabel*>("PWait0")->isHidden());
  EXPECT_TRUE(w().findChild<QLabel*>("PWait1")->isHidden());
  clock.advance(std::chrono::seconds(25));
  w().Timer3Timer();
  EXPECT_FALSE(w().findChild<QLabel*>("PWait19")->isHidden());
}

// A stack overflow marks the status label red while debugging; leaving
// debug mode, by any of its ways out, gives the label back to the main file.
TEST_F(MainCommands, TheStackStatusGoesWithDebugMode) {
  auto* lab = w().findChild<QLabel*>("LabSt");
  const QColor face = w().palette().color(QPalette::Window);
  const std::function<void()> waysOut[] = {[this] { w().SMenu_EditModeClick(); },
                                           [this] { w().TBtK_F10Click(); },
                                           [this] { w().EditModePro(); }};
  for (size_t way = 0; way < std::size(waysOut); ++way) {
    SCOPED_TRACE(way);
    debug();
    up().WriteRegisterModel(24, 0xA0);
    w().ShowStackStatus();
    ASSERT_EQ(lab->text().toStdString(), "Stack Full and Over Flow");
    ASSERT_EQ(lab->palette().color(QPalette::Window), QColor(Qt::red));
    waysOut[way]();
    ASSERT_EQ(Modes().DebugMode, 0);
    EXPECT_EQ(lab->palette().color(QPalette::Window), face);
    EXPECT_EQ(lab->text().toStdString(), Shell().MainFileName);
  }
}

TEST_F(MainCommands, OpenAppliesTheLayoutAndTheProgrammerLayoutOpensHexFiles) {
  dialogs.answerFile(source);
  w().SMenu_OpenClick();
  auto* lab = w().findChild<QLabel*>("LabSt");
  EXPECT_EQ(lab->text().toStdString(), source) << "the layout shows the main file as it is";
  EXPECT_EQ(dialogs.lastFilter(), "*.asm|*.asm|*.inc|*.inc|*.*|*.*");
  Options().PProg = 1;
  Shell().LastProgrammerFile = "/tmp/last.hex";
  w().FormActivate();
  EXPECT_EQ(lab->text().toStdString(), "/tmp/last.hex");
  w().SMenu_OpenClick();  // cancelled
  EXPECT_EQ(dialogs.lastFilter(), "*.Hex");
  EXPECT_EQ(lab->text().toStdString(), "/tmp/last.hex");
  Options().PProg = 0;
  w().FormActivate();
}

TEST_F(MainCommands, TheViewMenuShowsTheChipsPeripheralWindows) {
  struct Case {
    int chip;
    bool adc, op, cmp, adc1, adc2;
  } cases[] = {
      {0, false, true, true, true, false},   // KY08A16
      {1, true, true, true, false, false},   // QN08A4
      {2, false, false, false, true, false}, // QR08B1 (device kind 0)
      {4, false, false, false, false, true}, // QR08A3 (device kind 3)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    Chip().ChipIndex = c.chip;
    ASSERT_EQ(GetSELUP(), 1);
    EXPECT_EQ(w().ViewAction(ViewAdc)->isVisible(), c.adc);
    EXPECT_EQ(w().ViewAction(ViewOp)->isVisible(), c.op);
    EXPECT_EQ(w().ViewAction(ViewCmp)->isVisible(), c.cmp);
    EXPECT_EQ(w().ViewAction(ViewAdcI)->isVisible(), c.adc1);
    EXPECT_EQ(w().ViewAction(ViewAdcII)->isVisible(), c.adc2);
    EXPECT_FALSE(w().ViewAction(ViewMultiCmp)->isVisible());
    EXPECT_TRUE(w().ViewAction(ViewRam)->isVisible());
  }
}

TEST_F(MainCommands, RecordShowsTheChangeLogOfTheSession) {
  debug();
  up().LogRegisterChange(0x80, 0x12);
  w().SMenu_RecordClick();
  TSRAMRecord* rec = w().Forms().sram;
  ASSERT_TRUE(rec->isVisible());
  EXPECT_EQ(rec->Grid()->item(1, 2)->text(), "0080h");
  EXPECT_EQ(rec->Grid()->item(1, 1)->text(), "COUNT");
  // Running disables "Add to Current Address"; the stop gives it back.
  w().SMenu_TraceContinueClick();
  EXPECT_FALSE(rec->MenuItem("ADDCurrent")->isEnabled());
  w().SMenu_StopClick();
  EXPECT_TRUE(rec->MenuItem("ADDCurrent")->isEnabled());
  rec->hide();
  // F10 into debug mode again empties the log.
  w().TBtK_F10Click();
  w().TBtK_F10Click();
  ASSERT_EQ(Modes().DebugMode, 1);
  EXPECT_EQ(up().RegRecord.Count(), 0);
}

TEST_F(MainCommands, TheMainFileDialogSetsTheMainFile) {
  ASSERT_TRUE(w().OpenSourceFile(source));
  const std::string other = dir.filePath("blink.inc").toStdString();
  QTimer::singleShot(0, [other] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* dlg = qobject_cast<TF_MFile*>(top); dlg && dlg->isVisible()) {
        EXPECT_EQ(dlg->List->count(), 1);
        dlg->Edit->setText(QString::fromStdString(other));
        dlg->Bt_Ok->click();
      }
    }
  });
  w().SMenu_MainFileClick();
  EXPECT_EQ(Shell().MainFileName, other);
}

// --- projects -----------------------------------------------------------------

TEST(ProjectNames, OnlyTheFileNamePartCounts) {
  std::string name;
  EXPECT_TRUE(ProjectFileNameFor("/home/u/my.work/demo", name));
  EXPECT_EQ(name, "/home/u/my.work/demo.prj");
  EXPECT_TRUE(ProjectFileNameFor("/p/demo.PrJ", name));
  EXPECT_EQ(name, "/p/demo.PrJ");
  EXPECT_FALSE(ProjectFileNameFor("/p/demo.prg", name));
  EXPECT_FALSE(ProjectFileNameFor("/p/demo.prj.bak", name));
  EXPECT_EQ(ProjectWatchFileName("/home/u/my.work/demo.prj"), "/home/u/my.work/demo.pro");
  EXPECT_EQ(ProjectWatchFileName("/p/demo.v2.prj"), "/p/demo.pro");
}

TEST_F(MainCommands, AProjectRoundTrip) {
  debug();
  ASSERT_TRUE(dir.isValid());
  const std::string project = dir.filePath("demo").toStdString();
  // A wrong extension writes nothing.
  dialogs.answerFile(project + ".prg");
  w().SMenu_SaveProjectClick();
  EXPECT_EQ(dialogs.messageTexts().back(), "Save File Error");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(project + ".prg")));
  EXPECT_TRUE(Shell().ProjectFileName.empty());
  // Saved: the configuration and the watches.
  auto* watch = w().Forms().view<TKy_WATCH>(ViewWatch);
  ASSERT_TRUE(watch->AddWatch("COUNT"));
  dialogs.answerFile(project);
  w().SMenu_SaveProjectClick();
  EXPECT_EQ(Shell().ProjectFileName, project + ".prj");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(project + ".prj")));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(project + ".pro")));
  EXPECT_EQ(WatchSettings().WatchListFileName, project + ".pro");
  EXPECT_TRUE(w().windowTitle().endsWith(QString::fromStdString("Project = " + project + ".prj")));
  // Elsewhere: no page, another main file, no project.
  w().SMenu_EditModeClick();
  prog->EditorPages()->CloseAllPages();
  w().SetNoFileState(1);
  Shell().ProjectFileName.clear();
  WatchSettings().WatchListFileName.clear();
  // Opened again: the page, the main file and the watch file come back.
  dialogs.answerFile(project + ".prj");
  w().SMenu_OpenProjectClick();
  EXPECT_EQ(Shell().ProjectFileName, project + ".prj");
  EXPECT_EQ(WatchSettings().WatchListFileName, project + ".pro");
  ASSERT_EQ(prog->EditorPages()->PageCount(), 1);
  EXPECT_EQ(prog->EditorPages()->PagePath(1), source);
  EXPECT_EQ(Shell().MainFileName, source);
  EXPECT_TRUE(w().windowTitle().contains(QString::fromStdString(project + ".prj")));
  // The next debug entry takes the project's watches.
  w().SMenu_AssembleDebugClick();
  ASSERT_EQ(Modes().DebugMode, 1);
  ASSERT_EQ(watch->Table().Watches().size(), 1u);
  EXPECT_EQ(watch->Table().Watches()[0].Name, "COUNT");
}

// A page never saved is offered for saving before the project is written,
// as at Exit: Yes names it and it goes into the project, Cancel writes
// nothing, and a page left unnamed stays out of the file (no "~New" page
// that opening the project would drop).
TEST_F(MainCommands, SaveProjectAsksToSaveANewPageFirst) {
  ASSERT_TRUE(w().OpenSourceFile(source));
  w().SMenu_NewClick();
  ASSERT_EQ(prog->EditorPages()->PagePath(2), "~New0");
  test::Type(prog->Editor()->CurrentEdit(), QStringLiteral("\tNOP"));
  const std::string project = dir.filePath("demo.prj").toStdString();
  const std::string fresh = dir.filePath("fresh").toStdString();
  // Cancel: no project.
  dialogs.answerFile(project);
  dialogs.answer(MsgResult::Cancel);
  w().SMenu_SaveProjectClick();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].text, "Save changes to ~New0?");
  EXPECT_EQ(dialogs.messages()[0].buttons, unsigned(MbYes | MbNo | MbCancel));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(project)));
  EXPECT_TRUE(Shell().ProjectFileName.empty());
  // Yes: the page is named, saved and in the project.
  dialogs.answerFile(project);
  dialogs.answer(MsgResult::Yes);
  dialogs.answerFile(fresh);
  w().SMenu_SaveProjectClick();
  EXPECT_EQ(prog->EditorPages()->PagePath(2), fresh + ".asm");
  EXPECT_EQ(test::ReadFileBytes(fresh + ".asm"), "\tNOP");
  std::string written = test::ReadFileBytes(project);
  EXPECT_NE(written.find("\r\n     2     2\r\n" + source + "\r\n" + fresh + ".asm\r\n"),
            std::string::npos)
      << written;
  // No, and an untouched new page: left out.
  w().SMenu_NewClick();
  test::Type(prog->Editor()->CurrentEdit(), QStringLiteral("\tRET"));
  w().SMenu_NewClick();
  dialogs.clear();
  dialogs.answerFile(project);
  dialogs.answer(MsgResult::No);
  w().SMenu_SaveProjectClick();
  EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{"Save changes to ~New1?"});
  written = test::ReadFileBytes(project);
  EXPECT_EQ(written.find("~New"), std::string::npos) << written;
  EXPECT_NE(written.find("\r\n     2     0\r\n"), std::string::npos) << written;
  // Opened again: both saved pages, nothing said.
  dialogs.answer(MsgResult::No);
  w().SMenu_CloseAllClick();
  ASSERT_EQ(prog->EditorPages()->PageCount(), 0);
  dialogs.clear();
  dialogs.answerFile(project);
  w().SMenu_OpenProjectClick();
  EXPECT_TRUE(dialogs.messages().empty());
  ASSERT_EQ(prog->EditorPages()->PageCount(), 2);
  EXPECT_EQ(prog->EditorPages()->PagePath(1), source);
  EXPECT_EQ(prog->EditorPages()->PagePath(2), fresh + ".asm");
}

// A project moved to another folder with its files: the files are found
// beside it (by name, or by their folders below the project's), the main
// file with them, and a file found nowhere is named once the project is
// open (its page left out).
TEST_F(MainCommands, AMovedProjectFindsItsFilesBesideIt) {
  QDir old(dir.filePath("old"));
  ASSERT_TRUE(old.mkpath("src"));
  const auto put = [](const QString& path, const char* text) {
    test::WriteFileBytes(path.toStdString(), text);
    return path.toStdString();
  };
  ASSERT_TRUE(QFile::copy(QString::fromStdString(source), old.filePath("main.asm")));
  ASSERT_TRUE(QFile::copy(dir.filePath("blink.inc"), old.filePath("blink.inc")));
  const std::string main = old.filePath("main.asm").toStdString();
  const std::string defs = put(old.filePath("src/defs.inc"), "; defs\r\n");
  const std::string other = put(old.filePath("other.asm"), "; other\r\n");
  for (const std::string& f : {other, main, defs}) ASSERT_TRUE(w().OpenSourceFile(f));
  w().SetMainFile(main);
  prog->EditorPages()->ActivatePage(2);
  dialogs.answerFile(old.filePath("p1.prj").toStdString());
  w().SMenu_SaveProjectClick();
  w().SMenu_CloseAllClick();
  // Moved (other.asm is lost on the way).
  ASSERT_TRUE(QDir(dir.path()).rename("old", "new"));
  QDir moved(dir.filePath("new"));
  ASSERT_TRUE(QFile::remove(moved.filePath("other.asm")));
  dialogs.clear();
  dialogs.answerFile(moved.filePath("p1.prj").toStdString());
  bool pagesInView = false;
  dialogs.onMessage([&](const test::AskedMessage&) {
    pagesInView = w().IsViewShowing(w().ViewForm(ViewEdit)) &&
                  prog->EditorPages()->PageCount() == 2;
    return MsgResult::Ok;
  });
  w().SMenu_OpenProjectClick();
  dialogs.onMessage(nullptr);
  EXPECT_TRUE(pagesInView) << "the message comes with the project open";
  ASSERT_EQ(prog->EditorPages()->PageCount(), 2);
  EXPECT_EQ(prog->EditorPages()->PagePath(1), moved.filePath("main.asm").toStdString());
  EXPECT_EQ(prog->EditorPages()->PagePath(2), moved.filePath("src/defs.inc").toStdString());
  EXPECT_EQ(prog->EditorPages()->ActivePageIndex(), 1) << "main.asm, active when saved";
  EXPECT_EQ(Shell().MainFileName, moved.filePath("main.asm").toStdString());
  EXPECT_NE(w().StatusText().find(Shell().MainFileName), std::string::npos) << w().StatusText();
  EXPECT_TRUE(w().Action(TMenuItem::SMenu_Assemble)->isEnabled());
  EXPECT_TRUE(w().Action(TMenuItem::SMenu_AssembleDebug)->isEnabled());
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].text, "File not Found!!\n" + other);
  EXPECT_EQ(dialogs.messages()[0].buttons, unsigned(MbOk));
  EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Warning);
  // It builds where it now is.
  w().SMenu_AssembleDebugClick();
  EXPECT_EQ(Modes().DebugMode, 1);
}

// Before any build the watch window has no tables: a project opened and
// saved, by its command or at the quit, keeps the watches of its ".pro".
TEST_F(MainCommands, AProjectSavedBeforeAnyBuildKeepsTheWatchesOfItsFile) {
  ASSERT_TRUE(w().OpenSourceFile(source));
  const std::string project = dir.filePath("demo.prj").toStdString();
  const std::string projectWatches = dir.filePath("demo.pro").toStdString();
  const std::string watches = "0 COUNT A \r\n1 LED A PORTA 0 \r\n";
  ASSERT_NO_FATAL_FAILURE(test::OpenAndSaveProject(w(), dialogs, project, watches, project));
  EXPECT_EQ(test::ReadFileBytes(projectWatches), watches);
  dialogs.answer(MsgResult::Yes);
  ASSERT_TRUE(w().close());
  EXPECT_EQ(test::ReadFileBytes(projectWatches), watches);
}

TEST_F(MainCommands, OpenProjectStopsWhenTheSaveQuestionIsCancelled) {
  ASSERT_TRUE(w().OpenSourceFile(source));
  const std::string project = dir.filePath("demo.prj").toStdString();
  dialogs.answerFile(project);
  w().SMenu_SaveProjectClick();
  prog->Editor()->CurrentEdit()->textCursor().insertText("; edited\n");
  dialogs.answerFile(project);
  dialogs.answer(MsgResult::Cancel);
  w().SMenu_OpenProjectClick();
  EXPECT_EQ(prog->EditorPages()->PageCount(), 1);
  EXPECT_TRUE(prog->Editor()->IsPageModified(1)) << "the edit is kept";
}

TEST_F(MainCommands, ClosingAsksToSaveAnOpenProject) {
  ASSERT_TRUE(w().OpenSourceFile(source));
  const std::string project = dir.filePath("demo.prj").toStdString();
  dialogs.answerFile(project);
  w().SMenu_SaveProjectClick();
  QFile::remove(QString::fromStdString(project));
  dialogs.clear();
  // Cancel keeps the program open and saves nothing; No closes without saving.
  dialogs.answer(MsgResult::Cancel);
  EXPECT_FALSE(w().close());
  EXPECT_FALSE(w().IsClosed());
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].text, "Save Project : " + project + " ?");
  EXPECT_EQ(dialogs.messages()[0].buttons, unsigned(MbYes | MbNo | MbCancel));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(project)));
  // In Chinese, the question's words are the table's.
  LangState().LanguageIndex = LangChinese;
  dialogs.clear();
  dialogs.answer(MsgResult::Cancel);
  EXPECT_FALSE(w().close());
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].text, "儲存專案 : " + project + " ?");
  dialogs.answer(MsgResult::Yes);
  w().close();
  EXPECT_TRUE(w().IsClosed());
  EXPECT_TRUE(QFile::exists(QString::fromStdString(project)));
}

// Yes to the project at the close offers a page never saved first, so that
// it goes into the project with its name.
TEST_F(MainCommands, ClosingSavesANewPageBeforeTheProject) {
  ASSERT_TRUE(w().OpenSourceFile(source));
  const std::string project = dir.filePath("demo.prj").toStdString();
  dialogs.answerFile(project);
  w().SMenu_SaveProjectClick();
  w().SMenu_NewClick();
  test::Type(prog->Editor()->CurrentEdit(), QStringLiteral("\tNOP"));
  const std::string fresh = dir.filePath("fresh.asm").toStdString();
  dialogs.clear();
  dialogs.answer(MsgResult::Yes);
  dialogs.answer(MsgResult::Yes);
  dialogs.answerFile(fresh);
  EXPECT_TRUE(w().close());
  EXPECT_EQ(dialogs.messageTexts(),
            (std::vector<std::string>{"Save Project : " + project + " ?", "Save changes to ~New0?"}));
  const std::string written = test::ReadFileBytes(project);
  EXPECT_NE(written.find("\r\n     2     2\r\n" + source + "\r\n" + fresh + "\r\n"),
            std::string::npos)
      << written;
}

TEST_F(MainCommands, NoToTheProjectQuestionClosesWithoutSavingIt) {
  ASSERT_TRUE(w().OpenSourceFile(source));
  const std::string project = dir.filePath("demo.prj").toStdString();
  dialogs.answerFile(project);
  w().SMenu_SaveProjectClick();
  QFile::remove(QString::fromStdString(project));
  dialogs.answer(MsgResult::No);
  EXPECT_TRUE(w().close());
  EXPECT_TRUE(w().IsClosed());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(project)));
}

}  // namespace
}  // namespace kyvor
