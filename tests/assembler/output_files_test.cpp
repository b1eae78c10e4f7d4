// Output files byte for byte: listing, symbol map, ASCII dump and binary
// image with its information block; switched-off and unwritable outputs.
#include "asm_fixture.h"
#include "handoff_fixture.h"
#include "base/numbers.h"

namespace kyvor::test {
namespace {

// Model-level fixture: it assembles through AsmFixture and checks the info-block arrays held in
// up->Info directly, unlike the hand-off fixture used further down.
class OutputFilesModel : public AsmFixture {};

TEST_F(OutputFilesModel, InformationBlockByDeviceKind) {
  Write("m.asm", Crlf({"  NOP"}));
  // ChipListVersion and ChipSubId are copied unchanged into words 762 and 763 of the 768-word
  // alternative block, as the checks below show.
  Chip().ChipListVersion = 0x0102;
  Chip().ChipSubId = 7;
  options.CProtect = 1;
  options.EnHAO = 1;
  // EHAO is split across two words: 0x123456 >> 16 gives 0x12 in word 753, and its low 16 bits,
  // 0x3456, go to word 754.
  options.EHAO = 0x123456;
  options.EPERMISS = 0x1FF;
  options.EnSLAO = 1;
  // ELAO 0x3456 lands unchanged in word 756, and EPERMISS 0x1FF in word 755.
  options.ELAO = 0x3456;
  options.STKOVSTOP = 1;
  ASSERT_EQ(Assemble("m.asm"), 1);
  const auto& alt = up->Info.InfoBlockAlt;
  EXPECT_EQ(alt[752], 256);
  EXPECT_EQ(alt[753], 0x12);
  EXPECT_EQ(alt[754], 0x3456);
  EXPECT_EQ(alt[755], 0x1FF);
  EXPECT_EQ(alt[756], 0x3456);
  EXPECT_EQ(alt[757], 0xFFFF);
  EXPECT_EQ(alt[760], 0xFFFF);
  EXPECT_EQ(alt[761], 1);
  EXPECT_EQ(alt[762], 0x0102);
  EXPECT_EQ(alt[763], 7);
  EXPECT_EQ(alt[764], 0x0A16);
  EXPECT_EQ(alt[765], asmForm->CodeChecksum());
  EXPECT_EQ(alt[767], 0xF7FE);
  uint16_t crc = 0;
  // The block CRC starts from zero and runs over words 0 to 767 in order, high byte before low
  // byte. It skips word 766 because that word stores the result.
  for (int i = 0; i <= 767; ++i) {
    if (i == 766) continue;
    crc = ImageCrc16Update(static_cast<uint8_t>(alt[i] >> 8), crc);
    crc = ImageCrc16Update(static_cast<uint8_t>(alt[i] & 0xFF), crc);
  }
  EXPECT_EQ(alt[766], crc);
  EXPECT_EQ(target->BlockCrc(), crc);
  EXPECT_EQ(up->Info.InfoBlock[116], 0);  // the other layout is left alone
  // .hex: ROM words x 2 + 1,536 bytes, the block after the program.
  const std::string hex = Read("m.hex");
  ASSERT_EQ(hex.size(), 4096u * 2 + 1536u);
  // Block word 764 starts at byte 8192 + 2 × 764 = 9720 and is stored big-endian, so 0x0A16
  // appears as 0x0A followed by 0x16.
  EXPECT_EQ(static_cast<unsigned char>(hex[8192 + 2 * 764]), 0x0A);
  EXPECT_EQ(static_cast<unsigned char>(hex[8192 + 2 * 764 + 1]), 0x16);

  // Setting DeviceKind3 and clearing DeviceNotKind3 switches the run to the 256-word InfoBlock
  // layout. The alternative array is pre-filled with 0x5555, so an unchanged word 752 shows that
  // this run leaves it alone.
  Chip().DeviceKind3 = 1;
  Chip().DeviceNotKind3 = 0;
  Chip().CoreVariant = 0;
  up->Info.InfoBlockAlt.fill(0x5555);
  Chip().AcmRegister = 0x138;
  // AcmBit 2 gives the mask 0x04, inverted 0xFB, which becomes the low byte of word 114 (0x06FB).
  // Word 115's low byte, 0x38, is the low byte of AcmRegister 0x138.
  Chip().AcmBit = 2;
  options.AcmGroupEnabled = 1;
  options.RACM10 = 1;
  ASSERT_EQ(Assemble("m.asm"), 1);
  EXPECT_EQ(up->Info.InfoBlockAlt[752], 0x5555);
  // The image writer puts the chip's ACM data into the block (inverted mask).
  EXPECT_EQ(up->Info.InfoBlock[114], 0x06FB);
  EXPECT_EQ(up->Info.InfoBlock[115], 0x2A38);
  EXPECT_EQ(up->Info.InfoBlock[116], 0x7807);
  EXPECT_EQ(up->Info.InfoBlock[123], asmForm->CodeChecksum());
  EXPECT_EQ(up->Info.InfoBlock[124], 0x6433);  // written by the image writer
  EXPECT_EQ(up->Info.InfoBlock[127], 0xF7FE);
  // In this layout word 227 repeats word 127.
  EXPECT_EQ(up->Info.InfoBlock[227], 0xF7FE);
  EXPECT_EQ(up->Info.InfoBlock[109], 0x0A16);
  const std::string hex3 = Read("m.hex");
  // The kind-3 block is 256 words, so the image is 8192 + 512 bytes.
  ASSERT_EQ(hex3.size(), 4096u * 2 + 512u);
  // The bytes checked at words 114 and 115 are zero in the file, even though the in-memory block
  // holds the ACM values checked above.
  EXPECT_EQ(hex3[8192 + 2 * 114], 0);
  EXPECT_EQ(hex3[8192 + 2 * 115 + 1], 0);
}

TEST_F(OutputFilesModel, HexOfAn8kChip) {
  // With 8192 ROM words the image is 16384 program bytes plus the 1536-byte block, 17920 in all.
  // MVL 1 assembles to 0x0601, so the file starts with 0x06, 0x01.
  Chip().ChipRomWords = 8192;
  Write("m.asm", Crlf({"  MVL 1"}));
  ASSERT_EQ(Assemble("m.asm"), 1);
  const std::string hex = Read("m.hex");
  ASSERT_EQ(hex.size(), 17920u);
  EXPECT_EQ(static_cast<unsigned char>(hex[0]), 0x06);
  EXPECT_EQ(static_cast<unsigned char>(hex[1]), 0x01);
}

TEST_F(OutputFilesModel, OutputFileThatCannotBeWritten) {
  Write("m.asm", Crlf({"  NOP"}));
  // A directory named m.lst makes opening the listing fail, so the run returns 0 and its first
  // error names the path.
  std::filesystem::create_directories(dir_ / "m.lst");  // a folder in the way
  EXPECT_EQ(Assemble("m.asm"), 0);
  EXPECT_EQ(FirstError(), "Couldn't open file [" + Path("m.lst") + "]");
}

// Column layout of the symbol map: a 98-character rule line, and a heading whose Name label starts
// after 28 spaces.
const std::string kRule(98, '=');
const std::string kHead = std::string(28, ' ') + "Name" + "     Location    " + "Address";
const std::string kUnder =
    std::string(28, ' ') + "----" + "     " + "--------" + "    " + "-------";

// Right-aligns a symbol name in 32 columns, so it ends under the last letter of Name (28 + 4). The
// name must be at most 32 characters, since 32 - s.size() is unsigned.
std::string Right32(const std::string& s) { return std::string(32 - s.size(), ' ') + s; }

// Listing rows.
std::string Row(int n, int addr, uint16_t code, const std::string& text) {
  // A stored listing record: a four-digit line number, then the address and the word as four hex
  // digits each, then the source text after four spaces.
  return Dec4(n) + "  " + Hex4(addr) + "  " + Hex4(code) + "    " + text;
}
// A line without a record: the line number, then 14 blank columns where the address and code would
// be.
std::string Bare(int n, const std::string& text) { return Dec4(n) + "  " + std::string(14, ' ') + text; }
// Rows for words that do not come from a main-file line of their own (macro, include, or a CALL's
// second word); the marker takes the place of the line number.
std::string Mark(const std::string& marker, int addr, uint16_t code, const std::string& text) {
  return marker + Hex4(addr) + "  " + Hex4(code) + "    " + text;
}
// Every listing starts with CR LF, this column ruler and a blank line.
const std::string kListHead =
    "\r\nline--addr--code----instruction-------------------------------------\r\n\r\n";

class OutputFiles : public HandOffFixture {
 protected:
  // Checksum helper for the code and the block: each word is fed high byte then low byte through
  // Crc16Step, starting from zero. An empty vector gives 0.
  static uint16_t Crc(const std::vector<uint16_t>& words) {
    uint16_t crc = 0;
    for (uint16_t w : words) {
      crc = Crc16Step(static_cast<uint8_t>(w >> 8), crc);
      crc = Crc16Step(static_cast<uint8_t>(w & 0xFF), crc);
    }
    return crc;
  }
  // Reads the index-th big-endian 16-bit word of a byte string; the caller must keep 2 * index + 1
  // inside the string.
  static uint16_t WordAt(const std::string& bytes, size_t index) {
    return static_cast<uint16_t>((static_cast<uint8_t>(bytes[2 * index]) << 8) |
                                 static_cast<uint8_t>(bytes[2 * index + 1]));
  }
  // K EQU 5 makes MVL K assemble to 0x0605. CALL 123H fills two words, 0xC000 and 0xF123, so the
  // NOP lands at address 3.
  const std::string kDemo = Lines({"; DEMO", "K EQU 5", "", "START: MVL K", "  CALL 123H", "  NOP"});
  // The demo's program words on a 256-word chip.
  std::vector<uint16_t> DemoImage() const {
    // Unused words are expected to be zero under the fixture's fill mode.
    std::vector<uint16_t> w(256, 0);
    w[0] = 0x0605;
    w[1] = 0xC000;
    w[2] = 0xF123;
    return w;
  }
};

TEST_F(OutputFiles, WriterRecomputesWord116WithoutTheChipException) {
  Chip().DeviceKind3 = 1;
  Chip().DeviceNotKind3 = 0;
  Chip().ChipId = 0x21;
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  const std::string hex = Read("main.hex");
  // 256 program words plus the 256-word kind-3 block, at 2 bytes each, make 1024 bytes. Block word
  // i is image word 256 + i.
  ASSERT_EQ(hex.size(), 1024u);
  EXPECT_EQ(Hex4(WordAt(hex, 256 + 116)), "7807");
  EXPECT_EQ(Hex4(target->Block[116]), "7807");
  // Word 109 carries the chip's ChipId, 0x21 here.
  EXPECT_EQ(Hex4(WordAt(hex, 256 + 109)), "0021");
}

TEST_F(OutputFiles, WriterAcmWordsFromTheChip) {
  Chip().DeviceKind3 = 1;
  Chip().DeviceNotKind3 = 0;
  Chip().AcmRegister = 0x138;
  Chip().AcmBit = 3;  // mask 08, inverted F7
  opt.AcmGroupEnabled = 1;
  // With AcmOption 0, RACM10 1 writes the inverted mask with 0x2A38, and RACM10 0 writes the plain
  // mask with 0x2E38. With AcmOption 1, RACM10 0 gives the inverted form and RACM10 1 gives two
  // zero words.
  struct C {
    uint8_t Acm10, Option;
    const char *W114, *W115;
  } cases[] = {{1, 0, "06F7", "2A38"}, {1, 1, "0000", "0000"}, {0, 0, "0608", "2E38"},
               {0, 1, "06F7", "2A38"}};
  for (const auto& c : cases) {
    opt.RACM10 = c.Acm10;
    Chip().AcmOption = c.Option;
    ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
    EXPECT_EQ(Hex4(target->Block[114]), c.W114) << int(c.Acm10) << int(c.Option);
    EXPECT_EQ(Hex4(target->Block[115]), c.W115) << int(c.Acm10) << int(c.Option);
    const std::string hex = Read("main.hex");
    // Whatever the block holds, the image file has zero in words 114 and 115.
    EXPECT_EQ(WordAt(hex, 256 + 114), 0);
    EXPECT_EQ(WordAt(hex, 256 + 115), 0);
  }
}

TEST_F(OutputFiles, WriterWithTheAcmGroupDisabled) {
  // blockFill pre-fills the block arrays, so a word still equal to 0x3333 was not written by the
  // run. Here words 114 and 115 are zeroed in both layouts.
  blockFill = 0x3333;
  Chip().DeviceKind3 = 1;
  Chip().DeviceNotKind3 = 0;
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  EXPECT_EQ(target->BlockAlt[114], 0);
  EXPECT_EQ(target->BlockAlt[115], 0);
  EXPECT_EQ(target->BlockAlt[113], 0x3333);
  EXPECT_EQ(target->Block[114], 0);
  EXPECT_EQ(target->Block[115], 0);
}

TEST_F(OutputFiles, ListingOfAMainFile) {
  ASSERT_EQ(RunSource(kDemo), 1) << AllErrors();
  const std::string expected = kListHead + Lines({Bare(1, "; DEMO"), Bare(2, "K EQU 5"), Bare(3, ""),
                                                  Row(4, 0, 0x0605, "START: MVL K"),
                                                  Row(5, 1, 0xC000, "  CALL 123H"),
                                                  Mark("I    ", 2, 0xF123, "NOPF    123H"),
                                                  Row(6, 3, 0x0000, "  NOP")});
  EXPECT_EQ(Read("main.lst"), expected);
}

TEST_F(OutputFiles, ListingWithIncludeAndMacro) {
  Write("SUB.INC", Lines({"  MVL 1", "X EQU 3"}));
  ASSERT_EQ(RunSource(Lines({"ADD2 MACRO P", "  MVL P", "  ADDL 2", "  ENDM", "  NOP",
                             "  INCLUDE SUB.INC", "  ADD2 5", "  NOP"})),
            1)
      << AllErrors();
  // Macro definition lines are listed bare. The include's code row (address 1) comes before the
  // INCLUDE line's own bare row, and its EQU line is not listed. Each expanded line shows P
  // replaced by 5 under the M marker.
  const std::string expected =
      kListHead + Lines({Bare(1, "ADD2 MACRO P"), Bare(2, "  MVL P"), Bare(3, "  ADDL 2"),
                         Bare(4, "  ENDM"), Row(5, 0, 0x0000, "  NOP"),
                         Mark("  M   ", 1, 0x0601, "  MVL 1"), Bare(6, "  INCLUDE SUB.INC"),
                         Bare(7, "  ADD2 5"), Mark("  M   ", 2, 0x0605, "  MVL 5"),
                         Mark("  M   ", 3, 0x0402, "  ADDL 2"), Row(8, 4, 0x0000, "  NOP")});
  EXPECT_EQ(Read("main.lst"), expected);
}

TEST_F(OutputFiles, ListingCopiesUnstoredLinesFromTheFile) {
  ASSERT_EQ(RunSource(Lines({"  if false", "  mvl 1", "  endif", "  nop", "", "; tail"})), 1)
      << AllErrors();
  // Lines without a record come from the file as written; records show the
  // line as read (upper case). The comment after the last code line is a
  // record of its own.
  const std::string expected =
      kListHead + Lines({Bare(1, "  if false"), Bare(2, "  mvl 1"), Bare(3, "  endif"),
                         Row(4, 0, 0x0000, "  NOP"), Bare(5, ""), Bare(6, "; TAIL")});
  EXPECT_EQ(Read("main.lst"), expected);
}

TEST_F(OutputFiles, ListingStopsAtTheLastRecord) {
  ASSERT_EQ(RunSource(Lines({"  NOP", "", "  IF FALSE", "  NOP", "  ENDIF", ""})), 1);
  // No file lines are copied after the last record: the blank line, the false IF block and the
  // trailing blank are all dropped, unlike the trailing comment in the test above.
  EXPECT_EQ(Read("main.lst"), kListHead + Lines({Row(1, 0, 0, "  NOP")}));
}

TEST_F(OutputFiles, NoListingWhenSwitchedOff) {
  // Switching off the listing does not stop the symbol map.
  opt.OutListFile = 0;
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  EXPECT_FALSE(Exists("main.lst"));
  EXPECT_TRUE(Exists("main.map"));
}

TEST_F(OutputFiles, SymbolMap) {
  ASSERT_EQ(RunSource(Lines({"K EQU 5", "  MEMAR 80H", "V DS 2", "START: MVL K", "LOOP: RJ LOOP",
                             "S SET 1"})),
            1)
      << AllErrors();
  // EQU constants and DS variables go to the first section and labels to the local program
  // section; the SET symbol appears in neither. The extern section is only its title between
  // rules.
  const std::string expected =
      Lines({kRule, "Memory , Register and Const ", kRule, kHead, kUnder,
             Right32("K") + "     Const       0x0005", Right32("V") + "     Memory      0x0080",
             kRule, "Local  Program  Address ", kRule, kHead, kUnder,
             Right32("START") + "     Program      0x0000",
             Right32("LOOP") + "     Program      0x0001", kRule, "Extern  Program  Address ",
             kRule});
  EXPECT_EQ(Read("main.map"), expected);
}

TEST_F(OutputFiles, SymbolMapOfAProgramWithoutSymbols) {
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  // With no symbols, the first section still prints its column heads, while the local section
  // prints only its title between rules.
  const std::string expected =
      Lines({kRule, "Memory , Register and Const ", kRule, kHead, kUnder, kRule,
             "Local  Program  Address ", kRule, kRule, "Extern  Program  Address ", kRule});
  EXPECT_EQ(Read("main.map"), expected);
}

TEST_F(OutputFiles, SymbolMapIsWrittenDespiteErrors) {
  // 0-1 wraps to 0xFFFF in 16 bits. The map is written even though the undefined NOPE fails the
  // run, and here the local section keeps its column heads though it is empty.
  EXPECT_EQ(RunSource(Lines({"K EQU 0-1", "  MVL NOPE"})), 0);
  const std::string expected =
      Lines({kRule, "Memory , Register and Const ", kRule, kHead, kUnder,
             Right32("K") + "     Const       0xFFFF", kRule, "Local  Program  Address ", kRule,
             kHead, kUnder, kRule, "Extern  Program  Address ", kRule});
  EXPECT_EQ(Read("main.map"), expected);
}

TEST_F(OutputFiles, AsciiDump) {
  ASSERT_EQ(RunSource(kDemo), 1) << AllErrors();
  const auto img = DemoImage();
  std::string expected;
  const char* texts[4] = {"START: MVL K", "  CALL 123H", "NOPF    123H", "  NOP"};
  // One line per ROM word, all 256 of them: the word as Bin16Groups, then a // comment with the
  // address. Words 0 to 3 add their text, the CALL's second word showing the listing's NOPF text,
  // and every later word shows <Empty>.
  for (int a = 0; a < 256; ++a) {
    expected += Bin16Groups(img[a]) + "        // ";
    if (a < 4)
      expected += " " + Hex4(a) + "  " + texts[a];
    else
      expected += " " + Hex4(a) + " <Empty>";
    expected += "\r\n";
  }
  EXPECT_EQ(Read("main.asc"), expected);
}

TEST_F(OutputFiles, BinaryImageWithTheAlternativeBlock) {
  Chip().ChipListVersion = 0x0102;
  Chip().ChipSubId = 3;
  ASSERT_EQ(RunSource(kDemo), 1) << AllErrors();
  const auto img = DemoImage();
  // The code checksum covers all 256 ROM words, unused zeros included, and the host receives the
  // same value.
  const uint16_t crc = Crc(img);
  EXPECT_EQ(asmForm->CodeChecksum(), crc);
  EXPECT_EQ(host->Checksum, crc);

  const std::string hex = Read("main.hex");
  ASSERT_EQ(hex.size(), 256u * 2 + 1536);
  for (int a = 0; a < 256; ++a) EXPECT_EQ(WordAt(hex, a), img[a]) << a;
  std::vector<uint16_t> block(768, 0);
  for (int i = 752; i <= 756; ++i) block[i] = 0;
  // With the options as the fixture leaves them, words 752–756 and 761 are zero, 757–760 and 767
  // are 0xFFFF, and 762–765 take the list version, the sub id, 0x0A16 and the code checksum.
  for (int i = 757; i <= 760; ++i) block[i] = 0xFFFF;
  block[761] = 0;
  block[762] = 0x0102;
  block[763] = 3;
  block[764] = 0x0A16;
  block[765] = crc;
  block[767] = 0xFFFF;
  // The CRC input skips word 766, which holds the CRC, and takes word 767 last.
  std::vector<uint16_t> covered(block.begin(), block.begin() + 766);
  covered.push_back(block[767]);
  block[766] = Crc(covered);
  for (int i = 0; i < 768; ++i) {
    EXPECT_EQ(WordAt(hex, 256 + i), block[i]) << i;
    // The in-memory BlockAlt matches the bytes in the file word for word.
    EXPECT_EQ(target->BlockAlt[i], block[i]) << i;
  }
  EXPECT_EQ(target->BlockCrc, block[766]);
}

TEST_F(OutputFiles, AlternativeBlockFromTheOptions) {
  blockFill = 0x1111;
  opt.EnHAO = 1;
  opt.EnSHAO = 1;
  // EHAO 0x12345 splits into 0x0001 in word 753 and 0x2345 in word 754. ELAO 0x54321 keeps only
  // its low 16 bits, so word 756 gets 0x4321.
  opt.EHAO = 0x12345;
  opt.EnSLAO = 1;
  opt.EPERMISS = 0x1AB;
  opt.ELAO = 0x54321;
  opt.STKOVSTOP = 1;
  opt.CProtect = 1;
  // No image file is written, yet the block is still built in memory.
  opt.OutBinaryFile = 0;
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  const auto& b = target->BlockAlt;
  EXPECT_EQ(b[751], 0x1111);  // the template part is left alone
  EXPECT_EQ(b[752], 0x0101);
  EXPECT_EQ(b[753], 0x0001);
  EXPECT_EQ(b[754], 0x2345);
  EXPECT_EQ(b[755], 0x01AB);
  EXPECT_EQ(b[756], 0x4321);
  EXPECT_EQ(b[761], 1);
  // With CProtect set, word 767 is 0xF7FE, against 0xFFFF without it in the test above.
  EXPECT_EQ(b[767], 0xF7FE);
  std::vector<uint16_t> covered(b.begin(), b.begin() + 766);
  covered.push_back(b[767]);
  EXPECT_EQ(b[766], Crc(covered));
  // The other block is untouched.
  for (int i = 100; i < 256; ++i) EXPECT_EQ(target->Block[i], 0x1111) << i;
}

TEST_F(OutputFiles, ImageSizeOfAn8KChip) {
  Chip().ChipRomWords = 8192;
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  // 8192 × 2 = 16384 program bytes plus the 1536-byte alternative block give 17920.
  EXPECT_EQ(Read("main.hex").size(), 17920u);
  // 19 binary characters, "        // ", " ", four hex digits, then "  " + the
  // text or " <Empty>", and CR LF.
  EXPECT_EQ(Read("main.asc").size(), (19u + 11 + 1 + 4 + 2 + 5 + 2) + 8191u * (19 + 11 + 1 + 4 + 8 + 2));
}

TEST_F(OutputFiles, BinaryImageWithTheKind3Block) {
  blockFill = 0x2222;
  Chip().DeviceKind3 = 1;
  Chip().DeviceNotKind3 = 0;
  Chip().ChipListVersion = 7;
  opt.AcceptedPodChipId = 0x1234;
  ASSERT_EQ(RunSource(kDemo), 1) << AllErrors();
  const uint16_t crc = Crc(DemoImage());
  const std::string hex = Read("main.hex");
  // The kind-3 block adds only 512 bytes (256 words) after the 512 program bytes.
  ASSERT_EQ(hex.size(), 256u * 2 + 512);
  auto blk = [&](int i) { return WordAt(hex, 256 + i); };
  EXPECT_EQ(blk(109), 0x0A16);
  EXPECT_EQ(blk(114), 0x0000);
  EXPECT_EQ(blk(115), 0x0000);
  EXPECT_EQ(blk(116), 0x7807);
  // Word 119 is the chip's list version, and word 120 is the AcceptedPodChipId option.
  EXPECT_EQ(blk(119), 7);
  EXPECT_EQ(blk(120), 0x1234);
  EXPECT_EQ(blk(123), crc);
  EXPECT_EQ(blk(124), 0x6433);
  EXPECT_EQ(blk(125), 0x01FE);
  EXPECT_EQ(blk(126), 0x6633);
  EXPECT_EQ(blk(127), 0xFFFE);
  // Words the writer does not set, such as 0 and 117, keep the 0x2222 fill.
  EXPECT_EQ(blk(117), 0x2222);
  EXPECT_EQ(blk(0), 0x2222);
  EXPECT_EQ(target->Block[227], 0xFFFE);
  EXPECT_EQ(target->Block[124], 0x6433);
  // The alternative block's option words are left as they were.
  for (int i = 752; i < 768; ++i) EXPECT_EQ(target->BlockAlt[i], 0x2222) << i;
}

TEST_F(OutputFiles, Kind3BlockWithoutTheImageFile) {
  Chip().DeviceKind3 = 1;
  Chip().DeviceNotKind3 = 0;
  opt.OutBinaryFile = 0;
  // With CProtect set, words 124 to 127 differ from the previous test's 0x6433, 0x01FE, 0x6633 and
  // 0xFFFE. The block is filled even though no image file is written.
  opt.CProtect = 1;
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  const auto& b = target->Block;
  EXPECT_EQ(b[114], 0);
  EXPECT_EQ(b[115], 0);
  EXPECT_EQ(b[116], 0x7807);
  EXPECT_EQ(b[123], asmForm->CodeChecksum());
  EXPECT_EQ(b[124], 0x642E);
  EXPECT_EQ(b[125], 0x01BF);
  EXPECT_EQ(b[126], 0x662E);
  EXPECT_EQ(b[127], 0xF7FE);
  EXPECT_FALSE(Exists("main.hex"));
}

TEST_F(OutputFiles, Kind3BlockAcmWords) {
  Chip().DeviceKind3 = 1;
  Chip().DeviceNotKind3 = 0;
  opt.OutBinaryFile = 0;
  opt.AcmGroupEnabled = 1;
  opt.RACM10 = 1;
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  // No AcmRegister or AcmBit is set in this test; the low bytes 0x7F and 0x80 show the same
  // inverted and plain pairing as in the cases above.
  EXPECT_EQ(target->Block[114], 0x067F);
  EXPECT_EQ(target->Block[115], 0x2A38);
  opt.RACM10 = 0;
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  EXPECT_EQ(target->Block[114], 0x0680);
  EXPECT_EQ(target->Block[115], 0x2E38);
  // With ChipId 0x21, RACM10 1 gives the plain form and word 115 becomes 0x2E2E. Word 116 turns
  // into 0x780A, not the 0x7807 that the same ChipId gives without the ACM group. CoreVariant 1
  // then changes it to 0x787C.
  Chip().ChipId = 0x21;
  opt.RACM10 = 1;
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  EXPECT_EQ(target->Block[114], 0x0680);
  EXPECT_EQ(target->Block[115], 0x2E2E);
  EXPECT_EQ(target->Block[116], 0x780A);
  Chip().CoreVariant = 1;
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  EXPECT_EQ(target->Block[116], 0x787C);
}

TEST_F(OutputFiles, WordsGoToTheCpuModelWithTheirLines) {
  Write("SUB.INC", Lines({"", "  MVL 9"}));
  ASSERT_EQ(RunSource(Lines({"  NOP", "  CALL 5", "  INCLUDE SUB.INC"})), 1) << AllErrors();
  // The CPU model receives one entry per ROM word, 256 here, unused words included.
  ASSERT_EQ(target->Words.size(), 256u);
  struct X {
    int Address;
    uint16_t Word;
    int Line, File;
  } expect[] = {{0, 0x0000, 1, 0}, {1, 0xC000, 2, 0}, {2, 0xF005, 2, 0}, {3, 0x0609, 2, 1},
                {4, 0x0000, 0, 0}, {255, 0x0000, 0, 0}};
  for (const auto& e : expect) {
    const auto& s = target->Words[e.Address];
    EXPECT_EQ(s.Address, e.Address);
    EXPECT_EQ(s.Word, e.Word) << e.Address;
    EXPECT_EQ(s.Line, e.Line) << e.Address;
    EXPECT_EQ(s.File, e.File) << e.Address;
  }
  // Loaded lists the source files in the order they were read, which gives the file indexes used
  // above.
  ASSERT_EQ(host->Loaded.size(), 2u);
  EXPECT_EQ(host->Loaded[0], P("main.asm"));
  EXPECT_EQ(host->Loaded[1], P("SUB.INC"));
}

TEST_F(OutputFiles, FillPatterns) {
  // Mode 1 fills every unused word with 0xFFFF. Mode 2, on an 8K chip, gives the words checked
  // below, and the image file carries the same fill.
  opt.UnusedFillMode = 1;
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  EXPECT_EQ(W(0), 0x0000);
  EXPECT_EQ(W(1), 0xFFFF);
  EXPECT_EQ(W(255), 0xFFFF);
  opt.UnusedFillMode = 2;
  Chip().ChipRomWords = 8192;
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  EXPECT_EQ(W(0), 0x0000);
  EXPECT_EQ(W(1), 0xF000);
  EXPECT_EQ(W(2), 0xC200);
  EXPECT_EQ(W(8191), 0xF000);
  const std::string hex = Read("main.hex");
  EXPECT_EQ(WordAt(hex, 2), 0xC200);
}

class OutputSwitches : public HandOffFixture {};

TEST_F(OutputSwitches, SwitchedOffOutputs) {
  // Only the ASCII dump and the image are switched off. Listing and map still appear, and no
  // object or EEH file is written.
  opt.OutAsciiFile = 0;
  opt.OutBinaryFile = 0;
  ASSERT_EQ(RunSource(Lines({"  NOP"})), 1);
  EXPECT_FALSE(Exists("main.asc"));
  EXPECT_FALSE(Exists("main.hex"));
  EXPECT_TRUE(Exists("main.map"));
  EXPECT_TRUE(Exists("main.lst"));
  EXPECT_FALSE(Exists("main.obj"));
  EXPECT_FALSE(Exists("main.EEH"));
}

TEST_F(OutputSwitches, UnwritableListingIsFatal) {
  std::filesystem::create_directories(dir_ / "main.lst");
  EXPECT_EQ(RunSource(Lines({"  NOP"})), 0);
  const std::string text = "Couldn't open file [" + P("main.lst") + "]";
  ASSERT_GE(Errors(), 1) << AllErrors();
  EXPECT_EQ(asmForm->ErrorTexts()[0], text);
  ASSERT_GE(host->Raw.size(), 1u);
  EXPECT_EQ(host->Raw[0].Text, text);
  EXPECT_EQ(host->Raw[0].Line, 0);
  EXPECT_EQ(Read("main.err"), text + "\r\n");
  EXPECT_FALSE(Exists("main.hex"));
}

TEST_F(OutputSwitches, UnwritableImageEndsTheRunBeforeTheHandOff) {
  // A file written inside main.hex makes main.hex a folder, so the image cannot be opened. The run
  // fails before symbols, resets or a checksum reach the host; the ASCII dump written earlier
  // stays, and the word list still has 256 entries.
  Write("main.hex/keep", "x");  // a folder in the image file's place
  EXPECT_EQ(RunSource(Lines({"K EQU 1", "  NOP"})), 0);
  ASSERT_EQ(Errors(), 1) << AllErrors();
  EXPECT_EQ(asmForm->ErrorTexts()[0], "Couldn't open file [" + P("main.hex") + "]");
  EXPECT_TRUE(target->Symbols.empty());
  EXPECT_EQ(target->Resets, 0);
  EXPECT_EQ(target->Words.size(), 256u);
  EXPECT_TRUE(Exists("main.asc")) << "written by this run before the image failed";
  EXPECT_EQ(host->Checksum, std::nullopt);
}

TEST_F(OutputSwitches, UnwritableMap) {
  // The map fails before the dump and the image are written, so neither appears. is_regular_file
  // is false whether main.hex is absent or is a folder.
  Write("main.map/keep", "x");
  EXPECT_EQ(RunSource(Lines({"  NOP"})), 0);
  ASSERT_GE(Errors(), 1) << AllErrors();
  EXPECT_EQ(asmForm->ErrorTexts()[0], "Couldn't open file [" + P("main.map") + "]");
  EXPECT_FALSE(Exists("main.asc"));
  EXPECT_FALSE(std::filesystem::is_regular_file(dir_ / "main.hex"));
}

TEST_F(OutputSwitches, AsciiDumpShowsTheLineAsRead) {
  // The dump shows the macro body line as written, "  MVL P", whereas the listing shows the
  // substituted line.
  ASSERT_EQ(RunSource(Lines({"ONE MACRO P", "  MVL P", "  ENDM", "  ONE 5"})), 1) << AllErrors();
  const std::string asc = Read("main.asc");
  const std::string first = asc.substr(0, asc.find("\r\n"));
  EXPECT_EQ(first, Bin16Groups(0x0605) + "        // " + " 0000" + "  " + "  MVL P");
}

TEST_F(OutputSwitches, IncludeLinesAreListedWithTheirCanonicalOperands) {
  Write("SUB.INC", Lines({"  MVL K", "  ADDL K+1"}));
  // Include rows show symbols replaced by their values: K becomes 12H and K+1 the four-digit
  // 0013H, while the main file's MVL K keeps the name. The include rows come before the INCLUDE
  // line.
  ASSERT_EQ(RunSource(Lines({"K EQU 12H", "  INCLUDE SUB.INC", "  MVL K"})), 1) << AllErrors();
  const std::string head =
      "\r\nline--addr--code----instruction-------------------------------------\r\n\r\n";
  EXPECT_EQ(Read("main.lst"),
            head + Lines({"0001" + std::string(16, ' ') + "K EQU 12H",
                          "  M   0000  0612      MVL 12H", "  M   0001  0413      ADDL 0013H",
                          "0002" + std::string(16, ' ') + "  INCLUDE SUB.INC",
                          "0003  0002  0612      MVL K"}));
}

TEST_F(OutputSwitches, BankAndTableOperandTextsInTheListing) {
  // In the listing the bank operand B1 is shown as 001H, the table operand keeps the symbol K, and
  // a literal 2 stays as written.
  Write("SUB.INC", Lines({"  LBSR B1", "  TBLR K", "  LBSR 2"}));
  ASSERT_EQ(RunSource(Lines({"B1 EQU 180H", "K EQU 1", "  INCLUDE SUB.INC"})), 1) << AllErrors();
  const std::string lst = Read("main.lst");
  EXPECT_NE(lst.find("  M   0000  0011      LBSR 001H\r\n"), std::string::npos) << lst;
  EXPECT_NE(lst.find("  M   0001  0007      TBLR K\r\n"), std::string::npos) << lst;
  EXPECT_NE(lst.find("  M   0002  0012      LBSR 2\r\n"), std::string::npos) << lst;
}

}  // namespace
}  // namespace kyvor::test
