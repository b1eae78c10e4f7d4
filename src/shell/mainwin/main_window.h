#pragma once
// The main window of the IDE: a multiple-document frame with the menus, tool
// bars and status panels, the start-up and shutdown sequence, the build and
// debug road (Assemble & Debug), edit and debug mode, and the run and step
// commands that drive the CPU model.
#include <QMainWindow>
#include <QRect>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/configfile.h"
#include "base/lang.h"
#include "chip/chipconfig.h"
#include "shell/mainwin/build_link.h"
#include "shell/mainwin/menu_items.h"
#include "shell/mainwin/views.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace kyvor {

class IEditorPages;
class TKy_BASE;
class TKy_ERR;
class TKy_Source;
class TKy_Hex;
class TKy_Revision;
class TKy_UP;
class TKyFormPlacements;
class TKyProgrammer;
class TRestoreWin;
class TSRAMRecord;
class TOption;
struct TOptionTrail;

// A program image's checksum and the chip it is an image of (the chip
// list's index of the chip selected when it was made, read or taken).
struct TImageChecksum {
  uint16_t Value = 0;
  int ChipIndex = 0;
};
// What the checksum panel shows: the checksum of the image the programmer is
// to write (CodeChecksum), one that Read took from a chip or ReadFlash from
// the writer's image (ReadChecksum), or nothing (before anything named one,
// or a ReadFlash on its way).
enum class TChecksumShown { Image, ChipRead, WriterRead, Nothing };

// Process-wide values of the main window's unit. Who owns and who shows:
// - CodeChecksum: set (SetCodeChecksum) at each build's end
//   (TShellAsmHost::buildChecksum), by DownLoad and by the configuration
//   reader. ChecksumShown names what the checksum panel shows: the image's
//   checksum (the builds, DownLoad, the programmer layout at each activation)
//   or a checksum read back (Read, ReadFlash). TKYMAIN::ShowChecksum is the
//   one road that draws the panel; a checksum of another chip than the one
//   selected is not shown (it follows every chip load).
// - The watch file: the main file's ".pro", or the open project's
//   WatchListFileName, which the project commands set with ProjectFileName;
//   given by WatchFileName() (debugwin/watchdata.h), for MainFileName by
//   watchListInUse(); the watch window alone reads and writes the file.
// - DebugViewShown, the views to re-show: set by recordShownViews() whenever
//   debug mode is left or the program quits (putAwayViewsAtQuit) and by the
//   configuration reader; given by TKYMAIN::ViewsToReshow() (while
//   debugging, the views showing now) to debug entry and to the
//   configuration writer, which at a quit takes those recorded.
// - The label texts: the connection panel's caption and look per
//   TConnectLook are rows of one table, shown by setConnectLook(); the status
//   label shows MainFileName through SetMainFile() and SetStatusText().
struct TShellState {
  int StartedWithFile = 0;        // 1: started with an existing file on the command line
  int WinNtPlatform = 1;
  std::string ProgramFolder;      // the program's folder, with a trailing '/'
  // The program file, which names the window-placement file beside it
  // (empty: no placement file; the program's main block sets it).
  std::string ProgramFile;
  int BieBank = 0;
  IClock::time_point LastTraceTime{};
  IClock::time_point LastStepOverTime{};
  std::string MainFileName;
  std::string ProjectFileName;
  std::string LastProgrammerFile;
  uint16_t ImageFileChipId = 0;   // chip id of the last image file or chip read
  int AssembleOnly = 0;
  int AcmCheckState = 0;          // 0 not armed, 1 armed, 2 done
  int IceConnected = 0;
  // The checksum of the image the programmer is to write; none while there
  // is no such image (after a failed build, or a programmer file gone).
  std::optional<TImageChecksum> CodeChecksum;
  TChecksumShown ChecksumShown = TChecksumShown::Nothing;
  TImageChecksum ReadChecksum;    // what ChipRead and WriterRead show
  uint16_t BlockCrc = 0;          // CRC of the information block of the last build
  uint16_t AcceptedPodChipId = 0;
  IClock::time_point WaitStartTime{};
  // Debug views showing when debug mode was last left, by their shown slot
  // (ShownSlot of the views table).
  TShownViews DebugViewShown{};
  // Stay-on-top flag per window (16) and five bytes the configuration file keeps.
  std::array<uint8_t, kConfigOnTopFlagCount> OnTopFlags{};
  // Two values of the configuration file kept for it and used nowhere else.
  std::array<int32_t, 2> PreservedValues{};
  // The folder of Kymain.cfg; empty: where the user's files go (UserFileFolder).
  std::string ConfigFolder;
  // Where the open and save dialogs start (the main file's folder once known).
  std::string FileDialogFolder;
};
TShellState& Shell();
// CodeChecksum := the checksum of an image of the chip selected (none: no image).
void SetCodeChecksum(std::optional<uint16_t> checksum);
// CodeChecksum when its image is of the chip selected, else none.
std::optional<uint16_t> CodeChecksumOfChip();
// The watch list of a project: its name up to the first '.' of the file
// name part, with ".pro".
std::string ProjectWatchFileName(const std::string& project);
// The project file for a name chosen in the save dialog: ".prj" added to a
// name without an extension; false for any other extension than "prj" (in
// any letter case).
bool ProjectFileNameFor(const std::string& chosen, std::string& name);
// The files a project names (its pages, its main file, its last image), each
// at its stored path or, for a project moved with its files, found in the
// project's folder (by its name, or by its path below that folder). Gives
// the pages and the main file that were found nowhere; such a page is left
// out of the project's pages.
std::vector<std::string> FindProjectFiles(TConfigData& project, const TConfigParse& read,
                                          const std::string& projectFolder);
