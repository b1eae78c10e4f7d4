// An image file sent to the virtual writer: the program in chunks with a
// ready wait before each, the header, the download record, the read-back
// that leaves the writer's flash equal to the image, and the failures (a
// word that does not read back, a busy writer, a file of the wrong size);
// the protect form with its question and calibration block.
#include <algorithm>
#include <fstream>

#include "engine/infoblock.h"
#include "link/transfer_fixture.h"

namespace kyvor::test {
namespace {

const std::vector<std::string> kProgram = {
    "        ORG     0",
    "START:  MVL     05AH",
    "        MVF     080H, 1",
    "LOOP:   INF     080H, 1",
    "        JMP     LOOP",
    "        END",
};

class ProgrammerDownloadTest : public TransferTest {
 protected:
  // QR08B2: 4,096 words and the 128-word header; QN08A4: 4,096 words and the
  // 768-word one.
  void start(const std::string& chip) {
    // A failed ASSERT inside a helper only returns from that helper, so each step checks
    // HasFatalFailure and returns before using a chip or build that is not there.
    selectChip(chip);
    if (HasFatalFailure()) return;
    assemble(kProgram);
    if (HasFatalFailure()) return;
    openEmulator();
    // A page is 256 words, so the 4,096 words of QR08B2 are 16 pages; the image has one word per
    // program cell.
    words_ = uint32_t(ProgramMemoryPages()) * 256;
    for (uint32_t i = 0; i < words_; ++i) image_.push_back(up().GetOpcode(i));
    // The first 8 words keep the assembled opcodes, and every later word differs from its
    // neighbours, e.g. word 9 becomes 0x0100 + 45 = 0x012D, so a word that lands in the wrong
    // place is seen.
    for (uint32_t i = 8; i < words_; ++i) image_[i] = uint16_t(0x0100 + 5 * i);  // more than NOPs
    const bool shortLayout = Chip().DeviceKind3 == 1;
    // The short layout's file still carries 256 header words, but only the first 128 reach the
    // writer at 0x8000; the long layout carries and sends all 768.
    header_.assign(shortLayout ? 256 : 768, 0);
    // Distinct words 0x4400 + k make a shifted or missing header block visible; the short layout
    // then overwrites three of them.
    for (size_t k = 0; k < header_.size(); ++k) header_[k] = uint16_t(0x4400 + k);
    if (shortLayout) {
      header_[infoword::ChipId] = Chip().ChipId;
      header_[infoword::CodeChecksum] = 0xC0DE;
      header_[infoword::Protect] = 0xF7FE;
    }
    // The file is the image followed by the header, so its size is 2 × (words_ + header words)
    // bytes.
    writeFile(path(), image_, header_);
  }
  std::string path() const { return (dir_ / "image.hex").string(); }
  static void writeFile(const std::string& file, const std::vector<uint16_t>& a,
                        const std::vector<uint16_t>& b) {
    std::ofstream out(file, std::ios::binary);
    for (const auto* v : {&a, &b})
      for (uint16_t w : *v) out << char(w >> 8) << char(w & 0xFF);
  }
  TWriterDownload download() const {
    // Bytes counts only the program part (4,096 words give 8,192 bytes), not the header; 0x1357
    // reappears as the long layout's checksum in the record.
    return {path(), words_ * 2, Chip().SbmAddress, Chip().ChipId, 0x1357};
  }
  TVirtualWriter& writer() { return pod().Writer; }
  // The address is a byte address, so word n of a region at A is read at A + 2 × n, e.g. record
  // word 113 at 0xFF00 + 226.
  std::vector<uint16_t> flash(uint32_t at, size_t n) { return writer().FlashWords(at, n); }

