#include "palmdoc/pdbWriter.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "support/corpus.h"
#include "support/memoryDatabase.h"
#include "support/palmDocDecoder.h"
#include "support/textSamples.h"

namespace {

struct tWritten {
  tWriteOutcome outcome;
  tTestBytes database;
};

// What writeTextDatabase makes of `text` when it is measured at `measured` bytes.
tWritten write(const tTestBytes& text, std::uint64_t measured, const tCompression& compression = {},
               std::string_view bookName = "book") {
  tMemoryDatabase database;
  const tWriteOutcome outcome =
      writeTextDatabase(memoryReader(text), measured, bookName, database, compression);
  return {outcome, database.bytes()};
}

// The database of all of `text`, which must be written.
tTestBytes databaseOf(const tTestBytes& text, const tCompression& compression = {},
                      std::string_view bookName = "book") {
  tWritten written = write(text, text.size(), compression, bookName);
  EXPECT_EQ(written.outcome, tWriteOutcome::written);
  return std::move(written.database);
}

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
  tTestBytes header(78, 0);
  std::copy(name.begin(), name.end(), header.begin());
  putBig32At(header, 36, 0x06D144AE);  // creation time
  putBig32At(header, 40, 0x06D144AE);  // modification time
  const std::string typeAndCreator = "TEXtREAd";
  std::copy(typeAndCreator.begin(), typeAndCreator.end(), header.begin() + 60);
  putBig16At(header, 76, static_cast<std::uint16_t>(textRecords + 1));
  return header;
}

// Blocks of every kind one after the other, `blocks` of them and a part of one more.
tTestBytes manyKindsOfText(std::size_t blocks) {
  tTestBytes text;
  for (std::uint32_t seed = 0; text.size() < blocks * 4096; ++seed) {
    for (const auto& sample : textSamples(4096, seed)) {
      text.insert(text.end(), sample.bytes.begin(), sample.bytes.end());
    }
  }
  text.resize(blocks * 4096 + 1234);
  return text;
}

}  // namespace

TEST(PdbWriter, AnEmptyTextGivesRecord0Alone) {
  tTestBytes expected = expectedHeader("empty", 0);
  const tTestBytes rest = {0, 0, 0,    88, 0x40, 0x6F, 0x80, 0x00,  // record 0 at 88
                           0, 0,                                    // two zero bytes
                           0, 2, 0,    0,  0,    0,    0,    0,     // compression 2, text length 0
                           0, 0, 0x10, 0,  0,    0,    0,    0};    // no records of 4096 bytes
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(databaseOf({}, {}, "empty"), expected);
}

TEST(PdbWriter, OneLetterGivesOneRecordBehindRecord0) {
  const tTestBytes database = databaseOf({'a'}, {}, "a");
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

TEST(PdbWriter, BlocksOf4096BytesMakeOneRecordEachWithTheirRealOffsets) {
  // Up to a batch of records, and past it: the offsets of a batch go into the list together.
  for (std::size_t size : {4096u, 4097u, 3 * 4096u + 5, 64 * 4096u, 150 * 4096u + 7}) {
    // Words that cleanup leaves as they are.
    tTestBytes text(size);
    for (std::size_t i = 0; i < size; ++i) {
      text[i] = static_cast<unsigned char>(i % 7 == 6 ? ' ' : 'a' + i * i % 26);
    }
    const tTestBytes database = databaseOf(text);
    const std::uint16_t records = big16(database, 76);
    EXPECT_EQ(records, 1 + (size + 4095) / 4096);
    const std::uint32_t record0 = big32(database, 78);
    EXPECT_EQ(record0, 8u * records + 80);
    EXPECT_EQ(big32(database, record0 + 4), size);
    EXPECT_EQ(big16(database, record0 + 8), records - 1);
    tTestBytes decoded;
    for (std::uint16_t r = 1; r < records; ++r) {
      EXPECT_EQ(big32(database, 78 + 8u * r + 4), 0x406F8000u + r);
      const std::uint32_t from = big32(database, 78 + 8u * r);
      const std::uint32_t to = r + 1 < records ? big32(database, 78 + 8u * (r + 1))
                                               : static_cast<std::uint32_t>(database.size());
      const auto block = decodePalmDoc(slice(database, from, to));
      ASSERT_TRUE(block);
      decoded.insert(decoded.end(), block->begin(), block->end());
    }
    EXPECT_EQ(decoded, text) << size;
  }
}

TEST(PdbWriter, TextLengthCountsWhatCleanupRemoves) {
  const tTestBytes database = databaseOf({'a', '\r', '\n', 'b', 0x01});
  EXPECT_EQ(big32(database, 96 + 4), 5u);
  EXPECT_EQ(decodePalmDoc(slice(database, 112, database.size())), (tTestBytes{'a', '\n', 'b'}));
}

// The text the records of `database` hold, decoded one after the other.
tTestBytes decodedText(const tTestBytes& database) {
  const std::size_t records = big16(database, 76);
  tTestBytes text;
  for (std::size_t k = 1; k < records; ++k) {
    const std::size_t end = k + 1 < records ? big32(database, 78 + 8 * (k + 1)) : database.size();
    const auto record = decodePalmDoc(slice(database, big32(database, 78 + 8 * k), end));
    EXPECT_TRUE(record);
    if (record) text.insert(text.end(), record->begin(), record->end());
  }
  return text;
}

TEST(PdbWriter, ACrLfPairSplitBetweenBlocksIsOneLineEnd) {
  // Every block but the last ends with CR and the next begins with LF, over several batches;
  // each pair is one line end, as it is within a block, and the header counts the text's bytes.
  tTestBytes text;
  tTestBytes expected;
  for (int block = 0; block < 40; ++block) {
    const tTestBytes line(4094, static_cast<unsigned char>('a' + block % 26));
    text.push_back(block == 0 ? '>' : '\n');
    text.insert(text.end(), line.begin(), line.end());
    text.push_back('\r');
    expected.push_back(block == 0 ? '>' : '\n');
    expected.insert(expected.end(), line.begin(), line.end());
  }
  for (const char byte : std::string("\nend\r")) text.push_back(static_cast<unsigned char>(byte));
  for (const char byte : std::string("\nend\n")) {
    expected.push_back(static_cast<unsigned char>(byte));
  }
  for (unsigned threads : {1u, 4u}) {
    const tTestBytes database = databaseOf(text, {fastestSearch(), threads});
    EXPECT_EQ(big32(database, big32(database, 78) + 4), text.size());
    EXPECT_EQ(decodedText(database), expected) << threads << " threads";
  }
}

TEST(PdbWriter, ABlockOfControlBytesIsAnEmptyRecord) {
  tTestBytes text(4096, 0x01);
  text.push_back('z');
  const tTestBytes database = databaseOf(text);
  EXPECT_EQ(big32(database, 86), big32(database, 94));
  EXPECT_EQ(database.back(), 'z');
}

TEST(PdbWriter, ATextThatCannotBeReadToItsMeasuredEndIsAReadFailure) {
  // Shorter than measured by a whole batch and more, by less than a block, and by all of it.
  const tTestBytes text(20 * 4096 + 904, 'q');
  for (unsigned threads : {1u, 4u}) {
    const tCompression compression{fastestSearch(), threads};
    EXPECT_EQ(write(text, 30 * 4096 + 10, compression).outcome, tWriteOutcome::cannotRead);
    EXPECT_EQ(write(text, 20 * 4096 + 905, compression).outcome, tWriteOutcome::cannotRead);
    EXPECT_EQ(write({}, 4096, compression).outcome, tWriteOutcome::cannotRead);
  }
}

TEST(PdbWriter, ATextLongerThanMeasuredIsReadOnlyAsFarAsMeasured) {
  // A text that grew after it was measured: its header and its records still agree.
  const tTestBytes text(3 * 4096, 'q');
  const std::uint64_t measured = 2 * 4096 + 100;
  for (unsigned threads : {1u, 4u}) {
    const tWritten written = write(text, measured, {fastestSearch(), threads});
    ASSERT_EQ(written.outcome, tWriteOutcome::written);
    const tTestBytes& database = written.database;
    EXPECT_EQ(big16(database, 76), 4u);
    const std::uint32_t record0 = big32(database, 78);
    EXPECT_EQ(big32(database, record0 + 4), measured);
    const auto last = decodePalmDoc(slice(database, big32(database, 78 + 8 * 3), database.size()));
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, tTestBytes(100, 'q')) << threads << " threads";
  }
}

