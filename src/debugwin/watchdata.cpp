/*
 * Keeps the watch settings in one file-wide instance, builds the all-symbols table from the
 * model's symbol list, and moves rows between it and the watched list, marking them "A" or "R".
 * Every change of either list goes through changed(), which raises the revision and calls
 * OnChanged. Value texts read registers from the model, and long hex strings become decimal
 * through exact base-10^9 arithmetic. The ".pro" file is written from the all-symbols table, read
 * back as lines, and applied through MakeWatchEdit and ApplyWatchRecord, so Init must run first or
 * ApplyWatchFile finds no row.
 */
#include "debugwin/watchdata.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/containers.h"
#include "base/numbers.h"
#include "base/outputfile.h"
#include "debugwin/ramdata.h"
#include "engine/ky_up.h"

namespace kyvor {

namespace {

// Returned by reference from WatchSettings, so every reader sees the same values;
// ResetWatchSettings restores the defaults.
TWatchSettings g_settings;

std::string Hex(int32_t value, int width) { return IntToHexPad(value, uint16_t(width)); }

// Data symbols are recognised by either case of the kind letter.
bool IsDataKind(const std::string& type) { return type == "D" || type == "d"; }

}  // namespace

TWatchSettings& WatchSettings() { return g_settings; }
void ResetWatchSettings() { g_settings = TWatchSettings{}; }

std::string WatchFileName(const std::string& mainFile) {
  // A project's watch file wins; otherwise the name is derived from the main file.
  return !g_settings.WatchListFileName.empty() ? g_settings.WatchListFileName
                                               : OutputFileNameOf(mainFile, OutWatchFile);
}

std::string WatchFileName() { return WatchFileName(OutputFileName(OutMainFile)); }

const char* WatchFormatName(int format) {
  static const char* const kNames[4] = {"Hex(H --> L)", "Hex(L --> H)", "Dec(H --> L)",
                                        "Dec(L --> H)"};
  // Out-of-range formats are clamped, so -1 gives the first name and 7 the last.
  return kNames[std::clamp(format, 0, 3)];
}

std::string HexToDecimal(const std::string& hex) {
  // Base 10^9 limbs, least significant first: exact for any length.
  std::vector<uint32_t> limbs{0};
  for (char c : hex) {
    // Characters that are not hex digits get -1 and are skipped, so "1F-2" reads as "1F2".
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                  : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                              : -1;
    if (d < 0) continue;
    // The whole number is multiplied by 16 and the digit added, limb by limb, each limb's overflow
    // carried into the next; "FF" gives {15} after the first digit, then 15*16+15 = 255.
    uint64_t carry = uint64_t(d);
    for (uint32_t& limb : limbs) {
      const uint64_t v = uint64_t(limb) * 16 + carry;
      limb = uint32_t(v % 1000000000u);
      carry = v / 1000000000u;
    }
    // A carry out of the top limb becomes a new, higher limb.
    if (carry) limbs.push_back(uint32_t(carry));
  }
  // The top limb is written unpadded and every lower limb as nine digits, so limbs {5, 1} (least
  // first) give "1000000005"; empty input leaves {0} and gives "0".
  std::string out = std::to_string(limbs.back());
  for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
    char part[16];
    std::snprintf(part, sizeof part, "%09u", *it);
    out += part;
  }
  return out;
}

TWatchValue WatchValueOf(const TKy_UP& up, const TWatchRecord& row, int format) {
  TWatchValue v;
  if (row.IsBitWatch()) {
    // A bit watch keeps the referenced address in Length (hex) and the bit number in Type
    // (decimal); & 7 keeps the bit within the byte, so bit 9 reads bit 1.
    const int address = HexStrToInt(row.Length);
    const int bit = DecStrToInt(row.Type) & 7;
    v.Value = (up.ReadRegister(address) >> bit) & 1 ? "1" : "0";
    return v;
  }
  const int address = HexStrToInt(row.Addr);
  if (IsDataKind(row.Type)) {
    // Length is the byte count in hex, so "0A" reads ten registers upward from Addr.
    const int n = HexStrToInt(row.Length);
    std::string text;
    for (int k = 0; k < n; ++k) {
      const std::string byte = Hex(up.ReadRegister(address + k), 2);
      // Formats 0 and 2 put the highest address first.
      text = (format == 0 || format == 2) ? byte + text : text + byte;
    }
    // Formats 2 and 3 convert the assembled hex text; bytes 00 then 01 in H --> L order give
    // "0100", shown as "256".
    v.Value = format >= 2 ? HexToDecimal(text) : text;
    return v;
  }
  // Any other kind shows the single register at Addr as two hex digits and eight binary digits.
  const int byte = up.ReadRegister(address);
  v.Value = Hex(byte, 2);
  v.Binary = IntToBinPad(byte, 8);
  return v;
}

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