  uint32_t words_ = 0;
  std::vector<uint16_t> image_, header_;
};

TEST_F(ProgrammerDownloadTest, TheImageGoesInChunksWithReadyWaitsAndReadsBackEqual) {
  start("QR08B2");
  const TWriterDownloadResult r = up().WriterDownloadImage(download());
  ASSERT_TRUE(r.Ok) << r.DownloadFailIndex;
  EXPECT_EQ(flash(0, words_), image_);
  EXPECT_EQ(flash(0x8000, 128), std::vector<uint16_t>(header_.begin(), header_.begin() + 128));
  // 32 chunks of 128 words, a ready wait (polls, then finish) before each but the first.
  const auto p = sent();
  std::vector<size_t> chunks;
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i].rfind("AA 02 00 ", 0) == 0 && p[i].substr(p[i].size() - 8) == "00 01 00") chunks.push_back(i);
  // 4,096 words / 128 = 32 program chunks; the header and the record have the same 256-byte shape
  // and are counted with them.
  ASSERT_EQ(chunks.size(), 32u + 2u) << "the program's chunks, the header and the record";
  EXPECT_EQ(p[chunks[0]], "AA 02 00 00 00 00 01 00");
  EXPECT_EQ(p[chunks[1]], "AA 02 00 01 00 00 01 00");
  // The packets just before the second chunk are the wait: AC 05 polls, then the AC 06 finish.
  EXPECT_EQ(p[chunks[1] - 1], "AC 06 00 00 00 00 00 00");
  EXPECT_EQ(p[chunks[1] - 2].substr(0, 5), "AC 05");
  EXPECT_EQ(p[chunks[32]], "AA 02 00 80 00 00 01 00");
  EXPECT_EQ(countSent("AA 02 00 FF 00 00 01 00"), 1) << "the record";
  // The progress after the first chunk: (0 x 100 + 12800) / 4096.
  ASSERT_GT(gauge_.size(), 2u);
  EXPECT_EQ(gauge_[0], 0);
  // 12800 / 4096 = 3.125, truncated to 3.
  EXPECT_EQ(gauge_[1], 3);
  // The read-back: the program, the header, the record.
  EXPECT_EQ(countSent("AA 03 00 00 00 00 20 00"), 1);
  EXPECT_EQ(countSent("AA 03 00 80 00 00 01 00"), 1);
  EXPECT_EQ(countSent("AA 03 00 FF 00 00 01 00"), 1);
  // The record and the writer's setting carry the header's CRC.
  uint16_t crc = 0;
  // The CRC runs over the first 128 header words only, chaining each word's result into the next
  // from 0.
  for (int k = 0; k < 128; ++k) crc = ImageCrc16Word(header_[size_t(k)], crc);
  const auto record = flash(0xFF00, 128);
  // The record's words are named from 128, so word 241 is record[113]; it holds the program's word
  // count.
  EXPECT_EQ(record[241 - 128], words_);
  EXPECT_EQ(record[242 - 128], Chip().ChipId);
  EXPECT_EQ(record[243 - 128], 0xF7FE);
  // Both values are computed in 16 bits, so they wrap modulo 65536 for any SbmAddress.
  EXPECT_EQ(record[244 - 128], uint16_t(2 * Chip().SbmAddress - 0x8000));
  EXPECT_EQ(record[245 - 128], uint16_t(0x7FFF - 256 * Chip().SbmAddress));
  EXPECT_EQ(record[246 - 128], 0xC0DE);
  EXPECT_EQ(record[247 - 128], crc);
  EXPECT_EQ(r.BlockCrc, crc);
  EXPECT_EQ(writer().Settings, (std::vector<uint16_t>{crc}));
  EXPECT_EQ(r.CodeChecksum, 0xC0DE) << "the checksum read back from the writer";
  // The path in the record, two characters a word.
  const std::string file = path();
  // Two path characters per word, the first in the high byte.
  EXPECT_EQ(record[0], uint16_t(uint8_t(file[0]) << 8 | uint8_t(file[1])));
  // The cells and the header are the file's again.
  EXPECT_EQ(up().GetOpcode(100), image_[100]);
  EXPECT_EQ(up().Info.InfoBlock[200], header_[200]);
}

