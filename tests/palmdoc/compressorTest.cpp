/*
 * Tests the block compressor by compressing one block at a time with the fastest search and
 * checking the bytes of the record it leaves. The shared path is `compressed`: it builds a block
 * from the text, expects the compressor's return value to equal the block's length field, and
 * copies the block's content out. The helpers build the inputs: runs of counting bytes, the ten
 * digits three times, and texts whose only earlier "XYZ" lies a chosen distance back. The checks
 * cover hand-worked records, the 2047-byte reach, the farthest-occurrence choice, the growth bound
 * and a decoder round trip.
 */
#include "palmdoc/compressor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/palmDocDecoder.h"
#include "support/textSamples.h"

namespace {

tTestBytes bytesOf(const std::string& text) {
  return tTestBytes(text.begin(), text.end());
}

tTestBytes compressed(const tTestBytes& text) {
  tBuf block = blockOf(text);
  EXPECT_EQ(compressBlockWith(block, fastestSearch()), block.length);
  const auto content = contentOf(block);
  return tTestBytes(content.begin(), content.end());
}

// The largest record a block of `n` bytes may give is n plus n/2 rounded up. For example, n = 4096
// gives 6144, and n = 1 gives 2, which is what a single 0xE9 takes as {0x01, 0xE9}.
std::size_t sizeBound(std::size_t n) {
  return n + (n + 1) / 2;
}

tTestBytes digitsThreeTimes() {
  std::string digits;
  for (int i = 0; i < 3; ++i) digits += "0123456789";
  return bytesOf(digits);
}

tTestBytes bytesFrom(unsigned char first, std::size_t count) {
  tTestBytes bytes(count);
  // The cast wraps the sum modulo 256, so a run that starts near 0xFF continues from 0x00.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(first + i);
  return bytes;
}

// "XYZ", then bytes without a repeated three-byte sequence, then "XYZ!" again so that the only
// earlier occurrence of "XYZ" starts `distance` bytes back.
tTestBytes repeatAt(std::size_t distance) {
  tTestBytes text = bytesOf("XYZ");
  // The filler is `distance - 3` bytes long, so the second "XYZ" starts exactly `distance` bytes
  // after the first, which begins at 0.
  const tTestBytes filler = withoutRepeatedTriples(distance - 3, {{'a', 'w'}}, 7);
  text.insert(text.end(), filler.begin(), filler.end());
  const tTestBytes end = bytesOf("XYZ!");
  text.insert(text.end(), end.begin(), end.end());
  return text;
}

}  // namespace

TEST(CompressBlock, TokensAreExactlyTheOnesOfTheRecordFormat) {
  struct tCase {
    const char* what;
    tTestBytes text;
    tTestBytes record;
  };
  // Worked examples: a space before 0x40..0x7F becomes that byte XOR 0x80 (" @" gives 0xC0), and
  // other bytes after a space stay literal. Bytes 0x01..0x08 and 0x80..0xFF go behind a count
  // prefix of at most 8. A reference word is 0x8000 | distance << 3 | (length - 3), so "digits
  // three times" gives 0x8057 (distance 10, length 10), then 0x80A6 (distance 20, length 9), then
  // one literal.
  const tCase cases[] = {
      {"empty", {}, {}},
      {"one letter", bytesOf("a"), {0x61}},
      {"one space", bytesOf(" "), {0x20}},
      {"one high byte", {0xE9}, {0x01, 0xE9}},
      {"space pair", bytesOf("a b"), {0x61, 0xE2}},
      {"two spaces", bytesOf("  "), {0x20, 0x20}},
      {"two spaces before a letter", bytesOf("a  b"), {0x61, 0x20, 0x20, 0x62}},
      {"three spaces before a letter", bytesOf("a   b"), {0x61, 0x20, 0x20, 0xE2}},
      {"space before 3F", bytesOf(" ?"), {0x20, 0x3F}},
      {"space before 00", {0x20, 0x00}, {0x20, 0x00}},
      {"space before E9", {0x20, 0xE9}, {0x20, 0x01, 0xE9}},
      {"space before 40", bytesOf(" @"), {0xC0}},
      {"space before 7F", {0x20, 0x7F}, {0xFF}},
      {"aaaa", bytesOf("aaaa"), {0x61, 0x61, 0x61, 0x61}},
      {"aaaaa", bytesOf("aaaaa"), {0x61, 0x80, 0x08, 0x61}},
      {"12 a", tTestBytes(12, 'a'), {0x61, 0x80, 0x0F, 0x61}},
      {"13 a", tTestBytes(13, 'a'), {0x61, 0x80, 0x0F, 0x61, 0x61}},
      {"23 a", tTestBytes(23, 'a'), {0x61, 0x80, 0x0F, 0x80, 0x5F, 0x61, 0x61}},
      {"four spaces", bytesOf("    "), {0x20, 0x20, 0x20, 0x20}},
      {"five spaces", bytesOf("     "), {0x20, 0x80, 0x08, 0x20}},
      {"abcabc", bytesOf("abcabc"), bytesOf("abcabc")},
      {"abcabcX", bytesOf("abcabcX"), {0x61, 0x62, 0x63, 0x80, 0x18, 0x58}},
      {"digits three times",
       digitsThreeTimes(),
       {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x80, 0x57, 0x80, 0xA6, 0x39}},
      {"hello hello",
       bytesOf("hello hello"),
       {0x68, 0x65, 0x6C, 0x6C, 0x6F, 0x20, 0x80, 0x31, 0x6F}},
      {"E9 E9", {0xE9, 0xE9}, {0x02, 0xE9, 0xE9}},
      {"E9 61 E9", {0xE9, 0x61, 0xE9}, {0x01, 0xE9, 0x61, 0x01, 0xE9}},
      {"80 to 89",
       bytesFrom(0x80, 10),
       {0x08, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x02, 0x88, 0x89}},
      {"nine 80", tTestBytes(9, 0x80), {0x01, 0x80, 0x80, 0x0C, 0x01, 0x80}},
      {"raw bytes 01 to 08", {0x01, 0x08, 0x00}, {0x02, 0x01, 0x08, 0x00}},
  };
  // Each mismatch is reported with its case's `what`, so one failing case does not hide the
  // others.
  for (const auto& test : cases) EXPECT_EQ(compressed(test.text), test.record) << test.what;
}

