/*
 * Tests turning a text file into a PalmDoc database, first through textToPdb, which writes the
 * database to a hidden intermediate file, then through writeTextDatabase directly with a chosen
 * search and thread count. The checks cover the 78-byte header, the list of eight bytes per
 * record, record 0's fields, and that each text record decodes back to its block of at most 4096
 * bytes. They also cover the outcomes reported when reading or writing fails, and that every
 * thread count writes the same bytes as one.
 */
#include "textdoc/pdbWriter.h"
#include "textdoc/textToPdb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "support/corpus.h"
#include "support/palmDocDecoder.h"
#include "support/scratchDirectory.h"
#include "support/textSamples.h"

namespace {

class TextToPdb : public tScratchDirectory {
 protected:
  /// The database written from the text `name`, taken from the hidden file that holds it;
  /// nothing when the text was not written.
  std::optional<tTestBytes> convert(const std::string& name) {
    // The outcome is kept so that a test can check why nothing was written.
    const tTextResult result = textToPdb(textFiles(name), {});
    outcome_ = result.result.outcome;
    if (outcome_ != tOutcome::done) {
      EXPECT_FALSE(result.intermediate);
      return std::nullopt;
    }
    const std::string& path = result.intermediate->path();
    // rfind from position 0 can only match at the start, so this checks that the intermediate's
    // name begins with ".trevanto-".
    EXPECT_EQ(path.rfind(".trevanto-", 0), 0u) << path;
    return readFile(path);
  }

