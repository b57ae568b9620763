/*
 * Tests the file layer. openByteSource reads at any offset inside a regular file and refuses reads
 * past its end, missing paths and folders. writeFileReplacing hands a writer a sink and replaces
 * the target only when the writer returns true and the finished file can take its place; otherwise
 * the target stays as it was and no temporary file remains. tTemporaryFile makes distinct hidden
 * files in a given folder that go away when the object is destroyed, unless moveToNewName gave
 * them a free name, and their names fit even where the folder leaves only 10 bytes.
 */
#include "common/fileIo.h"

#include "common/byteSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/scratchDirectory.h"

using FileIo = tScratchDirectory;

namespace {

// The bytes reach the sink in two calls, so the writer must append rather than overwrite. For 5000
// bytes that is 2500 and 2500; for one byte, an empty span and then the byte.
bool replaceWith(const std::string& path, const tTestBytes& bytes) {
  return writeFileReplacing(path, "", [&](const tByteSink& sink) {
    sink(std::span(bytes).first(bytes.size() / 2));
    sink(std::span(bytes).subspan(bytes.size() / 2));
    return true;
  });
}

}  // namespace

TEST_F(FileIo, AByteSourceReadsAnywhereInARegularFileAndNothingBeyondIt) {
  const tTestBytes content = patternBytes(200000);
  writeFile("big.bin", content);
  const auto source = openByteSource("big.bin");
  ASSERT_TRUE(source);
  EXPECT_EQ(source->size, content.size());
  tTestBytes piece(100);
  ASSERT_TRUE(source->readAt(150000, piece));
  EXPECT_TRUE(std::equal(piece.begin(), piece.end(), content.begin() + 150000));
  ASSERT_TRUE(source->readAt(10, piece));
  EXPECT_TRUE(std::equal(piece.begin(), piece.end(), content.begin() + 10));
  // A 100-byte read from 200000 - 99 = 199901 would end at 200001, one byte past the end, so it
  // must fail.
  EXPECT_FALSE(source->readAt(content.size() - 99, piece));

  EXPECT_FALSE(openByteSource("missing.bin"));
  std::filesystem::create_directory("folder.pdb");
  EXPECT_FALSE(openByteSource("folder.pdb"));
}

// The offset ~0ull plus two bytes would wrap around if added naively; the read must still be
// refused.
TEST(MemorySource, RefusesReadsPastItsEnd) {
  const tTestBytes content = {1, 2, 3};
  const tByteSource source = memorySource(content);
  tTestBytes two(2);
  EXPECT_TRUE(source.readAt(1, two));
  EXPECT_EQ(two, (tTestBytes{2, 3}));
  EXPECT_FALSE(source.readAt(2, two));
  EXPECT_FALSE(source.readAt(~0ull, two));
}

TEST_F(FileIo, ReplacesTheTargetOnlyWithACompleteFileAndLeavesNothingElse) {
  writeFile("out.hdb", {1, 2, 3});
  const tTestBytes content = patternBytes(5000);
  ASSERT_TRUE(replaceWith("out.hdb", content));
  EXPECT_EQ(readFile("out.hdb"), content);
  // The listing holds only the target, so the temporary file was moved or removed.
  EXPECT_EQ(listing(), std::vector<std::string>{"out.hdb"});
}

TEST_F(FileIo, WritesBesideAPathInAFolder) {
  std::filesystem::create_directory("sub");
  ASSERT_TRUE(replaceWith("sub/out.hdb", tTestBytes{7}));
  EXPECT_EQ(readFile("sub/out.hdb"), tTestBytes{7});
  // Nothing is left in the current folder: the temporary file was made beside the target inside
  // sub.
  EXPECT_EQ(listing(), std::vector<std::string>{"sub"});
}

TEST_F(FileIo, AFailedReplacementKeepsTheTargetAndRemovesTheTemporaryFile) {
  // A folder standing at the target path makes the replacement fail; the folder and its contents
  // must survive.
  std::filesystem::create_directory("out.hdb");
  writeFile("out.hdb/keep", {9});
  EXPECT_FALSE(replaceWith("out.hdb", tTestBytes{1, 2, 3}));
  EXPECT_EQ(listing(), std::vector<std::string>{"out.hdb"});
  EXPECT_EQ(readFile("out.hdb/keep"), tTestBytes{9});
  // A parent folder that does not exist also fails.
  EXPECT_FALSE(replaceWith("no-such-folder/out.hdb", tTestBytes{1}));
}

TEST_F(FileIo, AWriterThatGivesUpLeavesTheTargetAsItWas) {
  writeFile("out.hdb", {1, 2, 3});
  // The writer has already written 10 bytes when it returns false, yet the target keeps its old
  // content.
  EXPECT_FALSE(writeFileReplacing("out.hdb", "", [](const tByteSink& sink) {
    sink(tTestBytes(10, 0));
    return false;
  }));
  EXPECT_EQ(listing(), std::vector<std::string>{"out.hdb"});
  EXPECT_EQ(readFile("out.hdb"), (tTestBytes{1, 2, 3}));
}

