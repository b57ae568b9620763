#include "textsource/utf16.h"

namespace {

constexpr std::uint16_t kHighSurrogates = 0xD800;
constexpr std::uint16_t kLowSurrogates = 0xDC00;
constexpr std::uint16_t kSurrogateMask = 0xFC00;

void appendUtf8(std::uint32_t character, std::vector<unsigned char>& utf8) {
  const auto byte = [](std::uint32_t value) { return static_cast<unsigned char>(value); };
  if (character < 0x80) {
    utf8.push_back(byte(character));
  } else if (character < 0x800) {
    utf8.insert(utf8.end(), {byte(0xC0 | character >> 6), byte(0x80 | (character & 0x3F))});
  } else if (character < 0x10000) {
    utf8.insert(utf8.end(), {byte(0xE0 | character >> 12), byte(0x80 | (character >> 6 & 0x3F)),
                             byte(0x80 | (character & 0x3F))});
  } else {
    utf8.insert(utf8.end(),
                {byte(0xF0 | character >> 18), byte(0x80 | (character >> 12 & 0x3F)),
                 byte(0x80 | (character >> 6 & 0x3F)), byte(0x80 | (character & 0x3F))});
  }
}

}  // namespace

std::optional<tUtf16Order> utf16OrderOf(std::span<const unsigned char> text) {
  if (text.size() < kUtf16MarkSize) return std::nullopt;
  if (text[0] == 0xFF && text[1] == 0xFE) return tUtf16Order::littleEndian;
  if (text[0] == 0xFE && text[1] == 0xFF) return tUtf16Order::bigEndian;
  return std::nullopt;
}

bool tUtf16ToUtf8::add(std::span<const unsigned char> piece, std::vector<unsigned char>& utf8) {
  for (const unsigned char byte : piece) {
    if (!oddByte_) {
      oddByte_ = byte;
      continue;
    }
    const unsigned char first = *oddByte_;
    oddByte_.reset();
    const auto unit = static_cast<std::uint16_t>(
        order_ == tUtf16Order::littleEndian ? first | byte << 8 : first << 8 | byte);
    if (!addUnit(unit, utf8)) return false;
  }
  return true;
}

bool tUtf16ToUtf8::addUnit(std::uint16_t unit, std::vector<unsigned char>& utf8) {
  const std::uint16_t kind = unit & kSurrogateMask;
  if (highSurrogate_ != 0) {
    if (kind != kLowSurrogates) return false;
    appendUtf8(0x10000 + ((std::uint32_t{highSurrogate_} - kHighSurrogates) << 10) +
                   (unit - kLowSurrogates),
               utf8);
    highSurrogate_ = 0;
    return true;
  }
  if (kind == kLowSurrogates) return false;
  if (kind == kHighSurrogates) {
    highSurrogate_ = unit;
    return true;
  }
  appendUtf8(unit, utf8);
  return true;
}
