/*
 * Tests the platform operations that give a finished file its final name, on files made with
 * `writeFile` and `fopen` in a scratch directory. `moveToNewName` refuses a name held by a file or
 * a folder and leaves both sides unchanged. It reports a failure rather than a clash for a missing
 * source. `replaceFile` swaps in the new file's whole content and removes its old name, and
 * `createNewFile` creates only where no file exists, hiding the file when asked.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

#include "support/scratchDirectory.h"

using Platform = tScratchDirectory;

TEST_F(Platform, AMoveToANewNameNeverReplacesAFile) {
  writeFile("complete.tmp", {1, 2});
  writeFile("taken.pdb", {9});
  EXPECT_EQ(platform::moveToNewName("complete.tmp", "taken.pdb"),
            platform::tCreateResult::alreadyExists);
  // After a refusal the target keeps its byte and the source is still whole.
  EXPECT_EQ(readFile("taken.pdb"), tTestBytes{9});
  EXPECT_EQ(readFile("complete.tmp"), (tTestBytes{1, 2}));

  std::filesystem::create_directory("folder.pdb");
  EXPECT_EQ(platform::moveToNewName("complete.tmp", "folder.pdb"),
            platform::tCreateResult::alreadyExists);

  EXPECT_EQ(platform::moveToNewName("complete.tmp", "book.pdb"), platform::tCreateResult::created);
  EXPECT_EQ(readFile("book.pdb"), (tTestBytes{1, 2}));
  // After a successful move, "complete.tmp" no longer exists.
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.pdb", "folder.pdb", "taken.pdb"}));

  // A missing source is `failed`, not `alreadyExists`, even though the target name is free.
  EXPECT_EQ(platform::moveToNewName("gone.tmp", "other.pdb"), platform::tCreateResult::failed);
}

TEST_F(Platform, AReplacementTakesTheNewFileWhole) {
  writeFile("new.tmp", {1, 2, 3});
  writeFile("book.hdb", {7});
  // A byte is appended and synced before the replacement, so the replacement must carry what was
  // written last.
  std::FILE* stream = std::fopen("new.tmp", "ab");
  ASSERT_NE(stream, nullptr);
  std::fputc(4, stream);
  EXPECT_TRUE(platform::syncToDisk(stream));
  std::fclose(stream);
  EXPECT_TRUE(platform::replaceFile("new.tmp", "book.hdb"));
  EXPECT_EQ(readFile("book.hdb"), (tTestBytes{1, 2, 3, 4}));
  // The replacement leaves only the target's name behind.
  EXPECT_EQ(listing(), std::vector<std::string>{"book.hdb"});
  EXPECT_FALSE(platform::replaceFile("gone.tmp", "book.hdb"));
}

TEST_F(Platform, ANewFileIsCreatedOnlyWhereNoneIsAndHiddenWhenAsked) {
  writeFile("taken.tmp", {9});
  std::FILE* stream = nullptr;
  EXPECT_EQ(platform::createNewFile("taken.tmp", stream), platform::tCreateResult::alreadyExists);
  EXPECT_EQ(readFile("taken.tmp"), tTestBytes{9});
  // The third argument asks for a hidden file.
  ASSERT_EQ(platform::createNewFile(".hidden.tmp", stream, true), platform::tCreateResult::created);
  std::fclose(stream);
#ifdef _WIN32
  // A leading dot hides nothing on Windows: the attribute does, until the file takes a name.
  EXPECT_NE(GetFileAttributesA(".hidden.tmp") & FILE_ATTRIBUTE_HIDDEN, 0u);
  ASSERT_TRUE(platform::replaceFile(".hidden.tmp", "book.hdb"));
  EXPECT_EQ(GetFileAttributesA("book.hdb") & FILE_ATTRIBUTE_HIDDEN, 0u);
#endif
}
