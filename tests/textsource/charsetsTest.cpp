/*
 * Checks that charsetOf finds the encoding a document declares, whether in an XML declaration, a
 * meta tag or a byte-order mark. It also checks that utf8Of turns the whole document, declaration
 * included, into UTF-8.
 */
#include "textsource/charsets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::span<const unsigned char> bytesOf(const std::string& text) {
  // Views the string's bytes without copying them, so the string must outlive the span.
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

}  // namespace

TEST(Charsets, EachDeclarationReadsItsEncoding) {
  struct tCase {
    const char* what;
    std::string document;
    std::string text;
    bool declared = true;
  };
  const std::string privet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
  const std::string privetKoi8r = "\xF0\xD2\xC9\xD7\xC5\xD4";
  // declared is false only where the document names no encoding, and unknown stays empty in every
  // case. The UTF-16 input needs its length of 8 given, since its zero bytes would end a C string.
  const tCase cases[] = {
      {"windows-1251", "<?xml version='1.0' encoding='windows-1251'?><p>" + privet1251 + "</p>",
       "<?xml version='1.0' encoding='windows-1251'?><p>Привет</p>"},
      {"KOI8-R, in capitals",
       "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><p>" + privetKoi8r + "</p>",
       "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><p>Привет</p>"},
      {"windows-1252's own characters", "<meta charset=cp1252><p>\x80\x96\x9F</p>",
       "<meta charset=cp1252><p>€–Ÿ</p>"},
      {"ISO-8859-1, where 0x80 is a control", "<?xml encoding='latin1'?>\x80\xE9",
       "<?xml encoding='latin1'?>\xC2\x80\xC3\xA9"},
      {"windows-1251's unassigned byte, as ISO-8859-1 reads it",
       "<?xml encoding='windows-1251'?>\x98", "<?xml encoding='windows-1251'?>\xC2\x98"},
      {"Shift_JIS, by another of its names", "<meta charset=\"Windows-31J\"><p>\x93\xFA</p>",
       "<meta charset=\"Windows-31J\"><p>日</p>"},
      {"GBK, as GB18030", "<?xml encoding='gbk'?>\xD6\xD0", "<?xml encoding='gbk'?>中"},
      {"UTF-16 behind its mark", std::string("\xFF\xFE<\0p\0>\0", 8), "<p>"},
      {"nothing said", "<p>caf\xC3\xA9</p>", "<p>café</p>", false},
      {"an XML declaration without an encoding", "<?xml version='1.0'?><p/>",
       "<?xml version='1.0'?><p/>", false},
  };
  for (const tCase& test : cases) {
    const tDeclaredCharset charset = charsetOf(bytesOf(test.document));
    EXPECT_EQ(charset.unknown, "") << test.what;
    EXPECT_EQ(charset.declared, test.declared) << test.what;
    EXPECT_EQ(utf8Of(bytesOf(test.document), charset.charset), test.text) << test.what;
  }
}

TEST(Charsets, AnEncodingThisReaderDoesNotKnowIsNamed) {
  const tDeclaredCharset charset = charsetOf(bytesOf("<?xml encoding='ebcdic-cp-us'?>"));
  // An unknown name falls back to UTF-8 and is reported as the document writes it.
  EXPECT_EQ(charset.charset, tCharset::utf8);
  EXPECT_EQ(charset.unknown, "ebcdic-cp-us");
}
