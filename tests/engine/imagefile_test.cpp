// The binary image file: Save Hex writes the program words and the
// information block high byte first, in the size the programmer's download
// accepts for the chip's layout; the shape check and the chip id where the
// build writes it (block word 109 of the short layout, 764 of the long one).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "chip/chipconfig.h"
#include "engine/imagefile.h"
#include "engine/infoblock.h"
#include "engine/ky_up.h"
#include "support/chip_folder.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace kyvor {
namespace {

// Each test starts from a reset chip state with 2048 program words and a new temporary folder. The
// folder and everything in it are removed afterwards. up_ holds the program cells and the
// information block that go into the image.
class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetChipState();
    dir_ = test::MakeTempFolder("kyimage");
    Chip().ChipRomWords = 2048;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    test::ResetChipState();
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Reads a whole file into bytes so single offsets can be checked.
  static std::vector<uint8_t> Bytes(const std::string& p) {
    const std::string b = test::ReadFileBytes(p);
    return std::vector<uint8_t>(b.begin(), b.end());
  }
  std::filesystem::path dir_;
  TKy_UP up_;
};

TEST_F(ImageFileTest, TheShortLayoutImageHoldsTheProgramThen256BlockWordsHighByteFirst) {
  Chip().DeviceKind3 = 1;
  // Word a holds 0x1000 + a, so word 0 gives the bytes 0x10 0x00 and word 2047 gives 0x17 0xFF.
  for (uint32_t a = 0; a < 2048; ++a) up_.State().Cell(a).Opcode = uint16_t(0x1000 + a);
  up_.State().Cell(2048).Opcode = 0xDEAD;  // past the chip's memory: not in the image
  // Block word k holds 0xB000 + k. The image carries 256 of these words from offset 4096 = 2048 ×
  // 2, and the last one is 0xB0FF.
  for (int k = 0; k <= infoword::ImageWords; ++k)
    up_.Info.InfoBlock[size_t(k)] = uint16_t(0xB000 + k);
  up_.Info.InfoBlock[infoword::ChipId] = 0x0B02;
  ASSERT_TRUE(WriteImageFile(up_, path("a.hex")));
  const std::vector<uint8_t> b = Bytes(path("a.hex"));
  // 2048 words × 2 bytes of program, plus 256 block words × 2 bytes.
  ASSERT_EQ(b.size(), 2048u * 2 + 512u);
  EXPECT_EQ(b[0], 0x10);
  EXPECT_EQ(b[1], 0x00);
  EXPECT_EQ(b[2 * 2047], 0x17);
  EXPECT_EQ(b[2 * 2047 + 1], 0xFF);
  EXPECT_EQ(b[4096], 0xB0);
  EXPECT_EQ(b[4097], 0x00);
  EXPECT_EQ(b[b.size() - 2], 0xB0);
  EXPECT_EQ(b[b.size() - 1], 0xFF);  // word 255
  // What the download takes from it.
  EXPECT_TRUE(ImageFileHasShape(path("a.hex"), ImageShape(Chip())));
  // The chip id is read from block word 109, set to 0x0B02 above.
  EXPECT_EQ(ReadImageChipId(path("a.hex"), ImageShape(Chip())), 0x0B02);
  // ImageShapeOf's second argument picks the short layout when true, so a short-layout image fails
  // the long layout's length check.
  EXPECT_FALSE(ImageFileHasShape(path("a.hex"), ImageShapeOf(2048, false)));
}

TEST_F(ImageFileTest, TheLongLayoutImageHoldsThe768WordsOfItsBlock) {
  Chip().DeviceKind3 = 0;
  // InfoBlockAlt[k] = k, so image word 767 is 0x02FF and the chip id word 764 reads back as 764.
  for (int k = 0; k < 1538; ++k) up_.Info.InfoBlockAlt[size_t(k)] = uint16_t(k);
  ASSERT_TRUE(WriteImageFile(up_, path("b.hex")));
  const std::vector<uint8_t> b = Bytes(path("b.hex"));
  // 2048 × 2 program bytes plus 768 × 2 block bytes.
  ASSERT_EQ(b.size(), 2048u * 2 + 1536u);
  EXPECT_EQ(b[b.size() - 2], 0x02);
  EXPECT_EQ(b[b.size() - 1], 0xFF);  // word 767
  // The download takes it whole, its chip id from block word 764.
  EXPECT_TRUE(ImageFileHasShape(path("b.hex"), ImageShape(Chip())));
  EXPECT_EQ(ReadImageChipId(path("b.hex"), ImageShape(Chip())), 764);
  EXPECT_FALSE(ImageFileHasShape(path("b.hex"), ImageShapeOf(2048, true)));
}