void TWatchTable::Init(const TKy_UP& up) {
  all_.clear();
  watches_.clear();
  // Symbol indexes run from 1 to SymbolCount; empty entries are skipped.
  for (int32_t i = 1; i <= up.SymbolCount(); ++i) {
    const TSymDefRecord* s = up.SymbolAt(i);
    if (!s) continue;
    TWatchRecord r;
    r.Name = s->Name;
    // Each row starts normal (Reserve "0") and unwatched ("R"), with the address as three hex
    // digits, the byte count (Aux) as two, and the kind letter as Type.
    r.Addr = Hex(up.SymbolAddress(s->Name), 3);
    r.Reserve = "0";
    r.Length = Hex(s->Aux, 2);
    r.Type = std::string(1, s->Kind);
    r.Mark = "R";
    all_.push_back(r);
  }
  changed();
}

void TWatchTable::Clear() {
  all_.clear();
  watches_.clear();
  changed();
}

void TWatchTable::changed() {
  ++revision_;
  if (OnChanged) OnChanged();
}

TWatchRecord* TWatchTable::row(const std::string& name) {
  // Exact-name linear search; when names repeat, the first row wins.
  for (auto& r : all_)
    if (r.Name == name) return &r;
  return nullptr;
}

const TWatchRecord* TWatchTable::Row(const std::string& name) const {
  // The const lookup reuses the non-const search and hands the row out as const.
  return const_cast<TWatchTable*>(this)->row(name);
}

int TWatchTable::WatchIndex(const std::string& name) const {
  for (std::size_t i = 0; i < watches_.size(); ++i)
    if (watches_[i].Name == name) return int(i);
  return -1;
}

bool TWatchTable::AddWatch(const std::string& name) {
  TWatchRecord* r = row(name);
  if (!r || WatchIndex(name) >= 0) return false;
  // The row is marked before it is copied, so the watch copy carries "A" too; a normal watch drops
  // its RefSymbol.
  r->Mark = "A";
  TWatchRecord w = *r;
  if (!w.IsBitWatch()) w.RefSymbol.clear();
  watches_.push_back(w);
  changed();
  return true;
}

bool TWatchTable::RemoveWatch(const std::string& name) {
  TWatchRecord* r = row(name);
  // A change is reported only when a mark went back to "R" or a watch was removed.
  const bool marked = r && r->Mark != "R";
  if (r) r->Mark = "R";
  const int i = WatchIndex(name);
  if (i >= 0) watches_.erase(watches_.begin() + i);
  if (marked || i >= 0) changed();
  return i >= 0;
}

void TWatchTable::ClearAllWatches() {
  // With nothing watched, no mark changes and no change is reported.
  if (watches_.empty()) return;
  for (const TWatchRecord& w : watches_)
    if (TWatchRecord* r = row(w.Name)) r->Mark = "R";
  watches_.clear();
  changed();
}

