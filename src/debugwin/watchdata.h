#pragma once
// The watch tables without Qt: one row per assembler symbol (the all-symbols
// table), the watched rows in the order they were added, their value texts in
// the four value formats, the edit dialog's record with the bit-watch rule,
// and the ".pro" properties file.
//
// A ".pro" file has one line per symbol of the last build, fields separated by
// single blanks and each field (the last one too) followed by one: "0 NAME A "
// for a normal row, "1 NAME A REF BIT " for a bit watch (REF the referenced
// symbol, or the referenced address in hex when the reference was a number).
// Lines end with CR LF.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kyvor {

class TKy_UP;
struct TRamMarks;

// Settings shared with the configuration and project files.
struct TWatchSettings {
  int WatchValueFormat = 0;       // 0 "Hex(H --> L)", 1 "Hex(L --> H)", 2 "Dec(H --> L)", 3 "Dec(L --> H)"
  // The open project's watch file (set with the project); empty while no
  // project is open.
  std::string WatchListFileName;
};
TWatchSettings& WatchSettings();
void ResetWatchSettings();

// The watch file, which the watch tables are read from at each build and
// written to as they change: the project's while one is open, else the ".pro"
// of the main file `mainFile` (empty without one).
std::string WatchFileName(const std::string& mainFile);
// The watch file of the main file stored last (base/outputfile.h), the one
// the build read.
std::string WatchFileName();

// Header text of the value column for a format.
const char* WatchFormatName(int format);

// One row of the tables (TWatchRecord).
struct TWatchRecord {
  std::string Name;       // 64
  std::string Addr;       // 16: 3 hex digits, or "AAA[b]" for a bit watch
  std::string Value;      // 4
  std::string RefSymbol;  // 64: the referenced symbol of a bit watch
  std::string Reserve;    // 2: "0" normal, "1" bit watch
  std::string Length;     // 8: byte length (2 hex) or the referenced address (hex)
  std::string Type;       // 2: kind letter, or the bit number of a bit watch
  std::string Mark;       // 1: "A" watched, "R" not
  bool IsBitWatch() const { return Reserve != "0"; }
};

// The value column (2) and the binary column (3) of a watch.
struct TWatchValue {
  std::string Value, Binary;
};
TWatchValue WatchValueOf(const TKy_UP& up, const TWatchRecord& row, int format);

// Decimal digits of a hexadecimal digit string of any length ("0" for none).
std::string HexToDecimal(const std::string& hex);

class TWatchTable {
 public:
  // Every symbol of the model's table as a row, nothing watched.
  void Init(const TKy_UP& up);
  void Clear();

  const std::vector<TWatchRecord>& All() const { return all_; }
  const std::vector<TWatchRecord>& Watches() const { return watches_; }
  const TWatchRecord* Row(const std::string& name) const;  // exact name; nullptr when none
  int WatchIndex(const std::string& name) const;  // -1 when not watched

  // Raised by every change of the tables, so that a reader that keeps the
  // revision it has seen knows whether they changed since.
  uint64_t Revision() const { return revision_; }
  // Told after every change.
  std::function<void()> OnChanged;

  // False when already watched or not a symbol.
  bool AddWatch(const std::string& name);
  // False when not watched.
  bool RemoveWatch(const std::string& name);
  void ClearAllWatches();
  // Copies an edit record into the tables. The result: +1 the row became
  // watched ("A"), -1 it left the watches, 0 the watch row was updated (the
  // caller moves the name between the dialog's lists).
  int ApplyWatchRecord(const TWatchRecord& record);
  // Every bit watch becomes a normal row again (Addr := its Type as 3 hex digits).
  void ClearAllProperties();

 private:
  TWatchRecord* row(const std::string& name);
  void changed();
  std::vector<TWatchRecord> all_;
  std::vector<TWatchRecord> watches_;
  uint64_t revision_ = 0;
};

// The edit dialog's result for a watch. Normal mode: Addr := value, Reserve
// "0". Bit mode: the reference is the address of the symbol of that name, or
// else a number (ParseNumber); false when it is neither.
bool MakeWatchEdit(const TKy_UP& up, const TWatchRecord& loaded, const std::string& name,
                   const std::string& value, bool bitMode, const std::string& reference,
                   const std::string& mark, TWatchRecord& out);

// What the edit dialog shows for a record: value and reference texts, bit mode.
struct TWatchEditView {
  std::string Value, Reference;
  bool BitMode = false;
};
TWatchEditView WatchEditViewOf(const TWatchRecord& record);

// A numeric reference as the dialog shows it and reads it back ("0" + hex + "H").
std::string NumericReference(int32_t address);

// One complete line of a ".pro" file.
struct TWatchPropertyLine {
  std::string Reserve, Name, Mark, Reference, Bit;
};
bool SaveWatchFile(const std::string& path, const TWatchTable& table);
// The lines of one watch file given to another as they are; with no file
// `from` to take them from (none, or an empty name) `to` holds an empty list.
// False when `to` cannot be written.
bool CopyWatchFile(const std::string& from, const std::string& to);
// False when the file cannot be opened; incomplete lines are left out.
bool ReadWatchFile(const std::string& path, std::vector<TWatchPropertyLine>& lines);

// Applies the lines of a properties file to the tables: each named row gets
// its property and mark as the edit dialog would give them.
void ApplyWatchFile(const TKy_UP& up, const std::vector<TWatchPropertyLine>& lines,
                    TWatchTable& table);

// The RAM window's labels of the data symbols: each data symbol's address is
// marked; its hint is the name, or name + "[k]" on each of its bytes.
void LabelDataSymbols(const TKy_UP& up, TRamMarks& marks, uint32_t markColour);

}  // namespace kyvor
