#pragma once
// Characters written as UTF-8.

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
