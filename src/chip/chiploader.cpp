/*
 * Reads chip description text files from the include folder into the shared chip configuration
 * returned by Chip(). Files are found by matching each path component without regard to letter
 * case, then read as lines that are upper-cased and split into fields. A line whose first operand
 * is a directive word such as #ROM opens a section, and each later line is routed by that section
 * to a Loader method that fills registers, RAM banks, peripheral fields or plain numbers. GetSELUP
 * drives a whole load: it resets part of the configuration, picks the selected chip's file from
 * the chip list, resets the rest, runs a Loader over every line, then adjusts views and options
 * and reports to the ChipLoadListener. Problems found while reading collect in LoadMessages and
 * appear together in one warning box.
 */
#include "chip/chiploader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <system_error>
#include <type_traits>

#include "base/big5.h"
#include "base/containers.h"
#include "base/dialogs.h"
#include "base/linerecord.h"
#include "base/numbers.h"
#include "base/options.h"
#include "chip/chipconfig.h"

namespace kyvor {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------

namespace {

// Lead bytes of a two-byte Big5 character fall in 0x81..0xFE; any byte below 0x81 stands alone.
bool IsBig5Lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The first max bytes of text, never ending in the middle of a Big5 character.
std::string CutBig5(const std::string& text, std::size_t max) {
  // Text that already fits is returned unchanged, so only longer text walks the bytes.
  if (text.size() <= max) return text;
  std::size_t i = 0;
  while (i < max) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A lead byte takes its trail byte with it, except as the very last byte of the text, where it
    // counts as one byte.
    const std::size_t step = (IsBig5Lead(c) && i + 1 < text.size()) ? 2 : 1;
    // A pair that would cross max is left out whole. With max 3 and two two-byte characters, i
    // goes 0 to 2, then 2+2 > 3 stops it, so 2 bytes are kept.
    if (i + step > max) break;
    i += step;
  }
  return text.substr(0, i);
}

std::string CutPlain(const std::string& text, std::size_t max) {
  // Cuts at a byte count with no regard to Big5 pairs; it suits names that are plain ASCII or
  // fixed-width fields.
  return text.size() <= max ? text : text.substr(0, max);
}

// Lines of a file's bytes; CR LF and LF both end a line, the bytes of a line
// are kept as they are.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  // Binary mode keeps CR bytes, so the CR LF handling below sees them on every platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The whole file is read into memory before splitting, so very large files cost their full size.
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a hard stream error fails; reaching end of file is the normal way this read ends.
  if (in.bad()) return false;
  lines.clear();
  std::size_t start = 0;
  // An empty file gives no lines at all, and a final LF does not add an empty last line because
  // start then equals the size.
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    // Only one CR right before the LF is removed; a CR inside a line stays part of it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

bool IsRegularFile(const fs::path& p) {
  // The error_code overload makes a missing path or an unreadable folder simply count as not a
  // regular file instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Used in warnings so addresses read as hexadecimal with an H suffix.
std::string HexText(int32_t v) { return IntToHexStr(v) + "H"; }

// The word count a "#ROM" size gives: a negative size is invalid, and sizes
// below one page (256 words) stand for the default.
bool RomSizeGivesDefault(int32_t n) { return n < 256; }
// The program words a "#ROM" size gives, within the simulator's program memory.
uint32_t RomWordsOf(int32_t n) {
  // Negative sizes fall here too, since they are below 256. For example 100 and -5 both give
  // kDefaultRomWords.
  if (RomSizeGivesDefault(n)) return kDefaultRomWords;
  // Sizes of a page or more are kept but capped, so 4096 gives 4096 unless kMaxRomWords is
  // smaller.
  return std::min(static_cast<uint32_t>(n), kMaxRomWords);
}

// A line prepared as the chip files are read: upper-cased, cut to 160
// characters and split by CutLIPara.
TLineRecord SplitChipLine(const std::string& line) {
  TLineRecord rec;
  InitLineRecord(rec);
  // Upper-casing comes before the cut to kLineTextMax bytes, so directive words compare in upper
  // case.
  const std::string upper = CutPlain(UpperAsciiBig5(line), kLineTextMax);
  // The work text and the line text both get the same upper-cased copy before CutLIPara splits the
  // record into fields.
  SetWorkText(rec, upper);
  SetLineText(rec, upper);
  CutLIPara(rec);
  return rec;
}

}  // namespace

std::string UpperAsciiBig5(const std::string& text) {
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    // A lead byte and the byte after it are skipped together, so only ASCII letters outside Big5
    // characters change case.
    if (IsBig5Lead(c)) {
      // A trail byte can have the value of a lower-case letter; upper-casing it would change the
      // character.
      ++i;  // the trail byte may be an ASCII letter: leave it
      continue;
    }
    if (c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string FindFileNoCase(const std::string& folder, const std::string& name) {
  // An empty name, or one made only of slashes, finds nothing and gives an empty path.
  if (name.empty()) return {};
  std::string rel = name;
  // Backslashes become slashes so names written with either separator split the same way.
  std::replace(rel.begin(), rel.end(), '\\', '/');
  // An empty folder means the current working folder.
  fs::path current = folder.empty() ? fs::path(".") : fs::path(folder);
  std::stringstream parts(rel);
  std::string part;
  std::vector<std::string> components;
  // Empty parts from doubled or leading slashes are dropped, so "/a//b" is looked up as a then b
  // under the folder.
  while (std::getline(parts, part, '/')) {
    if (!part.empty()) components.push_back(part);
  }
  if (components.empty()) return {};
  for (std::size_t k = 0; k < components.size(); ++k) {
    const bool last = (k + 1 == components.size());
    const std::string& comp = components[k];
    // Dot components are appended as they are, with no folder search, so ".." walks up from the
    // current place.
    if (comp == "." || comp == "..") {
      current /= comp;
      continue;
    }
    fs::path exact = current / comp;
    std::error_code ec;
    // The exact spelling is tried first; the last component must be a regular file and every
    // earlier one a folder.
    if (last ? IsRegularFile(exact) : fs::is_directory(exact, ec)) {
      current = exact;
      continue;
    }
    const std::string want = UpperAsciiBig5(comp);
    bool found = false;
    // Only when the exact spelling fails is the folder listed; a folder that cannot be listed ends
    // the search with no result.
    fs::directory_iterator it(current, ec);
    if (ec) return {};
    for (const auto& entry : it) {
      // Names compare after UpperAsciiBig5, so "chip.dat" finds "CHIP.DAT" or "Chip.Dat"; the
      // first match of the right kind in listing order wins.
      if (UpperAsciiBig5(entry.path().filename().string()) != want) continue;
      std::error_code ec2;
      if (last ? entry.is_regular_file(ec2) : entry.is_directory(ec2)) {
        current = entry.path();
        found = true;
        break;
      }
    }
    // Any component that matches nothing, by exact or case-free name, ends the search with an
    // empty result.
    if (!found) return {};
  }
  return current.string();
}

std::string FindIncludeFile(const std::string& name) {
  // Every include-folder lookup goes through here, so it depends on IncludeFolder having been set
  // by SetProgramFolder.
  return FindFileNoCase(Chip().IncludeFolder, name);
}

void SetProgramFolder(const std::string& programFolder) {
  std::string folder = programFolder;
  std::replace(folder.begin(), folder.end(), '\\', '/');
  // A trailing slash is added so "INCLUDE/" can be appended directly; an empty folder stays empty
  // and gives the relative "INCLUDE/".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  // The include folder's own letter case may differ on disk.
  std::string chosen = folder + "INCLUDE/";
  std::error_code ec;
  // The upper-case spelling is tried first; the folder is listed only when no folder of that exact
  // name exists.
  if (!fs::is_directory(chosen, ec)) {
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (!ec) {
      for (const auto& entry : it) {
        std::error_code ec2;
        if (entry.is_directory(ec2) &&
            UpperAsciiBig5(entry.path().filename().string()) == "INCLUDE") {
          chosen = folder + entry.path().filename().string() + "/";
          break;
        }
      }
    }
  }
  // When no such folder exists at all, the upper-case spelling is stored anyway, and later lookups
  // in it find nothing.
  Chip().IncludeFolder = chosen;
}

// ---------------------------------------------------------------------------
// Splitting and directive words
// ---------------------------------------------------------------------------

// Description lines: a quotation mark or a semicolon starts field 1; the
// words before it are fields 4 and on.
constexpr TSplitRule kDescriptionLineRule{"\";", " \t", false};

// Splits by the description-line rule; the last argument is passed as null.
void CutLIPara(TLineRecord& record) { SplitLineFields(record, kDescriptionLineRule, nullptr); }

namespace {
// Pairs a directive word with the section code that IsPseudo returns for it.
struct DirectiveWord {
  const char* word;
  uint16_t code;
};
// Codes are the table position plus one. Several range tests below rely on consecutive codes: RAM
// banks 0 to 4 are 7..11, banks 5 to 15 are 35..45, bit pages are 12..15 and the description
// sections are 22..27.
constexpr DirectiveWord kDirectives[] = {
    {"#PRODUCT", 1},       {"#COMPILER", 2},      {"#ID", 3},           {"#ROM", 4},
    {"#REG0", 5},          {"#REG1", 6},          {"#RAMBANK0", 7},     {"#RAMBANK1", 8},
    {"#RAMBANK2", 9},      {"#RAMBANK3", 10},     {"#RAMBANK4", 11},    {"#REGBIT", 12},
    {"#REGBIT1", 13},      {"#REGBIT2", 14},      {"#REGBIT3", 15},     {"#REGBYTE", 16},
    {"#REGWORD", 17},      {"#REG3BYTE", 18},     {"#STACK", 19},       {"#SBMADDR", 20},
    {"#SIMIC", 21},        {"#REGBITSTR", 22},    {"#REGBYTESTR", 23},  {"#REGWORDSTR", 24},
    {"#REGBITSTRCN", 25},  {"#REGBYTESTRCN", 26}, {"#REGWORDSTRCN", 27}, {"#ADC0S", 28},
    {"#OP0S", 29},         {"#CMP0S", 30},        {"#SBMBANK", 31},     {"#SELFEROM", 32},
    {"#SBMROM", 33},       {"#SBMSTART", 34},     {"#RAMBANK5", 35},    {"#RAMBANK6", 36},
    {"#RAMBANK7", 37},     {"#RAMBANK8", 38},     {"#RAMBANK9", 39},    {"#RAMBANK10", 40},
    {"#RAMBANK11", 41},    {"#RAMBANK12", 42},    {"#RAMBANK13", 43},   {"#RAMBANK14", 44},
    {"#RAMBANK15", 45},    {"#SBMSECTOR", 46},    {"#HAO", 47},         {"#REGBITA", 48},
    {"#REGBITB", 49},      {"#ACM", 50},          {"#STACKOVER", 51},   {"#RESTRICT", 52},
    {"#SUBID", 53},        {"#ADCNUM", 54},       {"#QRADC1S", 55},     {"#QTADC2S", 56},
    {"#MULTICMP", 57},     {"#BIEBANK", 58},      {"#TRISC", 59},       {"#LAO", 60},
    {"#HAOMODE", 61},      {"#QRADC2S", 62},      {"#DEVICE", 63},
};

// Section codes used below.
enum : uint16_t {
  // 255 lies outside every directive code and marks "no section yet" as well as "not a directive".
  kNone = 255,
  kProduct = 1, kCompiler = 2, kId = 3, kRom = 4, kReg0 = 5, kReg1 = 6, kRamBank0 = 7,
  kRamBank4 = 11, kRegBit = 12, kRegBit3 = 15, kRegByte = 16, kRegWord = 17, kReg3Byte = 18,
  kStack = 19, kSbmAddr = 20, kSimIc = 21, kRegBitStr = 22, kRegByteStr = 23,
  kRegWordStr = 24, kRegBitStrCn = 25, kRegByteStrCn = 26, kRegWordStrCn = 27, kAdc0S = 28,
  kOp0S = 29, kCmp0S = 30, kSbmBank = 31, kSelfErom = 32, kSbmRom = 33, kSbmStart = 34,
  kRamBank5 = 35, kRamBank15 = 45, kSbmSector = 46, kHao = 47, kRegBitA = 48, kRegBitB = 49,
  kAcm = 50, kStackOver = 51, kRestrict = 52, kSubId = 53, kAdcNum = 54, kQrAdc1S = 55,
  kQtAdc2S = 56, kMultiCmp = 57, kBieBank = 58, kTrisc = 59, kLao = 60, kHaoMode = 61,
  kQrAdc2S = 62, kDevice = 63,
};
}  // namespace

// The match is exact and case-sensitive; callers pass upper-cased fields, so "#rom" in a file
// still matches after SplitChipLine.
uint16_t IsPseudo(const std::string& word) {
  for (const auto& d : kDirectives) {
    if (word == d.word) return d.code;
  }
  // The table holds 63 entries, so a linear scan on every line stays cheap.
  return kNone;
}

// ---------------------------------------------------------------------------
// Peripheral field keys
// ---------------------------------------------------------------------------

namespace {

// The order of Kind must match kKindLines, which is indexed by the Kind's numeric value.
enum class Kind : uint8_t { Data, Bit, Flag, Sel, Volt, Cap, Temp };

struct KeyDef {
  const char* key;
  Kind kind;
  // The meaning depends on the kind: the option count for a selector and the name count for a
  // voltage key.
  uint8_t options;  // selectors: options; voltage names: number of names
  uint8_t bits;     // selectors: code digits
  TFieldId id;
  // Flagged fields use quirk as an index into RegisterQuirkFlags; -1 is left for every other kind.
  int8_t quirk = -1;                 // flagged fields: RegisterQuirkFlags index
  const char* flagCaption = nullptr; // flagged fields: caption when field 8 is below 1
};

using F = TFieldId;
// The one-letter builders keep the key tables short; unused members take their defaults.
constexpr KeyDef B(const char* k, F id) { return {k, Kind::Bit, 0, 0, id}; }
constexpr KeyDef D(const char* k, F id) { return {k, Kind::Data, 0, 0, id}; }
constexpr KeyDef C(const char* k, F id) { return {k, Kind::Cap, 0, 0, id}; }
constexpr KeyDef S(const char* k, int n, int bits, F id) {
  return {k, Kind::Sel, static_cast<uint8_t>(n), static_cast<uint8_t>(bits), id};
}
constexpr KeyDef V(const char* k, int n, F id) {
  return {k, Kind::Volt, static_cast<uint8_t>(n), 0, id};
}
constexpr KeyDef Fl(const char* k, F id, int quirk, const char* caption) {
  return {k, Kind::Flag, 0, 0, id, static_cast<int8_t>(quirk), caption};
}

// Keys are tested in table order and the first match wins, so a key that appears twice in a table
// only ever uses its first entry.
constexpr KeyDef kAdc0Keys[] = {
    S("IN0H", 8, 3, F::AdcIN0H), S("IN0L", 8, 3, F::AdcIN0L), S("VR0H", 4, 2, F::AdcVR0H),
    S("VR0L", 4, 2, F::AdcVR0L), B("INX0", F::INX0), B("IN0IS", F::AdcIN0IS),
    Fl("PGA0GN", F::AdcPGA0GN, 3, nullptr), B("ENADC0", F::AdcENADC0),
    Fl("ENHIGN0", F::AdcENHIGN0, 4, "ENHIGN"), Fl("ENCHP0", F::AdcENCHP0, 5, "ENCHP"),
    B("AD0GN", F::AdcAD0GN), Fl("INBUF0", F::AdcINBUF0, 1, "INBUF"),
    Fl("VRBUF0", F::AdcVRBUF0, 0, "VRBUF"), B("VRE0GN", F::AdcVRE0GN), B("ADCCK0", F::ADCCK0),
    B("DCSET0", F::AdcDCSET0), B("OSR0", F::AdcOSR0), B("ADCS0", F::AdcADCS0),
    D("ADC0OH", F::AdcADC0OH), D("ADC0OM", F::AdcADC0OM), D("ADC0OL", F::AdcADC0OL),
    {"TEMPERATURE", Kind::Temp, 0, 0, F::Count}, B("ENVDDA", F::AdcENVDDA),
    V("VDDAX", 8, F::AdcVDDAX), B("ADCIF", F::ADCIF),
};
constexpr KeyDef kOp0Keys[] = {
    S("OP0P", 4, 2, F::OpOP0P), S("OP0N", 8, 3, F::OpOP0N), B("ENOP", F::OpENOP),
    B("OP0M", F::OpOP0M),       B("OP0IS", F::OpOP0IS),    B("ENVDDA", F::OpENVDDA),
    V("VDDAX", 4, F::OpVDDAX),
};
constexpr KeyDef kCmp0Keys[] = {
    S("CPIH", 4, 2, F::CmpCPIH), S("CPIL", 8, 3, F::CmpCPIL), B("ENCPA", F::CmpENCPA),
    B("CPIST", F::CmpCPIST),     B("CPIX", F::CmpCPIX),       B("CPOIES", F::CmpCPOIES),
    B("CPOX", F::CmpCPOX),       B("CPOFR", F::CmpCPOFR),     B("CS1", F::CmpCS1),
    B("CS2", F::CmpCS2),         B("CAPAT", F::CmpCAPAT),     B("CPVCS", F::CmpCPVCS),
    B("CPVRS", F::CmpCPVRS),     C("PTMX", F::CmpPTMX),       C("TRISCX", F::CmpTRISCX),
    C("PTDAX", F::CmpPTDAX),     B("CPOIF", F::CmpCPOIF),     B("ENVDDA", F::CmpENVDDA),
    V("VDDAX", 4, F::CmpVDDAX),  B("ENACM", F::CmpENACM),     C("PTMX1", F::CmpPTMX1),
    C("TRISCX1", F::CmpTRISCX1), C("PTDAX1", F::CmpPTDAX1),
};
// Both INX0 and ADCIF share field ids with the other ADC sections, so whichever section is read
// last sets them.
constexpr KeyDef kQrAdc1Keys[] = {
    S("IN1P", 8, 3, F::AdcIIN1P), S("IN1N", 8, 3, F::AdcIIN1N), B("INX0", F::INX0),
    S("VR1P", 4, 2, F::AdcIVR1P), S("VR1N", 4, 2, F::AdcIVR1N), B("IN1ST", F::AdcIIN1ST),
    B("VR1ST", F::AdcIVR1ST),     Fl("PGA", F::PGA, 3, nullptr), B("AD1HS", F::AdcIAD1HS),
    B("ENAD1", F::AdcIENAD1),     B("CHOP1", F::AdcICHOP1),   B("AD1GN", F::AdcIAD1GN),
    B("VR1GN", F::AdcIVR1GN),     B("AD1RST", F::AdcIAD1RST), B("DC1S", F::AdcIDC1S),
    B("OSR1", F::AdcIOSR1),       B("DADC", F::DADC),         D("ADC1OH", F::AdcIADC1OH),
    D("ADC1OM", F::AdcIADC1OM),   D("ADC1OL", F::AdcIADC1OL), B("ENLDO", F::ENLDO),
    V("VDDAX", 8, F::VDDAX),      B("ADCIF", F::ADCIF),
};
constexpr KeyDef kQtAdc2Keys[] = {
    S("IN2P", 10, 4, F::AdcIIIN2P), S("IN2N", 10, 4, F::AdcIIIN2N), S("VR2P", 4, 2, F::AdcIIVR2P),
    S("VR2N", 4, 2, F::AdcIIVR2N), B("IN2ST", F::AdcIIIN2ST),     B("VR2ST", F::AdcIIVR2ST),
    B("AD2HS", F::AdcIIAD2HS),     B("ENAD2", F::AdcIIENAD2),     B("CHOP2", F::AdcIICHOP2),
    B("AD2GN", F::AdcIIAD2GN),     B("VR2GN", F::AdcIIVR2GN),     B("AD2RST", F::AdcIIAD2RST),
    B("ADCCK0", F::ADCCK0),        B("DC2S", F::AdcIIDC2S),       B("OSR2", F::AdcIIOSR2),
    B("DADC", F::DADC),            D("ADC2OH", F::AdcIIADC2OH),   D("ADC2OM", F::AdcIIADC2OM),
    D("ADC2OL", F::AdcIIADC2OL),   B("ENLDO", F::ENLDO),          V("VDDAX", 4, F::VDDAX),
    B("ADCIF", F::ADCIF),
};
constexpr KeyDef kMultiCmpKeys[] = {
    S("MCNES", 8, 3, F::McMCNES), S("MCRPS", 4, 2, F::McMCRPS), S("MCNS", 4, 2, F::McMCNS),
    S("MCPS", 4, 2, F::McMCPS),   B("MCOHS", F::McMCOHS),       B("MCRS", F::McMCRS),
    B("MCNEC", F::McMCNEC),       B("MCSR", F::McMCSR),         B("ENMC", F::McENMC),
    B("MCLP", F::McMCLP),         B("MCOFR", F::McMCOFR),       B("MCOIV", F::McMCOIV),
    B("MCSPN", F::McMCSPN),
};
// This section reuses the IN1/VR1 key names but writes the AdcII field ids, the same fields the
// #QTADC2S keys set.
constexpr KeyDef kQrAdc2Keys[] = {
    S("IN1P", 10, 4, F::AdcIIIN2P), S("BIAS", 8, 3, F::AdcIIBIAS),  S("IN1N", 10, 4, F::AdcIIIN2N),
    B("INX0", F::INX0),             S("VR1P", 4, 2, F::AdcIIVR2P),  S("VR1N", 4, 2, F::AdcIIVR2N),
    B("IN1ST", F::AdcIIIN2ST),      B("VR1ST", F::AdcIIVR2ST),      Fl("PGA", F::PGA, 3, nullptr),
    B("AD1HS", F::AdcIIAD2HS),      B("ENAD1", F::AdcIIENAD2),      B("CHOP1", F::AdcIICHOP2),
    B("AD1GN", F::AdcIIAD2GN),      B("VR1GN", F::AdcIIVR2GN),      B("AD1RST", F::AdcIIAD2RST),
    B("DC1S", F::AdcIIDC2S),        B("OSR1", F::AdcIIOSR2),        B("DADC", F::DADC),
    D("ADC1OH", F::AdcIIADC2OH),    D("ADC1OM", F::AdcIIADC2OM),    D("ADC1OL", F::AdcIIADC2OL),
    B("ENLDO", F::ENLDO),           B("LDOM", F::AdcIILDOM),        V("VDDAX", 8, F::VDDAX),
    B("ADCIF", F::ADCIF),
};

// Where a section's VDDA voltage names go.
enum class Vdda : uint8_t { Adc, Op, Cmp };

// One peripheral section: its keys in the order they are tested, whether a
// selector caption "--" reads "Float", and where its voltage names go (the
// ADC sections also take the VDDA quirk number after the names).
struct TPeripheralSection {
  // A directive code from the kPeripheralSections table; DataLine sends a section's lines here
  // only when it is listed.
  uint16_t section;
  std::span<const KeyDef> keys;
  // Only #CMP0S and #MULTICMP set this, turning a "--" selector caption into "Float".
  bool floatCaption;
  Vdda vdda;
};
// Any section missing from this table never reaches PeripheralLine.
constexpr TPeripheralSection kPeripheralSections[] = {
    {kAdc0S, kAdc0Keys, false, Vdda::Adc},     {kOp0S, kOp0Keys, false, Vdda::Op},
    {kCmp0S, kCmp0Keys, true, Vdda::Cmp},      {kQrAdc1S, kQrAdc1Keys, false, Vdda::Adc},
    {kQtAdc2S, kQtAdc2Keys, false, Vdda::Adc}, {kMultiCmp, kMultiCmpKeys, true, Vdda::Adc},
    {kQrAdc2S, kQrAdc2Keys, false, Vdda::Adc},
};

const TPeripheralSection* FindPeripheralSection(uint16_t section) {
  for (const auto& p : kPeripheralSections) {
    if (p.section == section) return &p;
  }
  return nullptr;
}

// Returns null for an unknown key; PeripheralLine then ignores the whole line.
const KeyDef* FindKey(const TPeripheralSection& section, const std::string& key) {
  for (const auto& k : section.keys) {
    if (key == k.key) return &k;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Numbers of the data lines and the fields they set
// ---------------------------------------------------------------------------

// A number of a data line into a configuration field: its low bits into a
// narrower field, or as a truth value (any number but 0 is true).
template <auto Field>
void Put(TChipConfig& c, int32_t v) {
  using T = std::remove_reference_t<decltype(c.*Field)>;
  // The static_cast keeps only the low bits of a narrower field, so 0x1234 into an 8-bit field
  // stores 0x34.
  c.*Field = static_cast<T>(v);
}
template <auto Field>
void Truth(TChipConfig& c, int32_t v) {
  // Any nonzero number, negative included, stores 1.
  c.*Field = static_cast<uint8_t>(v != 0 ? 1 : 0);
}
template <auto Field>
void PutCalibration(TChipConfig& c, int32_t v) {
  using T = std::remove_reference_t<decltype(c.OscCalibration.*Field)>;
  // Same narrowing as Put, but into the OscCalibration member.
  c.OscCalibration.*Field = static_cast<T>(v);
}
template <auto Array, std::size_t I>
void PutEntry(TChipConfig& c, int32_t v) {
  using T = typename std::remove_reference_t<decltype(c.*Array)>::value_type;
  (c.*Array)[I] = static_cast<T>(v);
}

// One number of a section's data line (field 1 is the line's first token,
// field 4 of the record; field 0 reads no number) and what it sets.
struct TNumberField {
  // Several rows may share a section; each row reads its own field of the same line.
  uint16_t section;
  // Operand field number of the line; 0 makes the setter run with 0 and read no field, so it only
  // records that a line was seen.
  int field;
  // Rows with special rules: a #SBMBANK value of 2 gives 2*1536 = 3072; #SBMADDR keeps the low
  // byte capped at 115, so 200 gives 115; an #ACM setting of 0 stands for 7.
  void (*set)(TChipConfig&, int32_t);
};
using Cfg = TChipConfig;
using Osc = TOscCalibration;
// clang-format off
constexpr TNumberField kNumberFields[] = {
    {kId, 1, Put<&Cfg::ChipId>},
    {kSubId, 1, Put<&Cfg::ChipSubId>},
    {kReg0, 1, Put<&Cfg::Reg0Start>}, {kReg0, 2, Put<&Cfg::Reg0End>},
    {kReg1, 1, Put<&Cfg::Reg1Start>}, {kReg1, 2, Put<&Cfg::Reg1End>},
    {kSbmAddr, 1,
     [](Cfg& c, int32_t v) { c.SbmAddress = std::min<uint8_t>(uint8_t(v & 0xFF), 115); }},
    {kSbmBank, 1, [](Cfg& c, int32_t v) { c.SbmBankSize = static_cast<uint32_t>(v) * 1536u; }},
    {kSbmStart, 1, Put<&Cfg::SbmStart>},
    {kSbmSector, 1, Put<&Cfg::SbmSector>},
    {kBieBank, 1, Put<&Cfg::BieBank>},
    {kSbmRom, 1, PutEntry<&Cfg::SbmRom, 0>}, {kSbmRom, 2, PutEntry<&Cfg::SbmRom, 1>},
    {kSbmRom, 3, PutEntry<&Cfg::SbmRom, 2>}, {kSbmRom, 4, PutEntry<&Cfg::SbmRom, 3>},
    {kSbmRom, 5, PutEntry<&Cfg::SbmRom, 4>},
    {kHao, 0, [](Cfg& c, int32_t) { c.OscCalibration.HaoPresent = 1; }},
    {kHao, 1, PutCalibration<&Osc::HaoRegister>}, {kHao, 2, PutCalibration<&Osc::HaoByte1>},
    {kHao, 3, PutCalibration<&Osc::HaoByte2>}, {kHao, 4, PutCalibration<&Osc::HaoWord>},
    {kHao, 5, PutCalibration<&Osc::HaoMin>}, {kHao, 6, PutCalibration<&Osc::HaoMax>},
    {kHao, 7, PutCalibration<&Osc::HaoTail>},
    {kLao, 1, PutCalibration<&Osc::LaoMin>}, {kLao, 2, PutCalibration<&Osc::LaoMax>},
    {kHaoMode, 1, PutEntry<&Cfg::HaoMode, 0>}, {kHaoMode, 2, PutEntry<&Cfg::HaoMode, 1>},
    {kHaoMode, 3, PutEntry<&Cfg::HaoMode, 2>},
    {kAcm, 1, Put<&Cfg::AcmRegister>}, {kAcm, 2, Put<&Cfg::AcmBit>},
    {kAcm, 3, Truth<&Cfg::AcmPresent>}, {kAcm, 4, Truth<&Cfg::AcmDefault12>},
    {kAcm, 5, Truth<&Cfg::AcmOption>},
    {kAcm, 6, [](Cfg& c, int32_t v) { c.AcmSetting = v == 0 ? 7 : v; }},
    {kStackOver, 1, Put<&Cfg::StackOverRegister>}, {kStackOver, 2, Put<&Cfg::StackOverBit>},
    {kStackOver, 3, Truth<&Cfg::StackOverPresent>}, {kStackOver, 4, Truth<&Cfg::StackOverOption>},
    {kTrisc, 1, Put<&Cfg::TriscValue>},
    {kTrisc, 2, [](Cfg& c, int32_t v) {
       // The doubled value keeps its low four bits: 3 gives 6, while 9 gives 18 & 15 = 2.
       c.TriscShift = static_cast<uint8_t>((static_cast<uint32_t>(v) * 2u) & 0x0Fu);
     }},
};
// clang-format on

// ---------------------------------------------------------------------------
// The loader
// ---------------------------------------------------------------------------

class Loader {
 public:
  // A Loader lives for one file; it writes straight into the configuration and calls the listener
  // as sections are read.
  Loader(TChipConfig& c, TChipLoadListener& l, std::string fileName)
      : c_(c), l_(l), fileName_(std::move(fileName)) {
    // The language and pod chip id are read once, so changes during a load do not affect it.
    language_ = l_.languageIndex();
    podChipId_ = l_.podChipId();
  }

  // Lines are handled strictly in file order: a section applies to every line until the next
  // directive word.
  void Run(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Line numbers start at 1 so warnings match what an editor shows.
      lineNo_ = static_cast<int>(i + 1);
      HandleLine(lines[i]);
    }
  }

 private:
  void Warn(const std::string& text) {
    c_.LoadMessages.push_back(fileName_ + " line " + std::to_string(lineNo_) + ": " + text);
  }

  // A field read as a number; a field that is no number repeats the last
  // number read on any line.
  int32_t N(const TLineRecord& r, int i) {
    int32_t v = 0;
    // last_ carries across lines and sections: a blank or non-numeric field gives the number read
    // most recently anywhere, and 0 before any number has been read.
    if (ParseNumber(GetField(r, i), v)) last_ = v;
    return last_;
  }
  bool NumberIf(const TLineRecord& r, int i, int32_t& v) {
    int32_t x = 0;
    // Unlike N, a missing number leaves v untouched and returns false, though a good number still
    // updates last_.
    if (!ParseNumber(GetField(r, i), x)) return false;
    last_ = x;
    v = x;
    return true;
  }

  // A data address of a definition: 16 bits kept, then checked against the
  // data memory. False (with a message) when it lies beyond it.
  bool DataAddress(int32_t value, uint16_t& address, const char* what) {
    // Only 16 bits are kept before the check, so 0x11000 is tested as 0x1000.
    address = static_cast<uint16_t>(value & 0xFFFF);
    if (address < kDataMemorySize) return true;
    Warn(std::string(what) + " address " + HexText(address) +
         " lies beyond data memory (0..0FFFH); line ignored");
    return false;
  }

  void HandleLine(const std::string& original) {
    // Every line gets split even outside a section, because a directive word can appear on any
    // line.
    const TLineRecord r = SplitChipLine(original);
    const std::string f4 = GetField(r, OperandField(1));
    // A directive line only switches the section; nothing else on that line is read.
    const uint16_t code = IsPseudo(f4);
    if (code != kNone) {
      EnterSection(code);
      return;
    }
    // Lines before the first directive word are ignored.
    if (section_ == kNone) return;
    const bool hasFields = !f4.empty();
    switch (section_) {
      // These three sections also take lines whose first operand is empty.
      case kProduct: Product(r, hasFields); return;
      case kAdcNum: AdcNum(r); return;
      case kDevice: Device(r); return;
      default: break;
    }
    // Description sections take the original line too, because the text they keep must not be
    // upper-cased or cut.
    if (section_ >= kRegBitStr && section_ <= kRegWordStrCn) {
      Description(r, original);
      return;
    }
    // Every other section ignores lines with an empty first operand.
    if (!hasFields) return;
    DataLine(r);
  }

  void EnterSection(uint16_t code) {
    section_ = code;
    switch (code) {
      // A section that empties its list starts its counts again, so the
      // counts always describe what the list holds.
      case kRegBit:
        BitRegisterList().Clear();
        c_.BitRegisterPageCount = {};
        // The current-register pointers are cleared with their lists so description lines cannot
        // write into removed records.
        curBit_ = nullptr;
        break;
      case kRegByte:
        ByteRegisterList().Clear();
        c_.ByteRegisterNames.clear();
        c_.ByteRegisterCount = 0;
        curByte_ = nullptr;
        break;
      case kRegWord:
        WordRegisterList().Clear();
        c_.WordRegisterNames.clear();
        c_.WordRegisterCount = 0;
        curWord_ = nullptr;
        break;
      // Opening a peripheral section marks it present even if none of its lines turn out valid.
      case kAdc0S: c_.AdcPresent = 1; break;
      case kOp0S: c_.OpPresent = 1; break;
      case kCmp0S: c_.CmpPresent = 1; break;
      case kQrAdc1S: c_.AdcIPresent = 1; break;
      case kQtAdc2S:
      // Both #QTADC2S and #QRADC2S mark the second ADC present.
      case kQrAdc2S: c_.AdcIIPresent = 1; break;
      case kMultiCmp: c_.MultiCmpPresent = 1; break;
      default: break;
    }
  }

  void Product(const TLineRecord& r, bool hasFields) {
    // With no first operand the product name stays as it was, but the family, menus and notices
    // below are still redone.
    if (hasFields) c_.ChipProductName = GetField(r, OperandField(1));
    // The family is the first two characters of the upper-cased name; a name shorter than two
    // gives what it has and falls to the last branch.
    const std::string family = c_.ChipProductName.substr(0, 2);
    auto& m = c_.Menus;
    if (family == "QR") {
      // DeviceKind3 is whatever an earlier #DEVICE line set, so #DEVICE must come before #PRODUCT
      // to change the QR menus.
      l_.chipVariantCommand(c_.DeviceKind3 == 1);
      c_.FamilyBChip = 0;
      m.AdcVisible = m.OpVisible = m.CmpVisible = m.AdcIVisible = m.AdcIIVisible = false;
      if (c_.DeviceKind3 == 1) {
        m.AdcIIVisible = true;
      } else {
        m.AdcIVisible = true;
      }
    } else if (family == "QN") {
      // QN and every other family clear DeviceNotKind3, which makes a later #ADCNUM line do
      // nothing beyond marking the ADC present.
      c_.DeviceNotKind3 = 0;
      c_.FamilyBChip = 1;
      m.AdcVisible = m.OpVisible = m.CmpVisible = true;
      m.AdcIVisible = m.AdcIIVisible = false;
    } else {
      c_.DeviceNotKind3 = 0;
      c_.FamilyBChip = 0;
      m.AdcVisible = false;
      m.OpVisible = m.CmpVisible = m.AdcIVisible = true;
      m.AdcIIVisible = false;
    }
    // Every branch hides the MP menu, so no product shows it.
    m.MpVisible = false;
    // Listeners hear of the product only after the menus are settled.
    l_.productChanged();
    TellProductWatchers();
  }

  void AdcNum(const TLineRecord& r) {
    // The ADC is marked present even when the count below is skipped.
    c_.AdcPresent = 1;
    if (c_.DeviceNotKind3 != 1) return;
    // Counts 1, 2 and 3 choose which ADC windows are enabled; any other count is stored and leaves
    // the menus and presence flags as they were.
    c_.AdcCount = N(r, OperandField(1));
    auto& m = c_.Menus;
    switch (c_.AdcCount) {
      case 1:
        m.AdcIEnabled = true;
        m.AdcIIEnabled = false;
        c_.AdcIPresent = 1;
        c_.AdcIIPresent = 0;
        break;
      case 2:
        m.AdcIEnabled = false;
        m.AdcIIEnabled = true;
        c_.AdcIPresent = 0;
        c_.AdcIIPresent = 1;
        break;
      case 3:
        m.AdcIEnabled = m.AdcIIEnabled = true;
        c_.AdcIPresent = c_.AdcIIPresent = 1;
        break;
      default: break;
    }
  }

  void Device(const TLineRecord& r) {
    // Only the low byte of the number is kept as the device kind.
    c_.DeviceKind = static_cast<uint8_t>(N(r, OperandField(1)) & 0xFF);
    if (c_.DeviceKind == 3) {
      c_.DeviceKind3 = 1;
      c_.ExtendedDevice = 1;
      c_.DeviceNotKind3 = 0;
    } else {
      c_.DeviceKind3 = 0;
      // Kind 0 is treated as extended as well as kind 3; every other kind is not.
      c_.ExtendedDevice = (c_.DeviceKind == 0) ? 1 : 0;
      // DeviceNotKind3 is 1 for every kind but 3, which is what AdcNum requires before it reads a
      // count.
      c_.DeviceNotKind3 = 1;
    }
  }

  void DataLine(const TLineRecord& r) {
    const uint16_t s = section_;
    // Codes 7..11 map to banks 0..4; for example #RAMBANK2 (code 9) gives bank 2.
    if (s >= kRamBank0 && s <= kRamBank4) return RamBank(r, s - kRamBank0);
    if (s >= kRamBank5 && s <= kRamBank15) {
      // With the EEPROM pod, banks 5 to 15 are skipped entirely.
      if (podChipId_ == kEepromPodChipId) return;
      // Codes 35..45 map to banks 5..15, so #RAMBANK5 (code 35) gives bank 5.
      return RamBank(r, s - kRamBank5 + 5);
    }
    // #REGBIT through #REGBIT3 give pages 0 through 3.
    if (s >= kRegBit && s <= kRegBit3) return BitRegister(r, s - kRegBit);
    switch (s) {
      case kRegBitA:
        // #REGBITA lines count only with the EEPROM pod and #REGBITB lines only without it; both
        // go to page 0.
        if (podChipId_ == kEepromPodChipId) BitRegister(r, 0);
        return;
      case kRegBitB:
        if (podChipId_ != kEepromPodChipId) BitRegister(r, 0);
        return;
      default: break;
    }
    // Peripheral sections are checked before the special-line table and the number table, so their
    // codes must not be in those.
    if (FindPeripheralSection(s)) return PeripheralLine(r);
    for (const TSectionLine& rule : kSectionLines) {
      if (rule.section == s) return (this->*rule.line)(r);
    }
    // Any section not handled above falls to the number table; a section with no row there reads
    // nothing.
    NumberFields(r);
  }

  // The sections whose data lines need more than numbers put into fields.
  struct TSectionLine {
    uint16_t section;
    void (Loader::*line)(const TLineRecord&);
  };
  // The size 9 must match the number of entries in the definition below the class.
  static const TSectionLine kSectionLines[9];

  // The numbers of the section's line into their fields, in field order (so
  // a field that is no number repeats the one before it).
  void NumberFields(const TLineRecord& r) {
    // The whole table is scanned each line and rows of the current section run in table order, so
    // a non-number field repeats the one before it through N.
    for (const TNumberField& f : kNumberFields) {
      if (f.section != section_) continue;
      // Row field numbers are operand fields, so field 1 is the line's first token.
      f.set(c_, f.field == 0 ? 0 : N(r, OperandField(f.field)));
    }
  }

  void Compiler(const TLineRecord& r) {
    c_.ChipCompilerName = GetField(r, OperandField(1));
    // Only the exact name "K08A" gives core variant 0; any other name, empty included, gives 1.
    c_.CoreVariant = (c_.ChipCompilerName == "K08A") ? 0 : 1;
  }

  // Each data line counts once, whatever it holds.
  void Reg3Byte(const TLineRecord&) { ++c_.Reg3ByteCount; }

  void SelfErom(const TLineRecord& r) {
    c_.SelfEromMode = static_cast<uint8_t>(N(r, OperandField(1)) & 0xFF);
    // The register number is kept as 16 bits, while the status address uses only its low byte:
    // 0x25 gives 0x425.
    const int32_t reg = N(r, OperandField(2));
    c_.SelfEromRegister = static_cast<uint16_t>(reg & 0xFFFF);
    c_.SelfEromStatusAddress = static_cast<uint16_t>(0x400 + (reg & 0xFF));
    for (int i = 0; i < 4; ++i) {
      int32_t w = 0;
      // Fields 3 to 6 each replace one word only when they hold a number; other fields keep the
      // words already there.
      if (NumberIf(r, OperandField(3) + i, w)) {
        c_.SelfEromWords[static_cast<std::size_t>(i)] = static_cast<uint16_t>(w & 0xFFFF);
      }
    }
  }

  void SimIc(const TLineRecord& r) {
    // The value is read before the capacity test, so a refused line still updates last_.
    const auto v = static_cast<uint16_t>(N(r, OperandField(1)) & 0xFFFF);
    // At most kSimIcCapacity codes are kept; later lines only add a warning.
    if (c_.SimIcCount >= kSimIcCapacity) {
      Warn("more than " + std::to_string(kSimIcCapacity) + " emulator chip codes; line ignored");
      return;
    }
    c_.SimIcList[static_cast<std::size_t>(c_.SimIcCount++)] = v;
  }

  void Restrict(const TLineRecord& r) {
    if (c_.RestrictCount >= kRestrictCapacity) {
      Warn("more than " + std::to_string(kRestrictCapacity) + " restricted files; line ignored");
      return;
    }
    // The restricted file name is kept as upper-cased by SplitChipLine.
    c_.RestrictList[static_cast<std::size_t>(c_.RestrictCount++)] = GetField(r, OperandField(1));
  }

  void Rom(const TLineRecord& r) {
    const int32_t n = N(r, OperandField(1));
    // A negative size warns and then falls back to the default; sizes from 0 to 255 take the
    // default without a warning.
    if (n < 0) {
      Warn("program memory of " + std::to_string(n) + " words is invalid; " +
           std::to_string(kDefaultRomWords) + " used");
    } else if (static_cast<uint32_t>(n) > kMaxRomWords) {
      Warn("program memory of " + std::to_string(n) + " words is more than the " +
           std::to_string(kMaxRomWords) + " words the simulator holds; " +
           std::to_string(kMaxRomWords) + " used");
    }
    // RomWordsOf applies the same cap that the warning above reports.
    c_.ChipRomWords = RomWordsOf(n);
  }

  void Stack(const TLineRecord& r) {
    // Clamped as read, before it is narrowed to the 8-bit depth (256 must not wrap to 0).
    int32_t depth = N(r, OperandField(1));
    // Depths below 4 are raised to 4 silently; only the upper clamp warns.
    if (depth < 4) depth = 4;
    if (depth > kMaxStackDepth) {
      Warn("stack depth " + std::to_string(depth) + " is more than the " +
           std::to_string(kMaxStackDepth) + " entries of the hardware stack; " +
           std::to_string(kMaxStackDepth) + " used");
      depth = kMaxStackDepth;
    }
    c_.StackDepth = static_cast<uint8_t>(depth);
    // The listener gets the clamped depth, the same value stored.
    l_.stackDepthChanged(depth);
  }

  void RamBank(const TLineRecord& r, int bank) {
    // Both bounds keep 16 bits; a missing end repeats the start through N, giving a one-address
    // bank.
    uint16_t start = static_cast<uint16_t>(N(r, OperandField(1)) & 0xFFFF);
    uint16_t end = static_cast<uint16_t>(N(r, OperandField(2)) & 0xFFFF);
    if (start >= kDataMemorySize) {
      Warn("RAM bank " + std::to_string(bank) + " starts at " + HexText(start) +
           ", beyond data memory (0..0FFFH); line ignored");
      return;
    }
    // An end beyond data memory is cut to the last address while the start is kept.
    if (end >= kDataMemorySize) {
      Warn("RAM bank " + std::to_string(bank) + " ends at " + HexText(end) +
           ", beyond data memory; cut at 0FFFH");
      end = kDataMemorySize - 1;
    }
    // The range is stored even when start is not below end; GetSELUP treats a bank whose end
    // equals its start as empty.
    c_.RamBankRanges[static_cast<std::size_t>(bank)] = {start, end};
    // LastRamBank is the bank of the most recent valid line, not the highest bank number.
    c_.LastRamBank = static_cast<uint8_t>(bank);
    if (start < end) {
      // Only when start < end are the bytes start..end, end included, marked 0xFF in the data
      // memory map.
      std::fill(c_.DataMemoryMap.begin() + start, c_.DataMemoryMap.begin() + end + 1, 0xFF);
    }
  }

  void BitRegister(const TLineRecord& r, int page) {
    uint16_t address = 0;
    if (!DataAddress(N(r, OperandField(1)), address, "bit register")) return;
    TCRREGBitRecord rec;
    // Fields: 1 address, 2 name, 3 to 10 the eight bit names from bit 7 down to bit 0.
    rec.Name = CutPlain(GetField(r, OperandField(2)), kRegNameMax);
    rec.Address = address;
    uint8_t mask = 0xFF;
    for (int j = 0; j < 8; ++j) {
      const std::string name = GetField(r, OperandField(3) + j);
      rec.Bits[static_cast<std::size_t>(j)].BitName = CutPlain(name, kBitNameMax);
      // A "-" bit name clears that bit of the mask. With "-" for the first and last names, bits 7
      // and 0 clear and the mask is 0x7E.
      if (name == "-") mask = static_cast<uint8_t>(mask & ~(1u << (7 - j)));
    }
    // The map and last value are written even when the list is full, so the register still acts in
    // data memory.
    c_.DataMemoryMap[address] = mask;
    c_.LastValueMap[address] = 0;
    // A nonzero result from Add means the list had no room; the page count is then not raised,
    // keeping counts equal to what the list holds.
    if (BitRegisterList().Add(rec) != 0) {
      Warn("more than " + std::to_string(kRegisterListCapacity) +
           " bit registers; " + rec.Name + " not listed");
      return;
    }
    ++c_.BitRegisterPageCount[static_cast<std::size_t>(page)];
  }

  void ByteRegister(const TLineRecord& r) {
    uint16_t address = 0;
    if (!DataAddress(N(r, OperandField(1)), address, "byte register")) return;
    const std::string name = GetField(r, OperandField(2));
    TCRREGByteRecord rec;
    rec.Address = address;
    // A name of "=" marks the register hidden; the name is still stored as it is.
    rec.Hidden = (name == "=") ? 1 : 0;
    // Field 3 gives the byte's mask in the data memory map; a missing mask repeats the last number
    // read.
    c_.DataMemoryMap[address] = static_cast<uint8_t>(N(r, OperandField(3)) & 0xFF);
    c_.LastValueMap[address] = 0;
    if (ByteRegisterList().Add(rec) != 0) {
      Warn("more than " + std::to_string(kRegisterListCapacity) + " byte registers; " + name +
           " not listed");
      return;
    }
    c_.ByteRegisterNames.push_back(name);
    // Names are pushed only on a successful Add, so ByteRegisterNames stays parallel to the list.
    ++c_.ByteRegisterCount;
  }

  void WordRegister(const TLineRecord& r) {
    uint16_t high = 0;
    uint16_t low = 0;
    // Fields: 1 high address, 2 name, 3 low address, 5 and 6 the two masks, 7 the core flag; field
    // 4 is not read.
    const int32_t a1 = N(r, OperandField(1));
    const std::string name = GetField(r, OperandField(2));
    const int32_t a2 = N(r, OperandField(3));
    // The checks run left to right, so a bad high address stops before the low one is checked and
    // only one message is written.
    if (!DataAddress(a1, high, "word register") || !DataAddress(a2, low, "word register")) {
      return;
    }
    const int32_t m1 = N(r, OperandField(5));
    const int32_t m2 = N(r, OperandField(6));
    TCRREGWordRecord rec;
    rec.Address1 = high;
    rec.Address2 = low;
    // Only a field of exactly "1" marks a core register.
    rec.CoreRegister = (GetField(r, OperandField(7)) == "1") ? 1 : 0;
    // Core registers leave the data memory map and last values alone.
    if (rec.CoreRegister == 0) {
      c_.DataMemoryMap[high] = static_cast<uint8_t>(m1 & 0xFF);
      c_.DataMemoryMap[low] = static_cast<uint8_t>(m2 & 0xFF);
      c_.LastValueMap[high] = 0;
      c_.LastValueMap[low] = 0;
    }
    if (WordRegisterList().Add(rec) != 0) {
      Warn("more than " + std::to_string(kRegisterListCapacity) + " word registers; " + name +
           " not listed");
      return;
    }
    c_.WordRegisterNames.push_back(name);
    // As with bytes, names and count rise only when the list took the record.
    ++c_.WordRegisterCount;
  }

  void Description(const TLineRecord& r, const std::string& original) {
    // Codes 22..24 are the English descriptions, used with language 0; 25..27 are the other
    // language, used with language 1; every other language reads neither.
    const bool english = section_ <= kRegWordStr;
    if ((english && language_ != 0) || (!english && language_ != 1)) return;
    // Both sets map the same way: (section - 22) % 3 gives 0 for bit, 1 for byte and 2 for word
    // descriptions.
    const int list = (section_ - kRegBitStr) % 3;  // 0 bit, 1 byte, 2 word
    int32_t key = 0;
    // A line whose first token is a number selects the register with that address; the number also
    // becomes last_.
    if (ParseNumber(GetField(r, OperandField(1)), key)) {
      last_ = key;
      MatchKey(list, key);
      return;
    }
    // A line without a comment field adds no text.
    if (GetField(r, kFieldComment).empty()) return;
    // The first character of the unchanged line is dropped, and the rest keeps its case and Big5
    // bytes.
    const std::string text = original.empty() ? std::string() : original.substr(1);
    switch (list) {
      case 0:
        if (!curBit_) return;
        // After a bit register is chosen, the first text line is its description and the next
        // eight go to bits 0 to 7; later lines are ignored.
        if (textCounter_ == 0) {
          curBit_->Description = CutBig5(text, kRegDescriptionMax);
        } else if (textCounter_ <= 8) {
          curBit_->Bits[static_cast<std::size_t>(textCounter_ - 1)].BitDescription =
              CutBig5(text, kBitDescriptionMax);
        }
        // The counter stops at 1000, so a long run of text lines cannot overflow it.
        if (textCounter_ < 1000) ++textCounter_;
        return;
      case 1:
        if (curByte_) curByte_->Description = CutBig5(text, kRegDescriptionMax);
        return;
      default:
        // A word register keeps only the last text line given for it, as does a byte register.
        if (curWord_) curWord_->Description = CutBig5(text, kRegDescriptionMax);
        return;
    }
  }

  void MatchKey(int list, int32_t key) {
    if (list == 0) {
      auto& l = BitRegisterList();
      // The first register with that address wins; when none matches, the current register and the
      // bit-text counter stay as they were.
      for (int32_t i = 0; i < l.Count(); ++i) {
        if (l.GetItem(i)->Address == key) {
          curBit_ = l.GetItem(i);
          textCounter_ = 0;
          return;
        }
      }
    } else if (list == 1) {
      auto& l = ByteRegisterList();
      for (int32_t i = 0; i < l.Count(); ++i) {
        if (l.GetItem(i)->Address == key) {
          curByte_ = l.GetItem(i);
          return;
        }
      }
    } else {
      auto& l = WordRegisterList();
      for (int32_t i = 0; i < l.Count(); ++i) {
        // Word registers match on GetAddressKey, not on either address field directly.
        if (l.GetAddressKey(i) == key) {
          curWord_ = l.GetItem(i);
          return;
        }
      }
    }
  }

  // One data line of a peripheral section: the key's record bound to the
  // register, then the fields its kind of key reads.
  struct TFieldLine {
    // References bind the line to the field record and its user-interface record of the same
    // TFieldId index.
    const TLineRecord& r;
    const TPeripheralSection& section;
    const KeyDef& key;
    TRegField& field;
    TFieldUi& ui;
  };

  void PeripheralLine(const TLineRecord& r) {
    // DataLine sends a line here only when the section is in kPeripheralSections, so the lookup
    // here finds it.
    const TPeripheralSection& section = *FindPeripheralSection(section_);
    // Field 2 holds the key; an unknown key drops the line.
    const KeyDef* k = FindKey(section, GetField(r, OperandField(2)));
    if (!k) return;
    // The address is read before the kind is known, so even a TEMPERATURE line updates last_.
    const int32_t addressValue = N(r, OperandField(1));
    if (k->kind == Kind::Temp) {
      // A TEMPERATURE key only shows the temperature panel; its address is not checked or stored.
      c_.TempPanelVisible = true;
      return;
    }
    uint16_t address = 0;
    if (!DataAddress(addressValue, address, "peripheral field")) return;
    const auto index = static_cast<std::size_t>(k->id);
    TFieldLine line{r, section, *k, c_.RegFields[index], c_.FieldUi[index]};
    line.field.Address = address;
    // Address and Defined are set before the kind's reader, so a field whose bits are left out
    // still counts as defined at that address.
    line.field.Defined = 1;
    (this->*kKindLines[static_cast<std::size_t>(k->kind)])(line);
  }

  // What each kind of key reads after the address, by Kind.
  using TKindLine = void (Loader::*)(TFieldLine&);
  // Indexed by Kind: Temp never reaches it, and its slot repeats DataField.
  static const TKindLine kKindLines[7];

  // Width and lowest bit of the field; a field that does not fit one register
  // byte is left out.
  void FieldBits(TFieldLine& l, int widthField) {
    // widthField is the operand field of the width and the next field the lowest bit.
    const int32_t width = N(l.r, OperandField(widthField));
    const int32_t lowBit = N(l.r, OperandField(widthField + 1));
    TRegField& f = l.field;
    f.Width = static_cast<uint8_t>(width & 0xFF);
    f.LowBit = static_cast<uint8_t>(lowBit & 0xFF);
    // A field must fit bits 0..7 of one byte: width 3 from bit 6 needs 9 bits, so both are set to
    // 0.
    if (f.Width > 8 || f.LowBit > 7 || f.Width + f.LowBit > 8) {
      Warn("field " + std::string(l.key.key) + " of " + std::to_string(f.Width) +
           " bits from bit " + std::to_string(f.LowBit) +
           " does not fit one register byte; field left out");
      f.Width = 0;
      f.LowBit = 0;
    }
  }

  // Data keys need only the address set in PeripheralLine.
  void DataField(TFieldLine&) {}

  void BitField(TFieldLine& l) {
    FieldBits(l, 3);
    // A field left out by FieldBits stays disabled.
    l.ui.Enabled = l.field.Width > 0;
  }

  void FlaggedField(TFieldLine& l) {
    BitField(l);
    int32_t flag = 0;
    // Field 5, after width and lowest bit, is the flag; without a number there, caption and quirk
    // stay as they were.
    if (NumberIf(l.r, OperandField(5), flag)) {
      if (l.key.flagCaption) {
        l.ui.HasCaption = true;
        // Keys with a caption show it when the flag is below 1 and an empty caption otherwise.
        l.ui.Caption = flag < 1 ? std::string(l.key.flagCaption) : std::string();
      }
      // A flag of 1 or more sets that key's quirk flag; nothing here clears it again.
      if (flag >= 1) c_.RegisterQuirkFlags[static_cast<std::size_t>(l.key.quirk)] = 1;
    }
    // Only ENCHP0 and ENHIGN0 raise their panel, and only when their bits fitted;
    // ResetBeforeReading lowers them again each load.
    const bool raisedPanel = l.key.id == F::AdcENCHP0 || l.key.id == F::AdcENHIGN0;
    if (raisedPanel && l.field.Width > 0) l.ui.Raised = true;
  }

  // The options of a selector: a "-" caption refuses its option (no code of
  // it among the selector's codes).
  void Selector(TFieldLine& l) {
    FieldBits(l, 3);
    TFieldUi& ui = l.ui;
    // A selector stays enabled even when its bits were left out.
    ui.Enabled = true;
    ui.OptionCount = l.key.options;
    ui.CodeDigits = l.key.bits;
    for (int i = 0; i < l.key.options; ++i) {
      // Captions follow the lowest-bit field, one per option; a missing caption gives an empty,
      // enabled option.
      const std::string caption = GetField(l.r, OperandField(5) + i);
      TFieldOption& o = ui.Options[static_cast<std::size_t>(i)];
      if (caption == "-") {
        o.Enabled = false;
        o.Caption.clear();
        continue;
      }
      o.Enabled = true;
      o.Caption = (l.section.floatCaption && caption == "--") ? std::string("Float") : caption;
    }
    // Slots past the option count are reset, so a selector read after a larger one shows no stale
    // options.
    for (int i = l.key.options; i < 10; ++i) ui.Options[static_cast<std::size_t>(i)] = {};
  }

  void VoltageNames(TFieldLine& l) {
    BitField(l);
    // Op and Cmp sections have their own name arrays; every other section, #MULTICMP included,
    // writes the ADC names.
    std::string* names = l.section.vdda == Vdda::Op    ? c_.OpVddaNames.data()
                         : l.section.vdda == Vdda::Cmp ? c_.CmpVddaNames.data()
                                                       : c_.AdcVddaNames.data();
    const int count = l.key.options;
    // Each name is cut to 8 bytes.
    for (int i = 0; i < count; ++i) names[i] = CutPlain(GetField(l.r, OperandField(5) + i), 8);
    // The number after the names sets quirk flag 2 for ADC-type sections when it is 1 or more; N's
    // repeat rule applies when that field holds no number.
    if (l.section.vdda == Vdda::Adc && N(l.r, OperandField(5) + count) >= 1) {
      c_.RegisterQuirkFlags[2] = 1;
    }
  }

  void CaptionedField(TFieldLine& l) {
    l.ui.Enabled = true;
    l.ui.HasCaption = true;
    // The caption comes from field 3, so width and lowest bit move one field later.
    l.ui.Caption = GetField(l.r, OperandField(3));
    FieldBits(l, 4);
  }

  TChipConfig& c_;
  TChipLoadListener& l_;
  std::string fileName_;
  int language_ = 0;
  uint16_t podChipId_ = 0;
  int lineNo_ = 0;
  // The number N and NumberIf share, carried across lines.
  int32_t last_ = 0;
  uint16_t section_ = kNone;
  TCRREGBitRecord* curBit_ = nullptr;
  // Counts text lines after a bit register is chosen; 0 means its description comes next.
  int textCounter_ = 0;
  TCRREGByteRecord* curByte_ = nullptr;
  TCRREGWordRecord* curWord_ = nullptr;
};

// What every load resets before it reads anything, even when the chip list
// or the description file then turns out to be missing: the data memory map,
// the sub id, the emulator chip codes, the calibration bytes and presence,
// the ACM register, and the ADC window's ENCHP/ENHIGN panels (disabled and
// lowered).
void ResetBeforeReading(TChipConfig& c) {
  // The whole data memory map goes to 0 before anything is read, so a failed load leaves no mapped
  // addresses.
  c.DataMemoryMap.fill(0);
  c.ChipSubId = 0;
  c.SimIcCount = 0;
  c.OscCalibration.HaoByte1 = 0;
  c.OscCalibration.HaoByte2 = 0;
  c.OscCalibration.HaoPresent = 0;
  c.AcmRegister = 0;
  // These panels are disabled and lowered up front, so only a successful load can raise them
  // again.
  for (TFieldId id : {TFieldId::AdcENCHP0, TFieldId::AdcENHIGN0}) {
    TFieldUi& ui = c.FieldUi[static_cast<std::size_t>(id)];
    ui.Enabled = false;
    ui.Raised = false;
  }
}

// The order of entries does not matter; DataLine finds a row by its section.
const Loader::TSectionLine Loader::kSectionLines[9] = {
    {kCompiler, &Loader::Compiler}, {kRom, &Loader::Rom},
    {kRegByte, &Loader::ByteRegister}, {kRegWord, &Loader::WordRegister},
    {kReg3Byte, &Loader::Reg3Byte}, {kStack, &Loader::Stack},
    {kSelfErom, &Loader::SelfErom}, {kSimIc, &Loader::SimIc},
    {kRestrict, &Loader::Restrict},
};

// Entry order must follow Kind: Data, Bit, Flag, Sel, Volt, Cap, Temp.
const Loader::TKindLine Loader::kKindLines[7] = {
    &Loader::DataField,    &Loader::BitField,       &Loader::FlaggedField, &Loader::Selector,
    &Loader::VoltageNames, &Loader::CaptionedField, &Loader::DataField,
};

// Everything the description file sets goes back to its start-up value, so
// nothing of the previously loaded chip stays behind. The chip list, the
// selection and the view state stay (the calibration inputs are options).
void ResetForNewChip(TChipConfig& c) {
  // A default-built configuration supplies the start-up values, and the fields listed below are
  // carried over from the old one.
  TChipConfig fresh;
  fresh.IncludeFolder = std::move(c.IncludeFolder);
  fresh.ChipListHeader = std::move(c.ChipListHeader);
  fresh.ChipListVersion = c.ChipListVersion;
  fresh.ChipListItems = std::move(c.ChipListItems);
  fresh.ChipListFromFile = c.ChipListFromFile;
  fresh.ChipIndex = c.ChipIndex;
  // LastValueMap is copied, not moved; register lines of the new chip then set their own addresses
  // to 0.
  fresh.LastValueMap = c.LastValueMap;
  fresh.CurrentRamBank = c.CurrentRamBank;
  fresh.RegisterPage = c.RegisterPage;
  c = std::move(fresh);
  // The register lists are separate from the configuration and are emptied here as well.
  BitRegisterList().Clear();
  ByteRegisterList().Clear();
  WordRegisterList().Clear();
}

std::string JoinMessages(const std::vector<std::string>& messages) {
  std::string text = "The chip description has problems:";
  // At most 10 messages are listed. With 13, ten lines are shown and then "... and 3 more".
  const std::size_t shown = std::min<std::size_t>(messages.size(), 10);
  for (std::size_t i = 0; i < shown; ++i) text += "\n" + messages[i];
  if (messages.size() > shown) {
    text += "\n... and " + std::to_string(messages.size() - shown) + " more";
  }
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Chip list
// ---------------------------------------------------------------------------

namespace {

// How reading a file of the include folder went.
enum class TFileRead : uint8_t { Done, Missing, Unreadable };

TFileRead ReadIncludeLines(const std::string& name, std::string& path,
                           std::vector<std::string>& lines) {
  // The name is looked up without regard to case; not finding it is reported apart from failing to
  // read it.
  path = FindIncludeFile(name);
  if (path.empty()) return TFileRead::Missing;
  return ReadLines(path, lines) ? TFileRead::Done : TFileRead::Unreadable;
}

// The lines of a file of the include folder; false when it is missing or
// cannot be read.
bool ReadIncludeLines(const std::string& name, std::vector<std::string>& lines) {
  std::string path;
  // Callers that need only success get false for both a missing and an unreadable file.
  return ReadIncludeLines(name, path, lines) == TFileRead::Done;
}

// A list line that names a chip: a file name of three characters or more and
// a text to show, both of them text (no control bytes, no broken Big5).
bool ChipEntryOf(const std::string& line, TChipListEntry& entry) {
  // Fields are upper-cased, so the file name and display text of an entry are upper case.
  const TLineRecord r = SplitChipLine(line);
  const std::string file = GetField(r, OperandField(1));
  const std::string name = GetField(r, OperandField(2));
  const std::string detail = GetField(r, OperandField(3));
  // The file name needs three or more bytes, and at least one of the two display fields must be
  // non-empty.
  if (file.size() < 3 || (name.empty() && detail.empty())) return false;
  if (!IsBig5Text(file) || !IsBig5Text(name) || !IsBig5Text(detail)) return false;
  // The display text joins name and detail with two spaces even when one of them is empty.
  entry = {file, name + "  " + detail};
  return true;
}

// The chip list file: its header and the chips it names, up to the first
// line that names none.
struct TChipListFile {
  // Missing is the default until a read is tried.
  TFileRead State = TFileRead::Missing;
  std::string Path;
  std::string Header;
  std::vector<TChipListEntry> Entries;
};

TChipListFile ReadChipListFile() {
  TChipListFile list;
  std::vector<std::string> lines;
  list.State = ReadIncludeLines(kChipListFileName, list.Path, lines);
  if (list.State != TFileRead::Done) return list;
  TChipListEntry entry;
  for (std::size_t i = 1; i < lines.size() && ChipEntryOf(lines[i], entry); ++i)
    list.Entries.push_back(entry);
  // The version text heads a chip list: a file that names no chip (random
  // bytes, say) has none, nor has a first line that is no text.
  if (!list.Entries.empty() && IsBig5Text(lines[0])) list.Header = lines[0];
  return list;
}

uint16_t ChipListVersionOf(const std::string& header) {
  std::string digits;
  // Characters 1 and 3 of the header, then '0', are read by HexStrToInt; a header of "V1.2" gives
  // the digits "120". A header shorter than two characters gives "0".
  if (header.size() > 1) digits += header[1];
  if (header.size() > 3) digits += header[3];
  digits += '0';
  return static_cast<uint16_t>(HexStrToInt(digits) & 0xFFFF);
}

// True when a line of the file starts a section: a file without any describes
// no chip (random bytes, an empty file, a text file of another kind).
bool StartsASection(const std::vector<std::string>& lines) {
  // One line starting a section is enough, wherever it is in the file.
  return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return IsPseudo(GetField(SplitChipLine(line), OperandField(1))) != kNone;
  });
}

}  // namespace

// Gives an empty list when the file is missing or unreadable.
std::vector<TChipListEntry> ReadChipListEntries() { return ReadChipListFile().Entries; }

int ReadChipList(const std::string& programFolder) {
  // The include folder is set here first, so every lookup of this and later reads uses it.
  SetProgramFolder(programFolder);
  TChipConfig& c = Chip();
  const TChipListFile list = ReadChipListFile();
  // An unreadable file still counts as from the file, and leaves the list empty and the old header
  // in place.
  c.ChipListFromFile = list.State != TFileRead::Missing;
  c.ChipListItems.clear();
  if (list.State == TFileRead::Missing) {
    // With no chip list file, four built-in names are offered in place of entries from a file.
    c.ChipListItems = {"KYM01 (16k)", "KYM02  (8k)", "KYM03  (4k)", "KYM04  (2k)"};
  } else if (list.State == TFileRead::Done) {
    c.ChipListHeader = list.Header;
  }
  for (const auto& e : list.Entries) c.ChipListItems.push_back(e.Display);
  // The count is what the chip selector can show.
  return static_cast<int>(c.ChipListItems.size());
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

namespace {

// Why the selected chip cannot be loaded from the chip list; empty when it can.
std::string ChipListProblem(const TChipListFile& list, int chipIndex) {
  switch (list.State) {
    // Each case gives a message for the user; an empty result lets the load go on.
    case TFileRead::Missing:
      return std::string("The chip list ") + kChipListFileName + " was not found in " +
             Chip().IncludeFolder;
    case TFileRead::Unreadable: return "The chip list " + list.Path + " cannot be read";
    case TFileRead::Done: break;
  }
  if (list.Entries.empty())
    return "The chip list " + list.Path + " is not a chip list file: it names no chip";
  // The selected index must fall within the entries; a negative index is rejected the same way.
  if (chipIndex < 0 || static_cast<std::size_t>(chipIndex) >= list.Entries.size())
    return "The selected chip (" + std::to_string(chipIndex) + ") is not in the chip list";
  return std::string();
}

// Reads the description file of the chip; an empty text when it can be
// loaded, else why not.
std::string ReadDescriptionFile(const std::string& fileName, std::vector<std::string>& lines) {
  std::string path;
  switch (ReadIncludeLines(fileName, path, lines)) {
    case TFileRead::Missing:
      return "The chip description file " + fileName + " was not found in " +
             Chip().IncludeFolder;
    case TFileRead::Unreadable: return "The chip description file " + path + " cannot be read";
    case TFileRead::Done: break;
  }
  // A file with no directive word at all is refused before the configuration is reset, so the
  // previous chip stays loaded.
  if (!StartsASection(lines))
    return path + " is not a chip description file: no line of it starts a section such as "
                  "#PRODUCT or #ROM";
  return std::string();
}

uint8_t LoadFailed(const std::string& why) {
  // The reason stays in LastLoadError, and the listener hears a failed load as chipLoaded(0).
  Chip().LastLoadError = why;
  ChipLoadListener().chipLoaded(0);
  return 0;
}

}  // namespace

uint8_t GetSELUP() {
  TChipConfig& c = Chip();
  TChipLoadListener& listener = ChipLoadListener();
  // These resets happen before any check, so even a failed load clears the memory map and the
  // other items listed there.
  ResetBeforeReading(c);
  listener.chipLoadStarted();

  const TChipListFile list = ReadChipListFile();
  if (list.State == TFileRead::Done) {
    c.ChipListHeader = list.Header;
    // Header and version are refreshed whenever the list was read, before the selection is
    // checked.
    c.ChipListVersion = ChipListVersionOf(list.Header);
  }
  std::string problem = ChipListProblem(list, c.ChipIndex);
  if (!problem.empty()) return LoadFailed(problem);
  // ChipListProblem has already checked ChipIndex against the entries.
  const std::string& fileName = list.Entries[static_cast<std::size_t>(c.ChipIndex)].FileName;
  std::vector<std::string> lines;
  problem = ReadDescriptionFile(fileName, lines);
  if (!problem.empty()) return LoadFailed(problem);

  // Only after both files have passed their checks is the rest of the configuration reset.
  ResetForNewChip(c);
  Loader loader(c, listener, fileName);
  loader.Run(lines);

  // After reading: keep the views on something the new chip has.
  const auto& bank = c.RamBankRanges[c.CurrentRamBank < kRamBankCount ? c.CurrentRamBank : 0];
  // A current bank whose end equals its start holds nothing, so the view goes back to bank 0.
  if (c.CurrentRamBank >= kRamBankCount || bank.End == bank.Start) c.CurrentRamBank = 0;
  if (c.RegisterPage != 0 &&
      (c.RegisterPage > 3 || c.BitRegisterPageCount[c.RegisterPage] == 0)) {
    c.RegisterPage = 0;
  }
  if (c.AdcPresent == 0) listener.adcViewDropped();
  // Options are adjusted to the new chip before the listener hears of the finished load.
  ApplyChipRulesToOptions();
  if (listener.writerIdentityEnabled()) {
    if (c.OscCalibration.HaoPresent) {
      listener.writerCalibration();
    } else {
      // Without a #HAO line, the calibration tail takes the low 16 bits of SbmStart.
      c.OscCalibration.HaoTail = static_cast<uint16_t>(c.SbmStart & 0xFFFF);
    }
  }
  if (!c.LoadMessages.empty()) {
    // Warnings do not stop the load; they are shown once, after all lines are read.
    Dialogs().messageBox(JoinMessages(c.LoadMessages), "Chip description", MsgIcon::Warning,
                         MbOk);
  }
  listener.chipLoaded(1);
  return 1;
}

void ApplyChipRulesToOptions() {
  const TChipConfig& c = Chip();
  TOptions& o = Options();
  // Options for features the chip lacks are forced off, or to 1 for RACM10; nothing here turns a
  // feature option on.
  if (!c.StackOverPresent) o.STKOVRST = 0;
  if (!c.AcmPresent) o.RACM10 = 1;
  // Core variant 1 is any compiler name but K08A, as Compiler sets it.
  if (c.CoreVariant == 1) o.SmartCompiler = o.COptimization = 0;
}

bool ChipHasWdtVector() { return Chip().ChipId == 0x71; }

bool FindChipIndexById(uint32_t id, uint16_t& index) {
  // On any failure index stays 0, so callers must check the result.
  index = 0;
  const TChipListFile list = ReadChipListFile();
  if (list.State != TFileRead::Done) return false;
  for (std::size_t i = 0; i < list.Entries.size(); ++i) {
    TChipSummary summary;
    // The entries are read in order, and the first description file that cannot be read ends the
    // whole search with false.
    if (!ReadChipSummary(list.Entries[i].FileName, summary)) return false;
    // The first entry whose ID matches wins.
    if (summary.ChipId == id) {
      index = static_cast<uint16_t>(i);
      return true;
    }
  }
  return false;
}

}  // namespace kyvor

namespace kyvor {

bool ReadChipSummary(const std::string& fileName, TChipSummary& summary) {
  summary = TChipSummary{};
  std::vector<std::string> lines;
  if (!ReadIncludeLines(fileName, lines)) return false;
  // A directive applies only to the next data line with a non-empty first operand; a second
  // directive before it replaces the first.
  uint16_t pending = kNone;
  bool haveName = false, haveId = false, haveRom = false, haveDevice = false;
  for (const auto& line : lines) {
    const TLineRecord r = SplitChipLine(line);
    const std::string f4 = GetField(r, OperandField(1));
    if (f4.empty()) continue;
    const uint16_t code = IsPseudo(f4);
    if (code != kNone) {
      pending = code;
      continue;
    }
    int32_t n = 0;
    // Only the first line of each kind counts, so later #PRODUCT, #ID, #ROM or #DEVICE sections
    // are ignored.
    if (pending == kProduct && !haveName) {
      summary.ProductName = f4;
      haveName = true;
    } else if (pending == kId && !haveId) {
      // A non-numeric ID still counts as the ID line and leaves ChipId at its default.
      if (ParseNumber(f4, n)) summary.ChipId = static_cast<uint16_t>(n & 0xFFFF);
      haveId = true;
    } else if (pending == kRom && !haveRom) {
      if (ParseNumber(f4, n)) {
        // The same size rule as a full load, so small and negative sizes give the default.
        summary.RomWords = RomWordsOf(n);
      }
      haveRom = true;
    } else if (pending == kDevice && !haveDevice) {
      // The short layout applies when the low byte of the device number is 3, the kind that Device
      // treats as DeviceKind3.
      summary.ShortLayout = ParseNumber(f4, n) && (n & 0xFF) == 3;
      haveDevice = true;
    }
    // Any data line, even one that matched no directive above, ends the pending directive.
    pending = kNone;
  }
  return true;
}

TChipFileCalibration ChipFileCalibration(const std::string& fileName) {
  TChipFileCalibration result;
  std::vector<std::string> lines;
  if (!ReadIncludeLines(fileName, lines)) return result;
  result.Read = true;
  // A file with zero lines is read but marked as having none.
  result.HasLines = !lines.empty();
  for (const auto& line : lines) {
    // Only a line that is exactly "#HAO" once upper-cased counts; trailing spaces or text after
    // the word keep it from matching.
    if (UpperAsciiBig5(line) == "#HAO") result.HasHao = true;
  }
  return result;
}

// A file that is missing or unreadable reports no #HAO line.
bool ChipFileHasHaoLine(const std::string& fileName) { return ChipFileCalibration(fileName).HasHao; }

}  // namespace kyvor
