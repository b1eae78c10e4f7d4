#pragma once
// The binary program image ("*.hex"), as the assembler writes it and the
// programmer commands read it: the program words of the chip's program memory
// (ProgramMemoryPages x 256 words), then the information block of the chip's
// layout (256 words when DeviceKind3 is 1, else 768), every word high byte
// first, no header.
#include <cstdint>
#include <optional>
#include <string>

namespace kyvor {

struct TChipConfig;
struct TChipSummary;
class TKy_UP;

// The shape of a chip's image file: how long it is and where the build
// writes the chip's id and the code checksum in its block.
struct TImageShape {
  uint32_t ProgramBytes = 0;  // ProgramMemoryPages x 512
  uint32_t BlockWords = 0;    // 256 (DeviceKind3 = 1) or 768
  uint32_t ChipIdWord = 0;    // block word 109, or 764
  uint32_t ChecksumWord = 0;  // block word 123, or 765
  uint64_t FileBytes() const { return uint64_t(ProgramBytes) + 2 * uint64_t(BlockWords); }
  // The file offset of a block word.
  uint64_t BlockOffset(uint32_t word) const { return uint64_t(ProgramBytes) + 2 * uint64_t(word); }
  bool operator==(const TImageShape&) const = default;
};
// The image of a chip of `romWords` program words and the given layout.
TImageShape ImageShapeOf(uint32_t romWords, bool shortLayout);
// The image of the chip loaded.
TImageShape ImageShape(const TChipConfig& chip);
// The image of a chip of the list, as its file says.
TImageShape ImageShape(const TChipSummary& chip);

// ProgramMemoryPages() x 512: the program words' bytes.
uint32_t ImageProgramBytes();

// True when the file exists and is exactly as long as an image of `shape`.
bool ImageFileHasShape(const std::string& path, const TImageShape& shape);
// A word of the block of an image of `shape` (high byte first); none when
// the file is not of that shape or cannot be read.
std::optional<uint16_t> ReadImageBlockWord(const std::string& path, const TImageShape& shape,
                                           uint32_t word);
// The image's chip id and code checksum, likewise.
inline std::optional<uint16_t> ReadImageChipId(const std::string& path, const TImageShape& shape) {
  return ReadImageBlockWord(path, shape, shape.ChipIdWord);
}
inline std::optional<uint16_t> ReadImageChecksum(const std::string& path,
                                                 const TImageShape& shape) {
  return ReadImageBlockWord(path, shape, shape.ChecksumWord);
}
// The program words of every program cell (Opcode) and the model's
// information block of the chip's layout, as the assembler's image writer
// lays them out. False when the file cannot be written.
bool WriteImageFile(const TKy_UP& up, const std::string& path);

}  // namespace kyvor
