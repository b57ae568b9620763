/*
 * Tests the EPUB text source end to end. tEpubBuilder assembles a container, a package document
 * and chapters, tZipBuilder packs them, and entries may be edited in between to break or rename
 * files. readBook reads the bytes through epubTextSourceOf with a size limit and a thread count.
 * Cases cover reading order from the spine, the title, documents passed over with notes,
 * per-document encodings, refusals and locking, limits on the book and on each document, disk read
 * failures, a package built to be costly, and equal results across thread counts.
 */
#include "textsource/epubSource.h"

#include <gtest/gtest.h>

#include "support/memorySource.h"
#include "support/zipBuilder.h"
#include "textsource/sourceReading.h"
#include "zip/zipArchive.h"

namespace {

tRead readBook(const tTestBytes& book, std::uint64_t most = 1 << 20, unsigned threads = 1) {
  // The thread count is brace-initialised as the options argument. The defaults are a 1 MiB limit
  // and one thread.
  return readSource(epubTextSourceOf(memorySource(book), most, {threads}));
}

tEpubBuilder twoChapters() {
  tEpubBuilder book;
  // The baseline book: c1 with a heading and a paragraph, then c2. Its text,
  // "One\n\nFirst.\n\nSecond.\n", shows each block ending in a newline and blocks separated by a
  // blank line.
  book.chapter("c1", "<h1>One</h1><p>First.</p>").chapter("c2", "<p>Second.</p>");
  return book;
}

tZipBuilder::tEntry file(const std::string& name, const std::string& content) {
  return {.name = name, .content = bytesOf(content)};
}

std::string encryption(const std::string& algorithm) {
  // An encryption.xml that lists c1 as encrypted with `algorithm`. The tests below show the book
  // counts as locked for some algorithms and not for others, and which other META-INF files sit
  // beside it names the scheme.
  return "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
         "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
         "<enc:EncryptionMethod Algorithm=\"" +
         algorithm +
         "\"/><enc:CipherData><enc:CipherReference URI=\"OEBPS/c1.xhtml\"/></enc:CipherData>"
         "</enc:EncryptedData></encryption>";
}

}  // namespace

TEST(EpubSource, TheSpineGivesTheTextInReadingOrder) {
  struct tCase {
    const char* what;
    tEpubBuilder book;
    const char* text;
  };
  tEpubBuilder reordered = twoChapters();
  std::swap(reordered.spine[0], reordered.spine[1]);
  tEpubBuilder twice = twoChapters();
  // c1 is named again at the end of the spine; the expected text has it once, in its first place.
  twice.spine.push_back({"c1"});
  tEpubBuilder nonLinear = twoChapters();
  // A non-linear spine entry is still read where it stands, not moved or dropped.
  nonLinear.spine.front().linear = false;
  tEpubBuilder linked = twoChapters();
  // The href carries %20 and a fragment. The loop below renames the archive entry to the decoded
  // path, so the reader must unescape and drop the fragment to find it.
  linked.items[0].href = "Text/chapter%20one.xhtml#start";
  tEpubBuilder atRoot = twoChapters();
  atRoot.packagePath = "content.opf";
  tEpubBuilder fallback = twoChapters();
  // An SVG item whose fallback is c1. With the spine set to pic and c2, c1's text arrives only by
  // following that fallback.
  fallback.items.push_back({.id = "pic",
                            .href = "c1.svg",
                            .content = "<svg/>",
                            .mediaType = "image/svg+xml",
                            .fallback = "c1"});
  fallback.spine = {{"pic"}, {"c2"}};
  tEpubBuilder empty = twoChapters();
  empty.chapter("blank", "<p> </p><img src='a.png'/>");
  // The whitespace-and-image chapter is moved between c1 and c2; it adds no text and no note.
  std::swap(empty.spine[1], empty.spine[2]);
  const tCase cases[] = {
      {"in order", twoChapters(), "One\n\nFirst.\n\nSecond.\n"},
      {"the spine's order, not the manifest's", reordered, "Second.\n\nOne\n\nFirst.\n"},
      {"named twice, read once", twice, "One\n\nFirst.\n\nSecond.\n"},
      {"linear=\"no\" in its place", nonLinear, "One\n\nFirst.\n\nSecond.\n"},
      {"a link with a fragment and %20", linked, "One\n\nFirst.\n\nSecond.\n"},
      {"the package at the root", atRoot, "One\n\nFirst.\n\nSecond.\n"},
      {"a fallback to XHTML", fallback, "One\n\nFirst.\n\nSecond.\n"},
      {"a document without text", empty, "One\n\nFirst.\n\nSecond.\n"},
  };
  for (const tCase& test : cases) {
    tZipBuilder zip = test.book.archive();
    // Entry 3 holds the first chapter's file. Entries 1 and 2 are the container and the package,
    // as the erasures in the refusal test show.
    if (std::string(test.what) == "a link with a fragment and %20") {
      zip.entries[3].name = "OEBPS/Text/chapter one.xhtml";
    }
    const tRead read = readBook(zip.build());
    EXPECT_EQ(read.text, test.text) << test.what;
    // Every variant must also read without notes.
    EXPECT_EQ(read.notes, std::vector<std::string>{}) << test.what;
  }
}

