#include "frontend/report.h"

#include <gtest/gtest.h>

TEST(Report, NamesShowTheirControlCharactersEscapedAndEverythingElseAsItIs) {
  struct tCase {
    std::string name;
    const char* shown;
  };
  const tCase cases[] = {
      {"book.pdb", "book.pdb"},
      {"caf\xC3\xA9 \xE7\xBA\xA2\\x.pdb", "caf\xC3\xA9 \xE7\xBA\xA2\\x.pdb"},
      {"\x1B]0;pwned\x07.pdb", "\\e]0;pwned\\x07.pdb"},
      {"bad.pdb\r\x1B[2Kbad.hdb created.", "bad.pdb\\r\\e[2Kbad.hdb created."},
      {"tab\tline\nend", "tab\\tline\\nend"},
      {std::string("nul\0.pdb", 8), "nul\\x00.pdb"},
      {"del\x7F\x1F", "del\\x7f\\x1f"},
      // U+009B, the one-byte CSI, as UTF-8; U+00A0 stays.
      {"c\xC2\x9B"
       "2J\xC2\x80\xC2\xA0",
       "c\\u009b2J\\u0080\xC2\xA0"},
      // Every byte that is no part of UTF-8: the CSI of an 8-bit terminal, a lead byte without
      // its sequence, sequences longer than they must be, surrogates, beyond U+10FFFF.
      {"\x9B"
       "2J\xC2",
       "\\x9b2J\\xc2"},
      {"\xC0\xAF\xE0\x80\xAF\xED\xA0\x80\xF4\x90\x80\x80",
       "\\xc0\\xaf\\xe0\\x80\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80"},
      // The longest of each length stay.
      {"\xDF\xBF\xEF\xBF\xBD\xF4\x8F\xBF\xBF", "\xDF\xBF\xEF\xBF\xBD\xF4\x8F\xBF\xBF"},
  };
  for (const auto& test : cases) EXPECT_EQ(shownName(test.name), test.shown) << test.shown;
}