TEST_F(ProgrammerDownloadTest, TheLongHeaderGoesInThreeBlocksFromTheInformationBlock) {
  start("QN08A4");
  ASSERT_EQ(Chip().DeviceKind3, 0);
  auto& block = up().Info.InfoBlock;
  // Markers in info block words 128..255 would be overwritten if the long layout wrote its record
  // where the short layout keeps its header.
  for (int k = 128; k < 256; ++k) block[size_t(k)] = uint16_t(0x6600 + k);
  const std::vector<uint16_t> before(block.begin() + 128, block.begin() + 256);
  const TWriterDownloadResult r = up().WriterDownloadImage(download());
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(std::vector<uint16_t>(block.begin() + 128, block.begin() + 256), before)
      << "the record does not stay in the short layout's block";
  EXPECT_EQ(flash(0, words_), image_);
  EXPECT_EQ(flash(0x4000, 768), header_);
  // The 768 header words go as three 512-byte blocks at 0x4000, 0x4200 and 0x4400.
  for (const char* h : {"AA 02 00 40 00 00 02 00", "AA 02 00 42 00 00 02 00",
                        "AA 02 00 44 00 00 02 00"})
    EXPECT_EQ(countSent(h), 1) << h;
  const auto record = flash(0xFF00, 128);
  // Fixed numbers in the long layout, where the short layout derives these words from SbmAddress.
  EXPECT_EQ(record[243 - 128], 2048);
  EXPECT_EQ(record[244 - 128], 5120);
  EXPECT_EQ(record[245 - 128], 1536);
  EXPECT_EQ(record[246 - 128], 0x1357) << "the build's checksum";
  // With no short header the CRC word stays 0 and the writer is given no setting.
  EXPECT_EQ(record[247 - 128], 0);
  EXPECT_TRUE(writer().Settings.empty());
  EXPECT_EQ(countSent("AA 03 00 80 00"), 0) << "no short header to read back";
}

TEST_F(ProgrammerDownloadTest, AWordThatDoesNotReadBackIsReportedByIndexAndHexWords) {
  start("QR08B2");
  // Byte 18 is the high byte of word 9, so word 0x012D reads back as 0x002D: written "012D", read
  // "002D".
  writer().Flash[2 * 9] = 0x00;  // a byte the erase missed
  const TWriterDownloadResult r = up().WriterDownloadImage(download());
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.DownloadFailIndex, 9);
  char written[8], read[8];
  std::snprintf(written, sizeof written, "%04X", image_[9]);
  std::snprintf(read, sizeof read, "%04X", image_[9] & 0x00FF);
  EXPECT_EQ(r.DownloadFailWritten, written);
  EXPECT_EQ(r.DownloadFailRead, read);
  // No header read is sent once the program part differs.
  EXPECT_EQ(countSent("AA 03 00 80 00"), 0) << "the verification stops at the difference";
}

TEST_F(ProgrammerDownloadTest, ALongHeaderThatDoesNotReadBackFailsTheVerification) {
  start("QN08A4");
  // Byte 600 past 0x4000 is the high byte of header word 300.
  writer().Flash[0x4000 + 2 * 300] = 0x00;  // a header byte the erase missed
  const TWriterDownloadResult r = up().WriterDownloadImage(download());
  EXPECT_FALSE(r.Ok);
  // -1 marks that the difference was not in the program part.
  EXPECT_EQ(r.DownloadFailIndex, -1) << "the program part read back equal";
  EXPECT_EQ(countSent("AA 03 00 40 00 00 06 00"), 1) << "the 768 header words read back";
  EXPECT_EQ(countSent("AA 03 00 FF 00"), 0) << "the verification stops at the header";
}

TEST_F(ProgrammerDownloadTest, TheLongLayoutsRecordIsVerifiedToo) {
  start("QN08A4");
  writer().Flash[0xFF00 + 2 * 113] = 0x00;  // the record's word count (0x1000), high byte
  EXPECT_FALSE(up().WriterDownloadImage(download()).Ok);
  EXPECT_EQ(countSent("AA 03 00 FF 00 00 01 00"), 1);
}

// The program part must end at or below the header, the header at or below
// the record at 0xFF00.
TEST(WriterImageFits, TheProgramEndsAtTheHeaderAndTheHeaderBelowTheRecord) {
  EXPECT_TRUE(WriterImageFits(0, false));
  EXPECT_TRUE(WriterImageFits(0x4000, false)) << "8,192 words end where the long header begins";
  // One word past the long header's start already fails, so the bound is inclusive.
  EXPECT_FALSE(WriterImageFits(0x4002, false));
  EXPECT_FALSE(WriterImageFits(0x8000, false)) << "16,384 words (KY08A16)";
  EXPECT_TRUE(WriterImageFits(0x8000, true)) << "16,384 words below the short header";
  EXPECT_FALSE(WriterImageFits(0x8002, true));
  EXPECT_FALSE(WriterImageFits(0x10000, true)) << "32,768 words (QR08A3)";
}

