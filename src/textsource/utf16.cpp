/*
 * Decodes UTF-16 of one byte order into UTF-8 across pieces cut anywhere. add pairs bytes into
 * units through oddByte_, and addUnit joins surrogate pairs through highSurrogate_. Both carry
 * their state from one piece to the next, and endsWhole reports a text that stopped mid-unit or
 * mid-pair.
 */
#include "textsource/utf16.h"

#include "common/utf8.h"

namespace {

constexpr std::uint16_t kHighSurrogates = 0xD800;
constexpr std::uint16_t kLowSurrogates = 0xDC00;
constexpr std::uint16_t kSurrogateMask = 0xFC00;

}  // namespace

std::optional<tUtf16Order> utf16OrderOf(std::span<const unsigned char> text) {
  // Both mark bytes are needed, so a one-byte text shows no order.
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
    // Little-endian puts the first byte low: bytes 0x41 0x00 give unit 0x0041.
    const auto unit = static_cast<std::uint16_t>(
        order_ == tUtf16Order::littleEndian ? first | byte << 8 : first << 8 | byte);
    if (!addUnit(unit, utf8)) return false;
  }
  return true;
}

bool tUtf16ToUtf8::addUnit(std::uint16_t unit, std::vector<unsigned char>& utf8) {
  const std::uint16_t kind = unit & kSurrogateMask;
  // A high surrogate is at least 0xD800, so zero means none is waiting.
  if (highSurrogate_ != 0) {
    if (kind != kLowSurrogates) return false;
    appendUtf8(
        static_cast<char32_t>(0x10000 + ((std::uint32_t{highSurrogate_} - kHighSurrogates) << 10) +
                              (unit - kLowSurrogates)),
        utf8);
    highSurrogate_ = 0;
    return true;
  }
  if (kind == kLowSurrogates) return false;
  if (kind == kHighSurrogates) {
    highSurrogate_ = unit;
    return true;
  }
  appendUtf8(char32_t{unit}, utf8);
  return true;
}
