// Projects: a project is a configuration file ("*.prj", the format of
// Kymain.cfg) with the watch list beside it ("*.pro"). Open Project replaces
// the editor's pages and the settings with the project's; Save Project
// writes both files; closing the program offers to save an open project.
#include <QAction>
#include <algorithm>

#include "base/dialogs.h"
#include "base/lang.h"
#include "base/modes.h"
#include "base/outputfile.h"
#include "debugwin/kywatch.h"
#include "debugwin/watchdata.h"
#include "shell/editor/editorlink.h"
#include "shell/mainwin/main_window.h"

namespace kyvor {

namespace {

const char kProjectFilter[] = "*.prj|*.prj|*.*|*.*";

// Only the file-name part counts: a folder may hold a dot.
size_t LeafStart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// The file at its stored path, else in the project's folder by its name,
// then by ever more of its stored folders below the project's; empty when
// none is there.
std::string FindBeside(const std::string& stored, const std::string& folder) {
  if (stored.empty() || FileExists(stored)) return stored;
  const std::string rooted = stored.front() == '/' ? stored : "/" + stored;
  for (size_t tail = rooted.rfind('/'); tail != std::string::npos;
       tail = tail == 0 ? std::string::npos : rooted.rfind('/', tail - 1)) {
    const std::string there = folder + rooted.substr(tail);
    if (FileExists(there)) return there;
  }
  return std::string();
}

// The open project, and with it the watch file: the project's ".pro".
void SetProject(const std::string& path) {
  Shell().ProjectFileName = path;
  WatchSettings().WatchListFileName = ProjectWatchFileName(path);
}

}  // namespace

std::string ProjectWatchFileName(const std::string& project) {
  const size_t dot = project.find('.', LeafStart(project));
  return (dot == std::string::npos ? project : project.substr(0, dot)) + ".pro";
}

bool ProjectFileNameFor(const std::string& chosen, std::string& name) {
  const size_t dot = chosen.find('.', LeafStart(chosen));
  if (dot == std::string::npos) {
    name = chosen + ".prj";
    return true;
  }
  std::string ext = chosen.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (ext != "prj") return false;
  name = chosen;
  return true;
}

std::vector<std::string> FindProjectFiles(TConfigData& d, const TConfigParse& read,
                                          const std::string& projectFolder) {
  std::vector<std::string> lost;
  const auto lose = [&lost](const std::string& path) {
    if (std::find(lost.begin(), lost.end(), path) == lost.end()) lost.push_back(path);
  };
  if (read.Has(CfgEditorFiles)) {
    // A page found nowhere is left out; the active page stays the active one.
    std::vector<std::string> pages;
    int active = 0;
    for (size_t i = 0; i < d.EditorPages.size(); ++i) {
      const std::string found = FindBeside(d.EditorPages[i], projectFolder);
      if (found.empty()) {
        lose(d.EditorPages[i]);
        continue;
      }
      pages.push_back(found);
      if (static_cast<int>(i) + 1 == d.ActivePage) active = static_cast<int>(pages.size());
    }
    d.EditorPages = std::move(pages);
    d.ActivePage = active;
  }
  if (read.Has(CfgMainFile) && !d.MainFileName.empty()) {
    const std::string found = FindBeside(d.MainFileName, projectFolder);
    if (found.empty())
      lose(d.MainFileName);
    else
      d.MainFileName = found;
  }
  // The last image is a build's output: taken from beside the project when
  // it is there, else forgotten as any image that is gone.
  if (read.Has(CfgProgrammerFile)) {
    const std::string image = FindBeside(d.LastProgrammerFile, projectFolder);
    if (!image.empty()) d.LastProgrammerFile = image;
  }
  return lost;
}

void TKYMAIN::SMenu_OpenProjectClick() {
  auto path = Dialogs().openFileName(LangTextUtf8(lt::MenuOpenProject), Shell().FileDialogFolder,
                                     kProjectFilter);
  if (path) {
    if (Modes().SimulatorMode == 0 && Modes().DebugMode == 1) RefreshOnRunStopped();
    SMenu_EditModeClick();
    // Cancel keeps the pages and the settings as they are.
    if (!SaveModifiedFiles(std::string(), 0)) return;
    if (forms_.editor) forms_.editor->CloseAllPages();
    SetNoFileState(1);
    // The files the project names are taken from beside it when they are not
    // at their stored paths; those found nowhere are named below.
    std::vector<std::string> lost;
    TConfigRead read;
    if (readConfig(*path, read)) {
      if (read.Parse.VersionMatched)
        lost = FindProjectFiles(read.Data, read.Parse, ParentFolder(*path));
      applyConfig(read);
    }
    if (forms_.editor && forms_.editor->PageCount() > 0) {
      ShowView(ViewEdit, 1);
      SetNoFileState(0);
    }
    SetMainFile(Shell().MainFileName);
    SetProject(*path);
    ShowChecksum(TChecksumShown::Image);
    if (!lost.empty()) {
      std::string text = "File not Found!!";
      for (const std::string& file : lost) text += "\n" + file;
      Dialogs().messageBox(text, "Kyvor-IDE", MsgIcon::Warning, MbOk);
    }
  }
  SetSimulatorMode(Modes().SimulatorMode);
  Ky_Lang().SetLanguage(LangState().LanguageIndex);
  if (firstActivation_ == 0) FormActivate();
}

void TKYMAIN::SMenu_SaveProjectClick() {
  auto chosen = Dialogs().saveFileName(LangTextUtf8(lt::MenuSaveProject), Shell().FileDialogFolder,
                                       kProjectFilter);
  if (!chosen) return;
  std::string name;
  if (!ProjectFileNameFor(*chosen, name)) {
    Dialogs().messageBox("Save File Error", "Error", MsgIcon::Error, MbCancel);
    return;
  }
  if (!saveUnnamedPagesForProject()) return;
  const std::string watches = watchListInUse();  // the watch list the project takes
  SetProject(name);
  WriteConfigFile(name);
  saveProjectWatches(watches);
  Ky_Lang().SetLanguage(LangState().LanguageIndex);
  SetDebugMode(Modes().DebugMode);
}

// The watch list the user sees: that of the open project, else that of the
// main file (whatever the output names follow since the last build).
std::string TKYMAIN::watchListInUse() const { return WatchFileName(Shell().MainFileName); }

// The watch list of the watch file in use until now goes to the project's,
// which the watch window writes from then on when its tables are that list.
void TKYMAIN::saveProjectWatches(const std::string& from) {
  if (auto* watch = forms_.view<TKy_WATCH>(ViewWatch))
    watch->SaveWatchListAs(from, WatchSettings().WatchListFileName);
}

bool TKYMAIN::saveUnnamedPagesForProject() {
  IEditorPages* ed = forms_.editor;
  if (!ed) return true;
  std::vector<std::string> unnamed;
  for (int i = 1; i <= ed->PageCount(); ++i)
    if (IsUnnamedPagePath(ed->PagePath(i))) unnamed.push_back(ed->PagePath(i));
  for (const std::string& page : unnamed)
    if (!SaveModifiedFiles(page, 0)) return false;
  return true;
}

// Closing with a project open asks to save it first: Yes saves it, No goes
// on without saving, Cancel keeps the program open.
bool TKYMAIN::offerProjectSave() {
  const std::string& project = Shell().ProjectFileName;
  if (project.empty()) return true;
  const std::string question = LangTextUtf8(lt::MenuSaveProject) + " : " + project + " ?";
  const MsgResult answer =
      Dialogs().messageBox(question, "Kyvor-IDE", MsgIcon::Information, MbYes | MbNo | MbCancel);
  if (answer == MsgResult::Cancel) return false;
  if (answer != MsgResult::Yes) return true;
  if (!saveUnnamedPagesForProject()) return false;
  WriteConfigFile(project);
  saveProjectWatches(watchListInUse());
  return true;
}

}  // namespace kyvor