// "Checksum = 0x" and four upper-case hex digits.
std::string CheckSumCaption(uint16_t checksum);
void ResetShell();

// A window made at its first use: it converts to the window, making it then.
template <class T>
class TMadeOnDemand {
 public:
  TMadeOnDemand() = default;
  TMadeOnDemand(T* made) : made_(made) {}  // a window made already
  void SetMaker(std::function<T*()> make) { make_ = std::move(make); }
  bool CanMake() const { return made_ || make_; }
  // The window when it is made, else nullptr (making nothing).
  T* IfMade() const { return made_; }
  T* get() const {
    if (!made_ && make_) made_ = make_();
    return made_;
  }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }

 private:
  std::function<T*()> make_;
  mutable T* made_ = nullptr;
};

// The windows the main window drives (created by the program's main block).
struct TKyForms {
  TKy_BASE* base = nullptr;
  IEditorPages* editor = nullptr;  // the editor window's pages
  TKy_UP* up = nullptr;            // the CPU model
  TKy_Revision* revision = nullptr;  // the revision viewer of the About command
  TSRAMRecord* sram = nullptr;     // the SRAM record window
  TMadeOnDemand<TOption> option;   // the options dialog
  std::array<QWidget*, ViewCount> views{};  // by view index; any may be missing

  // The views the main window itself drives beyond Refresh.
  QWidget* edit() const { return views[ViewEdit]; }
  TKy_ERR* err() const;
  TKy_Source* source() const;
  TKy_Hex* hex() const;
  // A view as its own class (nullptr when missing or of another class).
  template <class T>
  T* view(TViewIndex index) const {
    return qobject_cast<T*>(views[index]);
  }
};

// What the status bar's connection panel shows, each with its own caption and look.
enum class TConnectLook { Simulator, Connected, NotConnected, BodyOnBoard, BodyNotOnBoard };

class TKYMAIN : public QMainWindow, public ILangCaptionTarget {
  Q_OBJECT
 public:
  // FormCreate.
  explicit TKYMAIN(QWidget* parent = nullptr);
  ~TKYMAIN() override;

  QMdiArea* mdiArea() const { return mdi_; }

  // The options dialog is made by the main window at its first use; the
  // records take the values of its creation now.
  void DeferOptionDialog();
  // Hands the other windows to the main window (before the first activation).
  void AttachForms(const TKyForms& forms);
  const TKyForms& Forms() const { return forms_; }
  // The program's arguments without the program name.
  void SetCommandLine(const QStringList& args) { args_ = args; }

  // FormActivate: the start-up sequence on the first call, the layout on
  // every call.
  void FormActivate();
  // True once the main window has been closed (e.g. a missing command-line
  // file, or a failed build of the command-line file).
  bool IsClosed() const { return closed_; }

