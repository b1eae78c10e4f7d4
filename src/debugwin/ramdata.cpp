/*
 * Keeps the RAM window's per-address marks and hints, makes the grid's cell texts, and saves and
 * loads the ".ram" file. Saving reads the target through the chip's memory map and writes the
 * value lines followed by the mark lines. Loading takes two calls: ReadRamFile parses the file
 * into a TRamFileContent without touching the target, then ApplyRamFile writes those values into
 * the target and copies the marks. Every per-address access is bounded by Valid or
 * kRamAddressCount, so an address outside that range is ignored.
 */
#include "debugwin/ramdata.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/modes.h"
#include "chip/chipconfig.h"
#include "engine/ky_up.h"

namespace kyvor {

void TRamMarks::SetMark(int address, uint32_t colour) {
  if (!Valid(address)) return;
  MarkFlag[std::size_t(address)] = 1;
  MarkColour[std::size_t(address)] = colour;
}

// Clears only the flag; the colour stays stored for the address.
void TRamMarks::ResetMark(int address) {
  if (Valid(address)) MarkFlag[std::size_t(address)] = 0;
}

// Only the flags are cleared; colours and hints stay as they are.
void TRamMarks::ResetAllMarks() { MarkFlag.fill(0); }

void TRamMarks::SetHint(int address, const std::string& text) {
  if (!Valid(address)) return;
  HintText[std::size_t(address)] = text;
  HintFlag[std::size_t(address)] = text.empty() ? 0 : 1;
}

void TRamMarks::ResetAllHints() {
  for (auto& t : HintText) t.clear();
  HintFlag.fill(0);
}

// Bank 0 always counts, because `highest` starts at 0 and the loop starts at bank 1; a bank counts
// when its Start is below its End. Example: banks 1 and 3 defined and bank 2 empty gives highest 3
// and (3 + 1) * 256 = 1024 values.
int RamFileValueCount() {
  const auto& banks = Chip().RamBankRanges;
  int highest = 0;
  for (int n = 1; n < kRamBankCount; ++n)
    if (banks[std::size_t(n)].Start < banks[std::size_t(n)].End) highest = n;
  return (highest + 1) * 256;
}

namespace {

// Only the low byte is printed, so a 16-bit value such as a PC of 0x1234 gives "34"; four chars
// hold the two digits and the terminator.
std::string Hex2(unsigned v) {
  char b[4];
  std::snprintf(b, sizeof b, "%02X", v & 0xFF);
  return b;
}

// The chip's implemented-bit mask for the address, or 0 outside 0..kRamAddressCount-1, which
// callers treat as an address the chip does not implement.
uint8_t MapOf(int address) {
  return TRamMarks::Valid(address) ? Chip().DataMemoryMap[std::size_t(address)] : 0;
}

// One line without its end (CR LF or LF); false at the end of the file.
bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

uint8_t ImplementedBits(const TKy_UP& up, int address) {
  // Example: a mask of 0x1F and a register read of 0xFF give 0x1F.
  return up.ReadRegister(address) & MapOf(address);
}

std::string RamCellText(const TKy_UP& up, int address) {
  if (IsIndirectRegister(address)) return "=";
  // This check comes before the map check, so 26 and 27 show the PC even where the chip maps
  // nothing. PC 0x1234 gives "12" at 26 and "34" at 27.
  if (Modes().SimulatorMode == 1 && (address == 26 || address == 27))
    return Hex2(address == 26 ? up.GetPC() >> 8 : up.GetPC());
  if (MapOf(address) == 0) return "-";
  return Hex2(ImplementedBits(up, address));
}

bool SaveRamFile(const std::string& path, const TKy_UP& up, const TRamMarks& marks) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const int n = RamFileValueCount();
  for (int a = 0; a < n; ++a)
    out << (MapOf(a) != 0 ? Hex2(ImplementedBits(up, a)) : std::string("-")) << "\r\n";
  for (int a = 0; a < n; ++a) {
    const std::size_t i = std::size_t(a);
    char flags[16];
    // Mark 1 and hint 0 give " 1 0"; ReadRamFile reads this back as two integers.
    std::snprintf(flags, sizeof flags, "%2d%2d", int(marks.MarkFlag[i]), int(marks.HintFlag[i]));
    out << flags << "\r\n" << marks.MarkColour[i] << "\r\n" << marks.HintText[i] << "\r\n";
  }
  return bool(out);
}

bool ReadRamFile(const std::string& path, int count, TRamFileContent& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Resets the content so that nothing from an earlier read stays.
  content = TRamFileContent{};
  std::string line;
  // A file with fewer lines leaves Values shorter than `count`, and the mark loop below then finds
  // nothing left to read.
  for (int a = 0; a < count && ReadLine(in, line); ++a) {
    if (line == "-" || line.empty()) {
      content.Values.emplace_back();
    } else {
      unsigned v = 0;
      // Text that is not hex leaves v at 0; anything above 0xFF keeps only its low byte through
      // the cast.
      std::istringstream(line) >> std::hex >> v;
      content.Values.emplace_back(uint8_t(v));
    }
  }
  for (int a = 0; a < count && a < kRamAddressCount; ++a) {
    std::string flags, colour, hint;
    if (!ReadLine(in, flags) || !ReadLine(in, colour) || !ReadLine(in, hint)) break;
    int mark = 0, hinted = 0;
    std::istringstream(flags) >> mark >> hinted;
    unsigned long c = 0;
    std::istringstream(colour) >> c;
    const std::size_t i = std::size_t(a);
    // Any flag value other than 1 is stored as 0.
    content.Marks.MarkFlag[i] = mark == 1 ? 1 : 0;
    content.Marks.MarkColour[i] = uint32_t(c);
    content.Marks.HintText[i] = hint;
    content.Marks.HintFlag[i] = hinted == 1 ? 1 : 0;
    // Counts only complete three-line groups, so ApplyRamFile leaves the marks of unread addresses
    // untouched.
    content.MarkEntries = a + 1;
  }
  return true;
}

void ApplyRamFile(const TRamFileContent& content, TKy_UP& up, TRamMarks& marks) {
  for (std::size_t a = 0; a < content.Values.size() && a < std::size_t(kRamAddressCount); ++a) {
    const int address = int(a);
    if (IsIndirectRegister(address) || !content.Values[a] || MapOf(address) == 0) continue;
    up.RestoreRegister(address, *content.Values[a]);
  }
  for (int a = 0; a < content.MarkEntries; ++a) {
    const std::size_t i = std::size_t(a);
    marks.MarkFlag[i] = content.Marks.MarkFlag[i];
    marks.MarkColour[i] = content.Marks.MarkColour[i];
    marks.HintText[i] = content.Marks.HintText[i];
    marks.HintFlag[i] = content.Marks.HintFlag[i];
  }
}

}  // namespace kyvor