int TWatchTable::ApplyWatchRecord(const TWatchRecord& record) {
  TWatchRecord* r = row(record.Name);
  // An unknown name returns 0 without raising a change.
  if (!r) return 0;
  const bool markChanged = r->Mark != record.Mark;
  auto copy = [&record](TWatchRecord& to) {
    to.Addr = record.Addr;
    to.Value = record.Value;
    to.RefSymbol = record.RefSymbol;
    to.Reserve = record.Reserve;
    // Length and Type are copied only for a bit watch, so a normal record keeps the row's byte
    // count and kind letter.
    if (record.IsBitWatch()) {
      to.Length = record.Length;
      to.Type = record.Type;
    }
  };
  copy(*r);
  r->Mark = record.Mark;
  int change = 0;
  // When the mark flips, the watch list is left as it is; the caller turns +1 or -1 into AddWatch
  // or RemoveWatch, as ApplyWatchFile does.
  if (markChanged) {
    change = record.Mark == "A" ? 1 : -1;
  } else if (const int i = WatchIndex(record.Name); i >= 0) {
    copy(watches_[std::size_t(i)]);
  }
  // Raised even when no field actually differed.
  changed();
  return change;
}

void TWatchTable::ClearAllProperties() {
  bool any = false;
  auto clear = [&any](TWatchRecord& r) {
    // Only rows whose Reserve is exactly "1" are reset; Type is read as hex and written back as
    // three digits, so "12" gives Addr "012".
    if (r.Reserve != "1") return;
    r.Addr = Hex(HexStrToInt(r.Type), 3);
    r.Reserve = "0";
    any = true;
  };
  for (auto& r : all_) clear(r);
  for (auto& r : watches_) clear(r);
  if (any) changed();
}

// ---------------------------------------------------------------------------
// The edit dialog's record
// ---------------------------------------------------------------------------

std::string NumericReference(int32_t address) { return "0" + IntToHexStr(address) + "H"; }

TWatchEditView WatchEditViewOf(const TWatchRecord& record) {
  TWatchEditView v;
  // Any Reserve other than "0" opens bit mode; a missing symbol name falls back to the Length
  // address, so Length "40" shows as "040H".
  if (record.Reserve != "0") {
    v.BitMode = true;
    v.Value = Hex(HexStrToInt(record.Type), 3);
    v.Reference = !record.RefSymbol.empty() ? record.RefSymbol
                                            : NumericReference(HexStrToInt(record.Length));
  } else {
    v.Value = record.Addr;
    v.Reference = "000";
  }
  return v;
}

bool MakeWatchEdit(const TKy_UP& up, const TWatchRecord& loaded, const std::string& name,
                   const std::string& value, bool bitMode, const std::string& reference,
                   const std::string& mark, TWatchRecord& out) {
  // Fields the dialog does not edit carry over from the loaded record, and in normal mode
  // RefSymbol, Length and Type stay as loaded.
  out = loaded;
  out.Name = name;
  out.Mark = mark;
  if (!bitMode) {
    out.Addr = value;
    out.Reserve = "0";
    return true;
  }
  // A symbol of that name first, so that a name that reads as a number
  // ("FEEDH") still means the symbol; otherwise a number.
  int32_t address = up.SymbolAddress(reference);
  // A negative address means no symbol has that name.
  const bool byName = address >= 0;
  if (!byName && !ParseNumber(reference, address)) return false;
  out.Reserve = "1";
  out.RefSymbol = byName ? reference : std::string();
  char buf[32];
  // Length becomes the address in lower-case hex without padding, Type the bit number in decimal,
  // and Addr the padded address followed by "[bit]", e.g. "[7]".
  std::snprintf(buf, sizeof buf, "%x", unsigned(address));
  out.Length = buf;
  out.Type = std::to_string(HexStrToInt(value));
  out.Addr = Hex(address, 3) + "[" + out.Type + "]";
  return true;
}

// ---------------------------------------------------------------------------
// Properties file
// ---------------------------------------------------------------------------

bool SaveWatchFile(const std::string& path, const TWatchTable& table) {
  // Opened binary and truncated so that each line ends in exactly CR LF.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const TWatchRecord& r : table.All()) {
    out << r.Reserve << ' ' << r.Name << ' ' << r.Mark << ' ';
    // Bit watches add the reference (the symbol name, else Length) and the bit; every field, the
    // last too, is followed by a blank, as Fields expects.
    if (r.Reserve != "0")
      out << (r.RefSymbol.empty() ? r.Length : r.RefSymbol) << ' ' << r.Type << ' ';
    out << "\r\n";
  }
  return bool(out);
}