TEST(EpubSource, TheTitleIsTheFirstDcTitleItsWhiteSpaceCollapsed) {
  tEpubBuilder book = twoChapters();
  book.title = "\n  Moby-Dick;\tor,  The Whale ";
  EXPECT_EQ(readBook(book.build()).title, "Moby-Dick; or, The Whale");
  // A title of only white space collapses to nothing, and the book reports no title.
  book.title = " ";
  EXPECT_EQ(readBook(book.build()).title, std::nullopt);
}

TEST(EpubSource, ADocumentThatCannotBeReadIsPassedOverWithANote) {
  tEpubBuilder book = twoChapters();
  // Three faults in one book: c1 is left out of the archive, a chapter's href climbs above the
  // archive root, and the spine names an id the manifest lacks. Only c2 reads. The notes list the
  // path and spine faults ahead of the missing file, not in the spine's order of c1, c2, up, none.
  book.items[0].inArchive = false;
  book.chapter("up", "<p>x</p>");
  book.items.back().href = "../../up.xhtml";
  book.spine.push_back({"none"});
  const tRead read = readBook(book.build());
  EXPECT_EQ(read.text, "Second.\n");
  EXPECT_EQ(read.notes, (std::vector<std::string>{
                            "the document ../../up.xhtml lies outside the book, passed over",
                            "the spine's item none names no document, passed over",
                            "the document OEBPS/c1.xhtml is missing, passed over"}));
}

TEST(EpubSource, DocumentsAreReadInTheirDeclaredEncoding) {
  tEpubBuilder book;
  book.chapter("latin", "");
  // Four chapters, each decoded its own way: an XML declaration of ISO-8859-1, a meta charset of
  // windows-1252, a UTF-16 mark with no declaration, and an encoding the reader does not support,
  // which is read as UTF-8 with a note.
  book.items[0].content = "<?xml version='1.0' encoding='ISO-8859-1'?><html><body><p>caf\xE9</p>";
  book.chapter("windows", "");
  book.items[1].content =
      "<html><head><meta charset=\"windows-1252\"/></head><body><p>\x93quoted\x94";
  book.chapter("utf16", "");
  // The length 10 is given because the literal holds NUL bytes, which would otherwise end the
  // string at the first one.
  book.items[2].content = std::string("\xFF\xFE<\0p\0>\0\xE9\0", 10);
  book.chapter("other", "");
  book.items[3].content = "<?xml version=\"1.0\" encoding=\"ebcdic-cp-us\"?><p>ok</p>";
  const tRead read = readBook(book.build());
  EXPECT_EQ(read.text, "café\n\n“quoted”\n\né\n\nok\n");
  EXPECT_EQ(read.notes,
            std::vector<std::string>{
                "the document OEBPS/other.xhtml declares the encoding ebcdic-cp-us, read as "
                "UTF-8"});
}

