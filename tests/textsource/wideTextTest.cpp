#include "textsource/wideText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tBytes = std::vector<unsigned char>;

const tWideForm kForms[] = {kUtf16LittleEndian, kUtf16BigEndian, kUtf32LittleEndian,
                            kUtf32BigEndian};

tBytes bytesOf(const std::string& text) {
  return tBytes(text.begin(), text.end());
}

tBytes operator+(tBytes first, const tBytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// `units` as bytes of `form`.
tBytes encoded(const std::u32string& units, tWideForm form) {
  tBytes bytes;
  for (const char32_t unit : units) {
    for (std::size_t k = 0; k < form.unitSize; ++k) {
      const std::size_t shift = 8 * (form.littleEndian ? k : form.unitSize - 1 - k);
      bytes.push_back(static_cast<unsigned char>(unit >> shift));
    }
  }
  return bytes;
}

// A text as its form writes it: in UTF-16, a character beyond U+FFFF as a surrogate pair.
tBytes textIn(const std::u32string& text, tWideForm form) {
  if (form.unitSize == 4) return encoded(text, form);
  std::u32string units;
  for (const char32_t c : text) {
    if (c < 0x10000) {
      units += c;
    } else {
      units += {0xD800 + ((c - 0x10000) >> 10), 0xDC00 + ((c - 0x10000) & 0x3FF)};
    }
  }
  return encoded(units, form);
}

// The UTF-8 of `bytes`, handed over `step` bytes at a time; nothing when they are not of `form`.
std::optional<tBytes> utf8Of(const tBytes& bytes, tWideForm form, std::size_t step) {
  tWideToUtf8 converter(form);
  tBytes utf8;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    const std::size_t length = std::min(step, bytes.size() - at);
    if (!converter.add(std::span(bytes).subspan(at, length), utf8)) return std::nullopt;
  }
  if (!converter.finish(utf8)) return std::nullopt;
  return utf8;
}

}  // namespace

TEST(WideText, TheMarkTellsTheForm) {
  for (const tWideForm& form : kForms) {
    EXPECT_EQ(wideFormOf(encoded(U"\uFEFFa", form)), form) << form.name;
  }
  EXPECT_FALSE(wideFormOf(tBytes{0xEF, 0xBB, 0xBF}));  // UTF-8's own mark
  EXPECT_FALSE(wideFormOf(tBytes{0x00, 0x00, 0xFE}));
  EXPECT_FALSE(wideFormOf(tBytes{0xFF}));
  EXPECT_FALSE(wideFormOf(tBytes{}));
  // UTF-16's little-endian mark before a character other than U+0000.
  EXPECT_EQ(wideFormOf(tBytes{0xFF, 0xFE, 0x00, 0x01}), kForms[0]);
}

TEST(WideText, EveryCharacterBecomesItsUtf8WhereverThePiecesAreCut) {
  // One, two, three and four bytes of UTF-8: "A", "é", "€" and U+1F4D6; a NUL and a line end
  // stay as they are.
  const std::u32string text = std::u32string(U"A\u00e9\u20ac\U0001F4D6\r\n") + U'\0' + U'z';
  const tBytes expected = bytesOf("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\x96\r\n") + tBytes{0, 'z'};
  for (const tWideForm& form : kForms) {
    for (const std::size_t step : {1u, 2u, 3u, 5u, 64u}) {
      EXPECT_EQ(utf8Of(textIn(text, form), form, step), expected) << form.name << ", " << step;
    }
  }
}

TEST(WideText, ABrokenCharacterIsNotOfItsForm) {
  const tWideForm utf16 = kForms[0];
  const tWideForm utf32 = kForms[3];
  const std::pair<tBytes, tWideForm> cases[] = {
      {encoded(U"a\xD83D", utf16), utf16},  // a high surrogate at the end
      {encoded(U"\xD83D"
               U"b",
               utf16),
       utf16},  // a high surrogate before no low one
      {encoded(U"\xDCD6"
               U"c",
               utf16),
       utf16},  // a low surrogate alone
      {encoded(U"\xD83D\xD83D\xDCD6", utf16), utf16},
      {encoded(U"ab", utf16) + tBytes{'c'}, utf16},  // an odd last byte
      {encoded(U"a\xD800", utf32), utf32},           // a surrogate, no character in UTF-32
      {encoded({0x110000}, utf32), utf32},           // beyond the last character
      {encoded({0xFFFFFFFF}, utf32), utf32},
      {encoded(U"ab", utf32) + tBytes{0, 0, 0}, utf32},  // a unit cut short
  };
  for (const auto& [bytes, form] : cases) {
    EXPECT_FALSE(utf8Of(bytes, form, 1)) << form.name << ", " << bytes.size() << " bytes";
  }
}