  // --- main file and status -------------------------------------------------
  void SetMainFile(const std::string& path);
  void SetStatusText(int flag, const std::string& text);
  std::string StatusText() const;
  std::string CheckSumText() const;
  // The checksum panel: CheckSumCaption of what Shell().ChecksumShown
  // names, empty for nothing or a checksum of another chip than the one
  // selected.
  void ShowChecksum();
  // The panel made to show `what`; a checksum read back (ChipRead,
  // WriterRead) is `read`, of the chip selected.
  void ShowChecksum(TChecksumShown what, uint16_t read = 0);
  std::string ConnectText() const;
  bool ConnectShows(TConnectLook look) const;

  // --- modes ------------------------------------------------------------------
  void SetDebugMode(int mode);
  // The edit-mode title (the language switch calls it while not debugging).
  void RebuildMainTitle() override;
  // Menu captions and tool-button captions and hints in the current language.
  void ApplyMenuCaptions() override;
  void ApplyToolbarHints() override;
  void SetNoFileState(int flag);
  void SetSimulatorMode(int mode);
  // Pod detection and identification (also a click on the connection panel).
  void PConnectClick();
  // Leaves debug mode, whichever way (Ctrl+F11, a lost pod, a failed entry):
  // the debug views showing are recorded for the next debug entry, then hidden.
  void EditModePro();
  // The debug views to re-show at the next debug entry, by their shown slot:
  // while debugging, the views of the chip's family showing now (the other
  // family's keep their flags); else DebugViewShown.
  TShownViews ViewsToReshow() const;
  // DebugViewShown := ViewsToReshow() (debug mode is being left).
  void recordShownViews();
  // At a quit: the views showing recorded, then the watch window hidden;
  // gives the views recorded, which the configuration written then keeps.
  TShownViews putAwayViewsAtQuit();
  void RestMode(int flag);
  void ALLMenudisable();
  void ShowStackStatus();
  // Lights one wait lamp per second since the build started (at most 20).
  void Timer3Timer();
  // The pod watchdog (every second): while debugging on the emulator over
  // USB, a pod that was lost ends debug mode with the connect error.
  void Timer1Timer();
  bool WatchdogRunning() const;
  // The pod memory self-test (the ICE test item).
  void SMenu_ICE_TestClick();
  // FormKeyPress: a character typed in the main window, folded to upper
  // case, moves along the hidden key sequence; its end unlocks the LCD-panel
  // items.
  void FormKeyPress(QChar key);
  // True once the hidden key sequence was typed.
  bool LcdPanelUnlocked() const { return lcdUnlocked_; }

  // --- views ------------------------------------------------------------------
  void ShowView(QWidget* form, int index, int show);
  // ShowView for the form of a view index.
  void ShowView(TViewIndex index, int show) { ShowView(ViewForm(index), index, show); }
  // Where each window of the document area lies in its stacking, counted
  // from the bottom: its frame's place, or for a frame not made yet the
  // place read from the placement file (0: none).
  std::map<QWidget*, int> StackingRanks() const;
  // Stacks the showing windows in one step: the editor and the source view
  // beneath, the windows in their default places over them in tile order,
  // and the windows the user placed on top, in the order of `ranks`.
  void RestackViews(const std::map<QWidget*, int>& ranks);
  bool IsViewShowing(QWidget* form) const;
  QWidget* ViewForm(int index) const;
  // The document-area frame of a view (nullptr before it was first shown).
  QMdiSubWindow* ViewFrame(QWidget* form) const;
  // Puts the showing views that still hold their default place (the user
  // has not moved or resized them) in the default arrangement for the
  // current size of the document area. Runs on every show, hide and resize.
  void ArrangeDefaultViews();
  // True while the view keeps its default place.
  bool HoldsDefaultPlace(QWidget* form) const;
  // The window placement of a view (options/placement_forms.cpp): its frame's place in
  // the document area and in its stacking (StackingRanks); false while it
  // keeps its default place.
  bool ViewPlacement(QWidget* form, QRect& rect, Qt::WindowStates& state, int& stack) const;
  // Gives a view a place of its own, kept from then on (also for a view
  // whose frame is made later, at its first show), and its place in the
  // stacking until its frame is made.
  void PlaceView(QWidget* form, const QRect& rect, Qt::WindowStates state, int stack);
  // The window-placement component (RestoreWin1).
  TRestoreWin& RestoreWin1() { return *restoreWin_; }

