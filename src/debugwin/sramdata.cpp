/*
 * Turns the register change log into CSV text and back, and into assembly patch lines. The patch
 * lines go either into a file of their own or into a source file after a given line. AddInProgram
 * carries the bank register state from one entry to the next, so SramPatchLines must walk entries
 * from 1 upward. Files are written with CR LF line endings. A source file is rewritten through a
 * work file that then replaces it by rename.
 */
#include "debugwin/sramdata.h"

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/numbers.h"

namespace kyvor {

namespace {

// Zero-pads to `digits`; a longer value is printed whole, not cut.
std::string Hex(unsigned v, int digits) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*X", digits, v);
  return b;
}

// Pads with blanks only; a longer string is returned whole.
std::string PadRight(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string WithoutBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

// A field that is empty once blanks are removed fails before ParseNumber is called.
bool ReadHexField(const std::string& field, int32_t& value) {
  const std::string text = WithoutBlanks(field);
  return !text.empty() && ParseNumber("0" + text, value);
}

}  // namespace

std::string SramCsvHeader() {
  return "Item, Name                            , Address, Last Data, Before Data";
}

std::string SramCsvLine(int item, const TRegChange& c) {
  // Example: item 3, name "PORTA", address 0x0105, new 0x1F, old 0 gives "3   , PORTA" padded to
  // 32, then ", 0105h  , 1Fh      , 00h".
  return PadRight(std::to_string(item), 4) + ", " + PadRight(c.Name, 32) + ", " +
         PadRight(Hex(unsigned(c.Address) & 0xFFFF, 4) + "h", 7) + ", " +
         PadRight(Hex(c.NewValue, 2) + "h", 9) + ", " + Hex(c.OldValue, 2) + "h";
}

bool WriteSramCsv(const std::string& path, const TRegRecord& log) {
  std::vector<std::string> lines{SramCsvHeader()};
  for (int32_t i = 1; i <= log.Count(); ++i) lines.push_back(SramCsvLine(i, *log.Item(i)));
  return WriteTextLines(path, lines);
}

TSramLoad ReadSramCsv(const std::string& path, TRegRecord& log, bool eachWrite) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return TSramLoad::CannotOpen;
  std::string line;
  // The first line is dropped unchecked; a file with only a header returns Loaded and adds
  // nothing.
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    // Checked before each following line, so a full log with any line still left, even a blank
    // one, returns BufferFull.
    if (log.Count() >= TRegRecord::kCapacity) return TSramLoad::BufferFull;
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string f;
    while (std::getline(ss, f, ',')) fields.push_back(f);
    // Lines with fewer than five comma-separated fields are skipped; fields after the fifth are
    // ignored.
    if (fields.size() < 5) continue;
    int32_t address = 0, last = 0, before = 0;
    if (!ReadHexField(fields[2], address) || !ReadHexField(fields[3], last) ||
        !ReadHexField(fields[4], before))
      continue;
    // Removing blanks strips the padding from the name; the two values keep only their low byte.
    log.Record(WithoutBlanks(fields[1]), address, uint8_t(last), uint8_t(before), eachWrite);
  }
  return TSramLoad::Loaded;
}

bool CheckAddrBeen(const TRegRecord& log, int32_t address, int n) {
  // Only entries 1..n are searched, so AddInProgram can ask whether the address was written before
  // entry i.
  for (int i = 1; i <= n && i <= log.Count(); ++i)
    if (log.Item(i)->Address == address) return true;
  return false;
}