TEST_F(ImageFileTest, SaveReplacesAnOlderLongerFile) {
  Chip().DeviceKind3 = 1;
  // A 20000-byte file already at the path is replaced, leaving exactly the image's length. A path
  // through folders that do not exist makes WriteImageFile return false.
  std::ofstream(path("c.hex"), std::ios::binary) << std::string(20000, 'x');
  ASSERT_TRUE(WriteImageFile(up_, path("c.hex")));
  EXPECT_EQ(std::filesystem::file_size(path("c.hex")), 2048u * 2 + 512u);
  EXPECT_FALSE(WriteImageFile(up_, (dir_ / "no" / "such" / "d.hex").string()));
}

TEST_F(ImageFileTest, TheShapeOfEachLayout) {
  const TImageShape s = ImageShapeOf(2048, true);
  EXPECT_EQ(s.FileBytes(), 4096u + 512u);
  // Word 109 lies (256 − 109) × 2 = 294 bytes before the end of the file.
  EXPECT_EQ(s.FileBytes() - s.BlockOffset(s.ChipIdWord), 294u) << "word 109 of 256";
  // The checksum word is 123 in the short layout's block and 765 in the long one's.
  EXPECT_EQ(s.ChecksumWord, 123u);
  const TImageShape l = ImageShapeOf(8192, false);
  // 8192 × 2 + 1536 = 17920.
  EXPECT_EQ(l.FileBytes(), 17920u) << "an 8K chip's image";
  // (768 − 764) × 2 = 8.
  EXPECT_EQ(l.FileBytes() - l.BlockOffset(l.ChipIdWord), 8u) << "word 764 of 768";
  EXPECT_EQ(l.ChecksumWord, 765u);
  EXPECT_EQ(ImageShapeOf(300, true).ProgramBytes, 512u) << "whole pages";
}

TEST_F(ImageFileTest, TheShapeCheckWantsTheExactLengthOfAnExistingFile) {
  const TImageShape shape = ImageShapeOf(2048, true);
  // One byte short, exact, one byte long: only the exact length passes.
  std::ofstream(path("e.hex"), std::ios::binary) << std::string(4096 + 511, '\0');
  EXPECT_FALSE(ImageFileHasShape(path("e.hex"), shape));
  std::ofstream(path("e.hex"), std::ios::binary | std::ios::app) << '\0';
  EXPECT_TRUE(ImageFileHasShape(path("e.hex"), shape));
  std::ofstream(path("e.hex"), std::ios::binary | std::ios::app) << '\0';
  EXPECT_FALSE(ImageFileHasShape(path("e.hex"), shape));
  EXPECT_FALSE(ImageFileHasShape(path("missing.hex"), shape));
  EXPECT_FALSE(ImageFileHasShape(dir_.string(), shape)) << "a folder is no image";
}

TEST_F(ImageFileTest, TheChipIdIsReadOnlyFromAFileOfTheShape) {
  const TImageShape shape = ImageShapeOf(256, false);
  // Every byte is 0x11, so any other block word reads 0x1111. The chip id's two bytes go high
  // first and read 0x0B02.
  std::string bytes(shape.FileBytes(), '\x11');
  bytes[shape.BlockOffset(shape.ChipIdWord)] = '\x0B';
  bytes[shape.BlockOffset(shape.ChipIdWord) + 1] = '\x02';
  std::ofstream(path("g.hex"), std::ios::binary) << bytes;
  EXPECT_EQ(ReadImageChipId(path("g.hex"), shape), 0x0B02);
  EXPECT_EQ(ReadImageChecksum(path("g.hex"), shape), 0x1111);
  // Word 768 lies past the 768-word block.
  EXPECT_EQ(ReadImageBlockWord(path("g.hex"), shape, 768), std::nullopt) << "past the block";
  // Checked against the short layout's shape, the same file has the wrong length, so nothing is
  // read.
  EXPECT_EQ(ReadImageChipId(path("g.hex"), ImageShapeOf(256, true)), std::nullopt);
  std::ofstream(path("g.hex"), std::ios::binary | std::ios::app) << '\0';
  EXPECT_EQ(ReadImageChipId(path("g.hex"), shape), std::nullopt) << "one byte long";
  EXPECT_EQ(ReadImageChipId(path("missing.hex"), shape), std::nullopt);
}

}  // namespace
}  // namespace kyvor
