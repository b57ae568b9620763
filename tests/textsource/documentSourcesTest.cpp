/*
 * Tests the FictionBook and HTML text sources. Each is built over an in-memory byte source and
 * read whole through readSource. Its tRead puts text, title and notes in one comparable value, and
 * a refusal appears in place of the text as "[failure: detail]". FictionBook cases cover plain and
 * zipped books, declared encodings, a large binary element and refusals. HTML cases cover title
 * and body text and each way a page may name its charset. A shared test checks that both sources
 * refuse a source too large to read, or one whose reads fail.
 */
#include "textsource/documentSources.h"

#include <gtest/gtest.h>

#include "support/memorySource.h"
#include "support/zipBuilder.h"
#include "textsource/sourceReading.h"

namespace {

// A FictionBook of `body` in the encoding `encoding`, its bytes as given.
std::string fictionBook(const std::string& body, const std::string& encoding = "utf-8") {
  // The body is spliced in as raw bytes, unescaped, so callers pass text already in `encoding`.
  // The title is always "The Book", which is why the readings of these books expect that title.
  return "<?xml version=\"1.0\" encoding=\"" + encoding +
         "\"?>\n<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">"
         "<description><title-info><book-title>The Book</book-title></title-info></description>"
         "<body><section><p>" +
         body + "</p></section></body></FictionBook>\n";
}

tRead readFictionBook(const tTestBytes& book) {
  // The second argument, 1 << 20 (1,048,576), is the size limit handed to the source; every book
  // built here is far below it.
  return readSource(fictionBookTextSourceOf(memorySource(book), 1 << 20));
}

tRead readPage(const std::string& page) {
  const tTestBytes bytes = bytesOf(page);
  return readSource(htmlTextSourceOf(memorySource(bytes), 1 << 20));
}

tZipBuilder::tEntry file(const std::string& name, const std::string& content) {
  return {.name = name, .content = bytesOf(content)};
}

tTestBytes zipOf(std::vector<tZipBuilder::tEntry> entries) {
  tZipBuilder zip;
  zip.entries = std::move(entries);
  return zip.build();
}

}  // namespace

TEST(FictionBookSource, ABookPlainOrZippedGivesItsTextAndTitle) {
  const std::string book = fictionBook("Once upon a time.");
  // Empty notes: a book that declares utf-8 and is read as such draws no note.
  const tRead expected{"Once upon a time.\n", "The Book", {}};
  EXPECT_EQ(readFictionBook(bytesOf(book)), expected);
  // The entry sits in a folder with an upper-case extension and is still found, so the archive
  // lookup ignores the path and the extension's case.
  EXPECT_EQ(readFictionBook(zipOf({file("books/Book.FB2", book)})), expected);
  // Named .fb2 or not, a book is known by what it holds.
  EXPECT_EQ(readFictionBook(zipOf({file("cover.jpg", "jpeg"), file("book.fb2", book)})), expected);
}