TEST_F(ProgrammerDownloadTest, KY08A16IsRefusedWithoutAPacketUnlessTheHeaderIsShort) {
  start("KY08A16");
  ASSERT_EQ(Chip().DeviceKind3, 0);
  EXPECT_FALSE(up().WriterImageFits(words_ * 2, false));
  EXPECT_FALSE(up().WriterDownloadImage(download()).Ok);
  // The size check comes before any packet, so nothing at all is sent.
  EXPECT_TRUE(sent().empty());
  // The protect form puts the short header at 0x8000, just above the program.
  EXPECT_TRUE(up().WriterImageFits(words_ * 2, true));
}

TEST_F(ProgrammerDownloadTest, QR08A3IsRefusedWithoutAPacketButReadOverTheParallelPort) {
  start("QR08A3");
  ASSERT_EQ(Chip().DeviceKind3, 1);
  EXPECT_FALSE(up().WriterImageFits(words_ * 2, true));
  EXPECT_FALSE(up().WriterDownloadImage(download()).Ok);
  EXPECT_FALSE(up().WriterDownloadAndProtect(download()).Ok);
  EXPECT_TRUE(sent().empty());
  // The writer keeps no image there: the file is only read.
  Modes().IceInterfaceIndex = 1;
  EXPECT_TRUE(up().WriterDownloadImage(download()).Ok);
  // Cell 20,000 lies beyond 16,384 words, so the whole 32,768-word image was loaded.
  EXPECT_EQ(up().GetOpcode(20000), image_[20000]);
}

TEST_F(ProgrammerDownloadTest, ABusyWriterEndsTheDownloadBeforeAnyData) {
  start("QR08B2");
  writer().Faults.BusyForever = true;
  const auto t0 = clock_.now();
  EXPECT_FALSE(up().WriterDownloadImage(download()).Ok);
  // The ready wait gives up only after at least 5,000 ms of the fake clock.
  EXPECT_GE(ElapsedMs(t0), 5000);
  // The failure comes before any write packet.
  EXPECT_EQ(countSent("AA 02"), 0);
}

TEST_F(ProgrammerDownloadTest, AFileOfTheWrongSizeOrNoFileSendsNothing) {
  start("QR08B2");
  std::vector<uint16_t> longer = image_;
  // One extra word makes the file 2 bytes longer than Bytes plus the header expects.
  longer.push_back(0);
  writeFile(path(), longer, header_);
  EXPECT_FALSE(up().WriterDownloadImage(download()).Ok);
  TWriterDownload missing = download();
  missing.Path = (dir_ / "none.hex").string();
  EXPECT_FALSE(up().WriterDownloadImage(missing).Ok);
  // Each refused attempt still sends one F9 09, so two attempts give two.
  EXPECT_EQ(sent(), (std::vector<std::string>{"F9 09", "F9 09"}));
  // An image that does not fit the program cells is refused too.
  TWriterDownload huge = download();
  // 80,000 bytes are 40,000 words, more than the chip's program cells.
  huge.Bytes = 2 * 40000;
  EXPECT_FALSE(up().WriterDownloadImage(huge).Ok);
  EXPECT_EQ(countSent("AA"), 0);
}

TEST_F(ProgrammerDownloadTest, AChipWithoutProgramPagesDownloadsOnlyTheHeader) {
  start("QR08B2");
  writeFile(path(), {}, header_);
  TWriterDownload d = download();
  // With Bytes 0 no program chunk is written, and the record's word count reads 0.
  d.Bytes = 0;
  const TWriterDownloadResult r = up().WriterDownloadImage(d);
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(countSent("AA 02 00 00 00"), 0);
  EXPECT_EQ(flash(0x8000, 4), std::vector<uint16_t>(header_.begin(), header_.begin() + 4));
  EXPECT_EQ(flash(0xFF00 + 2 * 113, 1), std::vector<uint16_t>{0});
}

TEST_F(ProgrammerDownloadTest, OverTheParallelPortOnlyTheFileIsRead) {
  start("QR08B2");
  Modes().IceInterfaceIndex = 1;
  const TWriterDownloadResult r = up().WriterDownloadImage(download());
  EXPECT_TRUE(r.Ok);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(up().GetOpcode(9), image_[9]);
  // Header word 127 holds the protect word, loaded from the file as are the cells.
  EXPECT_EQ(up().Info.InfoBlock[127], 0xF7FE);
}

