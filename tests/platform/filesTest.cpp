/*
 * Tests the platform layer's file queries inside a scratch directory. These are whether a name is
 * taken, file identities and stamps, opening only regular files, write permission, and pattern
 * matching. Name parsing is also covered: where the last name starts and which paths are full.
 * Symlinks and named pipes are checked only on non-Windows hosts, and the path cases differ per
 * platform.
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

using Files = tScratchDirectory;

TEST_F(Files, WhatANameNamesIsToldWithoutOpeningIt) {
  writeFile("book.pdb", {1});
  std::filesystem::create_directory("folder.pdb");
  EXPECT_TRUE(platform::nameIsTaken("book.pdb"));
  EXPECT_TRUE(platform::nameIsTaken("folder.pdb"));
  EXPECT_FALSE(platform::nameIsTaken("gone.pdb"));
  // Two spellings of one file, one through "folder.pdb/..", share an id. A folder has an id
  // distinct from the file's.
  EXPECT_EQ(platform::fileIdOf("book.pdb"), platform::fileIdOf("folder.pdb/../book.pdb"));
  EXPECT_NE(platform::fileIdOf("book.pdb"), platform::fileIdOf("folder.pdb"));
#ifndef _WIN32
  std::filesystem::create_symlink("gone.pdb", "dangling.pdb");
  // A link whose target is missing still takes its name.
  EXPECT_TRUE(platform::nameIsTaken("dangling.pdb"));
  ASSERT_EQ(mkfifo("pipe.pdb", 0600), 0);
  const platform::tOpened pipe = platform::openRegularFile("pipe.pdb");
  // A pipe is reported as not regular and no stream is handed back.
  EXPECT_EQ(pipe.kind, platform::tOpened::tKind::notRegular);
  EXPECT_EQ(pipe.stream, nullptr);
#endif
  // A pattern stands for regular files alone: not the folder, the dangling link or the pipe.
  EXPECT_EQ(platform::filesMatching("*.pdb").names, std::vector<std::string>{"book.pdb"});
}

TEST_F(Files, AWriteProtectedFileIsToldApart) {
  writeFile("open.hdb", {1});
  writeFile("closed.hdb", {1});
  std::filesystem::create_directory("folder.hdb");
  std::filesystem::permissions("closed.hdb", std::filesystem::perms::owner_read);
  EXPECT_TRUE(platform::mayWrite("open.hdb"));
  // A missing name and a folder both report true; only the read-only file is refused.
  EXPECT_TRUE(platform::mayWrite("gone.hdb"));
  EXPECT_TRUE(platform::mayWrite("folder.hdb"));
#ifdef _WIN32
  EXPECT_FALSE(platform::mayWrite("closed.hdb"));
#else
  // The superuser may write any file.
  EXPECT_EQ(platform::mayWrite("closed.hdb"), geteuid() == 0);
#endif
  // Owner permissions are given back before the fixture ends.
  std::filesystem::permissions("closed.hdb", std::filesystem::perms::owner_all);
}

TEST_F(Files, AStampFollowsItsFileWhateverBecomesOfItsNameAndNoOtherFileHasIt) {
  writeFile("book.hdb", {1});
  // A stamp pairs the file's id with its modified time, as the next two checks show.
  const auto stamp = platform::fileStampOf("book.hdb");
  ASSERT_TRUE(stamp);
  EXPECT_EQ(platform::fileIdOf("book.hdb"), stamp->id);
  EXPECT_EQ(platform::modifiedTimeOf("book.hdb"), stamp->modified);
  std::filesystem::rename("book.hdb", "old.hdb");
  // A rename keeps both parts of the stamp.
  EXPECT_EQ(platform::fileStampOf("old.hdb"), stamp);
  // The file removed, a new one may take its identity, but not its stamp: it is written later.
  std::filesystem::remove("old.hdb");
  writeFile("book.hdb", {2});
  EXPECT_NE(platform::fileStampOf("book.hdb"), stamp);
  // A missing file has no stamp.
  EXPECT_FALSE(platform::fileStampOf("gone.hdb"));
}

TEST_F(Files, APatternMatchesRegularFilesInTheFolderItNames) {
  std::filesystem::create_directory("sub");
  for (const char* name : {"b.pdb", "a.pdb", "notes.txt", "sub/c.pdb", "sub/d.txt"}) {
    writeFile(name, {1});
  }
  std::filesystem::create_directory("folder.pdb");
  // "b.pdb" was written first, yet the names come back sorted. Folders and names in "sub" are left
  // out.
  EXPECT_EQ(platform::filesMatching("*.pdb").names, (std::vector<std::string>{"a.pdb", "b.pdb"}));
  EXPECT_EQ(platform::filesMatching("?.pdb").names, (std::vector<std::string>{"a.pdb", "b.pdb"}));
  // A folder part in the pattern is kept in each returned name.
  EXPECT_EQ(platform::filesMatching("sub/*.txt").names, std::vector<std::string>{"sub/d.txt"});
  const platform::tMatches none = platform::filesMatching("none*.pdb");
  EXPECT_TRUE(none.names.empty());
  // A pattern that matches nothing is not reported as unreadable.
  EXPECT_FALSE(none.unreadable);
  // A folder that does not exist gives no names.
  EXPECT_TRUE(platform::filesMatching("gone/*.pdb").names.empty());
}

TEST(Names, TheLastNameStartsBehindTheFolders) {
  EXPECT_EQ(platform::startOfLastName("book.pdb"), 0u);
  EXPECT_EQ(platform::startOfLastName("books/book.pdb"), 6u);
  EXPECT_EQ(platform::startOfLastName("/book.pdb"), 1u);
#ifdef _WIN32
  EXPECT_EQ(platform::startOfLastName("books\\book.pdb"), 6u);
  // "D:book.pdb" is relative to drive D, so its last name starts behind the colon.
  EXPECT_EQ(platform::startOfLastName("D:book.pdb"), 2u);
  EXPECT_EQ(platform::startOfLastName("D:\\book.pdb"), 3u);
#else
  // Off Windows, a backslash and a colon are ordinary characters within a name.
  EXPECT_EQ(platform::startOfLastName("books\\book.pdb"), 0u);
  EXPECT_EQ(platform::startOfLastName("D:book.pdb"), 0u);
#endif
}

TEST(Names, AFullPathNamesItsFileFromTheTopOfAFileSystem) {
  struct tCase {
    const char* path;
    bool full;
  };
#ifdef _WIN32
  // Only a drive letter with a separator, or a double-backslash server name, is full. "C:a.txt"
  // and "\a.txt" still depend on the current drive or folder, and "1:" is not a drive.
  const tCase cases[] = {
      {"C:\\books\\a.txt", true}, {"c:/a.txt", true},  {"\\\\server\\a.txt", true},
      {"C:a.txt", false},         {"\\a.txt", false},  {"books\\a.txt", false},
      {"a.txt", false},           {"1:\\a.txt", false}};
#else
  // Any path starting with '/' is full, including "//a.txt".
  const tCase cases[] = {{"/home/a.txt", true},
                         {"//a.txt", true},
                         {"books/a.txt", false},
                         {"C:\\a.txt", false},
                         {"a.txt", false}};
#endif
  for (const auto& test : cases) EXPECT_EQ(platform::isFullPath(test.path), test.full) << test.path;
}
