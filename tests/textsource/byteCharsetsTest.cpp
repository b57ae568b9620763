/*
 * Checks the decoder from single-byte and multi-byte encodings to UTF-8, and the lookup of charset
 * names. decoded feeds the input in pieces of a chosen size, so a character can be split between
 * add calls. It returns both the UTF-8 and the offset of the first byte that could not be read.
 */
#include "textsource/byteCharsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct tDecodedText {
  std::string text;
  std::optional<std::uint64_t> firstUnreadable = std::nullopt;
  bool operator==(const tDecodedText&) const = default;
  // Lets gtest show a mismatch as the text and the first unreadable offset rather than as raw
  // bytes.
  friend void PrintTo(const tDecodedText& decoded, std::ostream* out) {
    *out << '"' << decoded.text << "\", first unreadable: "
         << (decoded.firstUnreadable ? std::to_string(*decoded.firstUnreadable) : "none");
  }
};

// `bytes` in `charset` as UTF-8, handed over `step` bytes at a time.
tDecodedText decoded(const std::string& bytes, tCharset charset, std::size_t step) {
  tByteCharsetToUtf8 decoder(charset);
  std::vector<unsigned char> utf8;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    // The last piece is shorter when step does not divide the size: 5 bytes in steps of 2 go as 2,
    // 2 and 1.
    EXPECT_TRUE(decoder.add({data + at, std::min(step, bytes.size() - at)}, utf8));
  }
  // finish must also handle a lead still pending at the end, as the case of a lead cut short by
  // the end shows.
  EXPECT_TRUE(decoder.finish(utf8));
  return {std::string(utf8.begin(), utf8.end()), decoder.firstUnreadable()};
}

}  // namespace

// Every character of every encoding is checked against Python's codecs by the command-line
// tests; here, what a table does not show (sequences that are none read as browsers read them):
// characters cut by the end of a piece, sequences that are none, and the four-byte characters
// GB18030 computes.
TEST(ByteCharsets, EachSequenceReadsAsItsCharacterWherePiecesEndOrAsReplacement) {
  struct tCase {
    const char* what;
    tCharset charset;
    std::string bytes;
    tDecodedText expected;
  };
  // Expected offsets count input bytes: in "a" followed by four bytes past GB18030's last, the bad
  // sequence starts at 1. A broken sequence gives one replacement, and the bytes after its lead
  // are read again on their own, as "0a" shows.
  const tCase cases[] = {
      {"KOI8-R", tCharset::koi8r, "\xF0\xD2\xC9\xD7\xC5\xD4 1", {"Привет 1"}},
      {"ISO-8859-15's euro and ISO-8859-1's currency sign", tCharset::latin9, "\xA4", {"€"}},
      {"ISO-8859-1", tCharset::latin1, "\xA4\x80", {"¤\xC2\x80"}},
      {"windows-1252's gaps, as ISO-8859-1", tCharset::windows1252, "\x80\x81", {"€\xC2\x81"}},
      {"GBK's two bytes", tCharset::gb18030, "\xD6\xD0\xCE\xC4!", {"中文!"}},
      {"GB18030's four bytes in the BMP",
       tCharset::gb18030,
       "\x81\x30\x81\x30\x84\x31\xA4\x39",
       {"\xC2\x80\xEF\xBF\xBF"}},
      {"GB18030's four bytes beyond",
       tCharset::gb18030,
       "\x90\x30\x81\x30\xE3\x32\x9A\x35",
       {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"}},
      {"GB18030's four bytes past its last",
       tCharset::gb18030,
       "a\xE3\x32\x9A\x36",
       {"a\xEF\xBF\xBD", 1}},
      {"GB18030's four bytes broken at the third",
       tCharset::gb18030,
       "\x81\x30"
       "a",
       {"\xEF\xBF\xBD"
        "0a",
        0}},
      {"Big5", tCharset::big5, "\xA4\xA4\xA4\xE5", {"中文"}},
      {"Big5's lead before what is no trail",
       tCharset::big5,
       "\xA4 \xA4\xA4",
       {"\xEF\xBF\xBD 中", 0}},
      {"Shift_JIS's half-width katakana and two bytes",
       tCharset::shiftJis,
       "\xB6\x93\xFA\x96\x7B",
       {"ｶ日本"}},
      {"Shift_JIS's unassigned pair is one replacement",
       tCharset::shiftJis,
       "x\x85\x80y",
       {"x\xEF\xBF\xBDy", 1}},
      {"an ASCII byte after a lead is itself",
       tCharset::shiftJis,
       "x\x85\x40y",
       {"x\xEF\xBF\xBD@y", 1}},
      {"a lead cut short by the end", tCharset::shiftJis, "ab\x93", {"ab\xEF\xBF\xBD", 2}},
  };
  for (const tCase& test : cases) {
    // Between them, steps 1 to 3 split every two- and four-byte sequence at each place it can
    // break; 4096 passes each input whole.
    for (const std::size_t step : {1u, 2u, 3u, 4096u}) {
      EXPECT_EQ(decoded(test.bytes, test.charset, step), test.expected)
          << test.what << ", pieces of " << step;
    }
  }
}

TEST(ByteCharsets, NamesAreFoundInAnyLettersAndShownByOne) {
  // GBK is read as GB18030 and Windows-31J as Shift_JIS; latin-2 is not a known name.
  EXPECT_EQ(charsetNamed("GBK"), tCharset::gb18030);
  EXPECT_EQ(charsetNamed("Windows-31J"), tCharset::shiftJis);
  EXPECT_EQ(charsetNamed("latin-2"), std::nullopt);
  EXPECT_EQ(shownNameOf(tCharset::big5), "Big5");
}