  // --- configuration and project files (options/config_state.cpp) -----------------
  // "Kymain.cfg" in ConfigFolder, or where the user's files go (beside the
  // program when its folder can be written, else the user's configuration folder).
  std::string ConfigFileName() const;
  // False when the file could not be written ("Can't save Configuration!").
  bool WriteConfigFile(const std::string& path);
  bool writeFirstConfigFile(const std::string& path, const std::string& text);
  void ReadConfigFile(const std::string& path);
  // Kymain.cfg read at the first activation.
  void readStartConfigFile();
  void SMenu_SaveConfigClick();
  void SMenu_LoadConfigClick();
  // The Options command: the options dialog for the mode, shown modally.
  void Menu_OptionClick();

  // --- build and debug road ------------------------------------------------------
  // True when the assembler reported nothing.
  bool BuildAndLoad(int enterDebug);
  int InvokeAssembler();
  bool SaveModifiedFiles(const std::string& onlyPath, int saveAll);
  // The built-in EEPROM access sites of the last build.
  const TEepromSites& EepromSites() const { return eepromSites_; }

  // --- refresh callbacks ---------------------------------------------------------
  // Asks the views for `reason`: each showing view of the chip's family, and
  // the hidden ones whose row takes the reason while hidden.
  void RefreshViews(TRefreshReason reason);
  void RefreshOnRunStopped();
  void RefreshWhileTracing();
  void EditorPageCommand(int command, const std::string& path);
  // The listing or the breakpoint list picked an address: the source view
  // shows its line and the listing centres on it (neither for its own pick).
  void AddressPicked(QWidget* sender, int32_t address);
  // Opens an error-list entry's line in the editor.
  bool OpenLineInEditor(const std::string& path, int line);

  // --- commands (menu items and tool buttons) ---------------------------------------
  void SMenu_AssembleDebugClick();
  void SMenu_AssembleClick();
  void SMenu_RunClick();
  void SMenu_StopClick();
  void SMenu_TraceClick();
  void SMenu_StepOverClick();
  void SMenu_STKOUTClick();
  void SMenu_ResetClick();
  void SMenu_EditModeClick();
  void SMenu_TraceContinueClick();
  void StepBack1Click();
  void SMenu_SetBPClick();
  // A View menu item or view button: the view shown.
  void SMenu_ViewClick(TViewIndex index);
  void TBtK_F10Click();
  void MM_SimulatorClick();
  void MM_EmulatorClick();
  // File and edit commands forwarded to the editor.
  void SMenu_NewClick();
  void SMenu_OpenClick();
  void SMenu_SaveClick();
  void SMenu_SaveAsClick();
  void SMenu_CloseClick();
  void SMenu_SaveAllClick();
  void SMenu_CloseAllClick();
  void SMenu_ExitClick();
  void SMenu_UndoClick();
  void SMenu_CutClick();
  void SMenu_CopyClick();
  void SMenu_PasteClick();
  void SMenu_SelectAllClick();
  void SMenu_FindClick();
  void SMenu_ReplaceClick();
  void SMenu_FindAgainClick();
  // Window tiling: two columns (Alt+Down) or one column (Alt+Up) of the
  // showing windows in tile order.
  void SMenu_NextClick();
  void SMenu_PrevClick();
  // About: the revision history of the current language in the revision viewer.
  void AboutClick();
  bool OpenSourceFile(const std::string& path);
  void SMenu_MainFileClick();
  // Projects ("*.prj" with the watch list "*.pro" beside it).
  void SMenu_OpenProjectClick();
  void SMenu_SaveProjectClick();
  void SMenu_RecordClick();
  void ReLoadROM1Click();
  void InFoBlkClick();
  // The chip-variant command of a QR chip; true when both transfers succeed.
  bool KYQRPCHIP();
  // The hidden pod test buttons (Button1..Button9 by their row, Button10).
  void TestButtonClick(int row);
  void Button10Click();
  // The emulator's program-memory check, then a reset of the model.
  void SMenu_CheckClick();

