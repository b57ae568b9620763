/*
 * Tests a ZIP reader by building archives in memory with a test builder, opening them through a
 * memory byte source and reading entries back as text. Each test checks either recovered content
 * or the exact cause string a refused archive or entry reports. Opening comes first; reads go
 * through the opened archive with a size cap, and failures carry a cause plus an unreadable flag
 * that separates disk errors from damaged data.
 */
#include "zip/zipArchive.h"

#include <gtest/gtest.h>

#include "support/memorySource.h"
#include "support/zipBuilder.h"

namespace {

// Holds the optional archive together with the failure that the same open call fills, so a test
// can report the cause when opening fails.
struct tOpenedZip {
  std::optional<tZipArchive> archive;
  tZipFailure failure;
};

tOpenedZip openZip(const tTestBytes& bytes) {
  tOpenedZip opened;
  opened.archive = tZipArchive::open(memorySource(bytes), opened.failure);
  return opened;
}

// The content of the entry `name`, or the failure in brackets.
std::string contentOf(const tZipArchive& archive, const std::string& name,
                      std::uint64_t most = 1 << 20) {
  const tZipEntry* entry = archive.find(name);
  if (!entry) return "[missing]";
  const tZipRead read = archive.read(*entry, most);
  // Brackets keep a failure apart from any content these tests store, which never begins with one.
  if (!read.bytes) return "[" + read.failure.cause + "]";
  return std::string(read.bytes->begin(), read.bytes->end());
}

// Repeats a fixed phrase and cuts it to exactly `count` characters, giving long, compressible
// content.
std::string repeated(std::size_t count) {
  std::string text;
  while (text.size() < count) text += "a line of text that repeats, ";
  text.resize(count);
  return text;
}

}  // namespace

TEST(ZipArchive, EntriesAreReadStoredOrDeflatedWhateverTheirOrder) {
  // When this build cannot inflate, entries are stored instead, so the test still runs.
  const bool inflates = zipInflates();
  tZipBuilder zip;
  zip.entries = {{.name = "b/long.txt", .content = bytesOf(repeated(300000)), .deflate = inflates},
                 {.name = "mimetype", .content = bytesOf("application/epub+zip"), .deflate = false},
                 {.name = "empty", .deflate = inflates},
                 {.name = "é/名前.xhtml", .content = bytesOf("<p/>"), .deflate = false}};
  // The comment holds the end record's signature, so opening only succeeds if the reader does not
  // take that signature inside the comment for the real end record.
  zip.comment = "a comment PK\x05\x06 that looks like an end record";
  const tTestBytes bytes = zip.build();
  const tOpenedZip opened = openZip(bytes);
  ASSERT_TRUE(opened.archive) << opened.failure.cause;
  EXPECT_EQ(opened.archive->entries().size(), 4u);
  EXPECT_EQ(contentOf(*opened.archive, "b/long.txt"), repeated(300000));
  EXPECT_EQ(contentOf(*opened.archive, "mimetype"), "application/epub+zip");
  EXPECT_EQ(contentOf(*opened.archive, "empty"), "");
  EXPECT_EQ(contentOf(*opened.archive, "é/名前.xhtml"), "<p/>");
  EXPECT_EQ(contentOf(*opened.archive, "B/long.txt"), "[missing]");
  // A cap of 299999 is one byte below the entry's 300000, so the read is refused.
  EXPECT_EQ(contentOf(*opened.archive, "b/long.txt", 299999), "[is larger than a document may be]");
}

TEST(ZipArchive, ADamagedEntryIsRefusedWithItsCause) {
  // Most cases below are deflated by default, so without inflation they cannot be built as
  // intended.
  if (!zipInflates()) GTEST_SKIP() << "this build inflates nothing";
  struct tCase {
    const char* what;
    tZipBuilder::tEntry entry;
    const char* failure;
  };
  const tCase cases[] = {
      {"CRC", {.name = "x", .content = bytesOf("text"), .crc = 1234}, "[fails its CRC check]"},
      {"stored CRC",
       {.name = "x", .content = bytesOf("text"), .deflate = false, .crc = 1234},
       "[fails its CRC check]"},
      {"longer",
       {.name = "x", .content = bytesOf("text"), .size = 3},
       "[holds more than its declared size]"},
      {"shorter",
       {.name = "x", .content = bytesOf("text"), .size = 5},
       "[holds less than its declared size]"},
      {"bzip2",
       {.name = "x", .content = bytesOf("text"), .deflate = false, .method = 12},
       "[is compressed by method 12]"},
      {"not deflate",
       {.name = "x", .content = bytesOf("not a deflate stream"), .deflate = false, .method = 8},
       "[is damaged]"},
  };
  for (const tCase& test : cases) {
    tZipBuilder zip;
    // A fresh builder per case puts only the one damaged entry in the archive, named "x".
    zip.entries = {test.entry};
    const tTestBytes bytes = zip.build();
    const tOpenedZip opened = openZip(bytes);
    ASSERT_TRUE(opened.archive) << test.what;
    EXPECT_EQ(contentOf(*opened.archive, "x"), test.failure) << test.what;
  }
}

