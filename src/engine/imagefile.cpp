/*
 * Works out the size and layout of a chip's binary image, checks an existing file against it,
 * reads single words of its block, and writes a new image. ImageShapeOf takes the block's length
 * and the chip-id and checksum positions from one of two layout tables. ReadImageBlockWord reads
 * only when the file length matches the shape exactly. WriteImageFile builds the whole image in
 * memory, program words then block words, high byte first, and writes it in one call.
 */
#include "engine/imagefile.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "base/outputfile.h"
#include "chip/chipconfig.h"
#include "chip/chiploader.h"
#include "engine/infoblock.h"
#include "engine/ky_up.h"

namespace kyvor {

TImageShape ImageShapeOf(uint32_t romWords, bool shortLayout) {
  TImageShape s;
  // Rounded down to whole 256-word pages, two bytes a word: 1000 words make 3 pages, 1536 bytes.
  s.ProgramBytes = romWords / 256 * 512u;
  s.BlockWords = shortLayout ? infoword::ImageWords : infoaltword::ImageWords;
  s.ChipIdWord = shortLayout ? infoword::ChipId : infoaltword::ChipId;
  s.ChecksumWord = shortLayout ? infoword::CodeChecksum : infoaltword::CodeChecksum;
  return s;
}

TImageShape ImageShape(const TChipConfig& chip) {
  // DeviceKind3 == 1 selects the short layout.
  return ImageShapeOf(chip.ChipRomWords, chip.DeviceKind3 == 1);
}

TImageShape ImageShape(const TChipSummary& chip) {
  return ImageShapeOf(chip.RomWords, chip.ShortLayout);
}

uint32_t ImageProgramBytes() { return ImageShape(Chip()).ProgramBytes; }

bool ImageFileHasShape(const std::string& path, const TImageShape& shape) {
  if (!FileExists(path)) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // An error while reading the size counts as a mismatch.
  return !ec && size == shape.FileBytes();
}

std::optional<uint16_t> ReadImageBlockWord(const std::string& path, const TImageShape& shape,
                                           uint32_t word) {
  // A word beyond the block or a file of another length gives none before anything is read.
  if (word >= shape.BlockWords || !ImageFileHasShape(path, shape)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  in.seekg(std::streamoff(shape.BlockOffset(word)));
  char b[2];
  if (!in || !in.read(b, 2)) return std::nullopt;
  // High byte first: bytes 12 34 give 0x1234.
  return uint16_t(uint8_t(b[0]) << 8 | uint8_t(b[1]));
}

bool WriteImageFile(const TKy_UP& up, const std::string& path) {
  const TImageShape shape = ImageShape(Chip());
  const auto block = up.Info.Layout(Chip());
  std::vector<char> bytes;
  bytes.reserve(size_t(shape.FileBytes()));
  auto put = [&](uint16_t w) {
    bytes.push_back(char(w >> 8));
    bytes.push_back(char(w & 0xFF));
  };
  // One opcode for each program word address, ProgramBytes / 2 of them.
  for (uint32_t a = 0; a < shape.ProgramBytes / 2; ++a) put(up.GetOpcode(a));
  for (uint32_t k = 0; k < shape.BlockWords; ++k) put(block[size_t(k)]);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // False when the file cannot be opened, written or flushed.
  return out && out.write(bytes.data(), std::streamsize(bytes.size())) && out.flush();
}

}  // namespace kyvor