  // --- view buttons and the editor tool bar ----------------------------------------
  // The view buttons show as pressed exactly for form; the editor tool bar
  // serves the editor or the source view (hidden for other forms and none).
  void SyncViewButtons(QWidget* form);
  // The document area's active window changed.
  void ActiveFormChange();
  QWidget* CurrentChild() const { return currentChild_; }
  QWidget* PreviousChild() const { return previousChild_; }
  // The window the editor tool bar works on (editor, source view or none).
  QWidget* ToolBarHolder() const { return toolBarHolder_; }
  // Bookmark tool buttons: set and go-to (one group), the digit bar beside
  // the pressed one, and the page list.
  void TBtK_SBKClick();
  void TBtK_GBKClick();
  void BookmarkDigitClick(int digit);
  void TBtK_PageClick();
  void ReleaseBookmarkButtons();
  // The digit bar and its buttons (made at their first use).
  QWidget* DigitBar();
  QToolButton* DigitButton(int digit);
  // The bounds a view had when it was last shown (ShowView index 0..13).
  QRect ViewBounds(int index) const;

  // --- programmer-only layout (programmer/programmer_commands.cpp) and image files
  // (programmer/image_files.cpp) ---------------------------------------------------
  void SMenu_BlankClick();
  void SMenu_ProgramClick();
  void SMenu_VerifyClick();
  void SMenu_AutoClick();
  void SMenu_ReadClick();
  void SMenu_DownLoadClick();
  void SMenu_ReadLoadClick();
  void SaveHexFileClick();
  void LoadHexClick();
  void SMenu_ReadWriterClick();
  // True while a programmer command runs (the others wait for its end).
  bool ProgrammerBusy() const;

  // Menu items and tool buttons by their ids (TMenuItem::SMenu_Trace,
  // TToolButton::TBtK_F7); the View menu's items and the view buttons by
  // their view (ViewButton: nullptr for a view without a button).
  QAction* Action(TMenuItem id) const { return menuActions_[size_t(id)]; }
  QToolButton* Button(TToolButton id) const { return toolButtons_[size_t(id)]; }
  QAction* ViewAction(TViewIndex index) const { return viewActions_[index]; }
  QToolButton* ViewButton(TViewIndex index) const { return viewButtons_[index]; }
  bool RunTimerActive() const;
  int StepPending() const { return stepPending_; }

  // Budget of instructions per slice of a simulator run.
  void SetRunSliceBudget(int n) { sliceBudget_ = n; }

  // The pod step found the chip asleep: the animation stops and the run
  // command takes over (installed in the CPU model at debug entry).
  void SleepingChip();

 protected:
  void closeEvent(QCloseEvent* ev) override;
  void changeEvent(QEvent* ev) override;
  void keyPressEvent(QKeyEvent* ev) override;
  bool eventFilter(QObject* watched, QEvent* ev) override;