TEST(CompressBlock, BackReferencesReachExactly2047BytesBack) {
  const tTestBytes within = compressed(repeatAt(2047));
  ASSERT_GE(within.size(), 3u);
  // 0xBFF8 is 0x8000 | 2047 << 3 | 0, which is distance 2047 and length 3, followed by the literal
  // '!'. One byte farther, "XYZ!" stays literal.
  EXPECT_EQ(tTestBytes(within.end() - 3, within.end()), (tTestBytes{0xBF, 0xF8, 0x21}));
  const tTestBytes beyond = compressed(repeatAt(2048));
  EXPECT_EQ(tTestBytes(beyond.end() - 4, beyond.end()), bytesOf("XYZ!"));
}

TEST(CompressBlock, AFullBlockOfOneLetterTakesTheFarthestOccurrences) {
  const tTestBytes record = compressed(tTestBytes(4096, 'a'));
  // 822 bytes are one leading literal, 410 two-byte references and one trailing literal. They
  // cover 1 + 409 × 10 + 4 + 1 = 4096 bytes.
  ASSERT_EQ(record.size(), 822u);
  EXPECT_EQ(record.front(), 0x61);
  EXPECT_EQ(record.back(), 0x61);
  for (std::size_t k = 0; k < 409; ++k) {
    // Reference k starts at 1 + 10k and reaches back to position 0, the farthest occurrence, until
    // the 2047 cap. For example, k = 1 gives distance 11 and word 0x805F.
    const std::size_t distance = std::min<std::size_t>(1 + 10 * k, 2047);
    const std::size_t word = 0x8000 + distance * 8 + 7;
    EXPECT_EQ(record[1 + 2 * k], word >> 8) << "reference " << k;
    EXPECT_EQ(record[2 + 2 * k], word & 0xFF) << "reference " << k;
  }
  EXPECT_EQ(record[820] & 7, 1);  // the last reference is 4 bytes long
}

TEST(CompressBlock, RecordsNeverGrowBeyondHalfAgainTheirBlock) {
  const tTestBytes alternating = withoutRepeatedTriples(4096, {{0x80, 0xFF}, {0x21, 0x7F}}, 3);
  // 6144 is 4096 × 1.5, the bound exactly. The numbers fit a one-byte prefix before each high
  // byte: 2048 × 2 + 2048.
  EXPECT_EQ(compressed(alternating).size(), 6144u);
  const tTestBytes high = withoutRepeatedTriples(4096, {{0x80, 0xFF}}, 5);
  // 4608 is 4096 + 512, which fits one count prefix per eight high bytes.
  EXPECT_EQ(compressed(high).size(), 4608u);
}

TEST(CompressBlock, EveryRecordDecodesToItsBlockWithinTheSizeBound) {
  std::vector<std::size_t> lengths;
  // The loop takes every length from 0 to 69, then steps of 67 from 70 up to 4096 at most.
  for (std::size_t length = 0; length <= 4096; length += length < 70 ? 1 : 67) {
    lengths.push_back(length);
  }
  // Thirty more full blocks are added, each drawing samples from a different seed `i`.
  lengths.insert(lengths.end(), 30, 4096);
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    for (const auto& sample : textSamples(lengths[i], static_cast<std::uint32_t>(i))) {
      const tTestBytes record = compressed(sample.bytes);
      EXPECT_LE(record.size(), sizeBound(sample.bytes.size())) << sample.kind << ", " << i;
      EXPECT_EQ(decodePalmDoc(record), sample.bytes) << sample.kind << ", " << i;
    }
  }
}
