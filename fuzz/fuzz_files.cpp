// Fuzzes the readers of the other files a user hands the program: the watch
// file (".pro"), the window placement file ("kyvor-ide.wst"), the SRAM record
// ("KySRAM.CSV", read back by Download), the Data Memory file (".ram") and the
// program image (".hex") that DownLoad reads. Each file is read from disk as
// the program reads it and then used as the program uses it; what the program
// writes of it again (all but the image) must read back as written.
//
// Input: byte 0 picks the file kind (modulo 5: 0 watch, 1 placement, 2 SRAM
// record, 3 Data Memory, 4 image), byte 1 the chip (modulo the shipped list);
// the rest is the file. scripts/fuzz makes seeds from fuzz/seeds/files/ (the
// tests' files with these two bytes in front) and the golden images.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/modes.h"
#include "chip/chipconfig.h"
#include "debugwin/ramdata.h"
#include "debugwin/sramdata.h"
#include "debugwin/watchdata.h"
#include "engine/imagefile.h"
#include "engine/ky_up.h"
#include "engine/programmer.h"
#include "fuzz_support.h"
#include "shell/options/placement_file.h"

namespace {

using namespace kyvor;
using fuzz::Check;

enum TFileKind { kWatch, kPlacement, kSramRecord, kDataMemory, kImage, kKinds };

std::string ReadBack(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---------------------------------------------------------------------------
// Watch file: applied to the watch tables of a build whose symbols are the
// names the file uses, of every kind and with values in and out of the data
// memory.

void AddSymbolsOf(const std::vector<TWatchPropertyLine>& lines, TKy_UP& up) {
  static constexpr char kKinds[] = {'D', 'C', 'V', 'L', 'E'};
  int n = 0;
  auto add = [&](const std::string& name) {
    if (n >= 256) return;
    up.AddSymbol(name, (n * 613) % 4200 - 50, n % 5, kKinds[n % 5]);
    ++n;
  };
  for (const TWatchPropertyLine& l : lines) {
    add(l.Name);
    if (n % 2) add(l.Reference);
  }
}

void WatchFile(const fuzz::TScratchFolder& folder, const std::string& path) {
  std::vector<TWatchPropertyLine> lines;
  Check(ReadWatchFile(path, lines), "the watch file is read");
  for (const TWatchPropertyLine& l : lines)
    Check(l.Reserve.size() <= 32 && l.Name.size() <= 64 && l.Mark.size() <= 32 &&
              l.Reference.size() <= 64 && l.Bit.size() <= 32,
          "the fields of a watch line keep their lengths");
  TKy_UP& up = fuzz::CpuModelForChip();
  AddSymbolsOf(lines, up);
  TWatchTable table;
  table.Init(up);
  ApplyWatchFile(up, lines, table);
  for (const TWatchRecord& w : table.Watches()) {
    const TWatchRecord* row = table.Row(w.Name);
    Check(row && row->Mark == "A", "every watch is a symbol's row marked as watched");
    for (int format = 0; format < 4; ++format) WatchValueOf(up, w, format);
    WatchEditViewOf(w);
  }
  const std::string saved = (folder.Path() / "saved.pro").string();
  Check(SaveWatchFile(saved, table), "the watch file is written");
  std::vector<TWatchPropertyLine> back;
  Check(ReadWatchFile(saved, back) && back.size() == table.All().size(),
        "every row written reads back");
}

// ---------------------------------------------------------------------------
// Placement file: loaded and applied at the first show to forms of the names
// it holds (sizeable or not, at their designed position or not, on the
// screen or in the main window's area), then saved at close.

class TFuzzForms : public IPlacementForms {
 public:
  std::vector<std::string> Names;
  int FormCount() const override { return int(Names.size()); }
  std::string FormName(int form) const override { return Names[size_t(form)]; }
  bool ReadPlacement(int form, TFormPlacement& p) const override {
    p = Applied[size_t(form)];
    return form % 3 != 2;
  }
  bool DesignedPosition(int form) const override { return form % 4 != 3; }
  bool SizeableBorder(int form) const override { return form % 2 == 0; }
  void AreaSize(int form, int32_t& width, int32_t& height) const override {
    width = form % 2 ? 1280 : 640;
    height = form % 2 ? 800 : 20;
  }
  void ApplyPlacement(int form, const TFormPlacement& p) override {
    int32_t w = 0, h = 0;
    AreaSize(form, w, h);
    if (SizeableBorder(form) && p.State == TWindowState::Normal)
      Check(p.Width <= w && p.Height <= h, "a sizeable window fits its area");
    Applied[size_t(form)] = p;
  }
  std::vector<TFormPlacement> Applied;
};

void PlacementFile(const std::string& path, std::string_view text) {
  TPlacementTable read;
  ReadPlacementText(text, read);
  Check(read.Count() <= TPlacementTable::kCapacity, "at most 40 placements");
  const std::string once = PlacementText(read);
  TPlacementTable back;
  ReadPlacementText(once, back);
  Check(PlacementText(back) == once, "what was read writes back the same");

  TFuzzForms forms;
  for (int i = 0; i < read.Count(); ++i) forms.Names.push_back(read.Entry(i).Name);
  for (const char* name : {"KYMAIN", "Ky_RAM", "Ky_WATCH"}) forms.Names.push_back(name);
  forms.Applied.resize(forms.Names.size());
  const std::string base = path.substr(0, path.size() - 4);  // without ".wst"
  {
    TRestoreWin restore(forms, base);
    restore.ShowHook();
    restore.CloseHook();
  }
  TPlacementTable saved;
  ReadPlacementText(ReadBack(path), saved);
  Check(saved.Count() <= TPlacementTable::kCapacity, "at most 40 placements saved");
}

// ---------------------------------------------------------------------------
// SRAM record: read by Download, shown, turned into patch code for both
// cores, saved and read again.

void SramRecordFile(const fuzz::TScratchFolder& folder, const std::string& path) {
  // Download with "Continue" (each write an entry) and without (one entry an
  // address, updated by later writes).
  TRegRecord once;
  Check(ReadSramCsv(path, once, false) != TSramLoad::CannotOpen, "the record is read once");
  for (int32_t i = 1; i <= once.Count(); ++i)
    Check(!CheckAddrBeen(once, once.Item(i)->Address, i - 1), "one entry an address");
  TRegRecord log;
  Check(ReadSramCsv(path, log, true) != TSramLoad::CannotOpen, "the record is read");
  Check(once.Count() <= log.Count(), "one entry an address holds no more than each write");
  Check(log.Count() <= TRegRecord::kCapacity, "at most 1,024 entries");
  for (int32_t i = 1; i <= log.Count(); ++i) SramCsvLine(i, *log.Item(i));
  for (int core = 0; core < 2; ++core) SramPatchLines(log, core);
  const std::string saved = (folder.Path() / "saved.csv").string();
  Check(WriteSramCsv(saved, log), "the record is written");
  TRegRecord back;
  Check(ReadSramCsv(saved, back, true) == TSramLoad::Loaded && back.Count() == log.Count(),
        "every entry written reads back");
  for (int32_t i = 1; i <= log.Count(); ++i) {
    const TRegChange& a = *log.Item(i);
    const TRegChange& b = *back.Item(i);
    Check(a.Name == b.Name && (a.Address & 0xFFFF) == b.Address && a.NewValue == b.NewValue &&
              a.OldValue == b.OldValue,
          "an entry reads back as it was written");
  }
}

// ---------------------------------------------------------------------------
// Data Memory file: loaded into the target with its marks and hints, shown,
// saved (the bits the chip implements, as the windows show them) and read again.

void DataMemoryFile(const fuzz::TScratchFolder& folder, const std::string& path) {
  const int count = RamFileValueCount();
  TRamFileContent content;
  Check(ReadRamFile(path, count, content), "the Data Memory file is read");
  Check(int(content.Values.size()) <= count && content.MarkEntries <= count,
        "no more values and marks than the chip's banks hold");
  TKy_UP& up = fuzz::CpuModelForChip();
  TRamMarks marks;
  ApplyRamFile(content, up, marks);
  for (int a = 0; a < kRamAddressCount; ++a) RamCellText(up, a);
  const std::string saved = (folder.Path() / "saved.ram").string();
  Check(SaveRamFile(saved, up, marks), "the Data Memory file is written");
  TRamFileContent back;
  Check(ReadRamFile(saved, count, back) && int(back.Values.size()) == count &&
            back.MarkEntries == count,
        "every address written reads back");
  for (int a = 0; a < count; ++a) {
    const size_t i = size_t(a);
    const bool implemented = Chip().DataMemoryMap[i] != 0;
    Check(back.Values[i].has_value() == implemented &&
              (!implemented || *back.Values[i] == ImplementedBits(up, a)),
          "a value reads back as it was written");
    Check(back.Marks.MarkFlag[i] == marks.MarkFlag[i] &&
              back.Marks.MarkColour[i] == marks.MarkColour[i] &&
              back.Marks.HintFlag[i] == marks.HintFlag[i],
          "a mark reads back as it was written");
  }
}

// ---------------------------------------------------------------------------
// Image: its chip id and checksum looked for in the selected chip's shape and
// in the shapes of chips of other sizes, then read into the model as
// DownLoad over the parallel port does.

void ImageFile(const std::string& path, size_t size) {
  const TImageShape shape = ImageShape(Chip());
  for (uint32_t rom : {1024u, 2048u, 4096u, 8192u, 16384u, 32768u})
    for (bool shortLayout : {true, false}) ReadImageChipId(path, ImageShapeOf(rom, shortLayout));
  Check(ImageFileHasShape(path, shape) == (size == shape.FileBytes()),
        "an image has the chip's shape exactly when it has its length");
  Check(ReadImageChipId(path, shape).has_value() == (size == shape.FileBytes()),
        "the chip id is read from an image of the chip's shape");
  TKy_UP& up = fuzz::CpuModelForChip();
  Modes().IceInterfaceIndex = 1;  // "378h (LPT1)"
  const TWriterDownload download{path, shape.ProgramBytes, Chip().SbmAddress, Chip().ChipId,
                                 ReadImageChecksum(path, shape).value_or(0)};
  const uint64_t header = Chip().DeviceKind3 == 1 ? 512 : 1536;
  const bool fits = size <= uint64_t(shape.ProgramBytes) + header;
  Check(up.WriterDownloadImage(download).Ok == fits, "an image no longer than the chip's is read");
  if (!fits) return;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  const uint32_t words = std::min<uint64_t>(shape.ProgramBytes, bytes.size()) / 2;
  for (uint32_t w = 0; w < words; ++w)
    Check(up.GetOpcode(w) == uint16_t(bytes[2 * w] << 8 | bytes[2 * w + 1]),
          "a program word is read high byte first");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::TScratchFolder folder;
  fuzz::TInputReader in(data, size);
  const int kind = in.Byte() % kKinds;
  const uint8_t chip = in.Byte();
  const std::string_view file = in.Rest();

  fuzz::ResetCoreState();
  folder.Clear();
  fuzz::LoadShippedChip(chip);
  static const char* const kNames[] = {"main.pro", "kyvor-ide.wst", "KySRAM.CSV", "data.ram",
                                       "main.hex"};
  folder.Write(kNames[kind], file);
  const std::string path = (folder.Path() / kNames[kind]).string();
  switch (kind) {
    case kWatch: WatchFile(folder, path); break;
    case kPlacement: PlacementFile(path, file); break;
    case kSramRecord: SramRecordFile(folder, path); break;
    case kDataMemory: DataMemoryFile(folder, path); break;
    default: ImageFile(path, file.size()); break;
  }
  fuzz::ResetCoreState();
  return 0;
}