int AddInProgram(const TRegRecord& log, int i, int& bankState, int coreVariant,
                 std::array<std::string, 3>& lines) {
  const TRegChange* c = log.Item(i);
  if (!c) return 0;
  const int a = c->Address;
  const unsigned nv = c->NewValue;
  // The bits the write changed.
  const unsigned diff = nv ^ c->OldValue;
  // Example: address 0x0105 is in bank 1.
  const int bank = a >> 8;
  const std::string addr4 = Hex(unsigned(a) & 0xFFFF, 4);
  const bool named = !c->Name.empty();
  int count = 0;
  int d = 0;
  // Only core variant 0 uses the bank register for an address outside bank 0 (d = 1). LBSR is
  // written only when the bank differs from the state left by the earlier entries.
  if (coreVariant == 0 && bank != 0) {
    d = 1;
    if (bank != bankState) {
      lines[size_t(count++)] =
          "       LBSR    " + std::to_string(bank) + (named ? "   ; LBSR   " + c->Name : "");
      bankState = bank;
    }
  }
  const std::string where = d == 0 ? "ACCE" : "BANK";
  // Example: old 0x10 and new 0x18 at an address written before give diff 0x08, so k = 3; bit 3 of
  // the new value is 1, which gives "BSF 0105h, 3, 1" under variant 0.
  if (i > 1 && std::popcount(diff) == 1 && CheckAddrBeen(log, a, i - 1)) {
    const int k = std::countr_zero(diff);
    const char* op = (nv >> k) & 1 ? "BSF" : "BCF";
    std::string l = std::string("       ") + op + "     " + addr4 + "h, " + std::to_string(k) +
                    ", " + std::to_string(d);
    if (named)
      l += std::string("   ; ") + op + "   " + c->Name + ", " + std::to_string(k) + ", " + where;
    lines[size_t(count++)] = l;
    return count;
  }
  // Three hex digits, so 0x1F gives "01Fh". At most LBSR, MVL and MVF are written, which fits the
  // three slots.
  lines[size_t(count++)] = "       MVL     " + Hex(nv, 3) + "h";
  std::string l = "       MVF     " + addr4 + "h, 1, " + std::to_string(d);
  if (named) l += "   ; MVF   " + c->Name + ", F, " + where;
  lines[size_t(count++)] = l;
  return count;
}

std::vector<std::string> SramPatchLines(const TRegRecord& log, int coreVariant) {
  std::vector<std::string> out;
  int bank = 0;
  std::array<std::string, 3> lines;
  for (int32_t i = 1; i <= log.Count(); ++i) {
    const int n = AddInProgram(log, i, bank, coreVariant, lines);
    for (int k = 0; k < n; ++k) out.push_back(lines[size_t(k)]);
  }
  return out;
}

bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const std::string& l : lines) out << l << "\r\n";
  // Closing flushes the stream, so a failed write of the last data shows up in fail().
  out.close();
  return !out.fail();
}

TInsertLines InsertLinesAfter(const std::string& path, int after,
                              const std::vector<std::string>& lines, const std::string& workPath) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return TInsertLines::CannotRead;
  std::stringstream all;
  all << in.rdbuf();
  in.close();
  const std::string text = all.str();
  const size_t firstBreak = text.find('\n');
  // The line ending is taken from the first line break only; a file without a break gets "\n".
  const std::string eol =
      (firstBreak != std::string::npos && firstBreak > 0 && text[firstBreak - 1] == '\r') ? "\r\n"
                                                                                          : "\n";
  // The end of line `after` (just past its line break).
  size_t cut = 0;
  // Example: after = 2 and "a\r\nb\r\nc" give a cut just past the second "\n". An `after` larger
  // than the line count puts the cut at the end.
  for (int n = 0; n < after && cut < text.size(); ++n) {
    const size_t br = text.find('\n', cut);
    cut = br == std::string::npos ? text.size() : br + 1;
  }
  std::string head = text.substr(0, cut);
  // When the cut is at the end of a file that lacks its last break, a break is added so that the
  // patch starts on a line of its own.
  if (!head.empty() && head.back() != '\n') head += eol;  // a last line without its break
  std::string patch;
  for (const std::string& l : lines) patch += l + eol;
  {
    std::ofstream out(workPath, std::ios::binary | std::ios::trunc);
    if (!out) return TInsertLines::CannotWrite;
    out << head << patch << text.substr(cut);
    // The work file is closed inside this block before the rename.
    out.close();
    if (out.fail()) return TInsertLines::CannotWrite;
  }
  std::error_code ec;
  std::filesystem::rename(workPath, path, ec);
  if (ec) {
    // When the rename fails the work file is removed and the original file stays as it was.
    std::filesystem::remove(workPath, ec);
    return TInsertLines::CannotWrite;
  }
  return TInsertLines::Done;
}

}  // namespace kyvor
