#pragma once
// Where the program keeps its user's files (Kymain.cfg and the window
// placement file): beside the program when its folder can be written, as
// for a program run from where it was built, else in the user's
// configuration folder, as for an installed program.
#include <string>

namespace kyvor {

// programFolder when it can be written (or when no userFolder is given),
// else userFolder, made when missing. Folders end in '/'; an empty
// programFolder is the current folder.
std::string UserFileFolder(const std::string& programFolder, const std::string& userFolder);

// The user's configuration folder of the program, ~/.config/Kyvor-IDE/ (with
// its trailing '/'); empty when the system names none.
std::string UserConfigFolder();

}  // namespace kyvor