namespace {

tMatch failingSearch(const unsigned char*, std::size_t, std::size_t, std::size_t) {
  throw std::bad_alloc();
}

}  // namespace

TEST(PdbWriter, AFailureOnAWorkerThreadReachesTheWriter) {
  const tTestBytes text = manyKindsOfText(40);
  for (unsigned threads : {1u, 2u, 4u}) {
    EXPECT_THROW(write(text, 40 * 4096, {failingSearch, threads}), std::bad_alloc)
        << threads << " threads";
  }
}

TEST(PdbWriter, EveryThreadCountWritesTheDatabaseOfOneThread) {
  std::vector<std::pair<std::string, tTestBytes>> texts;
  for (std::size_t size : {0u, 1u, 4096u, 4097u}) {
    texts.emplace_back(std::to_string(size) + " bytes", manyKindsOfText(1));
    texts.back().second.resize(size);
  }
  texts.emplace_back("many blocks", manyKindsOfText(150));
  for (const char* book : kCorpusBooks) texts.emplace_back(book, corpusBook(book));
  for (const auto& [what, text] : texts) {
    const tTestBytes single = databaseOf(text, {fastestSearch(), 1});
    for (unsigned threads : {2u, 3u, 8u}) {
      EXPECT_EQ(databaseOf(text, {fastestSearch(), threads}), single)
          << what << " on " << threads << " threads";
    }
  }
}

namespace {

// A database whose writes fail from the `failing`th call on, of appends or of writes over
// earlier bytes.
class tFailingDatabase final : public tDatabaseSink {
 public:
  tFailingDatabase(unsigned failingAppend, unsigned failingOverwrite)
      : appendsLeft_(failingAppend), overwritesLeft_(failingOverwrite) {}

  bool append(std::span<const unsigned char>) override { return take(appendsLeft_); }
  bool overwrite(std::uint64_t, std::span<const unsigned char>) override {
    return take(overwritesLeft_);
  }

 private:
  static bool take(unsigned& left) { return left == 0 || --left != 0; }

  unsigned appendsLeft_;
  unsigned overwritesLeft_;
};

}  // namespace

TEST(PdbWriter, AWriteFailureUnderManyThreadsEndsTheWriting) {
  const tTestBytes text = manyKindsOfText(100);
  struct tCase {
    const char* what;
    unsigned failingAppend;
    unsigned failingOverwrite;
  };
  const tCase cases[] = {{"the header", 1, 0},
                         {"a record", 250, 0},
                         {"the record list", 0, 1},
                         {"the last of the record list", 0, 2}};
  for (const auto& test : cases) {
    tFailingDatabase database(test.failingAppend, test.failingOverwrite);
    EXPECT_EQ(
        writeTextDatabase(memoryReader(text), text.size(), "book", database, {fastestSearch(), 4}),
        tWriteOutcome::cannotWrite)
        << test.what;
  }
}
