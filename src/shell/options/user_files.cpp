/*
 * Picks where user files go: the program folder when no user folder is given or the program folder
 * is writable, otherwise the user folder, created if missing.
 */
#include "shell/options/user_files.h"

#include <unistd.h>

#include <QDir>
#include <QStandardPaths>

namespace kyvor {

namespace {

bool FolderWritable(const std::string& folder) {
  // An empty folder name means the current working directory, so "." is tested.
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

}  // namespace

std::string UserFileFolder(const std::string& programFolder, const std::string& userFolder) {
  if (userFolder.empty() || FolderWritable(programFolder)) return programFolder;
  QDir().mkpath(QString::fromStdString(userFolder));
  return userFolder;
}

std::string UserConfigFolder() {
  std::string folder =
      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString();
  // A trailing '/' is added so a file name can be appended directly; an empty result stays empty.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace kyvor