 private:
  void buildMenus();
  void buildToolBars();
  void buildStatusBar();
  QAction* addAction(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& key, std::function<void()> fn);
  QToolButton* addButton(QToolBar* bar, const QString& name, const QString& caption,
                         const QString& hint, std::function<void()> fn);
  void setEnabled(TMenuItem id, bool on);
  void setEnabled(TViewIndex index, bool on);
  void setButtonEnabled(TToolButton id, bool on);
  void setButtonEnabled(TViewIndex index, bool on);
  // True for the buttons of the programmer panel.
  static bool OnProgrammerPanel(TToolButton id);
  void runControls(bool running);
  void applyLayout();
  // The connection panel of the layout chosen: the simulator, or the pod (or
  // in the programmer-only layout the writer's socket) as a probe finds it.
  void showIdeConnection();
  std::string editModeTitle() const;
  std::string debugModeTitle() const;
  // The title of the mode, naming the chip in use: debug mode's, or edit
  // mode's from the first activation on (before it the window keeps the
  // program's name).
  void showModeTitle();
  bool FormCloseQuery();
  void FormClose();
  void setBusy(int width);
  void setConnectLook(TConnectLook look);
  // The connect error box (with the reason when the pod may not be opened).
  void showConnectError();
  // A pod access that failed: PodState 255, the connect error with its
  // reason, the panel red.
  void podAccessFailed();
  void leaveDebugModeForALostPod();
  // Over USB: whether a pod open already (PodState 0) is searched for again.
  enum class TPodSearch { Always, WhenNotOpen };
  // The pod behind the interface chosen: over USB the pod search's answer
  // (PodState), otherwise the interface taken up. No pod, no interface or a
  // parallel port that does not open is a failed access (false).
  bool podReached(TPodSearch search);
  // While debugging on the emulator over USB the watchdog watches the pod.
  bool watchdogWatches() const;
  // A command of its own that found the pod gone (the options dialog's):
  // while the watchdog watches, its reaction at once (debug mode ends with
  // the one message), so it does not speak of the same loss again; else the
  // failed access.
  void commandLostThePod();
  // Emulator builds: the pod reached and its chip id checked.
  bool connectPodForBuild();
  // The pod display's first line showing `text` padded to 32 characters.
  void podDisplay(const std::string& text);
  // The emulator's part of the build road: the pod taken, its core variant
  // set, the information block and the program downloaded and verified, the
  // target reset; false stops the road. `infoAddress`: the pod word address
  // of the information block; `withSbm`: the SBM part goes too.
  bool podRoad(uint32_t infoAddress, bool withSbm);
  // Load Hex of `path` after its dialog; true when debug mode was entered.
  bool loadHex(const std::string& path);
  // The emulator's last step of the debug entry: false when the pod no
  // longer answers (the link is closed and edit mode comes back).
  bool podDebugEntry();
  void installDebugCallbacks();
  void installSourceEvents();
  void installRecordEvents();
  std::string watchListInUse() const;
  void saveProjectWatches(const std::string& from);
  // Closing with a project open: false when the user cancels the close.
  bool offerProjectSave();
  // Pages never saved are offered for saving before a project is written
  // (one left unnamed stays out of it); false when the user cancelled.
  bool saveUnnamedPagesForProject();
  // The bookmark buttons (set, go to) stay down while their digit bar shows.
  void setUpBookmarkButtons();
  // The hidden pod test buttons (made at their first use).
  QWidget* testButtons();
  void paintBookmarkDigits();
  void placeDigitBar();
  std::vector<QWidget*> tiledWindows() const;
  // Tiles the showing windows in one or two columns (Windows > Tile).
  void tile(int columns);
  // The columns of the tiling that the showing windows other than `except`
  // lie in, each in the cell Windows > Tile gives it, within a few pixels
  // (so also after a debug entry or a start that put them back there); 0
  // when they lie otherwise.
  int tilingColumns(QWidget* except) const;
  void applyChipMenus();
  void showPCAfterRefresh();
  void startRunLoop();
  void runSliceTick();
  void timer2Tick();
  // The steps of BuildAndLoad.
  bool startBuild();
  void ReloadEditorPages();
  bool saveSourcesForBuild();
  bool assembleForBuild();
  bool enterDebugAfterBuild(bool enter);
  void debugEntry();
  void closingSteps(bool debugEntered);
  // A build that cannot start: the Message window shows `text` alone.
  void listBuildProblem(const std::string& text);
  // Standard error gets what the Message window lists (the lines of the
  // ".err" file, or why no build ran) before a failed start ends the program.
  void tellWhyTheProgramEnds() const;
  void buildInformationBlock();
  // The configuration of the state now, with `shown` as the views to re-show.
  TConfigData gatherConfig(const TShownViews& shown) const;
  bool writeConfigFile(const std::string& path, const TShownViews& shown);
  // A configuration file's settings over the current state, and how far the
  // file was read.
  struct TConfigRead {
    TConfigData Data;
    TConfigParse Parse;
  };
  // ReadConfigFile in two steps: the file read (a missing one first written
  // from the current state), false when it cannot be; then what it gave
  // applied, with "Please set Configuration!" for a file read short.
  bool readConfig(const std::string& path, TConfigRead& read);
  void applyConfig(const TConfigRead& read);
  void applyConfigSection(int section, const TConfigData& d);
  // The steps after the sections; false when the reader ends early.
  bool afterConfigRead(int simulatorValue);
  // The pod display cleared and showing `text` at `position`, and the pod
  // taken for the host (lock 1) or given back to the programmer (0).
  void podShowMode(const std::string& text, int position, int lock);
  void installOptionHooks(TOption& opt);
  TOption* makeOptionDialog();
  // The options dialog shows the options record again.
  void optionsChanged();
  QWidget* editorTarget() const;
  void scheduleArrange();
  TLayoutItem layoutItem(QWidget* form, QMdiSubWindow* frame, TViewRole role) const;
  // The views in tile order with their roles, then the other windows shown
  // in the document area (side windows).
  std::vector<std::pair<QWidget*, TViewRole>> areaForms() const;

