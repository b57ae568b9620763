/*
 * Checks the PDB-to-HDB conversion. prepareHdb reads a PalmDoc database from a byte source and,
 * with a book name and owner, yields a tHdbSource; hdbImageOf then produces the finished HDB bytes
 * from it. The image is a 92-byte header (32-byte name and owner fields, a format mark, reserved
 * bytes and a record count), then a table of 16-byte entries giving each blob's offset. After the
 * table comes one blob per record: the record's length prefix followed by its bytes. Tests compare
 * whole images or read bytes at known positions; encodeRecordLength, fitsTheHdbFormat and
 * hdbFileSize are also checked alone.
 */
#include "hdb/hdbWriter.h"

#include <gtest/gtest.h>

#include "support/hdbImage.h"
#include "support/memorySource.h"
#include "support/pdbBuilder.h"

namespace {

tTestBytes zeros(std::size_t count) {
  return tTestBytes(count, 0);
}

tTestBytes join(std::initializer_list<tTestBytes> parts) {
  tTestBytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Builds the 32-byte zero-filled name field; callers keep names within 32 bytes.
tTestBytes nameBytes(const std::string& name) {
  tTestBytes field(32, 0);
  std::copy(name.begin(), name.end(), field.begin());
  return field;
}

// The worked example: record 0 is the 16-byte document header and record 1 holds 200 pattern
// bytes, which gives the 343-byte image below.
tPdbBuilder twoRecordBook() {
  tPdbBuilder book;
  book.name = "Worked";
  book.records = {docHeader(2, 300, 1, 4096), patternBytes(200)};
  return book;
}

// Runs both steps and records a test failure if either refuses; on failure it returns an empty
// vector, so the comparing test fails too. An unset book name takes the name from the database
// header, and the owner defaults to "<".
tBytes converted(const tTestBytes& file, std::optional<std::string_view> bookName = {},
                 std::string_view owner = "<") {
  const auto source = prepareHdb(memorySource(file), bookName, owner);
  EXPECT_TRUE(source);
  const auto image = source ? hdbImageOf(*source) : std::nullopt;
  EXPECT_TRUE(image);
  return image.value_or(tBytes{});
}

}  // namespace

// Each byte holds seven bits of the size, least significant first, shifted up by one; the lowest
// bit is set only on the last byte. For 200 = 72 + 1·128: 72·2 = 0x90, then 1·2 + 1 = 0x03. Four
// bytes carry 28 bits, so (1 << 28) − 1 is the largest size that fits.
TEST(RecordLength, SevenBitsAByteLeastSignificantFirstLastByteMarked) {
  struct tCase {
    std::uint32_t size;
    tTestBytes prefix;
  };
  const tCase cases[] = {
      {0, {0x01}},
      {1, {0x03}},
      {16, {0x21}},
      {127, {0xFF}},
      {128, {0x00, 0x03}},
      {200, {0x90, 0x03}},
      {4096, {0x00, 0x41}},
      {1u << 14, {0x00, 0x00, 0x03}},
      {(1u << 21) - 1, {0xFE, 0xFE, 0xFF}},
      {(1u << 28) - 1, {0xFE, 0xFE, 0xFE, 0xFF}},
  };
  for (const auto& test : cases) {
    const tRecordLength length = encodeRecordLength(test.size);
    EXPECT_EQ(tTestBytes(length.bytes.begin(), length.bytes.begin() + length.count), test.prefix)
        << "size " << test.size;
  }
}

// The offsets add up as 92 header bytes + 2·16 table bytes = 124 for blob 0. Its one prefix byte
// and 16 bytes put blob 1 at 141, and two prefix bytes plus 200 bytes end the file at 343. Record
// 0 comes out with its fields little-endian, so 300 appears as 0x2C, 0x01.
TEST(HdbWriter, TheWorkedExampleGivesExactly343Bytes) {
  const tTestBytes record1 = patternBytes(200);
  const tTestBytes expected = join({
      nameBytes("Worked"),  // name
      {0x3C},
      zeros(31),                 // owner "<"
      {0x38, 0x89},              // format mark 0x8938
      zeros(22),                 // zero word and reserved bytes
      {0x02, 0x00, 0x00, 0x00},  // record count
      {0x7C, 0, 0, 0},
      zeros(8),
      {0x01, 0x00, 0x00, 0x00},  // entry 0: blob at 124
      {0x8D, 0, 0, 0},
      zeros(8),
      {0x01, 0x00, 0x00, 0x00},                          // entry 1: blob at 141
      {0x21},                                            // blob 0: size 16
      {0x02, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00,   // compression, spare, text length
       0x01, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00},  // record count, size, position
      {0x90, 0x03},
      record1,  // blob 1: size 200
  });
  ASSERT_EQ(expected.size(), 343u);
  EXPECT_EQ(converted(twoRecordBook().build()), expected);
}

// Blobs start at 92 + 3·16 = 140, and blob 0 takes 17 bytes. The empty record 1 costs only its
// prefix 0x01, so entries 1 and 2 point to 157 and 158. Each offset is read as the low byte of its
// entry's first field, which holds while offsets stay under 256.
TEST(HdbWriter, AnEmptyRecordIsTheSingleByte01) {
  tPdbBuilder book = twoRecordBook();
  book.records = {docHeader(2, 0, 2, 4096), {}, {0x61}};
  const tBytes image = converted(book.build());
  const std::size_t blobs = 92 + 3 * 16;
  EXPECT_EQ(image[92 + 16], blobs + 17);  // blob 1 right behind blob 0 (prefix and 16 bytes)
  EXPECT_EQ(image[92 + 32], blobs + 18);  // blob 2 one byte later
  EXPECT_EQ(tTestBytes(image.begin() + blobs + 17, image.end()), (tTestBytes{0x01, 0x03, 0x61}));
}

// Record 0 here is 200 bytes, so its prefix is 0x90 0x03 and the rewritten 16-byte header starts
// at 92 + 32 + 2 = 126, right behind the prefix. The text length 0x01020304 shows as 04 03 02 01,
// and the 184 bytes after the header are carried over unchanged.
TEST(HdbWriter, Record0FixUpFollowsTheRecordNotTheBlob) {
  tPdbBuilder book = twoRecordBook();
  tTestBytes record0 = docHeader(2, 0x01020304, 5, 4096);
  const tTestBytes extra = patternBytes(184, 0x50);
  record0.insert(record0.end(), extra.begin(), extra.end());
  book.records = {record0, {0x61}};
  const tBytes image = converted(book.build());
  const std::size_t record = 92 + 2 * 16 + 2;  // behind the two-byte prefix of 200
  EXPECT_EQ(tTestBytes(image.begin() + record - 2, image.begin() + record),
            (tTestBytes{0x90, 0x03}));
  EXPECT_EQ(tTestBytes(image.begin() + record, image.begin() + record + 16),
            (tTestBytes{0x02, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01, 0x05, 0x00, 0x00, 0x10,
                        0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(tTestBytes(image.begin() + record + 16, image.begin() + record + 200), extra);
}

// A 32-byte name with no terminator is carried whole, and a 40-byte owner is cut to its first 32
// bytes. Byte 64 still holds the first byte of the format mark, so nothing spills over. A given
// stem replaces the header's name.
TEST(HdbWriter, NameComesFromTheHeaderOrTheGivenStemAndOwnerIsCutTo32Bytes) {
  tPdbBuilder book = twoRecordBook();
  book.name = std::string(32, 'N');
  const std::string owner(40, 'o');
  const tBytes fromHeader = converted(book.build(), std::nullopt, owner);
  EXPECT_EQ(tTestBytes(fromHeader.begin(), fromHeader.begin() + 32), tTestBytes(32, 'N'));
  EXPECT_EQ(tTestBytes(fromHeader.begin() + 32, fromHeader.begin() + 64), tTestBytes(32, 'o'));
  EXPECT_EQ(fromHeader[64], 0x38);

  const tBytes fromStem = converted(book.build(), "notes", "Reader");
  EXPECT_EQ(tTestBytes(fromStem.begin(), fromStem.begin() + 32), nameBytes("notes"));
  EXPECT_EQ(tTestBytes(fromStem.begin() + 32, fromStem.begin() + 64), nameBytes("Reader"));
}

// Byte 10 lies inside the 32-byte name field, after the zero at byte 6 that ends "Worked"; the
// written name stops at that zero and is padded with zeros.
TEST(HdbWriter, BytesAfterTheNameTerminatorAreNotCarriedOver) {
  tTestBytes file = twoRecordBook().build();
  file[10] = 'X';  // behind the zero that ends "Worked"
  const tBytes image = converted(file);
  EXPECT_EQ(tTestBytes(image.begin(), image.begin() + 32), nameBytes("Worked"));
}

// Record 0 must have at least 12 bytes: 11 is refused and 12 accepted.
TEST(HdbWriter, RecordsTheFormatCannotCarryAreRefused) {
  tPdbBuilder shortRecord0 = twoRecordBook();
  shortRecord0.records[0].resize(11);
  const tTestBytes tooShort = shortRecord0.build();
  EXPECT_FALSE(prepareHdb(memorySource(tooShort), std::nullopt, "<"));
  shortRecord0.records[0].resize(12);
  const tTestBytes longEnough = shortRecord0.build();
  EXPECT_TRUE(prepareHdb(memorySource(longEnough), std::nullopt, "<"));

  // A record of 2^28 bytes would need a fifth prefix byte; one byte less still fits.
  const tTestBytes file = twoRecordBook().build();
  // Only the layout is changed: moving the database's end makes record 1 exactly kRecordSizeLimit
  // bytes long.
  tPdbLayout layout = *readPdbLayout(memorySource(file));
  layout.end = layout.records[1].dataOffset + kRecordSizeLimit;
  EXPECT_FALSE(fitsTheHdbFormat(layout));
  layout.end -= 1;
  EXPECT_TRUE(fitsTheHdbFormat(layout));
}

// The counted size of the worked example equals the 343 bytes its image has.
TEST(HdbWriter, TheHdbFileSizeCountsHeaderTablePrefixesAndRecords) {
  const tTestBytes file = twoRecordBook().build();
  tPdbLayout layout = *readPdbLayout(memorySource(file));
  EXPECT_EQ(hdbFileSize(layout), 343u);
  // Records near 2^28 bytes each, as a database just below 4 GiB holds them, pass the 32-bit
  // offsets of the HDB file; the size is counted without wrapping round.
  layout.records.resize(17);
  // Seventeen records: record 0 of 16 bytes at 96, then sixteen of 2^28 − 20 bytes each from 112,
  // each needing four prefix bytes. Adding 92 + 17·16 table bytes, 1 + 16·4 prefix bytes and 16 +
  // 16·(2^28 − 20) record bytes gives 2^32 + 125, which 32 bits would wrap to 125.
  for (std::uint32_t j = 1; j < 17; ++j) {
    layout.records[j].dataOffset = 112 + (j - 1) * ((1u << 28) - 20);
  }
  layout.end = 112 + 16 * ((1u << 28) - 20);
  EXPECT_GT(hdbFileSize(layout), kLargestHdbFile);
  // Taking 200 bytes off the last record brings the total to 2^32 − 75.
  layout.end -= 200;
  EXPECT_LE(hdbFileSize(layout), kLargestHdbFile);
}

// Record sizes 0, 3, 5000, 2^20 and 2^20 + 1 mix empty blobs, prefixes of one to three bytes and
// large records that span copy chunks. Each record is filled from a seed equal to its size cast to
// a byte, so a misplaced prefix or a shifted record shows.
TEST(HdbWriter, ManyRecordsAcrossCopyChunksArriveWithTheirPrefixesInPlace) {
  tPdbBuilder book = twoRecordBook();
  book.records = {docHeader(2, 0, 0, 4096)};
  tTestBytes expectedBlobs;
  for (std::size_t size : {0u, 5000u, 0u, 1u << 20, 3u, (1u << 20) + 1, 0u, 4096u, 0u}) {
    book.records.push_back(patternBytes(size, static_cast<unsigned char>(size)));
    const tRecordLength prefix = encodeRecordLength(static_cast<std::uint32_t>(size));
    expectedBlobs.insert(expectedBlobs.end(), prefix.bytes.begin(),
                         prefix.bytes.begin() + static_cast<std::ptrdiff_t>(prefix.count));
    expectedBlobs.insert(expectedBlobs.end(), book.records.back().begin(),
                         book.records.back().end());
  }
  const tBytes image = converted(book.build());
  // Blobs of records 1 to 9 start behind the header, the ten table entries and blob 0, which is
  // one prefix byte plus the 16-byte record 0.
  const std::size_t laterBlobs = 92 + 16 * book.records.size() + 1 + 16;
  ASSERT_EQ(image.size(), laterBlobs + expectedBlobs.size());
  EXPECT_TRUE(std::equal(expectedBlobs.begin(), expectedBlobs.end(),
                         image.begin() + static_cast<std::ptrdiff_t>(laterBlobs)));
}

// The source is prepared from the whole file, then swapped for a copy one byte shorter; the image
// must be refused rather than written from fewer bytes than the layout promised.
TEST(HdbWriter, ADatabaseThatShrinksWhileItIsCopiedIsNotWrittenWhole) {
  const tTestBytes file = twoRecordBook().build();
  const auto source = prepareHdb(memorySource(file), std::nullopt, "<");
  ASSERT_TRUE(source);
  tHdbSource shrunk = *source;
  const tTestBytes shorter(file.begin(), file.end() - 1);
  shrunk.file = memorySource(shorter);
  EXPECT_FALSE(hdbImageOf(shrunk));
}