TEST(EpubSource, ABookThatIsNoneThisReaderTakesIsRefusedWithItsCause) {
  struct tCase {
    const char* what;
    tTestBytes bytes;
    const char* refusal;
  };
  tZipBuilder noContainer = twoChapters().archive();
  // Erasing entry 1, the container, is refused as having no container. Erasing entry 2, the
  // package, is refused as having no package document.
  noContainer.entries.erase(noContainer.entries.begin() + 1);
  tEpubBuilder noPackage = twoChapters();
  tZipBuilder withoutPackage = noPackage.archive();
  withoutPackage.entries.erase(withoutPackage.entries.begin() + 2);
  tEpubBuilder noSpine = twoChapters();
  noSpine.spine.clear();
  tEpubBuilder pictures;
  // Only an image and a newline paragraph: no text, with an empty detail.
  pictures.chapter("c1", "<img src='a.png'/><p>\n</p>");
  auto locked = [](std::vector<tZipBuilder::tEntry> extra) {
    tEpubBuilder book = twoChapters();
    book.extra = std::move(extra);
    return book.build();
  };
  // With this AES method listing c1, the book is locked. The detail names a scheme according to
  // whether rights.xml, license.lcpl or sinf.xml sits beside encryption.xml, and is empty when
  // none does.
  const std::string aes = "http://www.w3.org/2001/04/xmlenc#aes128-cbc";
  const tCase cases[] = {
      {"no ZIP", bytesOf("plain text"), "[invalid: it is not a ZIP archive]"},
      {"no container", noContainer.build(), "[invalid: it has no container]"},
      {"no package document", withoutPackage.build(), "[invalid: it has no package document]"},
      {"no spine", noSpine.build(), "[invalid: it has no spine]"},
      {"pictures alone", pictures.build(), "[no text: ]"},
      {"Adobe",
       locked({file("META-INF/encryption.xml", encryption(aes)),
               file("META-INF/rights.xml", "<rights/>")}),
       "[locked: Adobe ADEPT]"},
      {"LCP",
       locked(
           {file("META-INF/encryption.xml", encryption(aes)), file("META-INF/license.lcpl", "{}")}),
       "[locked: Readium LCP]"},
      {"FairPlay",
       locked({file("META-INF/encryption.xml", encryption(aes)),
               file("META-INF/sinf.xml", "<sinf/>")}),
       "[locked: Apple FairPlay]"},
      {"an unnamed scheme", locked({file("META-INF/encryption.xml", encryption(aes))}),
       "[locked: ]"},
  };
  for (const tCase& test : cases) EXPECT_EQ(readBook(test.bytes).text, test.refusal) << test.what;
}

TEST(EpubSource, FontObfuscationIsNoDrm) {
  // Neither of these method URIs locks the book, even though encryption.xml lists c1 under it; the
  // book reads in full.
  for (const char* method :
       {"http://www.idpf.org/2008/embedding", "http://ns.adobe.com/pdf/enc#RC"}) {
    tEpubBuilder book = twoChapters();
    book.extra = {file("META-INF/encryption.xml", encryption(method))};
    EXPECT_EQ(readBook(book.build()).text, "One\n\nFirst.\n\nSecond.\n") << method;
  }
}

TEST(EpubSource, ALargeBookIsMeasuredNoFurtherThanShowsItTooLarge) {
  tEpubBuilder book;
  // Ten chapters of 1000 'x' each, some 10,000 bytes of text. With a limit of 2500, the reported
  // size lands above 2500 but under 5000, so measuring stops soon after the limit is passed rather
  // than totalling every chapter.
  for (const char* id : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) {
    book.chapter(id, std::string(1000, 'x'));
  }
  const tTextSourceResult result = epubTextSourceOf(memorySource(book.build()), 2500);
  ASSERT_TRUE(result.source);
  EXPECT_GT(result.source->size, 2500u);
  EXPECT_LT(result.source->size, 5000u);
}

