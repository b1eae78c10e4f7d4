/*
 * Checks and converts double-byte Chinese text without keeping any state. Big5Index turns a Big5
 * pair into a row-major position in the Big5-keyed tables, from which Big5ToGB takes a GB code and
 * Big5ToUtf8 a Unicode code point. Gb2312ToUtf8 uses its own 94-by-94 grid of GB2312 pairs. Bytes
 * that form no usable pair are copied unchanged by the GB conversion and replaced by U+FFFD by the
 * UTF-8 conversions.
 */
#include "base/big5.h"

namespace kyvor {

namespace {

inline uint8_t ByteAt(std::string_view text, size_t i) { return static_cast<uint8_t>(text[i]); }

inline bool IsBig5Trail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); }

constexpr uint32_t kReplacement = 0xFFFD;

}  // namespace

// Only the lead must be 0xA1 or higher; text shorter than two bytes is never a pair.
bool IsBig5Pair(std::string_view text) {
  if (text.size() < 2) return false;
  return ByteAt(text, 0) >= 0xA1 && IsBig5Trail(ByteAt(text, 1));
}

// Printable ASCII passes one byte at a time; any other byte, tab and newline included, must start
// a pair with a nonzero Unicode entry, so an empty text is true.
bool IsBig5Text(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t b = ByteAt(text, i);
    if (b >= 0x20 && b <= 0x7E) {
      ++i;
      continue;
    }
    const std::string_view rest = text.substr(i);
    const int pos = IsBig5Pair(rest) ? Big5Index(rest) : -1;
    if (pos < 0 || pos >= Big5TableSize || Big5UnicodeTable[pos] == 0) return false;
    i += 2;
  }
  return true;
}

// Each lead byte owns 157 cells: 63 trails 0x40..0x7E, then 94 trails 0xA1..0xFE. For example,
// lead 0xA4 with trail 0xA1 gives 3*157+63 = 534; a trail outside both ranges gives -1, and
// callers check the range of the result.
int Big5Index(std::string_view text) {
  if (text.size() < 2) return -1;
  const int lead = ByteAt(text, 0);
  const int trail = ByteAt(text, 1);
  if (trail >= 0x40 && trail <= 0x7E) return (lead - 0xA1) * 157 + (trail - 0x40);
  if (trail >= 0xA1 && trail <= 0xFE) return (lead - 0xA1) * 157 + 63 + (trail - 0xA1);
  return -1;
}

// The high byte of the code comes first, so 0xB0A1 becomes the bytes B0, A1.
std::string DbcsCodeToStr(uint16_t code) {
  std::string s(2, '\0');
  s[0] = static_cast<char>(code >> 8);
  s[1] = static_cast<char>(code & 0xFF);
  return s;
}

std::string Big5ToGB(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    if (IsBig5Pair(rest)) {
      const int pos = Big5Index(rest);
      if (pos >= 0 && pos < Big5TableSize) {
        out += DbcsCodeToStr(Big5ToGBTable[pos]);
        i += 2;
        continue;
      }
      // Lead byte 0xFF: outside the table; keep it and look at the trail
      // byte as the next position.
    }
    out += text[i];
    ++i;
  }
  return out;
}

// Surrogates and values above 0x10FFFF are written as U+FFFD, which encodes as the three bytes EF
// BF BD.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Big5ToUtf8(std::string_view text) {
  std::string out;
  // Reserves room for one and a half times the input.
  out.reserve(text.size() + text.size() / 2);
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t b = ByteAt(text, i);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    const std::string_view rest = text.substr(i);
    if (IsBig5Pair(rest)) {
      const int pos = Big5Index(rest);
      if (pos >= 0 && pos < Big5TableSize) {
        const uint16_t cp = Big5UnicodeTable[pos];
        AppendUtf8(out, cp != 0 ? cp : kReplacement);
        i += 2;
        continue;
      }
    }
    // Advances only one byte, so the following byte is looked at again as a possible start.
    AppendUtf8(out, kReplacement);
    ++i;
  }
  return out;
}

std::string Gb2312ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t b = ByteAt(text, i);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (b >= 0xA1 && b <= 0xFE && i + 1 < text.size()) {
      const uint8_t t = ByteAt(text, i + 1);
      if (t >= 0xA1 && t <= 0xFE) {
        // Lead and trail each span 94 values; for example, B0 A1 gives 15*94+0 = 1410.
        const uint16_t cp = Gb2312UnicodeTable[(b - 0xA1) * 94 + (t - 0xA1)];
        AppendUtf8(out, cp != 0 ? cp : kReplacement);
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, kReplacement);
    ++i;
  }
  return out;
}

}  // namespace kyvor