bool CopyWatchFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  // Copying a file onto itself counts as done; errors go to `ec` instead of being thrown.
  if (FileExists(from)) {
    if (std::filesystem::equivalent(from, to, ec)) return true;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                      ec);
  }
  // None to take: the list starts empty.
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  return bool(out);
}

namespace {
// The fields of a line: each counts only when a blank follows it.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f;
  std::size_t at = 0;
  // Text after the last blank is dropped, so "0 A R" yields only "0" and "A".
  for (std::size_t blank; (blank = line.find(' ', at)) != std::string::npos; at = blank + 1)
    f.push_back(line.substr(at, blank - at));
  return f;
}
}  // namespace

bool ReadWatchFile(const std::string& path, std::vector<TWatchPropertyLine>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  lines.clear();
  std::string line;
  while (std::getline(in, line)) {
    // The CR of a CR LF ending is removed before the line is split.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto f = Fields(line);
    if (f.size() < 3) continue;
    // Lines with fewer than three fields are dropped; each kept field is cut to 32 or 64
    // characters.
    TWatchPropertyLine p{f[0].substr(0, 32), f[1].substr(0, 64), f[2].substr(0, 32), "", ""};
    if (p.Reserve != "0") {
      // A bit line without both reference and bit is dropped.
      if (f.size() < 5) continue;
      p.Reference = f[3].substr(0, 64);
      p.Bit = f[4].substr(0, 32);
    }
    lines.push_back(p);
  }
  // True even when no line survives.
  return true;
}

void ApplyWatchFile(const TKy_UP& up, const std::vector<TWatchPropertyLine>& lines,
                    TWatchTable& table) {
  for (const TWatchPropertyLine& line : lines) {
    const TWatchRecord* row = table.Row(line.Name);
    // Lines naming a symbol absent from the table are skipped.
    if (!row) continue;
    // The edit dialog's steps: the property set, then applied with its mark.
    TWatchRecord loaded;
    loaded.Name = line.Name;
    loaded.Reserve = line.Reserve;
    loaded.Mark = line.Mark;
    loaded.Addr = "000";
    const bool bit = line.Reserve != "0";
    // The value the dialog would show: the row's Type when it is a bit watch, else its Addr.
    const std::string value = row->Reserve != "0" ? row->Type : row->Addr;
    std::string reference = "000";
    if (bit) {
      // A numeric reference is read as hex unless a symbol has that name.
      reference = up.SymbolAddress(line.Reference) >= 0
                      ? line.Reference
                      : NumericReference(HexStrToInt(line.Reference));
    }
    TWatchRecord edited;
    const std::string shown = bit ? Hex(HexStrToInt(value), 3) : value;
    // A reference that is neither a symbol nor a number leaves the row untouched.
    if (MakeWatchEdit(up, loaded, line.Name, shown, bit, reference, line.Mark, edited)) {
      const int change = table.ApplyWatchRecord(edited);
      // The mark's change moves the name into or out of the watch list.
      if (change > 0) table.AddWatch(line.Name);
      if (change < 0) table.RemoveWatch(line.Name);
    }
  }
}

void LabelDataSymbols(const TKy_UP& up, TRamMarks& marks, uint32_t markColour) {
  for (int32_t i = 1; i <= up.SymbolCount(); ++i) {
    const TSymDefRecord* s = up.SymbolAt(i);
    if (!s || (s->Kind != 'D' && s->Kind != 'd')) continue;
    const int address = up.SymbolAddress(s->Name);
    // Symbols whose address lies outside the marks' range are skipped.
    if (!TRamMarks::Valid(address)) continue;
    marks.SetMark(address, markColour);
    // A symbol of fewer than two bytes gets its plain name as hint.
    if (s->Aux < 2) {
      marks.SetHint(address, s->Name);
      continue;
    }
    // The hints end with the last data address.
    for (int k = 0; k < s->Aux && TRamMarks::Valid(address + k); ++k)
      marks.SetHint(address + k, s->Name + "[" + std::to_string(k) + "]");
  }
}

}  // namespace kyvor
