#pragma once
// Shared set-up of the tests that run the whole program offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <iostream>
#include <sstream>
#include <string>

#include "base/lang.h"
#include "base/modes.h"
#include "base/options.h"
#include "base/outputfile.h"
#include "chip/chipconfig.h"
#include "debugwin/watchdata.h"
#include "shell/mainwin/main_window.h"
#include "shell/mainwin/startup.h"
#include "support/file_bytes.h"
#include "support/scratch_config.h"
#include "support/scripted_dialogs.h"

namespace kyvor::test {

// Every process-wide record the program touches, back to its start value,
// with the configuration in the scratch folder.
inline void ResetProgramRecords() {
  ResetModes();
  ResetShell();
  Shell().ConfigFolder = ScratchConfigFolder();
  ResetOutputFileState();
  ResetChipConfig();
  ResetLangState();
  ResetOptions();
  ResetWatchSettings();
}

// A first start: every record at its start value and no configuration file.
inline void ResetProgramState() {
  ResetProgramRecords();
  UseScratchConfigFolder();
}

// What a new start of the program sees after a quit: every record at its
// start value, and only the files the last run left (Kymain.cfg in the
// scratch folder, the placement file beside the same program file).
inline void ResetProgramStateForRestart() {
  const std::string programFile = Shell().ProgramFile;
  ResetProgramRecords();
  Shell().ProgramFile = programFile;
}

// The program started without a file, `source` opened and built into debug
// mode (F4).
inline void StartDebugging(TKyProgram& prog, const std::string& source) {
  ASSERT_TRUE(prog.Start({}));
  ASSERT_TRUE(prog.Main().OpenSourceFile(source));
  prog.Main().SMenu_AssembleDebugClick();
  ASSERT_EQ(Modes().DebugMode, 1);
}

// Open Project of `project`, written first from the state now with
// `watches` as its ".pro", then at once Save Project under `savedAs`.
inline void OpenAndSaveProject(TKYMAIN& main, ScriptedDialogs& dialogs, const std::string& project,
                               const std::string& watches, const std::string& savedAs) {
  ASSERT_TRUE(main.WriteConfigFile(project));
  WriteFileBytes(ProjectWatchFileName(project), watches);
  dialogs.answerFile(project);
  main.SMenu_OpenProjectClick();
  ASSERT_EQ(Shell().ProjectFileName, project);
  dialogs.answerFile(savedAs);
  main.SMenu_SaveProjectClick();
  QApplication::processEvents();
}

// Copies the shipped example (blink.asm with its include) into `dir` and
// gives the path of its main file.
inline void CopyExample(const QTemporaryDir& dir, std::string& source) {
  ASSERT_TRUE(dir.isValid());
  for (const char* f : {"blink.asm", "blink.inc"}) {
    ASSERT_TRUE(QFile::copy(QString(KYVOR_DATA_DIR) + "/examples/" + f, dir.filePath(f))) << f;
  }
  source = dir.filePath("blink.asm").toStdString();
}

// While it lives, what the program writes to standard error (std::cerr) is
// kept here instead.
class CapturedStandardError {
 public:
  CapturedStandardError() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CapturedStandardError() { std::cerr.rdbuf(old_); }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;
  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* old_;
};

}  // namespace kyvor::test
