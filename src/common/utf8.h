#pragma once
// Characters written as UTF-8.

#include <cstddef>
#include <string_view>

/// The byte-order mark that some editors write at the start of a UTF-8 text: no part of the
/// text.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

/// Appends the UTF-8 of `character`, at most U+10FFFF, to `out`, a string or a vector of bytes.
template <typename tOut>
void appendUtf8(char32_t character, tOut& out) {
  const auto byte = [](char32_t value) { return static_cast<typename tOut::value_type>(value); };
  if (character < 0x80) {
    out.push_back(byte(character));
  } else if (character < 0x800) {
    out.insert(out.end(), {byte(0xC0 | character >> 6), byte(0x80 | (character & 0x3F))});
  } else if (character < 0x10000) {
    out.insert(out.end(), {byte(0xE0 | character >> 12), byte(0x80 | (character >> 6 & 0x3F)),
                           byte(0x80 | (character & 0x3F))});
  } else {
    out.insert(out.end(), {byte(0xF0 | character >> 18), byte(0x80 | (character >> 12 & 0x3F)),
                           byte(0x80 | (character >> 6 & 0x3F)), byte(0x80 | (character & 0x3F))});
  }
}

/// The length of the valid UTF-8 sequence of more than one byte that starts at `at` in `text`,
/// or 0: no sequence longer than it must be, none for a surrogate, none beyond U+10FFFF, none
/// cut short.
inline std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 0 || text.size() - at < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

/// True when `text` is UTF-8 throughout: every sequence of its shortest form, no surrogate,
/// nothing above U+10FFFF, none cut short at the end.
inline bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = utf8SequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}
