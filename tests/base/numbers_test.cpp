/*
 * Pins down the text-to-number readers, the character classifier, the radix-suffixed literal
 * parser and the padded formatters. The decimal, hexadecimal and binary readers return 0 for any
 * bad text and wrap at 32 bits instead of failing. ParseNumber picks a base from an optional D, B
 * or H suffix and hands the digits to those readers. The pad formatters work on the low 16 bits of
 * their input. The round-trip test feeds each formatter's output back into a reader.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/numbers.h"

using namespace kyvor;

namespace {

// ParseNumber result as (accepted, value); value is -999 when rejected.
std::pair<bool, int32_t> Parse(std::string_view text) {
  int32_t v = -999;
  bool ok = ParseNumber(text, v);
  return {ok, v};
}

}  // namespace

TEST(DecStrToInt, DigitsAndSign) {
  EXPECT_EQ(DecStrToInt("0"), 0);
  EXPECT_EQ(DecStrToInt("12345"), 12345);
  EXPECT_EQ(DecStrToInt("-12"), -12);
  // Leading zeros are accepted, and INT32_MAX on the next line still fits without wrapping.
  EXPECT_EQ(DecStrToInt("007"), 7);
  EXPECT_EQ(DecStrToInt("2147483647"), 2147483647);
}

TEST(DecStrToInt, BadTextGivesZero) {
  EXPECT_EQ(DecStrToInt(""), 0);
  EXPECT_EQ(DecStrToInt("-"), 0);
  EXPECT_EQ(DecStrToInt("1-2"), 0);
  EXPECT_EQ(DecStrToInt("--1"), 0);
  EXPECT_EQ(DecStrToInt("12-"), 0);
  // No whitespace and no plus sign are accepted here, unlike ParseNumber, which takes "+7".
  EXPECT_EQ(DecStrToInt(" 12"), 0);
  EXPECT_EQ(DecStrToInt("+12"), 0);
  EXPECT_EQ(DecStrToInt("1A"), 0);
  // The view is three bytes long with a NUL in the middle, so the reader goes by the view's length
  // and rejects the NUL rather than stopping at it.
  EXPECT_EQ(DecStrToInt(std::string_view("1\0" "2", 3)), 0);
}

TEST(DecStrToInt, WrapsAt32Bits) {
  // Values wrap modulo 2^32: 4294967295 is 2^32-1, which reads as -1, and 4294967296 is 2^32,
  // which reads as 0.
  EXPECT_EQ(DecStrToInt("4294967295"), -1);
  EXPECT_EQ(DecStrToInt("4294967296"), 0);
  // 2147483648 is 2^31, which lands on INT32_MIN; negating INT32_MIN wraps back to INT32_MIN, so
  // both spellings agree.
  EXPECT_EQ(DecStrToInt("2147483648"), INT32_MIN);
  EXPECT_EQ(DecStrToInt("-2147483648"), INT32_MIN);
  // A long run of digits wraps but never faults.
  EXPECT_EQ(DecStrToInt(std::string(300, '9')), static_cast<int32_t>(0u - 1u));
}

TEST(HexStrToInt, DigitsBothCases) {
  EXPECT_EQ(HexStrToInt("0"), 0);
  EXPECT_EQ(HexStrToInt("ff"), 255);
  EXPECT_EQ(HexStrToInt("FF"), 255);
  EXPECT_EQ(HexStrToInt("aBcD"), 0xABCD);
  // Eight hex digits are taken as an unsigned 32-bit pattern, so a set top bit gives a negative
  // int32.
  EXPECT_EQ(HexStrToInt("FFFFFFFF"), -1);
  EXPECT_EQ(HexStrToInt("80000000"), INT32_MIN);
}

TEST(HexStrToInt, BadTextGivesZero) {
  EXPECT_EQ(HexStrToInt(""), 0);
  EXPECT_EQ(HexStrToInt("1G"), 0);
  // The x of a C-style prefix is no hex digit, and no sign is allowed either.
  EXPECT_EQ(HexStrToInt("0x10"), 0);
  EXPECT_EQ(HexStrToInt("-1"), 0);
  EXPECT_EQ(HexStrToInt("1 "), 0);
  EXPECT_EQ(HexStrToInt("\xff"), 0);
}

TEST(HexStrToInt, OnlyLastEightDigitsCount) {
  // Each digit shifts the total four bits left, so digits beyond the last eight fall off the top:
  // "123456789" keeps 0x23456789, and in "F00000001" the F is shifted out, leaving 1.
  EXPECT_EQ(HexStrToInt("123456789"), 0x23456789);
  EXPECT_EQ(HexStrToInt("F00000001"), 1);
  EXPECT_EQ(HexStrToInt(std::string(100, 'F') + "12"), static_cast<int32_t>(0xFFFFFF12u));
  // A bad digit anywhere still rejects the whole text.
  EXPECT_EQ(HexStrToInt("Z123456789"), 0);
}

// The texts HexStrToInt reads as numbers; its 0 for a bad text is none.
TEST(IsHexStr, DigitsOnlyAndAtLeastOne) {
  // Only the characters are checked, not the length, so a nine-digit text counts even though
  // HexStrToInt keeps just eight of its digits.
  for (const char* t : {"0", "9", "aBcD", "2f0", "FFFF", "123456789"}) EXPECT_TRUE(IsHexStr(t)) << t;
  for (const char* t : {"", "ZZ9Q", "1G", "0x10", "-1", "1 ", " 1", "\xff", "12H"})
    EXPECT_FALSE(IsHexStr(t)) << t;
}

TEST(BinStrToInt, DigitsAndErrors) {
  EXPECT_EQ(BinStrToInt("0"), 0);
  EXPECT_EQ(BinStrToInt("1010"), 10);
  EXPECT_EQ(BinStrToInt("12"), 0);
  EXPECT_EQ(BinStrToInt(""), 0);
  // Thirty-two ones give -1. With thirty-three digits the leading 1 is shifted out, giving 0, and
  // a 1 followed by 31 zeros sets bit 31, giving INT32_MIN.
  EXPECT_EQ(BinStrToInt(std::string(32, '1')), -1);
  EXPECT_EQ(BinStrToInt("1" + std::string(32, '0')), 0);
  EXPECT_EQ(BinStrToInt("1" + std::string(31, '0')), INT32_MIN);
}

// Class 0 is a digit, 1 an ASCII letter and 2 anything else. '@' and '[' sit just below 'A' and
// just above 'Z', and an underscore, a byte above 0x7F and NUL all fall into class 2.
TEST(CharClass, DigitsLettersOthers) {
  EXPECT_EQ(CharClass('0'), 0);
  EXPECT_EQ(CharClass('9'), 0);
  EXPECT_EQ(CharClass('A'), 1);
  EXPECT_EQ(CharClass('z'), 1);
  EXPECT_EQ(CharClass('_'), 2);
  EXPECT_EQ(CharClass(' '), 2);
  EXPECT_EQ(CharClass('@'), 2);
  EXPECT_EQ(CharClass('['), 2);
  EXPECT_EQ(CharClass('\xC4'), 2);
  EXPECT_EQ(CharClass('\0'), 2);
}

// The suffix letter is case-insensitive and a bare number is decimal. A hex literal has to start
// with a digit, which is why ten is written "0AH".
TEST(ParseNumber, AcceptsLiterals) {
  EXPECT_EQ(Parse("10"), std::make_pair(true, 10));
  EXPECT_EQ(Parse("10D"), std::make_pair(true, 10));
  EXPECT_EQ(Parse("10d"), std::make_pair(true, 10));
  EXPECT_EQ(Parse("1010B"), std::make_pair(true, 10));
  EXPECT_EQ(Parse("1010b"), std::make_pair(true, 10));
  EXPECT_EQ(Parse("0AH"), std::make_pair(true, 10));
  EXPECT_EQ(Parse("0ah"), std::make_pair(true, 10));
  EXPECT_EQ(Parse("-1"), std::make_pair(true, -1));
  EXPECT_EQ(Parse("+7"), std::make_pair(true, 7));
  EXPECT_EQ(Parse("0FFH"), std::make_pair(true, 255));
  EXPECT_EQ(Parse("19H"), std::make_pair(true, 25));
  EXPECT_EQ(Parse("5D"), std::make_pair(true, 5));
  EXPECT_EQ(Parse("-5D"), std::make_pair(true, -5));
  EXPECT_EQ(Parse("0"), std::make_pair(true, 0));
}

TEST(ParseNumber, DigitsAreNotCheckedAgainstTheBase) {
  // The body "12" goes to BinStrToInt, which returns 0 for a bad binary text, so the literal is
  // accepted with value 0.
  EXPECT_EQ(Parse("12B"), std::make_pair(true, 0));
  // A lone sign is a literal with the value 0.
  EXPECT_EQ(Parse("-"), std::make_pair(true, 0));
  EXPECT_EQ(Parse("+"), std::make_pair(true, 0));
  // A lone digit before the radix letter position counts as the whole literal.
  EXPECT_EQ(Parse("1H"), std::make_pair(true, 1));
}

TEST(ParseNumber, RejectsNonLiterals) {
  // Among these, a sign is refused before an H or B suffix, a body with hex letters needs the H
  // suffix, and the suffix has to be the last character.
  for (const char* bad : {"", "AH", "A0", "1A", "10H5", "-1H", "1F", "1FD", "H", "B", "+5H",
                          "-1B", "1 ", " 1", "1.5", "0x10", "1FB", "1Z", "-A", "1-2"}) {
    int32_t v = 1234;
    EXPECT_FALSE(ParseNumber(bad, v)) << '"' << bad << '"';
    // A rejected text leaves the output variable untouched.
    EXPECT_EQ(v, 1234) << "value must be left alone for \"" << bad << '"';
  }
}

TEST(ParseNumber, LongLiteralsWrapWithoutFault) {
  std::string longHex = "0" + std::string(200, 'F') + "H";
  // Two hundred F digits keep only the last eight, so the result is 0xFFFFFFFF, which is -1.
  EXPECT_EQ(Parse(longHex), std::make_pair(true, -1));
  std::string longDec(500, '1');
  EXPECT_TRUE(Parse(longDec).first);
}

TEST(IntToHexPad, LowSixteenBitsPadded) {
  // The low 16 bits are printed in upper case and zero-padded to the width, but never cut below
  // their significant digits: 0x12345 gives "2345", and 0x1234 at width 2 is still "1234".
  EXPECT_EQ(IntToHexPad(0x12345, 4), "2345");
  EXPECT_EQ(IntToHexPad(0x1A, 4), "001A");
  EXPECT_EQ(IntToHexPad(0x1234, 2), "1234");
  EXPECT_EQ(IntToHexPad(0, 0), "0");
  EXPECT_EQ(IntToHexPad(0, 3), "000");
  EXPECT_EQ(IntToHexPad(-1, 2), "FFFF");
  EXPECT_EQ(IntToHexPad(0xABC, 0), "ABC");
  // 0x10000 has zero low 16 bits, so width 2 gives "00". Zero at width 0 gives the single digit
  // "0".
  EXPECT_EQ(IntToHexPad(0x10000, 2), "00");
  EXPECT_EQ(IntToHexPad(5, 10).size(), 10u);
}

TEST(IntToDecPad, SixteenBitUnsigned) {
  // Sixteen-bit unsigned: -1 becomes 0xFFFF, which is 65535, -32768 becomes 0x8000, which is
  // 32768, and 65536 wraps to 0.
  EXPECT_EQ(IntToDecPad(-1, 3), "65535");
  EXPECT_EQ(IntToDecPad(7, 3), "007");
  EXPECT_EQ(IntToDecPad(0, 0), "0");
  EXPECT_EQ(IntToDecPad(65536, 1), "0");
  EXPECT_EQ(IntToDecPad(12345, 2), "12345");
  EXPECT_EQ(IntToDecPad(-32768, 0), "32768");
}

TEST(IntToBinPad, NoDigitForZero) {
  EXPECT_EQ(IntToBinPad(5, 8), "00000101");
  // Unlike the hex and decimal pads, zero at width 0 gives an empty string.
  EXPECT_EQ(IntToBinPad(0, 0), "");
  EXPECT_EQ(IntToBinPad(0, 4), "0000");
  EXPECT_EQ(IntToBinPad(1, 0), "1");
  EXPECT_EQ(IntToBinPad(-1, 4), std::string(16, '1'));
  // 0x18000 keeps its low 16 bits 0x8000, a 1 followed by fifteen zeros.
  EXPECT_EQ(IntToBinPad(0x18000, 0), "1" + std::string(15, '0'));
}

// All 32 bits are printed as unsigned, with no padding.
TEST(IntToHexStr, ThirtyTwoBitUnsigned) {
  EXPECT_EQ(IntToHexStr(static_cast<int32_t>(0xF0000000u)), "F0000000");
  EXPECT_EQ(IntToHexStr(255), "FF");
  EXPECT_EQ(IntToHexStr(0), "0");
  EXPECT_EQ(IntToHexStr(-1), "FFFFFFFF");
  EXPECT_EQ(IntToHexStr(0x10), "10");
}

TEST(NumberRoundTrip, HexFormattingParsesBack) {
  // Every value fits in 16 bits, so the 16-bit formatters lose nothing and each reader can give
  // back the same number.
  for (int32_t v : {0, 1, 0x7F, 0x80, 0xFFF, 0x1234, 0xFFFF}) {
    EXPECT_EQ(HexStrToInt(IntToHexPad(v, 4)), v);
    int32_t parsed = -1;
    // The leading "0" makes literals such as "FFFFH" start with a digit, so the text becomes
    // "0FFFFH".
    ASSERT_TRUE(ParseNumber("0" + IntToHexPad(v, 4) + "H", parsed));
    EXPECT_EQ(parsed, v);
    EXPECT_EQ(BinStrToInt(IntToBinPad(v, 1)), v);
    EXPECT_EQ(DecStrToInt(IntToDecPad(v, 5)), v);
  }
}