TEST(EpubSource, ADocumentLargerThanTheLimitIsPassedOver) {
  // Skipped where zip support cannot inflate, since the oversized chapter must be stored
  // compressed to fit a test archive.
  if (!zipInflates()) GTEST_SKIP() << "this build inflates nothing";
  tEpubBuilder book = twoChapters();
  book.chapter("huge", "");
  // One byte over kLargestMarkupDocument. That document alone is passed over with a note, and the
  // rest of the book still reads.
  book.items.back().content = std::string(kLargestMarkupDocument + 1, ' ');
  const tRead read = readBook(book.build());
  EXPECT_EQ(read.text, "One\n\nFirst.\n\nSecond.\n");
  EXPECT_EQ(read.notes, std::vector<std::string>{
                            "the document OEBPS/huge.xhtml is larger than a document may be, "
                            "passed over"});
}

TEST(EpubSource, ABookTheDiskCannotReadIsNoFaultOfTheBook) {
  const tTestBytes book = twoChapters().build();
  const std::string name = "OEBPS/c1.xhtml";
  // The offset just past the first occurrence of c1's name in the archive bytes, where its data or
  // its next header starts.
  const auto data =
      static_cast<std::uint64_t>(std::search(book.begin(), book.end(), name.begin(), name.end()) -
                                 book.begin() + static_cast<std::ptrdiff_t>(name.size()));
  const tByteSource whole = memorySource(book);
  // Any read that covers the byte at `data` fails, and all others go to the whole book. For
  // example, with data at 114, a read of 10 bytes at 110 fails while one at 120 succeeds. A disk
  // failure refuses the whole book as cannotRead, not one note.
  const tByteSource failing{whole.size, [&](std::uint64_t offset, std::span<unsigned char> out) {
                              return (offset > data || offset + out.size() <= data) &&
                                     whole.readAt(offset, out);
                            }};
  const tTextSourceResult result = epubTextSourceOf(failing, 1 << 20);
  EXPECT_FALSE(result.source);
  EXPECT_EQ(result.failure, tSourceFailure::cannotRead);
}

// `prefix` and the number `n`: "f7".
std::string numbered(std::string prefix, int n) {
  // `prefix` is a by-value copy, so appending changes only the copy: numbered("m", 5) is "m5".
  return prefix.append(std::to_string(n));
}

TEST(EpubSource, AHostilePackageCostsTimeAndNotesInProportion) {
  // A manifest and a spine of 100,000 documents that are missing, and fallback chains that loop
  // or run on: looked up one by one against each other, they would take hours.
  tEpubBuilder book = twoChapters();
  // 100,000 manifest items not in the archive, each also in the spine. Each one draws a note of
  // its own.
  for (int i = 0; i < 100000; ++i) {
    book.items.push_back(
        {.id = numbered("m", i), .href = numbered("m", i) + ".xhtml", .inArchive = false});
    book.spine.push_back({numbered("m", i)});
  }
  for (int i = 0; i < 40; ++i) {
    // A chain f0 to f40 in which f40 is never declared, so following the fallbacks from f0 ends on
    // nothing.
    book.items.push_back({.id = numbered("f", i),
                          .href = "f.svg",
                          .content = "<svg/>",
                          .mediaType = "image/svg+xml",
                          .fallback = numbered("f", i + 1)});
  }
  // An item whose fallback is itself, so following it must stop rather than loop.
  book.items.push_back({.id = "loop",
                        .href = "l.svg",
                        .content = "<svg/>",
                        .mediaType = "image/svg+xml",
                        .fallback = "loop"});
  book.spine.insert(book.spine.begin(), {{"f0"}, {"loop"}});
  const tRead read = readBook(book.build());
  EXPECT_EQ(read.text, "One\n\nFirst.\n\nSecond.\n");
  // Problems number 100,000 missing items plus f0 plus loop, 100,002 in all. Notes are capped at
  // 20: the first 19 singly, then one that counts the remaining 99,983.
  ASSERT_EQ(read.notes.size(), 20u);
  EXPECT_EQ(read.notes.front(), "the spine's item f0 names no document, passed over");
  EXPECT_EQ(read.notes.back(), "and 99983 more of the book's documents, passed over");
}