class ProtectDownloadTest : public ProgrammerDownloadTest {
 protected:
  void SetUp() override {
    ProgrammerDownloadTest::SetUp();
    start("QR08B2");
    // 0xFFFE is the unprotected value; 0xF7FE, which start() wrote, is the protected one.
    header_[infoword::Protect] = 0xFFFE;  // not protected
    // Word 208 + k is (4k, 4k + 1), e.g. word 209 is 0x0405, so each payload byte shows which
    // header byte it came from.
    for (int k = 0; k < 21; ++k) header_[size_t(208 + k)] = uint16_t((4 * k) << 8 | (4 * k + 1));
    // A chip id different from the loaded chip's shows which one the record takes.
    header_[infoword::ChipId] = 0x0B77;
    writeFile(path(), image_, header_);
  }
};

TEST_F(ProtectDownloadTest, AnUnprotectedImageIsProtectedWhenTheUserSaysYes) {
  dialogs_.answer(MsgResult::Yes);
  const TWriterDownloadResult r = up().WriterDownloadAndProtect(download());
  ASSERT_TRUE(r.Ok);
  ASSERT_EQ(dialogs_.messageTexts().size(), 1u);
  EXPECT_EQ(dialogs_.messageTexts()[0], "Source Code hadn't been protected,  Protect ?");
  EXPECT_EQ(r.Notes, (std::vector<std::string>{"Program had been protected !!"}));
  EXPECT_EQ(flash(0x8000 + 2 * 127, 1), std::vector<uint16_t>{0xF7FE});
  EXPECT_EQ(flash(0xFF00 + 2 * (242 - 128), 1), std::vector<uint16_t>{0x0B77})
      << "the image's own chip id";
  // The calibration and option packet from header words 208..228: the two
  // 32-bit values turned round, the last ten bytes 0.
  ASSERT_EQ(writer().CalibrationPackets.size(), 1u);
  const auto& packet = writer().CalibrationPackets[0];
  const std::vector<uint8_t> front(packet.begin(), packet.begin() + 15);
  // After F9 10 00 come word 208 as 00 01, words 209..210 (04 05 08 09) as 09 08 05 04, word 211
  // as 0C 0D, and words 212..213 turned round the same way.
  EXPECT_EQ(front, (std::vector<uint8_t>{0xF9, 0x10, 0x00, 0, 1, 9, 8, 5, 4, 12, 13, 21, 20, 17, 16}));
  // Payload byte 12 is word 214's high byte, 4 × 6 = 24.
  EXPECT_EQ(packet[3 + 12], 24);
  // Payload byte 41 is word 228's low byte, 4 × 20 + 1 = 81; the 21 words give 42 bytes.
  EXPECT_EQ(packet[3 + 41], 81);
  EXPECT_TRUE(std::all_of(packet.begin() + 3 + 42, packet.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(ProtectDownloadTest, NoLeavesTheImageUnprotectedAndAProtectedImageAsksNothing) {
  dialogs_.answer(MsgResult::No);
  TWriterDownloadResult r = up().WriterDownloadAndProtect(download());
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Notes, (std::vector<std::string>{"Program hadn't been protected !!"}));
  // Answering No leaves the file's protect word 0xFFFE in the writer's header.
  EXPECT_EQ(flash(0x8000 + 2 * 127, 1), std::vector<uint16_t>{0xFFFE});

  header_[infoword::Protect] = 0xF7FE;
  writeFile(path(), image_, header_);
  // The writer's flash is erased at these addresses so the second download writes and reads back
  // against cleared flash.
  for (uint32_t a : {0x0000u, 0x1000u, 0x3000u, 0x7000u, 0xF000u}) writer().Erase(a);
  // Clearing the recorded messages lets the next check prove that the protected image asks no
  // question.
  dialogs_.clear();
  r = up().WriterDownloadAndProtect(download());
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(dialogs_.messageTexts().empty());
  EXPECT_EQ(r.Notes, (std::vector<std::string>{"Program had been protected !!"}));
}

}  // namespace
}  // namespace kyvor::test
