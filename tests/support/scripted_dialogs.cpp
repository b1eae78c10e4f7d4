/*
 * Implements the dialog service the tests script. The constructor installs the object through
 * SetDialogs and the destructor clears it again, so one ScriptedDialogs serves the program while
 * it lives. Each question is recorded first and then answered by a hook if one is set, else by the
 * front of its queue, else by a default.
 */
#include "support/scripted_dialogs.h"

namespace kyvor::test {

ScriptedDialogs::ScriptedDialogs() { SetDialogs(this); }
ScriptedDialogs::~ScriptedDialogs() { SetDialogs(nullptr); }

// The question is pushed before any answer, so a hook sees it as messages().back(). A hook set
// with onMessage wins over queued answers, which then stay unused. With the queue empty, a Yes/No
// box gets Yes and a box with neither Ok nor Yes gets Cancel.
MsgResult ScriptedDialogs::messageBox(const std::string& text, const std::string& caption,
                                      MsgIcon icon, unsigned buttons) {
  messages_.push_back({text, caption, icon, buttons});
  if (onMessage_) return onMessage_(messages_.back());
  if (!answers_.empty()) {
    MsgResult r = answers_.front();
    answers_.pop_front();
    return r;
  }
  if (buttons & MbOk) return MsgResult::Ok;
  if (buttons & MbYes) return MsgResult::Yes;
  return MsgResult::Cancel;
}

// Shared by both file dialogs. The count and the hook come before the queue is read, so a hook can
// still queue the answer this dialog takes. A queued std::nullopt and an empty queue both cancel.
std::optional<std::string> ScriptedDialogs::nextFile() {
  ++fileDialogs_;
  if (onFileDialog_) onFileDialog_();
  if (files_.empty()) return std::nullopt;
  auto r = files_.front();
  files_.pop_front();
  return r;
}

std::optional<std::string> ScriptedDialogs::openFileName(const std::string& caption,
                                                         const std::string& startPath,
                                                         const std::string& filter) {
  fileCaptions_.push_back(caption);
  lastFilter_ = filter;
  lastStartPath_ = startPath;
  return nextFile();
}

std::optional<std::string> ScriptedDialogs::saveFileName(const std::string& caption,
                                                         const std::string& startPath,
                                                         const std::string& filter,
                                                         OverwriteQuestion question) {
  fileCaptions_.push_back(caption);
  lastFilter_ = filter;
  lastStartPath_ = startPath;
  lastOverwrite_ = question;
  return nextFile();
}

// The caption, prompt and initial text are not recorded; only the queued answer decides.
std::optional<std::string> ScriptedDialogs::inputText(const std::string&, const std::string&,
                                                      const std::string&) {
  if (inputs_.empty()) return std::nullopt;
  auto r = inputs_.front();
  inputs_.pop_front();
  return r;
}

// The count grows even when the dialog is cancelled.
std::optional<TEditorFont> ScriptedDialogs::chooseFont(const TEditorFont&) {
  ++fontDialogs_;
  if (fonts_.empty()) return std::nullopt;
  auto r = fonts_.front();
  fonts_.pop_front();
  return r;
}

std::vector<std::string> ScriptedDialogs::messageTexts() const {
  std::vector<std::string> out;
  for (const auto& m : messages_) out.push_back(m.text);
  return out;
}

}  // namespace kyvor::test