TEST_F(FileIo, TemporaryFilesLeftByKilledRunsNeitherBlockNorAreTouched) {
  std::vector<std::string> expected;
  // 1000 names in the temporary form, for example i = 255 gives ".trevanto-00000000000000ff.tmp".
  // The replacement must find a name of its own and leave every one of them untouched.
  for (unsigned i = 0; i < 1000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, ".trevanto-%016x.tmp", i);
    writeFile(name, {5});
    expected.push_back(name);
  }
  expected.push_back("out.hdb");
  ASSERT_TRUE(replaceWith("out.hdb", tTestBytes{1}));
  EXPECT_EQ(readFile("out.hdb"), tTestBytes{1});
  EXPECT_EQ(readFile(expected.front()), tTestBytes{5});
  EXPECT_EQ(listing(), expected);
}

TEST_F(FileIo, TemporaryFilesAreNewHiddenAndNamedLikeNoBook) {
  std::FILE* first = nullptr;
  std::FILE* second = nullptr;
  const auto firstFile = tTemporaryFile::create("", first);
  const auto secondFile = tTemporaryFile::create("", second);
  ASSERT_TRUE(firstFile && secondFile);
  std::fclose(first);
  std::fclose(second);
  EXPECT_NE(firstFile->path(), secondFile->path());
  for (const std::string& name : {firstFile->path(), secondFile->path()}) {
    EXPECT_EQ(name.front(), '.');
    // No temporary name may contain a book extension in either case, nor "all".
    for (const char* key : {".pdb", ".PDB", ".txt", ".TXT", "all"}) {
      EXPECT_EQ(name.find(key), std::string::npos) << name;
    }
  }
  std::filesystem::create_directory("sub");
  std::FILE* inFolder = nullptr;
  const auto inFolderFile = tTemporaryFile::create("sub/", inFolder);
  ASSERT_TRUE(inFolderFile);
  std::fclose(inFolder);
  EXPECT_EQ(inFolderFile->path().rfind("sub/.trevanto-", 0), 0u);
  // A folder that does not exist yields no temporary file.
  EXPECT_FALSE(tTemporaryFile::create("no-such-folder/", inFolder));
}

TEST_F(FileIo, ATemporaryFileGoesUnlessItTakesANameOfItsOwn) {
  std::FILE* stream = nullptr;
  {
    // Destroying the object at the end of the block removes its file, leaving the directory empty.
    auto dropped = tTemporaryFile::create("", stream);
    ASSERT_TRUE(dropped);
    std::fclose(stream);
    EXPECT_EQ(listing().size(), 1u);
  }
  EXPECT_TRUE(listing().empty());

  writeFile("taken.pdb", {9});
  {
    auto kept = tTemporaryFile::create("", stream);
    ASSERT_TRUE(kept);
    std::fputc(1, stream);
    std::fclose(stream);
    // A taken name is refused with alreadyExists and its file kept. After a successful move,
    // destroying the object no longer removes the file.
    EXPECT_EQ(kept->moveToNewName("taken.pdb"), platform::tCreateResult::alreadyExists);
    EXPECT_EQ(kept->moveToNewName("book.pdb"), platform::tCreateResult::created);
  }
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.pdb", "taken.pdb"}));
  EXPECT_EQ(readFile("book.pdb"), tTestBytes{1});
  EXPECT_EQ(readFile("taken.pdb"), tTestBytes{9});
}

TEST_F(FileIo, TemporaryNamesFitWhereverTheFolderLeavesRoomForAName) {
  // Folders within folders, until a file in the innermost may have a name of 10 bytes at most.
  constexpr std::size_t kRoom = 10;
  std::string folder;
  // Nests folders until longestNameIn reports exactly 10. Each new level is room - 10 - 1 'f'
  // characters, kept between 1 and 100; for example, a room of 15 adds a 4-character folder.
  for (std::size_t room = platform::longestNameIn(folder); room > kRoom;
       room = platform::longestNameIn(folder)) {
    folder += std::string(std::clamp<std::size_t>(room - kRoom - 1, 1, 100), 'f') + "/";
    ASSERT_TRUE(std::filesystem::create_directory(folder)) << folder.size();
  }
  ASSERT_EQ(platform::longestNameIn(folder), kRoom);
  std::FILE* stream = nullptr;
  const auto temporary = tTemporaryFile::create(folder, stream);
  ASSERT_TRUE(temporary);
  std::fclose(stream);
  // The temporary name takes all 10 bytes and still starts with '.'.
  EXPECT_EQ(temporary->path().size(), folder.size() + kRoom);
  EXPECT_EQ(temporary->path()[folder.size()], '.');
  EXPECT_TRUE(exists(temporary->path()));
}