  tOutcome outcome_ = tOutcome::done;
};

// PalmDoc fields are big-endian: the byte at offset is the most significant.
std::uint32_t big32(const tTestBytes& bytes, std::size_t offset) {
  return std::uint32_t{bytes[offset]} << 24 | std::uint32_t{bytes[offset + 1]} << 16 |
         std::uint32_t{bytes[offset + 2]} << 8 | bytes[offset + 3];
}

std::uint16_t big16(const tTestBytes& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

tTestBytes slice(const tTestBytes& bytes, std::size_t from, std::size_t to) {
  return tTestBytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                    bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

// The header of a database written from a text of `textRecords` records, every field given.
tTestBytes expectedHeader(const std::string& name, std::uint16_t textRecords) {
  // The name at 0 in a 32-byte field, the two times at 36 and 40, type and creator at 60 and the
  // record count at 76; every other byte is zero.
  tTestBytes header(78, 0);
  std::copy(name.begin(), name.end(), header.begin());
  putBig32At(header, 36, 0x06D144AE);  // creation time
  putBig32At(header, 40, 0x06D144AE);  // modification time
  const std::string typeAndCreator = "TEXtREAd";
  std::copy(typeAndCreator.begin(), typeAndCreator.end(), header.begin() + 60);
  // Record 0 comes before the text records, hence the +1.
  putBig16At(header, 76, static_cast<std::uint16_t>(textRecords + 1));
  return header;
}

}  // namespace

TEST_F(TextToPdb, AnEmptyTextGivesRecord0Alone) {
  writeFile("empty.txt", {});
  const auto database = convert("empty.txt");
  tTestBytes expected = expectedHeader("empty", 0);
  // With no text records the list has one entry: 78 + 8 + 2 zero bytes puts record 0 at 88, and
  // record 0 is the 16 bytes after it.
  const tTestBytes rest = {0, 0, 0,    88, 0x40, 0x6F, 0x80, 0x00,  // record 0 at 88
                           0, 0,                                    // two zero bytes
                           0, 2, 0,    0,  0,    0,    0,    0,     // compression 2, text length 0
                           0, 0, 0x10, 0,  0,    0,    0,    0};    // no records of 4096 bytes
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(database, expected);
  EXPECT_EQ(listing(), std::vector<std::string>{"empty.txt"});
}

TEST_F(TextToPdb, OneLetterGivesOneRecordBehindRecord0) {
  writeFile("a.txt", {'a'});
  const tTestBytes database = convert("a.txt").value();
  // 78 header bytes, two entries of 8, 2 zero bytes, 16 bytes of record 0 at 96 and one byte of
  // text at 112: 113 in all.
  ASSERT_EQ(database.size(), 113u);
  EXPECT_EQ(slice(database, 0, 78), expectedHeader("a", 1));
  EXPECT_EQ(slice(database, 78, 113),
            (tTestBytes{0,   0, 0,    96,  0x40, 0x6F, 0x80, 0x00,  // record 0 at 96
                        0,   0, 0,    112, 0x40, 0x6F, 0x80, 0x01,  // record 1 at 112
                        0,   0,                                     // two zero bytes
                        0,   2, 0,    0,   0,    0,    0,    1,     // compression 2, text length 1
                        0,   1, 0x10, 0,   0,    0,    0,    0,     // one record of up to 4096
                        0x61}));
}

TEST_F(TextToPdb, BlocksOf4096BytesMakeOneRecordEachWithTheirRealOffsets) {
  for (std::size_t size : {4096u, 4097u, 3 * 4096u + 5}) {
    tTestBytes text(size, 'x');
    text.back() = 'y';
    writeFile("t.txt", text);
    const tTestBytes database = convert("t.txt").value();
    const std::uint16_t records = big16(database, 76);
    // One record per started block plus record 0: 4097 bytes gives 1 + 2 = 3.
    EXPECT_EQ(records, 1 + (size + 4095) / 4096);
    const std::uint32_t record0 = big32(database, 78);
    // The header, 8 bytes per entry and 2 zero bytes: for 3 records 78 + 24 + 2 = 104 = 8 * 3 +
    // 80.
    EXPECT_EQ(record0, 8u * records + 80);
    EXPECT_EQ(big32(database, record0 + 4), size);
    EXPECT_EQ(big16(database, record0 + 8), records - 1);
    tTestBytes decoded;
    for (std::uint16_t r = 1; r < records; ++r) {
      const std::uint32_t from = big32(database, 78 + 8u * r);
      // A record ends where the next begins; the last runs to the end of the database.
      const std::uint32_t to = r + 1 < records ? big32(database, 78 + 8u * (r + 1))
                                               : static_cast<std::uint32_t>(database.size());
      const auto block = decodePalmDoc(slice(database, from, to));
      ASSERT_TRUE(block);
      decoded.insert(decoded.end(), block->begin(), block->end());
    }
    EXPECT_EQ(decoded, text) << size;
  }
}

TEST_F(TextToPdb, TextLengthCountsWhatCleanupRemoves) {
  writeFile("crlf.txt", {'a', '\r', '\n', 'b', 0x01});
  const tTestBytes database = convert("crlf.txt").value();
  // Record 0 is at 96 with the text length 4 bytes in: all 5 bytes read are counted, while the
  // record holds only the 3 left once the CR and the control byte are dropped.
  EXPECT_EQ(big32(database, 96 + 4), 5u);
  EXPECT_EQ(decodePalmDoc(slice(database, 112, database.size())), (tTestBytes{'a', '\n', 'b'}));
}

TEST_F(TextToPdb, ABlockOfControlBytesIsAnEmptyRecord) {
  tTestBytes text(4096, 0x01);
  text.push_back('z');
  writeFile("c.txt", text);
  const tTestBytes database = convert("c.txt").value();
  // The entries for records 1 and 2 sit at 86 and 94; equal offsets mean record 1, made from the
  // 4096 control bytes, holds nothing.
  EXPECT_EQ(big32(database, 86), big32(database, 94));
  EXPECT_EQ(database.back(), 'z');
}

TEST_F(TextToPdb, TheDatabaseIsNamedAfterTheBookAndWrittenHere) {
  struct tCase {
    std::string text;
    std::string nameField;
  };
  const std::string longStem(40, 's');
  // A stem over 31 bytes is cut to 31, so the 32-byte field keeps at least one zero; a folder in
  // the path does not enter the name.
  const tCase cases[] = {
      {"my.book.txt", "my.book"},
      {".txt", ""},
      {std::string(31, 'k') + ".txt", std::string(31, 'k')},
      {longStem + ".txt", std::string(31, 's')},
      {"texts/inner.txt", "inner"},
  };
  std::filesystem::create_directory("texts");
  for (const auto& test : cases) {
    writeFile(test.text, {'h', 'i'});
    const tTestBytes database = convert(test.text).value();
    tTestBytes nameField(32, 0);
    std::copy(test.nameField.begin(), test.nameField.end(), nameField.begin());
    EXPECT_EQ(slice(database, 0, 32), nameField) << test.text;
  }
  // No .pdb is made beside the text or in the current directory; convert reads the database from
  // the intermediate.
  EXPECT_FALSE(exists("texts/inner.pdb"));
  EXPECT_FALSE(exists("inner.pdb"));
}

TEST_F(TextToPdb, OnlyAnIntermediateToBeKeptNeedsItsNameFree) {
  writeFile("book.txt", {'n', 'e', 'w'});
  writeFile("book.pdb", {'o', 'l', 'd'});
  // An existing book.pdb does not stop book.txt from converting.
  EXPECT_TRUE(convert("book.txt"));
  writeFile("bookpdb.txt", {'n', 'e', 'w'});
  writeFile("bookpdb.pdb", {'o', 'l', 'd'});
  EXPECT_FALSE(convert("bookpdb.txt"));
  EXPECT_EQ(outcome_, tOutcome::intermediateTaken);
  EXPECT_EQ(readFile("book.pdb"), (tTestBytes{'o', 'l', 'd'}));
  EXPECT_EQ(readFile("bookpdb.pdb"), (tTestBytes{'o', 'l', 'd'}));
  // The listing holds no ".trevanto-" file, so neither conversion leaves an intermediate behind,
  // and both old .pdb files keep their bytes.
  EXPECT_EQ(listing(),
            (std::vector<std::string>{"book.pdb", "book.txt", "bookpdb.pdb", "bookpdb.txt"}));
}

TEST_F(TextToPdb, TextsThatCannotBeConvertedLeaveNothing) {
  writeFile("big.txt", {});
  // resize_file makes the text one byte over the limit without writing any of its bytes.
  std::filesystem::resize_file("big.txt", kLargestText + 1);
  std::filesystem::create_directory("folder.txt");
  struct tCase {
    const char* text;
    tOutcome outcome;
  };
  const tCase cases[] = {{"big.txt", tOutcome::tooLarge},
                         {"gone.txt", tOutcome::missing},
                         {"folder.txt", tOutcome::notRegular}};
  for (const auto& test : cases) {
    EXPECT_FALSE(convert(test.text));
    EXPECT_EQ(outcome_, test.outcome) << test.text;
  }
  // Nothing new appears for any of the three failures.
  EXPECT_EQ(listing(), (std::vector<std::string>{"big.txt", "folder.txt"}));
}

namespace {

// What writeTextDatabase makes of the file `textName` measured at `textSize`, and the database
// once it is written.
tWriteOutcome writeDatabaseOf(const std::string& textName, std::uint64_t textSize,
                              const tCompression& compression, tTestBytes* written = nullptr) {
  std::FILE* text = std::fopen(textName.c_str(), "rb");
  std::FILE* database = std::fopen("written.pdb", "wb");
  // The caller's FILE handles are closed only after writing, and the database is then read back
  // through a fresh stream.
  const tWriteOutcome outcome =
      writeTextDatabase(readerOf(text), textSize, "book", database, compression);
  std::fclose(text);
  std::fclose(database);
  std::ifstream in("written.pdb", std::ios::binary);
  if (written != nullptr) {
    written->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return outcome;
}

tTestBytes databaseOf(const std::string& textName, std::uint64_t textSize,
                      const tCompression& compression) {
  tTestBytes written;
  EXPECT_EQ(writeDatabaseOf(textName, textSize, compression, &written), tWriteOutcome::written);
  return written;
}

// Blocks of every kind one after the other, `blocks` of them and a part of one more.
tTestBytes manyKindsOfText(std::size_t blocks) {
  tTestBytes text;
  // Samples are added seed after seed until at least `blocks` full blocks exist; resize then cuts,
  // or pads with zero bytes, to exactly blocks * 4096 + 1234.
  for (std::uint32_t seed = 0; text.size() < blocks * 4096; ++seed) {
    for (const auto& sample : textSamples(4096, seed)) {
      text.insert(text.end(), sample.bytes.begin(), sample.bytes.end());
    }
  }
  text.resize(blocks * 4096 + 1234);
  return text;
}

}  // namespace

TEST_F(TextToPdb, ATextThatCannotBeReadToItsMeasuredEndIsAReadFailure) {
  // Shorter than measured by a whole batch and more, by less than a block, and unreadable: a
  // folder opens as a stream on Linux, but no read of it succeeds.
  writeFile("short.txt", tTestBytes(20 * 4096 + 904, 'q'));
  for (unsigned threads : {1u, 4u}) {
    const tCompression compression{fastestSearch(), threads};
    // The file holds 20 * 4096 + 904 bytes; measured at 30 * 4096 + 10 it ends more than ten
    // blocks early, and at 20 * 4096 + 905 one byte early.
    EXPECT_EQ(writeDatabaseOf("short.txt", 30 * 4096 + 10, compression), tWriteOutcome::cannotRead);
    EXPECT_EQ(writeDatabaseOf("short.txt", 20 * 4096 + 905, compression),
              tWriteOutcome::cannotRead);
  }
  std::filesystem::create_directory("folder");
  // Where fopen refuses a folder, this check is skipped.
  if (std::FILE* folder = std::fopen("folder", "rb")) {
    std::FILE* database = std::fopen("written.pdb", "wb");
    EXPECT_EQ(writeTextDatabase(readerOf(folder), 4096, "book", database),
              tWriteOutcome::cannotRead);
    std::fclose(database);
    std::fclose(folder);
  }
}

TEST_F(TextToPdb, ATextLongerThanMeasuredIsReadOnlyAsFarAsMeasured) {
  // A text that grew after it was measured: its header and its records still agree.
  writeFile("grown.txt", tTestBytes(3 * 4096, 'q'));
  const std::uint64_t measured = 2 * 4096 + 100;
  for (unsigned threads : {1u, 4u}) {
    const tTestBytes written = databaseOf("grown.txt", measured, {fastestSearch(), threads});
    // 2 * 4096 + 100 measured bytes make 3 text records and record 0, whatever the file's real
    // length.
    EXPECT_EQ(big16(written, 76), 4u);
    const std::uint32_t record0 = big32(written, 78);
    EXPECT_EQ(big32(written, record0 + 4), measured);
    // Record 3's entry is at 78 + 8 * 3, and its record must hold just the last 100 measured
    // bytes.
    const auto last = decodePalmDoc(slice(written, big32(written, 78 + 8 * 3), written.size()));
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, tTestBytes(100, 'q')) << threads << " threads";
  }
}

namespace {

// Every search call throws, so the first compression on any thread fails.
tMatch failingSearch(const unsigned char*, std::size_t, std::size_t, std::size_t) {
  throw std::bad_alloc();
}

}  // namespace

TEST_F(TextToPdb, AFailureOnAWorkerThreadReachesTheWriter) {
  writeFile("text.txt", manyKindsOfText(40));
  for (unsigned threads : {1u, 2u, 4u}) {
    std::FILE* text = std::fopen("text.txt", "rb");
    std::FILE* database = std::fopen("written.pdb", "wb");
    // The exception must leave writeTextDatabase itself, whether it is thrown on the calling
    // thread or on a worker.
    EXPECT_THROW(
        writeTextDatabase(readerOf(text), 40 * 4096, "book", database, {failingSearch, threads}),
        std::bad_alloc)
        << threads << " threads";
    std::fclose(text);
    std::fclose(database);
  }
}

TEST_F(TextToPdb, EveryThreadCountWritesTheDatabaseOfOneThread) {
  std::vector<std::pair<std::string, tTestBytes>> texts;
  for (std::size_t size : {0u, 1u, 4096u, 4097u}) {
    // Sizes 0, 1, 4096 and 4097, cut from a mixed text of 5330 bytes, give no text record, one
    // short record, one full record, and a full one plus one byte.
    texts.emplace_back(std::to_string(size) + " bytes", manyKindsOfText(1));
    texts.back().second.resize(size);
  }
  texts.emplace_back("many blocks", manyKindsOfText(150));
  for (const char* book : kCorpusBooks) texts.emplace_back(book, corpusBook(book));
  for (const auto& [what, text] : texts) {
    writeFile("text.txt", text);
    const tTestBytes single = databaseOf("text.txt", text.size(), {fastestSearch(), 1});
    for (unsigned threads : {2u, 3u, 8u}) {
      // The one-thread database is the reference, and each thread count must match it byte for
      // byte.
      EXPECT_EQ(databaseOf("text.txt", text.size(), {fastestSearch(), threads}), single)
          << what << " on " << threads << " threads";
    }
  }
}

TEST_F(TextToPdb, AWriteFailureUnderManyThreadsEndsTheWriting) {
  // /dev/full opens but fails every write, so the writer must report cannotWrite rather than
  // finish.
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full, whose every write fails";
  writeFile("text.txt", manyKindsOfText(100));
  std::FILE* text = std::fopen("text.txt", "rb");
  EXPECT_EQ(
      writeTextDatabase(readerOf(text), 100 * 4096 + 1234, "book", full, {fastestSearch(), 4}),
      tWriteOutcome::cannotWrite);
  std::fclose(text);
  std::fclose(full);
}
