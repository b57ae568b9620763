/*
 * Checks isValidUtf8 against strings that must be accepted or refused.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, ValidTextIsTheShortestFormOfCharactersUpToTheLast) {
  struct tCase {
    const char* what;
    std::string_view text;
    bool valid;
  };
  // Accepted are an empty string, an embedded NUL and sequences up to F4 8F BF BF. Refused are
  // overlong forms, surrogates, values past U+10FFFF, lead bytes from F5 upward, stray
  // continuation bytes and sequences cut short.
  const tCase cases[] = {
      {"ASCII", "plain", true},
      {"two, three and four bytes", "é € 𝄞", true},
      {"the last character", "\xF4\x8F\xBF\xBF", true},
      {"nothing", "", true},
      {"a NUL", std::string_view("a\0b", 3), true},
      {"a Latin-1 byte", "caf\xE9", false},
      {"a stray continuation byte", "\x80", false},
      {"an overlong two-byte form", "\xC0\x80", false},
      {"an overlong three-byte form", "\xE0\x80\x80", false},
      {"an overlong four-byte form", "\xF0\x80\x80\x80", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"no such lead byte", "\xF5\x80\x80\x80", false},
      {"cut short at the end", "ab\xE2\x82", false},
      {"a continuation missing in the middle", "\xE2\x82z", false},
  };
  for (const tCase& test : cases) EXPECT_EQ(isValidUtf8(test.text), test.valid) << test.what;
}
