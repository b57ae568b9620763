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
      // U+009B, the one-byte CSI, as UTF-8; U+00A0 and bytes that are no UTF-8 stay.
      {"c\xC2\x9B"
       "2J\xC2\x80\xC2\xA0\x9B\xC2",
       "c\\u009b2J\\u0080\xC2\xA0\x9B\xC2"},
  };
  for (const auto& test : cases) EXPECT_EQ(shownName(test.name), test.shown) << test.shown;
}
