#include "platform/platform.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratchDirectory.h"

using Platform = tScratchDirectory;

TEST_F(Platform, AMoveToANewNameNeverReplacesAFile) {
  writeFile("complete.tmp", {1, 2});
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

TEST_F(Platform, AReplacementTakesTheNewFileWhole) {
  writeFile("new.tmp", {1, 2, 3});
  writeFile("book.hdb", {7});
  std::FILE* stream = std::fopen("new.tmp", "ab");
  ASSERT_NE(stream, nullptr);
  std::fputc(4, stream);
  EXPECT_TRUE(platform::syncToDisk(stream));
  std::fclose(stream);
  EXPECT_TRUE(platform::replaceFile("new.tmp", "book.hdb"));
  EXPECT_EQ(readFile("book.hdb"), (tTestBytes{1, 2, 3, 4}));
  EXPECT_EQ(listing(), std::vector<std::string>{"book.hdb"});
  EXPECT_FALSE(platform::replaceFile("gone.tmp", "book.hdb"));
}
