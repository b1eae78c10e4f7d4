// The views table and the refresh loop: every view once with its form, menu
// item, flag and place; which views a refresh reaches, shown or hidden, for
// the chip's family; what leaving debug mode records.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <set>
#include <vector>

#include "base/modes.h"
#include "base/outputfile.h"
#include "chip/chipconfig.h"
#include "engine/ky_up.h"
#include "shell/mainwin/main_window.h"
#include "shell/mainwin/views.h"
#include "support/main_window_fixture.h"

namespace kyvor {
namespace {

// A view that writes down what it was asked.
class RecordingView : public TKyChildForm {
 public:
  // The same name goes in as both constructor arguments, so the fixture's names, such as Ky_RAM,
  // become each form's name.
  explicit RecordingView(const char* name) : TKyChildForm(name, name) {}
  // Each call only appends its reason, in call order, so a test can compare the whole sequence and
  // see a repeated or missing refresh.
  void Refresh(TRefreshReason reason) override { asked.push_back(reason); }
  std::vector<TRefreshReason> asked;
};

// A failed set insert (second is false) means an index, tile, action or flag slot is used twice.
// Rows with a negative shownSlot have no saved flag and are left out of the flag count. The counts
// afterwards say there are ViewCount indexes and kShownViewCount flags, and that the highest tile
// is ViewCount - 1.
TEST(ViewTable, EveryViewOnceWithItsFormAndFlag) {
  std::set<int> indexes, flags, tiles;
  std::set<std::string> actions;
  for (const TViewRow& row : ViewRows()) {
    EXPECT_TRUE(indexes.insert(row.index).second) << row.formName;
    EXPECT_TRUE(tiles.insert(row.tile).second) << row.formName;
    EXPECT_TRUE(actions.insert(row.action).second) << row.action;
    if (row.shownSlot >= 0) {
      EXPECT_TRUE(flags.insert(row.shownSlot).second) << row.formName;
    }
    // Compared by address: ViewRow must hand back the table's own row for that index.
    EXPECT_EQ(&ViewRow(row.index), &row);
    // Each pass builds a new form and frees it at the end of the pass; only its object name is
    // checked against the row.
    const std::unique_ptr<QWidget> form = row.make();
    EXPECT_EQ(form->objectName().toStdString(), row.formName);
  }
  EXPECT_EQ(indexes.size(), size_t(ViewCount));
  EXPECT_EQ(flags.size(), size_t(kShownViewCount));
  EXPECT_EQ(*tiles.rbegin(), ViewCount - 1);
}

TEST(ViewTable, ShownFlagsKeepTheOrderOfTheConfigurationFile) {
  // The configuration file stores the 13 flags in this order.
  const TViewIndex order[] = {ViewSource, ViewHex,  ViewRam,  ViewReg2,  ViewStk,
                              ViewBp,     ViewWatch, ViewAdc, ViewAdcI, ViewAdcII,
                              ViewOp,     ViewCmp,   ViewMultiCmp};
  // Slot i must hold order[i]; changing the table's order would read the stored flags into the
  // wrong views.
  for (int slot = 0; slot < kShownViewCount; ++slot) EXPECT_EQ(ShownSlot(order[slot]), slot);
  // The editor and error views have no saved flag, which is shown by a slot of -1.
  EXPECT_EQ(ShownSlot(ViewEdit), -1);
  EXPECT_EQ(ShownSlot(ViewErr), -1);
}

class ViewsTest : public ::testing::Test {
 protected:
  // The shared mode, shell, output-file and chip state is reset before the window is built, so
  // values set by an earlier test do not carry over.
  void SetUp() override {
    ResetModes();
    ResetShell();
    ResetOutputFileState();
    ResetChipConfig();
    main = std::make_unique<TKYMAIN>();
    // Only these six indexes get recording views; every other entry of views and forms.views stays
    // null.
    for (auto [index, name] : {std::pair{ViewRam, "Ky_RAM"}, {ViewReg2, "Ky_Reg2"},
                               {ViewWatch, "Ky_WATCH"}, {ViewBp, "Ky_BP"}, {ViewAdc, "ADCForm"},
                               {ViewAdcI, "ADCIForm"}}) {
      views[index] = std::make_unique<RecordingView>(name);
      forms.views[index] = views[index].get();
    }
    forms.up = &up;
    // The forms are attached only after the views and the model are filled in.
    main->AttachForms(forms);
  }
  void TearDown() override {
    // The window is destroyed first, then the chip settings are reset, since tests change them
    // through Chip().
    main.reset();
    ResetChipConfig();
  }
  // Valid only for the six indexes given a RecordingView; any other index holds a null pointer.
  std::vector<TRefreshReason>& Asked(TViewIndex index) { return views[index]->asked; }
  // Declared before views and main, so it is destroyed after both.
  TKy_UP up;
  TKyForms forms;
  std::unique_ptr<RecordingView> views[ViewCount];
  std::unique_ptr<TKYMAIN> main;
};

// A view's frame in the document area: shown, hidden, reused, closed.
class ViewFrames : public test::MainWindowFixture {};

TEST_F(ViewFrames, ViewsShowInTheDocumentAreaAndHide) {
  // Flag 1 shows the frame and flag 0 hides it; showing again must not add a second subwindow.
  main->ShowView(ram, ViewRam, 1);
  EXPECT_TRUE(main->IsViewShowing(ram));
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
  main->ShowView(ram, ViewRam, 0);
  EXPECT_FALSE(main->IsViewShowing(ram));
  main->ShowView(ram, ViewRam, 1);
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1) << "the same frame is reused";
  // Closing a child window hides it; it is never freed.
  main->mdiArea()->subWindowList().first()->close();
  EXPECT_FALSE(main->IsViewShowing(ram));
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
}

TEST_F(ViewsTest, EachViewGetsTheModel) {
  // AttachForms hands each view the fixture's model through forms.up.
  for (TViewIndex i : {ViewRam, ViewWatch, ViewAdcI}) EXPECT_EQ(views[i]->Model(), &up);
}

TEST_F(ViewsTest, RefreshReachesShownViewsOfTheChipFamilyAndTheHiddenOnesThatAskForIt) {
  using R = TRefreshReason;
  // Family 0: ADCForm belongs to it and ADCIForm does not.
  Chip().ExtendedDevice = 0;
  main->ShowView(ViewRam, 1);
  main->ShowView(ViewAdc, 1);
  main->ShowView(ViewAdcI, 1);
  // A step reaches RAM and ADC because they are shown; ADCI is shown but belongs to the other
  // family; Watch is hidden and still gets the step; Reg2 is hidden and gets nothing.
  main->RefreshViews(R::Step);
  EXPECT_EQ(Asked(ViewRam), std::vector{R::Step});
  EXPECT_EQ(Asked(ViewAdc), std::vector{R::Step});
  EXPECT_TRUE(Asked(ViewAdcI).empty()) << "the other family's window, though shown";
  EXPECT_EQ(Asked(ViewWatch), std::vector{R::Step}) << "the watch values follow hidden too";
  EXPECT_TRUE(Asked(ViewReg2).empty()) << "hidden";

  // A register write reaches hidden Reg2 but not Watch, whose list stays at its one Step.
  main->RefreshViews(R::RegisterWrite);
  EXPECT_EQ(Asked(ViewReg2), std::vector{R::RegisterWrite}) << "a write redraws it hidden too";
  EXPECT_EQ(Asked(ViewWatch).size(), 1u);
  main->RefreshViews(R::Breakpoints);
  EXPECT_EQ(Asked(ViewBp), std::vector{R::Breakpoints});
  main->RefreshViews(R::DebugEntry);
  EXPECT_EQ(Asked(ViewReg2).back(), R::DebugEntry);
  EXPECT_EQ(Asked(ViewWatch).back(), R::DebugEntry);

  // Switching to family 1 turns the roles around: a reset reaches ADCI, while ADC's last reason
  // stays DebugEntry.
  Chip().ExtendedDevice = 1;
  main->RefreshViews(R::Reset);
  EXPECT_EQ(Asked(ViewAdcI), std::vector{R::Reset});
  EXPECT_EQ(Asked(ViewWatch).back(), R::Reset) << "the watch values follow a reset hidden too";
  EXPECT_EQ(Asked(ViewAdc).back(), R::DebugEntry) << "no reset for the other family";
}

TEST_F(ViewsTest, AViewShownAgainWhileDebuggingCatchesUp) {
  main->ShowView(ViewReg2, 1);
  // Outside debug mode, showing a view asks it for nothing.
  EXPECT_TRUE(Asked(ViewReg2).empty()) << "edit mode: nothing to show yet";
  main->ShowView(ViewReg2, 0);
  main->SetDebugMode(1);
  main->RefreshViews(TRefreshReason::Step);
  EXPECT_TRUE(Asked(ViewReg2).empty()) << "hidden during the step";
  // Shown again during debugging, the view gets a single RunStopped so it can catch up on the step
  // it missed; a second show while it is already showing adds nothing.
  main->ShowView(ViewReg2, 1);
  EXPECT_EQ(Asked(ViewReg2), std::vector{TRefreshReason::RunStopped});
  main->ShowView(ViewReg2, 1);
  EXPECT_EQ(Asked(ViewReg2).size(), 1u) << "already showing";
  Chip().ExtendedDevice = 0;
  main->ShowView(ViewAdcI, 1);
  EXPECT_TRUE(Asked(ViewAdcI).empty()) << "the other family";
}

TEST_F(ViewsTest, AUserRegisterWriteRedrawsTheRegisterViews) {
  main->RestMode(0);  // installs the CPU model's listeners, as debug entry does
  for (auto& v : views)
    if (v) v->asked.clear();
  up.LogRegisterChange(0x20, 0x5A);
  EXPECT_EQ(Asked(ViewRam), std::vector{TRefreshReason::RegisterWrite});
  EXPECT_EQ(Asked(ViewReg2), std::vector{TRefreshReason::RegisterWrite});
  EXPECT_EQ(Asked(ViewAdc), std::vector{TRefreshReason::RegisterWrite}) << "a live analog window";
  EXPECT_TRUE(Asked(ViewAdcI).empty()) << "the other family";
  EXPECT_TRUE(Asked(ViewWatch).empty());
}

TEST_F(ViewsTest, LeavingDebugModeRecordsTheShownViewsOfTheFamilyAndHidesThem) {
  Chip().ExtendedDevice = 0;
  // Flags set before entering debug mode: ADCI's is of the other family and must stay, while
  // Watch's must be overwritten.
  Shell().DebugViewShown[ShownSlot(ViewAdcI)] = true;
  Shell().DebugViewShown[ShownSlot(ViewWatch)] = true;
  main->SetDebugMode(1);
  main->ShowView(ViewRam, 1);
  main->ShowView(ViewAdc, 1);
  main->ShowView(ViewAdcI, 1);
  // EditModePro stores the flags of the current family's views that are showing, hides them, and
  // tells Watch that debug mode ended.
  main->EditModePro();
  const auto& shown = Shell().DebugViewShown;
  EXPECT_TRUE(shown[ShownSlot(ViewRam)]);
  EXPECT_TRUE(shown[ShownSlot(ViewAdc)]);
  EXPECT_FALSE(shown[ShownSlot(ViewWatch)]) << "hidden when left";
  EXPECT_TRUE(shown[ShownSlot(ViewAdcI)]) << "the other family keeps its flag";
  for (TViewIndex i : {ViewRam, ViewAdc, ViewAdcI}) EXPECT_FALSE(main->IsViewShowing(views[i].get()));
  // The views that keep a file learn that debug mode ended, hidden or not.
  EXPECT_EQ(Asked(ViewWatch), std::vector{TRefreshReason::DebugExit});
  EXPECT_EQ(std::count(Asked(ViewRam).begin(), Asked(ViewRam).end(), TRefreshReason::DebugExit), 0);

  // The next way out (the watchdog's, say) records the views showing then.
  main->SetDebugMode(1);
  main->ShowView(ViewReg2, 1);
  main->EditModePro();
  EXPECT_TRUE(shown[ShownSlot(ViewReg2)]);
  EXPECT_FALSE(shown[ShownSlot(ViewRam)]);
  EXPECT_FALSE(main->IsViewShowing(views[ViewReg2].get()));
}

TEST_F(ViewsTest, ViewMenuFollowsTheTableAndTheChip) {
  QMenu* menu = main->findChild<QMenu*>("Menu_View");
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> items;
  for (QAction* a : menu->actions()) items.push_back(a->objectName().toStdString());
  std::vector<std::string> rows;
  for (const TViewRow& row : ViewRows()) rows.push_back(row.action);
  // Menu items must match the table's action names, in the table's order.
  EXPECT_EQ(items, rows);
  // Each view's item and button are reached by its view index.
  for (const TViewRow& row : ViewRows()) {
    EXPECT_EQ(main->ViewAction(row.index)->objectName().toStdString(), row.action);
    if (row.button) {
      EXPECT_EQ(main->ViewButton(row.index)->objectName().toStdString(), row.button);
    } else {
      EXPECT_EQ(main->ViewButton(row.index), nullptr) << row.formName;
    }
  }

  // The chip has an ADC but no op-amp, so in debug mode the ADC item is on and the op-amp item is
  // off.
  Chip().AdcPresent = 1;
  Chip().OpPresent = 0;
  main->SetDebugMode(1);
  EXPECT_TRUE(main->ViewAction(ViewAdc)->isEnabled());
  EXPECT_FALSE(main->ViewAction(ViewOp)->isEnabled()) << "the chip has no op-amp window";
  EXPECT_TRUE(main->ViewAction(ViewStk)->isEnabled());
  EXPECT_TRUE(main->ViewButton(ViewRam)->isEnabled());
  // Back in edit mode the debug-only items and buttons are turned off whatever the chip has.
  main->SetDebugMode(0);
  EXPECT_FALSE(main->ViewAction(ViewAdc)->isEnabled());
  EXPECT_FALSE(main->ViewAction(ViewStk)->isEnabled());
  EXPECT_FALSE(main->ViewButton(ViewRam)->isEnabled());

  // The menu handler takes a view index and shows that view.
  main->SMenu_ViewClick(ViewBp);
  EXPECT_TRUE(main->IsViewShowing(views[ViewBp].get()));
}

}  // namespace
}  // namespace kyvor
