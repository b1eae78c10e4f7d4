/*
 * Reads and writes the window placement file, and moves its entries between the process-wide table
 * and the application's forms. ReadPlacementText and PlacementText convert between the file's text
 * and TPlacementTable. TRestoreWin loads the file into that table and applies each entry through
 * IPlacementForms at the first show. At close it records every form's current placement over the
 * table and writes the whole table back. ShowHook must have run before CloseHook saves anything,
 * and loaded entries of forms that report no placement are written back unchanged.
 */
#include "shell/options/placement_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/outputfile.h"
#include "shell/options/user_files.h"

namespace kyvor {

namespace fs = std::filesystem;

namespace {

// The first line of the file: ReadPlacementText takes nothing from a text whose first line
// differs, so changing it makes every file written with the old line unreadable.
constexpr std::string_view kVersionLine = "1.10";

// The file's state numbers: 0 normal, 1 maximized, 2 minimized. Any other
// number (the writer never makes one) reads as normal.
int StateNumber(TWindowState s) {
  switch (s) {
    case TWindowState::Maximized: return 1;
    case TWindowState::Minimized: return 2;
    default: return 0;
  }
}
TWindowState StateOfNumber(long n) {
  if (n == 1) return TWindowState::Maximized;
  if (n == 2) return TWindowState::Minimized;
  return TWindowState::Normal;
}

// Right-aligned in five characters. A number that fills them gets a blank
// in front, so that it never runs into the one before.
std::string Field5(int32_t v, bool first) {
  // For example, 123 gives "  123", and -5 gives "   -5"; 123456 gives "123456" as the first field
  // and " 123456" after it.
  std::string digits = std::to_string(v);
  if (digits.size() < 5) return std::string(5 - digits.size(), ' ') + digits;
  return first ? digits : " " + digits;
}

// Accepts one base-10 number with only blanks and tabs around it: " 12 " gives 12, while an empty
// text, "12x" and a number out of long's range return false.
bool ParseLong(std::string_view text, long& value) {
  const std::string s(text);
  const char* p = s.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtol(p, &end, 10);
  if (errno || end == p) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == 0;
}

// Six whitespace-separated integers, then the stack place when one follows
// (it stays 0 otherwise).
bool ParseNumbers(std::string_view line, long (&v)[7]) {
  const std::string s(line);
  const char* p = s.c_str();
  // strtol skips the blanks before each number, and each number must end at a blank, a tab or the
  // line's end. A failure in one of the first six fields rejects the line, while one in the
  // seventh leaves it 0 and accepts the line, so "10 20 300 200 0 1" and "10 20 300 200 0 1 x"
  // both read with stack 0; numbers after the seventh are ignored.
  for (int i = 0; i < 7; ++i) {
    char* end = nullptr;
    errno = 0;
    v[i] = std::strtol(p, &end, 10);
    if (errno || end == p || (*end && *end != ' ' && *end != '\t')) {
      v[i] = 0;
      return i >= 6;
    }
    p = end;
  }
  return true;
}

// Splits at LF and drops one trailing CR per line, so "1.10\r\n2\r\n" gives two lines and no empty
// third; an empty text gives no lines.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = eol + 1;
  }
  return lines;
}

// Appends the file's bytes to data. It returns false only for an empty path, a path that is not a
// regular file or one that cannot be opened, and data is then untouched; a read error just ends
// the loop and still returns true.
bool ReadFile(const std::string& path, std::string& data) {
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  std::fclose(f);
  return true;
}

