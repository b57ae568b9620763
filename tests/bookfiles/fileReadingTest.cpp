/*
 * Checks the byte source over a disk file. It reads any span lying wholly inside the file and
 * refuses one that runs past the end. When a file cannot be opened it gives an outcome, with a
 * reason in words only for a file that is there but refused. Names are relative, within the
 * scratch directory the fixture supplies.
 */
#include "bookfiles/fileReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/scratchDirectory.h"

using FileReading = tScratchDirectory;

TEST_F(FileReading, AByteSourceReadsAnywhereInARegularFileAndNothingBeyondIt) {
  const tTestBytes content = patternBytes(200000);
  writeFile("big.bin", content);
  const auto source = openByteSource("big.bin").source;
  ASSERT_TRUE(source);
  EXPECT_EQ(source->size, content.size());
  tTestBytes piece(100);
  ASSERT_TRUE(source->readAt(150000, piece));
  EXPECT_TRUE(std::equal(piece.begin(), piece.end(), content.begin() + 150000));
  ASSERT_TRUE(source->readAt(10, piece));
  EXPECT_TRUE(std::equal(piece.begin(), piece.end(), content.begin() + 10));
  // The piece is 100 bytes, so starting at 200000 - 99 it would need one byte past the end, and
  // the whole read fails.
  EXPECT_FALSE(source->readAt(content.size() - 99, piece));
}

TEST_F(FileReading, AFileThatCannotBeReadSaysWhy) {
  std::filesystem::create_directory("folder.pdb");
  writeFile("locked.pdb", {1});
  std::filesystem::permissions("locked.pdb", std::filesystem::perms::none);
  // Where permissions do not bind this process, as for a superuser, the locked file opens, so its
  // expected outcome follows from this probe.
  const bool superuser = openByteSource("locked.pdb").source.has_value();
  struct tCase {
    const char* name;
    tOutcome outcome;
  };
  const tCase cases[] = {{"missing.bin", tOutcome::missing},
                         {"folder.pdb/missing.bin", tOutcome::missing},
                         {"folder.pdb", tOutcome::notRegular},
                         {"locked.pdb", superuser ? tOutcome::done : tOutcome::cannotOpen}};
  for (const auto& test : cases) {
    const tOpenedSource opened = openByteSource(test.name);
    EXPECT_EQ(opened.source.has_value(), test.outcome == tOutcome::done) << test.name;
    EXPECT_EQ(opened.failure.outcome, test.outcome) << test.name;
    // Only cannotOpen carries a reason; missing and notRegular are told by the outcome alone.
    EXPECT_EQ(opened.failure.reason.empty(), test.outcome != tOutcome::cannotOpen) << test.name;
  }
  std::filesystem::permissions("locked.pdb", std::filesystem::perms::owner_all);
}
