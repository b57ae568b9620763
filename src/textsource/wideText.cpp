/*
 * Finds a text's UTF-16 or UTF-32 form from its byte-order mark and turns units of that form into
 * UTF-8. add gathers bytes in pending_ until a unit is whole, assembles it in the form's byte
 * order and hands it to addUnit. addUnit checks UTF-32 units itself and sends UTF-16 units through
 * the surrogate pairing of addUtf16Unit. pendingBytes_ and highSurrogate_ carry over between
 * pieces, and finish refuses a text that ends with either nonzero.
 */
#include "textsource/wideText.h"

#include <algorithm>

#include "common/utf8.h"

namespace {

constexpr std::uint32_t kHighSurrogates = 0xD800;
constexpr std::uint32_t kLowSurrogates = 0xDC00;
constexpr std::uint32_t kSurrogateMask = 0xFC00;
constexpr std::uint32_t kLastCharacter = 0x10FFFF;

// The marks, the longer first: UTF-32's little-endian mark starts with UTF-16's.
constexpr std::pair<std::array<unsigned char, kLongestWideMark>, tWideForm> kMarks[] = {
    {{0xFF, 0xFE, 0x00, 0x00}, kUtf32LittleEndian},
    {{0x00, 0x00, 0xFE, 0xFF}, kUtf32BigEndian},
    {{0xFF, 0xFE}, kUtf16LittleEndian},
    {{0xFE, 0xFF}, kUtf16BigEndian},
};

bool isSurrogate(std::uint32_t unit) {
  // Masking off the low eleven bits matches the whole range 0xD800 to 0xDFFF, high and low
  // surrogates alike.
  return (unit & 0xFFFFF800) == kHighSurrogates;
}

}  // namespace

std::optional<tWideForm> wideFormOf(std::span<const unsigned char> text) {
  for (const auto& [mark, form] : kMarks) {
    // Every mark array is four bytes long, and only the form's own mark size is compared, so the
    // zero padding of a UTF-16 mark is ignored.
    const auto markBytes = std::span(mark).first(form.markSize());
    if (text.size() >= markBytes.size() &&
        std::equal(markBytes.begin(), markBytes.end(), text.begin())) {
      return form;
    }
  }
  return std::nullopt;
}

bool tWideToUtf8::add(std::span<const unsigned char> piece, std::vector<unsigned char>& utf8) {
  for (const unsigned char byte : piece) {
    pending_[pendingBytes_++] = byte;
    if (pendingBytes_ < form_.unitSize) continue;
    std::uint32_t unit = 0;
    for (std::size_t k = 0; k < form_.unitSize; ++k) {
      // Little-endian takes the last pending byte first, as the most significant byte.
      const std::size_t at = form_.littleEndian ? form_.unitSize - 1 - k : k;
      unit = unit << 8 | pending_[at];
    }
    pendingBytes_ = 0;
    if (!addUnit(unit, utf8)) return false;
  }
  return true;
}

bool tWideToUtf8::addUnit(std::uint32_t unit, std::vector<unsigned char>& utf8) {
  if (form_.unitSize == 2) return addUtf16Unit(unit, utf8);
  if (unit > kLastCharacter || isSurrogate(unit)) return false;
  appendUtf8(static_cast<char32_t>(unit), utf8);
  return true;
}

bool tWideToUtf8::addUtf16Unit(std::uint32_t unit, std::vector<unsigned char>& utf8) {
  const std::uint32_t kind = unit & kSurrogateMask;
  if (highSurrogate_ != 0) {
    if (kind != kLowSurrogates) return false;
    // For example, 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    appendUtf8(static_cast<char32_t>(0x10000 + ((highSurrogate_ - kHighSurrogates) << 10) +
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
  appendUtf8(static_cast<char32_t>(unit), utf8);
  return true;
}
