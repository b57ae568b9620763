/*
 * Runs the same move and replacement checks on files made by `createTemporaryFile` that
 * `platformTest` runs on plain files. It also checks that a temporary file refuses an existing
 * name and that `removeTemporaryFile` deletes one. `writeTemporaryFile` creates, fills, syncs and
 * closes each file before the operation under test, so the move or replacement always sees
 * finished content. On Windows the hidden attribute must be set on creation and dropped once the
 * file takes its final name.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "support/scratchDirectory.h"

using TemporaryFiles = tScratchDirectory;

namespace {

// A temporary file holding `bytes`, closed.
void writeTemporaryFile(const std::string& path, const tTestBytes& bytes) {
  const platform::tNewFile created = platform::createTemporaryFile(path);
  // An ASSERT in a void helper returns from the helper only. The test goes on, and its later
  // checks fail on the missing file.
  ASSERT_EQ(created.result, platform::tCreateResult::created);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), created.stream);
  // The content is synced to disk before the stream closes.
  EXPECT_TRUE(platform::syncToDisk(created.stream));
  std::fclose(created.stream);
}

}  // namespace

TEST_F(TemporaryFiles, AMoveToANewNameNeverReplacesAFile) {
  writeTemporaryFile("complete.tmp", {1, 2});
  writeFile("taken.pdb", {9});
  EXPECT_EQ(platform::moveToNewName("complete.tmp", "taken.pdb"),
            platform::tCreateResult::alreadyExists);
  EXPECT_EQ(readFile("taken.pdb"), tTestBytes{9});
  EXPECT_EQ(readFile("complete.tmp"), (tTestBytes{1, 2}));

  std::filesystem::create_directory("folder.pdb");
  EXPECT_EQ(platform::moveToNewName("complete.tmp", "folder.pdb"),
            platform::tCreateResult::alreadyExists);

  EXPECT_EQ(platform::moveToNewName("complete.tmp", "book.pdb"), platform::tCreateResult::created);
  EXPECT_EQ(readFile("book.pdb"), (tTestBytes{1, 2}));
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.pdb", "folder.pdb", "taken.pdb"}));

  EXPECT_EQ(platform::moveToNewName("gone.tmp", "other.pdb"), platform::tCreateResult::failed);
}

TEST_F(TemporaryFiles, AReplacementTakesTheNewFileWhole) {
  writeTemporaryFile("new.tmp", {1, 2, 3});
  writeFile("book.hdb", {7});
  EXPECT_TRUE(platform::replaceFile("new.tmp", "book.hdb"));
  EXPECT_EQ(readFile("book.hdb"), (tTestBytes{1, 2, 3}));
  EXPECT_EQ(listing(), std::vector<std::string>{"book.hdb"});
  EXPECT_FALSE(platform::replaceFile("gone.tmp", "book.hdb"));
}

TEST_F(TemporaryFiles, ATemporaryFileIsNewHiddenAndRemovable) {
  writeFile("taken.tmp", {9});
  EXPECT_EQ(platform::createTemporaryFile("taken.tmp").result,
            platform::tCreateResult::alreadyExists);
  EXPECT_EQ(readFile("taken.tmp"), tTestBytes{9});
  // The file is created with a leading-dot name and no content.
  writeTemporaryFile(".hidden.tmp", {});
#ifdef _WIN32
  // A leading dot hides nothing on Windows: the attribute does, until the file takes a name.
  EXPECT_NE(GetFileAttributesA(".hidden.tmp") & FILE_ATTRIBUTE_HIDDEN, 0u);
  ASSERT_TRUE(platform::replaceFile(".hidden.tmp", "book.hdb"));
  EXPECT_EQ(GetFileAttributesA("book.hdb") & FILE_ATTRIBUTE_HIDDEN, 0u);
#endif
  writeTemporaryFile("gone.tmp", {1});
  // The file is written and closed first, so removal deals with a finished temporary file.
  platform::removeTemporaryFile("gone.tmp");
  EXPECT_FALSE(exists("gone.tmp"));
}