// Creates or truncates the file; true only when every byte was written and the close succeeded.
bool WriteFile(const std::string& path, const std::string& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// ---------------------------------------------------------------------------
// The table and its file

TPlacementEntry* TPlacementTable::Find(std::string_view name) {
  // Linear search; when a file held the same name twice, the first entry wins.
  for (TPlacementEntry& e : entries_)
    if (e.Name == name) return &e;
  return nullptr;
}

TPlacementEntry* TPlacementTable::Add() {
  // Once 40 entries exist every further add fails, and callers then stop reading or drop the form.
  if (Count() >= kCapacity) return nullptr;
  return &entries_.emplace_back();
}

TPlacementTable& PlacementTable() {
  // Built on first use and shared by every TRestoreWin.
  static TPlacementTable table;
  return table;
}

std::string PlacementText(const TPlacementTable& table) {
  std::string s(kVersionLine);
  s += "\r\n" + std::to_string(table.Count()) + "\r\n";
  for (int i = 0; i < table.Count(); ++i) {
    const TPlacementEntry& e = table.Entry(i);
    s += e.Name + "\r\n";
    // Left 10, Top 20, 300 by 200, normal and visible gives "   10   20  300  200    0    1"; a
    // stack of 0 or less writes no seventh field, which reads back as 0.
    s += Field5(e.Left, true) + Field5(e.Top, false) + Field5(e.Width, false) +
         Field5(e.Height, false) + Field5(StateNumber(e.WindowState), false) +
         Field5(e.Visible ? 1 : 0, false) + (e.Stack > 0 ? Field5(e.Stack, false) : "") + "\r\n";
  }
  return s;
}

void ReadPlacementText(std::string_view text, TPlacementTable& table) {
  const std::vector<std::string_view> lines = SplitLines(text);
  long count = 0;
  // The table is appended to, not cleared, so entries already there stay and count toward the 40.
  if (lines.size() < 2 || lines[0] != kVersionLine || !ParseLong(lines[1], count)) return;
  count = std::min<long>(count, TPlacementTable::kCapacity);
  size_t next = 2;
  for (long i = 0; i < count; ++i, next += 2) {
    long v[7];
    if (next + 1 >= lines.size() || !ParseNumbers(lines[next + 1], v)) return;
    TPlacementEntry* e = table.Add();
    if (!e) return;
    e->Name = std::string(lines[next]);
    e->Left = static_cast<int32_t>(v[0]);
    e->Top = static_cast<int32_t>(v[1]);
    e->Width = static_cast<int32_t>(v[2]);
    e->Height = static_cast<int32_t>(v[3]);
    e->WindowState = StateOfNumber(v[4]);
    // Only 1 means visible; any other number reads as hidden.
    e->Visible = v[5] == 1 ? 1 : 0;
    // A negative stack becomes 0 (none), and one beyond int32 stops at INT32_MAX.
    e->Stack = static_cast<int32_t>(std::clamp<long>(v[6], 0, INT32_MAX));
  }
}

std::string PlacementFileName(const std::string& programPath, const std::string& name) {
  // The extension is searched only past the folder prefix, so a dot in a folder name never counts.
  const std::string fileOfProgram = programPath.substr(FolderPrefix(programPath).size());
  const size_t dot = fileOfProgram.find_last_of('.');
  const size_t extLength = dot == std::string::npos ? 0 : fileOfProgram.size() - dot;
  std::string file = name.empty() ? fileOfProgram : name.substr(FolderPrefix(name).size());
  // With program file "kyvor.exe" and an empty name, extLength is 4 and the file part becomes
  // "kyvor". With the name "ab.c" nothing is cut, because 4 is not below 4.
  if (extLength > 0 && extLength < file.size()) file.resize(file.size() - extLength);
  return FolderPrefix(programPath) + file;
}

TFormPlacement ClampToScreen(TFormPlacement p, bool sizeable, int32_t areaWidth,
                             int32_t areaHeight) {
  // Maximized, minimized and fixed-size forms come back unchanged.
  if (p.State != TWindowState::Normal || !sizeable) return p;
  // A size below 0 (no window has one) counts as 0.
  p.Width = std::max(0, std::min(p.Width, areaWidth));
  p.Height = std::max(0, std::min(p.Height, areaHeight));
  // In an area 1024 wide, Left 1100 with Width 300 lies beyond 1004, so Left becomes 724. A left
  // or top edge below 0 is not moved.
  if (p.Left > areaWidth - 20) p.Left = areaWidth - p.Width;
  if (p.Top > areaHeight - 20) p.Top = areaHeight - p.Height;
  return p;
}

// ---------------------------------------------------------------------------
// The component

TRestoreWin::TRestoreWin(IPlacementForms& forms, std::string basePath, std::string fallbackFolder)
    : forms_(forms), basePath_(std::move(basePath)), fallbackFolder_(std::move(fallbackFolder)) {
  // The table is process-wide, so this drops whatever an earlier load put in it.
  PlacementTable().Clear();
}

TRestoreWin::~TRestoreWin() { PlacementTable().Clear(); }

std::string TRestoreWin::fileIn(const std::string& folder) const {
  // The folder, then the file-name part of basePath_, then the extension: with base path ending in
  // "kyvor" and the default extension, the file is "kyvor.wst" in that folder.
  return folder + basePath_.substr(FolderPrefix(basePath_).size()) + "." + extName_;
}

std::string TRestoreWin::FileName() const {
  if (basePath_.empty()) return std::string();
  return fileIn(UserFileFolder(FolderPrefix(basePath_), fallbackFolder_));
}

void TRestoreWin::ShowHook() {
  // While disabled, firstShow_ stays true, so a call after Enabled is set loads and applies then,
  // and CloseHook saves nothing before that.
  if (!firstShow_ || !Enabled) return;
  LoadPlacement();
  ApplyAllPlacements();
  firstShow_ = false;
}

void TRestoreWin::CloseHook() {
  if (!firstShow_ && Enabled) SavePlacement();
}

void TRestoreWin::LoadPlacement() {
  if (basePath_.empty()) return;
  std::string data;
  // A read-only program folder may still hold a file of its own.
  if (!ReadFile(FileName(), data) && !ReadFile(basePath_ + "." + extName_, data)) return;
  // Entries are appended as read; with neither file readable, the table keeps what it had.
  ReadPlacementText(data, PlacementTable());
}

void TRestoreWin::SavePlacement() {
  if (basePath_.empty()) return;
  // Every form is recorded first, so the written table holds the current placements plus any
  // loaded entries of forms that reported none.
  for (int i = 0; i < forms_.FormCount(); ++i) RecordPlacement(i);
  const std::string text = PlacementText(PlacementTable());
  const std::string beside = basePath_ + "." + extName_;
  // The file beside the program is written only when FileName chose it; if that write fails,
  // control falls through to the fallback folder.
  if (FileName() == beside && WriteFile(beside, text)) return;
  // Beside the program it cannot be written: the user's folder.
  if (fallbackFolder_.empty()) return;
  std::error_code ec;
  // Failures in creating the folder or writing the file are not reported.
  fs::create_directories(fallbackFolder_, ec);
  WriteFile(fileIn(fallbackFolder_), text);
}

void TRestoreWin::RecordPlacement(int form) {
  TFormPlacement p;
  // A form without its own placement leaves any entry loaded for it as it was.
  if (!forms_.ReadPlacement(form, p)) return;
  const std::string name = forms_.FormName(form);
  TPlacementEntry* e = PlacementTable().Find(name);
  if (!e) e = PlacementTable().Add();
  if (!e) return;  // a full table drops the form
  e->Name = name;
  e->WindowState = p.State;
  e->Visible = p.Visible ? 1 : 0;
  e->Left = p.Left;
  e->Top = p.Top;
  e->Width = p.Width;
  e->Height = p.Height;
  e->Stack = p.Stack;
}

void TRestoreWin::ApplyAllPlacements() {
  for (int i = 0; i < forms_.FormCount(); ++i) ApplyPlacement(i);
}

void TRestoreWin::ApplyPlacement(int form) {
  const TPlacementEntry* e = PlacementTable().Find(forms_.FormName(form));
  // Forms without an entry, and forms that are not at their designed position, are left where they
  // are.
  if (!e || !forms_.DesignedPosition(form)) return;
  TFormPlacement p;
  p.Left = e->Left;
  p.Top = e->Top;
  p.Width = e->Width;
  p.Height = e->Height;
  p.State = e->WindowState;
  p.Visible = e->Visible != 0;
  p.Stack = e->Stack;
  const bool sizeable = forms_.SizeableBorder(form);
  if (!sizeable) {
    // Only the position is taken; the form keeps its size.
    TFormPlacement now;
    // When the current size cannot be read, the stored size stays, and ClampToScreen leaves a
    // fixed-size placement untouched either way.
    if (forms_.ReadPlacement(form, now)) {
      p.Width = now.Width;
      p.Height = now.Height;
    }
  }
  int32_t w = 0, h = 0;
  forms_.AreaSize(form, w, h);
  forms_.ApplyPlacement(form, ClampToScreen(p, sizeable, w, h));
}

}  // namespace kyvor
