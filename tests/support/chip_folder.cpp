/*
 * Gives chip-loader tests a scratch program folder with an INCLUDE subfolder, writes list and chip
 * files into it, and resets or drives the loader's shared chip state. LoadChipLines and
 * SelectListedChip depend on the list read last by ReadChipList, so the files must be written
 * before the list is read.
 */
#include "support/chip_folder.h"

#include <sys/fsuid.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace kyvor::test {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() : root_(MakeTempFolder("kyvor-chip")) {
  // The INCLUDE subfolder exists from the start, so the writers need not create it before opening
  // a file there.
  fs::create_directories(root_ / "INCLUDE");
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

void ScratchFolder::writeInclude(const std::string& name,
                                 const std::vector<std::string>& lines) const {
  std::string bytes;
  // Every line, the last one too, ends in CR LF; for example {"A","B"} becomes "A\r\nB\r\n".
  for (const auto& l : lines) bytes += l + "\r\n";
  writeIncludeBytes(name, bytes);
}

void ScratchFolder::writeIncludeBytes(const std::string& name, const std::string& bytes) const {
  std::ofstream out(root_ / "INCLUDE" / name, std::ios::binary);
  out << bytes;
}

void ScratchFolder::makeUnreadable(const std::string& name) const {
  using P = fs::perms;
  const P pass = P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec;
  // Both folders are opened to group and others before the file loses all its permissions, so
  // another user can reach the file but not read it.
  fs::permissions(root_, pass);
  fs::permissions(root_ / "INCLUDE", pass);
  fs::permissions(root_ / "INCLUDE" / name, P::none);
}

namespace {
constexpr uid_t kNobody = 65534;
}

ReadingAsAUser::ReadingAsAUser() {
  if (geteuid() != 0) return;
  setfsuid(kNobody);
  // setfsuid returns the previous file-system uid, so a second call with -1, which changes
  // nothing, tells whether the first switch took; only then does the destructor switch back to 0.
  switched_ = setfsuid(static_cast<uid_t>(-1)) == kNobody;
}

ReadingAsAUser::~ReadingAsAUser() {
  if (switched_) setfsuid(0);
}

void ResetChipState() {
  ResetChipConfig();
  ResetRegisterLists();
  SetChipLoadListener(nullptr);
}

std::string ShippedProgramFolder() { return std::string(KYVOR_DATA_DIR) + "/"; }

bool SelectListedChip(const std::string& name) {
  const auto& items = Chip().ChipListItems;
  int index = -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].find(name) != std::string::npos) index = int(i);
  if (index < 0) return false;
  Chip().ChipIndex = index;
  // A found entry whose load result is other than 1 still counts as a failure.
  return GetSELUP() == 1;
}

}  // namespace kyvor::test

namespace kyvor::test {

uint8_t LoadChipLines(const ScratchFolder& folder, const std::vector<std::string>& chipLines) {
  folder.writeInclude("KySel.INC", {"V1.0 test list", "CHIP.INC  TEST  CHIP"});
  folder.writeInclude("CHIP.INC", chipLines);
  ReadChipList(folder.program());
  Chip().ChipIndex = 0;
  return GetSELUP();
}

}  // namespace kyvor::test