TEST(EpubSourceOnThreads, ReadsTheBookAsOneThreadDoes) {
  // More documents than are read at once, among them missing, damaged and undeclared ones.
  tEpubBuilder book;
  for (int i = 0; i < 150; ++i) {
    // 150 chapters whose text lengths vary with i * 37 % 500, so documents of many sizes are read
    // at once.
    book.chapter(numbered("c", i), "<h2>" + numbered("Part ", i) + "</h2>" +
                                       std::string(static_cast<std::size_t>(i * 37 % 500), 'x'));
  }
  // Four faults: c3 is missing, c70 declares EBCDIC, an undeclared id enters the spine at position
  // 100, and c120's CRC is zeroed so its data fails the check. Each yields one note.
  book.items[3].inArchive = false;
  book.items[70].content = "<?xml version=\"1.0\" encoding=\"EBCDIC\"?><p>seventy</p>";
  book.spine.insert(book.spine.begin() + 100, {"nothing"});
  tZipBuilder archive = book.archive();
  for (tZipBuilder::tEntry& entry : archive.entries) {
    if (entry.name == "OEBPS/c120.xhtml") entry.crc = 0;
  }
  const tTestBytes bytes = archive.build();
  for (const std::uint64_t most : {std::uint64_t{1} << 20, std::uint64_t{9000}}) {
    const tRead alone = readBook(bytes, most);
    // The four notes are checked only when the limit exceeds the archive's size. With 9000,
    // measuring may stop early, and there the threads need only match the single-thread reading.
    if (most > bytes.size()) {
      ASSERT_EQ(alone.notes.size(), 4u) << alone.text;
    }
    for (const unsigned threads : {2u, 3u, 8u}) {
      // Whole tRead equality: text, title and the notes in the same order, whatever the thread
      // count.
      EXPECT_EQ(readBook(bytes, most, threads), alone) << threads << " threads, " << most;
    }
  }
}

TEST(EpubSource, ABookWhoseDocumentsInflateBeyondTheLimitIsRefused) {
  if (!zipInflates()) GTEST_SKIP() << "this build inflates nothing";
  // One document of 60 MiB that further names share, as a zip bomb's do: 16 names inflate to
  // 960 MiB, 18 to 1080 MiB, from an archive of some 60 KiB.
  const auto bomb = [](int names) {
    tEpubBuilder book = twoChapters();
    // A comment, which costs the reader little beyond its inflating.
    book.chapter("big0", "<!--" + std::string(60 << 20, 'x') + "--><p>x</p>");
    tZipBuilder archive = book.archive();
    for (int i = 1; i < names; ++i) {
      book.items.push_back({.id = numbered("big", i), .href = numbered("big", i) + ".xhtml"});
      book.spine.push_back({numbered("big", i)});
      // dataOf makes each added entry reuse big0's stored data, so the archive stays small while
      // every name inflates in full.
      archive.entries.push_back(
          {.name = "OEBPS/" + numbered("big", i) + ".xhtml", .dataOf = "OEBPS/big0.xhtml"});
    }
    // The package document that names them all.
    archive.entries[2] = book.archive().entries[2];
    return archive.build();
  };
  std::string within = "One\n\nFirst.\n\nSecond.";
  for (int i = 0; i < 16; ++i) within += "\n\nx";
  // With a limit of 1 << 30, 1,073,741,824 bytes, 16 copies stay under and each adds one "x"
  // paragraph. 18 copies pass over it and the book is refused.
  EXPECT_EQ(readBook(bomb(16), std::uint64_t{1} << 30).text, within + "\n");
  EXPECT_EQ(readBook(bomb(18), std::uint64_t{1} << 30).text,
            "[invalid: its documents inflate to more than 1 GiB]");
}
