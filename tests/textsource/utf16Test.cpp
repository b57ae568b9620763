#include "textsource/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tBytes = std::vector<unsigned char>;

tBytes bytesOf(const std::string& text) {
  return tBytes(text.begin(), text.end());
}

tBytes operator+(tBytes first, const tBytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// `units` as UTF-16 bytes in `order`.
tBytes utf16(const std::u16string& units, tUtf16Order order) {
  tBytes bytes;
  for (const char16_t unit : units) {
    const auto low = static_cast<unsigned char>(unit & 0xFF);
    const auto high = static_cast<unsigned char>(unit >> 8);
    if (order == tUtf16Order::littleEndian) {
      bytes.insert(bytes.end(), {low, high});
    } else {
      bytes.insert(bytes.end(), {high, low});
    }
  }
  return bytes;
}

// The UTF-8 of `bytes`, handed over `step` bytes at a time; nothing when they are no UTF-16.
std::optional<tBytes> utf8Of(const tBytes& bytes, tUtf16Order order, std::size_t step) {
  tUtf16ToUtf8 converter(order);
  tBytes utf8;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    const std::size_t length = std::min(step, bytes.size() - at);
    if (!converter.add(std::span(bytes).subspan(at, length), utf8)) return std::nullopt;
  }
  if (!converter.endsWhole()) return std::nullopt;
  return utf8;
}

}  // namespace

TEST(Utf16, TheMarkTellsTheOrder) {
  EXPECT_EQ(utf16OrderOf(tBytes{0xFF, 0xFE, 'a', 0}), tUtf16Order::littleEndian);
  EXPECT_EQ(utf16OrderOf(tBytes{0xFE, 0xFF}), tUtf16Order::bigEndian);
  EXPECT_FALSE(utf16OrderOf(tBytes{0xEF, 0xBB, 0xBF}));  // UTF-8's own mark
  EXPECT_FALSE(utf16OrderOf(tBytes{0xFF}));
  EXPECT_FALSE(utf16OrderOf(tBytes{}));
}

TEST(Utf16, EveryCharacterBecomesItsUtf8WhereverThePiecesAreCut) {
  // One, two, three and four bytes of UTF-8: "A", "é", "€", and U+1F4D6 as a surrogate pair;
  // a NUL and a line end stay as they are.
  std::u16string text = u"A\u00e9\u20ac\U0001F4D6\r\n";
  text += {u'\0', u'z'};
  const tBytes expected = bytesOf("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\x96\r\n") + tBytes{0, 'z'};
  for (const tUtf16Order order : {tUtf16Order::littleEndian, tUtf16Order::bigEndian}) {
    for (const std::size_t step : {1u, 2u, 3u, 5u, 64u}) {
      EXPECT_EQ(utf8Of(utf16(text, order), order, step), expected) << step;
    }
  }
}

TEST(Utf16, ABrokenCharacterIsNoUtf16) {
  const auto order = tUtf16Order::littleEndian;
  const tBytes cases[] = {
      utf16(u"a\xD83D", order),  // a high surrogate at the end
      utf16(u"\xD83D"
            u"b",
            order),  // a high surrogate before no low one
      utf16(u"\xDCD6"
            u"c",
            order),  // a low surrogate alone
      utf16(u"\xD83D\xD83D\xDCD6", order),
      utf16(u"ab", order) + tBytes{'c'},  // an odd last byte
  };
  for (const tBytes& bytes : cases) EXPECT_FALSE(utf8Of(bytes, order, 1));
}