  QMdiArea* mdi_;
  TKyForms forms_;
  QStringList args_;
  std::array<QAction*, kMenuItemCount> menuActions_{};
  std::array<QToolButton*, kToolButtonCount> toolButtons_{};
  std::array<QAction*, ViewCount> viewActions_{};
  std::array<QToolButton*, ViewCount> viewButtons_{};
  std::map<QWidget*, QMdiSubWindow*> frames_;
  // Default placement of each frame: kept while the frame stays where it
  // was last put.
  struct TPlace {
    bool managed = true;
    bool placed = false;
    QRect assigned;
    int preferredHeight = 240;
    // A place of its own from the placement file, for a frame made later.
    bool restored = false;
    QRect restoredRect;
    Qt::WindowStates restoredState;
    int restoredStack = 0;
  };
  std::map<QWidget*, TPlace> places_;
  bool arranging_ = false;
  bool arrangePending_ = false;
  bool shownOnce_ = false;
  QMenu* menuRun_ = nullptr;
  QToolBar* runPanel_ = nullptr;
  QToolBar* viewBar_ = nullptr;
  QToolBar* editBar_ = nullptr;
  QToolBar* programPanel_ = nullptr;
  QLabel* labSt_ = nullptr;
  QLabel* stBusy_ = nullptr;
  QLabel* pCheckSum_ = nullptr;
  QLabel* pConnect_ = nullptr;
  QWidget* proWait_ = nullptr;
  std::array<QLabel*, 20> waitLights_{};
  QProgressBar* eeBar_ = nullptr;
  QTimer* runTimer_ = nullptr;     // drives a simulator run, slice by slice
  QTimer* timer2_ = nullptr;       // animated trace (20 ms)
  QTimer* timer1_ = nullptr;       // the pod watchdog (1 s)
  QWidget* currentChild_ = nullptr;
  QWidget* previousChild_ = nullptr;
  QWidget* toolBarHolder_ = nullptr;
  QWidget* digitBar_ = nullptr;
  std::array<QToolButton*, 10> digitButtons_{};
  QWidget* testButtons_ = nullptr;
  std::array<QRect, ViewCount> viewBounds_{};
  // The open dialog's filter, as the layout chooses it.
  std::string openFilter_;
  int firstActivation_ = 1;
  int hiddenKeyPosition_ = 0;  // letters of the hidden key sequence typed so far
  bool lcdUnlocked_ = false;
  int stepPending_ = 0;
  int sliceBudget_ = 20000;
  int totalCodeLines_ = 0;
  bool closed_ = false;
  bool closing_ = false;
  bool inBuild_ = false;
  TEepromSites eepromSites_;
  // What the options dialog keeps while it is not made (DeferOptionDialog).
  std::unique_ptr<TOptionTrail> optionTrail_;
  std::unique_ptr<TKyFormPlacements> placementForms_;
  std::unique_ptr<TRestoreWin> restoreWin_;

  // What the chip loader asks of the main window.
  class TChipListener final : public TChipLoadListener {
   public:
    explicit TChipListener(TKYMAIN& main) : main_(main) {}
    // The emulator chip id kept in the CPU model's settings (0 without one).
    uint16_t podChipId() const override;
    // A QR chip: the chip-variant command goes to the pod.
    void chipVariantCommand(bool deviceKind3) override;
    // The peripheral items of the View menu follow the chip.
    void productChanged() override;
    bool writerIdentityEnabled() override;
    void chipLoadStarted() override;
    void writerCalibration() override;
    void chipLoaded(uint8_t result) override;

   private:
    TKYMAIN& main_;
  };
  TChipListener chipListener_{*this};

  // The programmer commands drive the panels and views of the main window.
  friend class TKyProgrammer;
  std::unique_ptr<TKyProgrammer> programmer_;
};

}  // namespace kyvor