TEST(FictionBookSource, EachEncodingADeclarationNames) {
  struct tCase {
    const char* encoding;
    std::string bytes;
  };
  // Each case spells the same word, either in the named single-byte encoding or as UTF-8. All must
  // come out as one and the same UTF-8 text, so the declaration alone picks the decoding.
  const tCase cases[] = {
      {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4"},
      {"utf-8", "Привет"},
  };
  for (const tCase& test : cases) {
    EXPECT_EQ(readFictionBook(bytesOf(fictionBook(test.bytes, test.encoding))).text, "Привет\n")
        << test.encoding;
  }
  const std::string utf8 = fictionBook("Привет", "utf-16");
  // A hand-built UTF-16 book: the little-endian mark, then each code unit low byte first. It has
  // no description, so only its text is compared.
  tTestBytes utf16 = {0xFF, 0xFE};
  for (const char16_t unit : std::u16string(u"<?xml version=\"1.0\" encoding=\"utf-16\"?>"
                                            u"<FictionBook><body><p>Привет</p></body>"
                                            u"</FictionBook>")) {
    utf16.push_back(static_cast<unsigned char>(unit & 0xFF));
    utf16.push_back(static_cast<unsigned char>(unit >> 8));
  }
  EXPECT_EQ(readFictionBook(utf16).text, "Привет\n");
  // An encoding name the reader does not know is not refused. The book is read as UTF-8 with a
  // note, and the ASCII body "x" reads the same either way.
  const tRead unknown = readFictionBook(bytesOf(fictionBook("x", "x-mac-cyrillic")));
  EXPECT_EQ(unknown.notes, std::vector<std::string>{
                               "the book declares the encoding x-mac-cyrillic, read as UTF-8"});
}

TEST(FictionBookSource, ABigPictureIsPassedOver) {
  std::string book = fictionBook("Text.");
  // 8 << 20 is 8,388,608 bytes of 'Q', eight times the 1 MiB limit given to the source, yet the
  // book still reads, so binary content is skipped rather than counted toward the text.
  const std::string binary =
      "<binary id=\"cover\" content-type=\"image/jpeg\">" + std::string(8 << 20, 'Q') + "</binary>";
  // Inserted just before the closing root tag, so the picture stays inside the document.
  book.insert(book.rfind("</FictionBook>"), binary);
  EXPECT_EQ(readFictionBook(bytesOf(book)).text, "Text.\n");
}

TEST(FictionBookSource, WhatIsNoBookIsRefusedWithItsCause) {
  struct tCase {
    const char* what;
    tTestBytes book;
    const char* read;
  };
  const std::string book = fictionBook("x");
  // Non-books of every kind, empty input included, share one refusal. A whitespace-only body is
  // refused as having no text, with an empty detail. Archives are refused by their count of .fb2
  // entries: zero, or two and more.
  const tCase cases[] = {
      {"a web page", bytesOf("<html><body><p>x</p></body></html>"),
       "[invalid: it has no FictionBook root element]"},
      {"plain text", bytesOf("Just text."), "[invalid: it has no FictionBook root element]"},
      {"nothing", {}, "[invalid: it has no FictionBook root element]"},
      {"a book without text", bytesOf(fictionBook("  ")), "[no text: ]"},
      {"an archive without a book", zipOf({file("a.txt", "x")}),
       "[invalid: its archive holds no .fb2 file]"},
      {"an archive of two books", zipOf({file("a.fb2", book), file("b.fb2", book)}),
       "[invalid: its archive holds 2 .fb2 files]"},
      {"a damaged archive", bytesOf("PK\x03\x04 and nothing more"),
       "[invalid: it is not a ZIP archive]"},
  };
  for (const tCase& test : cases)
    EXPECT_EQ(readFictionBook(test.book).text, test.read) << test.what;
}

TEST(DocumentSources, ABookLargerThanADocumentMayBeIsRefusedUnread) {
  // Reports a size one past kLargestMarkupDocument and fills any read with '<'. The refusal detail
  // names 64 MiB as the bound each source enforces on size alone.
  const tByteSource huge{kLargestMarkupDocument + 1,
                         [](std::uint64_t, std::span<unsigned char> out) {
                           std::fill(out.begin(), out.end(), '<');
                           return true;
                         }};
  // The third argument {} passes default options to either factory.
  for (const auto source : {fictionBookTextSourceOf, htmlTextSourceOf}) {
    EXPECT_EQ(readSource(source(huge, 1 << 20, {})).text, "[invalid: it is larger than 64 MiB]");
  }
  // A 100-byte source whose every read fails gives cannotRead with an empty detail from both
  // sources.
  const tByteSource unreadable{100, [](std::uint64_t, std::span<unsigned char>) { return false; }};
  for (const auto source : {fictionBookTextSourceOf, htmlTextSourceOf}) {
    EXPECT_EQ(readSource(source(unreadable, 1 << 20, {})).text, "[cannot read: ]");
  }
}

TEST(HtmlSource, TheBodysTextAndTheTitle) {
  // The title's doubled space collapses to one, style content is dropped, and the h1 and p become
  // blocks separated by a blank line.
  EXPECT_EQ(readPage("<html><head><title>A  Page</title><style>p {}</style></head>"
                     "<body><h1>Head</h1><p>Text.</p></body></html>"),
            (tRead{"Head\n\nText.\n", "A Page", {}}));
  // A page whose only paragraph is a space is refused as having no text.
  EXPECT_EQ(readPage("<p> </p>").text, "[no text: ]");
}

TEST(HtmlSource, EachRuleOfTheCharset) {
  struct tCase {
    const char* what;
    std::string page;
    const char* text;
  };
  // One case for each charset source: meta charset, an http-equiv content type, an XML
  // declaration, and UTF-8's mark. Undeclared bytes that are valid UTF-8 pass as they are.
  // Undeclared bytes that are not valid UTF-8 still come out as the UTF-8 characters shown, not as
  // raw bytes.
  const tCase cases[] = {
      {"a meta charset", "<meta charset=\"windows-1251\"><p>\xCF\xF0\xE8\xE2\xE5\xF2</p>",
       "Привет\n"},
      {"a meta http-equiv",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"><p>caf\xE9</p>",
       "café\n"},
      {"an XML declaration",
       "<?xml version='1.0' encoding='koi8-r'?><p>\xF0\xD2\xC9\xD7\xC5\xD4</p>", "Привет\n"},
      {"UTF-8's mark", "\xEF\xBB\xBF<p>caf\xC3\xA9</p>", "café\n"},
      {"nothing said, valid UTF-8", "<p>caf\xC3\xA9 \xE2\x80\x94 ok</p>", "café — ok\n"},
      {"nothing said, not UTF-8", "<p>caf\xE9 \x93quoted\x94</p>", "café “quoted”\n"},
  };
  for (const tCase& test : cases) EXPECT_EQ(readPage(test.page).text, test.text) << test.what;
}