TEST(ZipArchive, WhatIsNoArchiveThisReaderTakesSaysWhy) {
  tZipBuilder encrypted;
  encrypted.entries = {{.name = "x", .content = bytesOf("secret"), .deflate = false, .flags = 1}};
  tZipBuilder zip64;
  zip64.entries = {{.name = "x", .content = bytesOf("text"), .deflate = false}};
  // Adds a ZIP64 locator, which opening must refuse by name.
  zip64.zip64Locator = true;
  struct tCase {
    const char* what;
    tTestBytes bytes;
    const char* failure;
  };
  const tCase cases[] = {
      {"empty", {}, "it is not a ZIP archive"},
      {"text", bytesOf("just some text that is long enough to hold an end record"),
       "it is not a ZIP archive"},
      {"encrypted", encrypted.build(), "it holds an encrypted entry"},
      {"ZIP64", zip64.build(), "it is a ZIP64 archive"},
  };
  for (const tCase& test : cases) {
    const tOpenedZip opened = openZip(test.bytes);
    EXPECT_FALSE(opened.archive) << test.what;
    EXPECT_EQ(opened.failure.cause, test.failure) << test.what;
  }
}

TEST(ZipArchive, AFileThatCannotBeReadIsTheDisksFailureNotTheArchives) {
  tZipBuilder zip;
  zip.entries = {{.name = "a", .content = bytesOf("text"), .deflate = false}};
  const tTestBytes bytes = zip.build();
  // The real in-memory reader that both failing sources below wrap.
  const tByteSource whole = memorySource(bytes);
  // Every read fails, as a disk's can; then only the entry's data does.
  const tByteSource failing{whole.size,
                            [](std::uint64_t, std::span<unsigned char>) { return false; }};
  tZipFailure failure;
  EXPECT_FALSE(tZipArchive::open(failing, failure));
  // The flag marks a failed read rather than a malformed archive.
  EXPECT_TRUE(failure.unreadable);
  const tByteSource dataFails{whole.size, [&](std::uint64_t offset, std::span<unsigned char> out) {
                                // Offset 31 is the ZIP local header's 30 fixed bytes plus the
                                // one-byte name "a", where the entry's data begins; every other
                                // read passes through, so opening still succeeds.
                                return offset != 30 + 1 && whole.readAt(offset, out);
                              }};
  const auto archive = tZipArchive::open(dataFails, failure);
  ASSERT_TRUE(archive);
  const tZipRead read = archive->read(archive->entries().front(), 100);
  EXPECT_FALSE(read.bytes);
  EXPECT_TRUE(read.failure.unreadable);
  tZipBuilder damaged;
  damaged.entries = {{.name = "a", .content = bytesOf("text"), .deflate = false, .crc = 1}};
  const tTestBytes damagedBytes = damaged.build();
  const auto damagedArchive = tZipArchive::open(memorySource(damagedBytes), failure);
  ASSERT_TRUE(damagedArchive);
  // A CRC mismatch is the archive's fault, so unreadable must stay false.
  EXPECT_FALSE(damagedArchive->read(damagedArchive->entries().front(), 100).failure.unreadable);
}

TEST(ZipArchive, ATruncatedArchiveIsRefusedAtEveryLengthAndNothingIsReadPastIt) {
  tZipBuilder zip;
  zip.entries = {{.name = "mimetype", .content = bytesOf("application/epub+zip"), .deflate = false},
                 {.name = "a.xhtml", .content = bytesOf("<p>one</p>"), .deflate = false}};
  const tTestBytes whole = zip.build();
  // Every proper prefix, from no bytes to all but the last, is opened.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const tTestBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    const tOpenedZip opened = openZip(cut);
    if (!opened.archive) continue;
    // Only a cut inside the last comment-free bytes could still end in a record: none may give
    // an entry's content that is not whole.
    for (const tZipEntry& entry : opened.archive->entries()) {
      const tZipRead read = opened.archive->read(entry, 1 << 20);
      // Whatever archive a prefix still yields, no entry of it may read successfully.
      EXPECT_FALSE(read.bytes) << length;
    }
  }
}

// Assuming each central header holds only its 46 fixed bytes and the name, 65535 × 246 =
// 16,121,610 bytes fit under 16 MiB (16,777,216), while 65535 × 296 = 19,398,360 do not.
TEST(ZipArchive, TheCentralDirectoryHasItsLimits) {
  // As many entries as the end record counts, their directory within 16 MiB, and then past it.
  for (const std::size_t nameLength : {200u, 250u}) {
    tZipBuilder many;
    // 65535 is the most entries the end record's 16-bit count can hold.
    for (std::size_t i = 0; i < 65535; ++i) {
      std::string name = std::to_string(i);
      // Padding with 'n' fixes every name's length while the leading number keeps names distinct.
      name.resize(nameLength, 'n');
      many.entries.push_back({.name = name, .deflate = false});
    }
    const tTestBytes bytes = many.build();
    const tOpenedZip opened = openZip(bytes);
    if (nameLength == 200) {
      ASSERT_TRUE(opened.archive) << opened.failure.cause;
      EXPECT_EQ(opened.archive->entries().size(), 65535u);
      // The last entry keeps the builder's order, so its name starts with the highest index.
      EXPECT_EQ(opened.archive->entries().back().name.substr(0, 5), "65534");
    } else {
      EXPECT_EQ(opened.failure.cause, "its central directory is larger than 16 MiB");
    }
  }
}
