/*
 * Checks writing a file over a path through a temporary file beside it. The writer callback fills
 * the temporary file through a sink. The target takes the new content only when the writer
 * succeeds and the path still holds the file whose id the caller found, or is still free. A second
 * callback judges a file found there after all. Commit groups hold finished temporary files until
 * commit gives each its name, and further tests cover the naming, removal and length of temporary
 * files.
 */
#include "bookfiles/fileWriting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/scratchDirectory.h"

using FileWriting = tScratchDirectory;

namespace {

// The judgement `outcome`, as a refusal of a file found where the output goes.
std::optional<tStepResult> refusalOf(std::optional<tOutcome> outcome) {
  // An empty judgement leaves the verdict to writeFileOver, which in the cases below refuses an
  // arrived file as arrived.
  if (!outcome) return std::nullopt;
  // The reason stays empty; of a refusal only the outcome is checked.
  return tStepResult{*outcome, {}};
}

// Writes `bytes` over `path`, as the caller found it there or found it free, with `refusal` the
// judgement of another file found there after all.
tWritten writeOver(const std::string& path, const tTestBytes& bytes, bool found = true,
                   std::optional<tOutcome> refusal = std::nullopt) {
  // With `found`, the file's current id is what the write must still find at the path; without it
  // the path must still be free.
  return writeFileOver(
      path, "", found ? platform::fileIdOf(path) : std::nullopt,
      [&](const tByteSink& sink) {
        // Two calls split at the middle show content arriving in pieces and kept in order: 5000
        // bytes go as 2500 and 2500.
        sink(std::span(bytes).first(bytes.size() / 2));
        sink(std::span(bytes).subspan(bytes.size() / 2));
        return true;
      },
      [&] { return refusalOf(refusal); });
}

bool replaceWith(const std::string& path, const tTestBytes& bytes) {
  // True only when the target was replaced; any refusal or failure gives false.
  return writeOver(path, bytes).result.outcome == tOutcome::done;
}

// A temporary file of the current directory, closed at once.
std::optional<tTemporaryFile> emptyTemporaryFile(std::string_view folder = "") {
  // The stream is closed at once, leaving only the file, which is removed when it goes out of
  // scope unless it took a name.
  auto created = tTemporaryFile::create(folder);
  if (!created) return std::nullopt;
  created->stream.reset();
  return std::move(created->file);
}

}  // namespace

TEST_F(FileWriting, ReplacesTheTargetOnlyWithACompleteFileAndLeavesNothingElse) {
  writeFile("out.hdb", {1, 2, 3});
  const tTestBytes content = patternBytes(5000);
  ASSERT_TRUE(replaceWith("out.hdb", content));
  EXPECT_EQ(readFile("out.hdb"), content);
  // No temporary file is left beside the target.
  EXPECT_EQ(listing(), std::vector<std::string>{"out.hdb"});
}

TEST_F(FileWriting, WritesBesideAPathInAFolder) {
  std::filesystem::create_directory("sub");
  ASSERT_TRUE(replaceWith("sub/out.hdb", tTestBytes{7}));
  EXPECT_EQ(readFile("sub/out.hdb"), tTestBytes{7});
  // Nothing but the folder is left in the current directory.
  EXPECT_EQ(listing(), std::vector<std::string>{"sub"});
}

TEST_F(FileWriting, AFailedReplacementKeepsTheTargetAndRemovesTheTemporaryFile) {
  // A directory in the target's place cannot be replaced by a file, and its content must survive
  // the attempt.
  std::filesystem::create_directory("out.hdb");
  writeFile("out.hdb/keep", {9});
  EXPECT_FALSE(replaceWith("out.hdb", tTestBytes{1, 2, 3}));
  EXPECT_EQ(listing(), std::vector<std::string>{"out.hdb"});
  EXPECT_EQ(readFile("out.hdb/keep"), tTestBytes{9});
  // With no folder to hold the temporary file, the write fails as cannotWriteHdb and gives a
  // reason in words.
  const tWritten nowhere = writeOver("no-such-folder/out.hdb", tTestBytes{1});
  EXPECT_EQ(nowhere.result.outcome, tOutcome::cannotWriteHdb);
  EXPECT_FALSE(nowhere.result.reason.empty());
}

TEST_F(FileWriting, ANewFileNeverReplacesOneThatArrived) {
  // The caller found no file; one arrived before the new file took the name. It is refused as
  // the caller refuses it, or else as one that arrived, however replaceable it looks.
  writeFile("arrived.hdb", {9});
  // found is false, so the caller saw the path free; the judge turns the file found there into
  // writeProtected, and nothing is made.
  const tWritten refused = writeOver("arrived.hdb", tTestBytes{1}, false, tOutcome::writeProtected);
  EXPECT_EQ(refused.result.outcome, tOutcome::writeProtected);
  EXPECT_FALSE(refused.made);
  // With no judgement the file is refused as arrived and keeps its content.
  EXPECT_EQ(writeOver("arrived.hdb", tTestBytes{1}, false).result.outcome, tOutcome::arrived);
  EXPECT_EQ(readFile("arrived.hdb"), tTestBytes{9});
  EXPECT_EQ(listing(), std::vector<std::string>{"arrived.hdb"});

  // The file the caller judged, replaced meanwhile by another, is not replaced either.
  const auto judged = platform::fileIdOf("arrived.hdb");
  // Moved aside rather than removed, so that the new file cannot take its number.
  std::filesystem::rename("arrived.hdb", "aside.hdb");
  // The old file keeps its id under aside.hdb, so the file now named arrived.hdb has an id other
  // than `judged`.
  writeFile("other.hdb", {8});
  std::filesystem::rename("other.hdb", "arrived.hdb");
  // The id passed is the one judged; the path now holds another file, so the write is refused and
  // that file keeps its single byte 8.
  const tWritten late = writeFileOver(
      "arrived.hdb", "", judged,
      [](const tByteSink& sink) {
        sink(tTestBytes{1});
        return true;
      },
      [] { return std::nullopt; });
  EXPECT_EQ(late.result.outcome, tOutcome::arrived);
  EXPECT_EQ(readFile("arrived.hdb"), tTestBytes{8});

  // A path that stays free is written as new.
  EXPECT_EQ(writeOver("new.hdb", tTestBytes{2}, false).result.outcome, tOutcome::done);
  EXPECT_EQ(readFile("new.hdb"), tTestBytes{2});
  EXPECT_EQ(listing(), (std::vector<std::string>{"arrived.hdb", "aside.hdb", "new.hdb"}));
}

TEST_F(FileWriting, AWriterThatGivesUpLeavesTheTargetAsItWas) {
  writeFile("out.hdb", {1, 2, 3});
  const tWritten written = writeFileOver(
      "out.hdb", "", platform::fileIdOf("out.hdb"),
      [](const tByteSink& sink) {
        // The writer sends bytes and then returns false: the write fails, its temporary file goes
        // and the target keeps 1, 2, 3.
        sink(tTestBytes(10, 0));
        return false;
      },
      [] { return std::nullopt; });
  EXPECT_EQ(written.result.outcome, tOutcome::cannotWriteHdb);
  EXPECT_FALSE(written.made);
  EXPECT_EQ(listing(), std::vector<std::string>{"out.hdb"});
  EXPECT_EQ(readFile("out.hdb"), (tTestBytes{1, 2, 3}));
}

TEST_F(FileWriting, TemporaryFilesLeftByKilledRunsNeitherBlockNorAreTouched) {
  std::vector<std::string> expected;
  // A thousand names in the temporary files' own pattern, numbered from 0 in 16 hex digits, stand
  // where leftovers of killed runs would.
  for (unsigned i = 0; i < 1000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, ".trevanto-%016x.tmp", i);
    writeFile(name, {5});
    expected.push_back(name);
  }
  expected.push_back("out.hdb");
  // A free temporary name is still found, and no leftover is removed: the listing is exactly those
  // names and out.hdb.
  ASSERT_TRUE(replaceWith("out.hdb", tTestBytes{1}));
  EXPECT_EQ(readFile("out.hdb"), tTestBytes{1});
  EXPECT_EQ(readFile(expected.front()), tTestBytes{5});
  EXPECT_EQ(listing(), expected);
}

TEST_F(FileWriting, TemporaryFilesAreNewHiddenAndNamedLikeNoBook) {
  const auto first = emptyTemporaryFile();
  const auto second = emptyTemporaryFile();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path(), second->path());
  // Each name starts with a dot and holds none of the extensions or the key word a listing picks
  // books by.
  for (const std::string& name : {first->path(), second->path()}) {
    EXPECT_EQ(name.front(), '.');
    for (const char* key : {".pdb", ".PDB", ".txt", ".TXT", "all"}) {
      EXPECT_EQ(name.find(key), std::string::npos) << name;
    }
  }
  std::filesystem::create_directory("sub");
  // The folder is a prefix put before the name as given, here ending in a slash; a folder that
  // does not exist gives no file.
  const auto inFolder = emptyTemporaryFile("sub/");
  ASSERT_TRUE(inFolder);
  EXPECT_EQ(inFolder->path().rfind("sub/.trevanto-", 0), 0u);
  EXPECT_FALSE(emptyTemporaryFile("no-such-folder/"));
}

TEST_F(FileWriting, ATemporaryFileGoesUnlessItTakesANameOfItsOwn) {
  {
    const auto dropped = emptyTemporaryFile();
    ASSERT_TRUE(dropped);
    // The file exists while its handle lives and is gone once it leaves scope.
    EXPECT_EQ(listing().size(), 1u);
  }
  EXPECT_TRUE(listing().empty());

  writeFile("taken.pdb", {9});
  {
    auto kept = tTemporaryFile::create("");
    ASSERT_TRUE(kept);
    std::fputc(1, kept->stream.get());
    // The stream is closed, reporting success, before the file takes a name.
    EXPECT_TRUE(closeWritten(std::move(kept->stream), true));
    // moveToNewName does not replace: a taken name gives alreadyExists and leaves the file free to
    // try another, and a free one gives created, after which the file stays when it leaves scope.
    EXPECT_EQ(kept->file.moveToNewName("taken.pdb"), platform::tCreateResult::alreadyExists);
    EXPECT_EQ(kept->file.moveToNewName("book.pdb"), platform::tCreateResult::created);
  }
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.pdb", "taken.pdb"}));
  EXPECT_EQ(readFile("book.pdb"), tTestBytes{1});
  EXPECT_EQ(readFile("taken.pdb"), tTestBytes{9});
}

TEST_F(FileWriting, TheFileWrittenIsToldByItsStamp) {
  ASSERT_TRUE(replaceWith("out.hdb", tTestBytes{1}));
  // `made` is the stamp of the file written, the same one fileStampOf reads from the path
  // afterwards.
  const auto made = writeOver("out.hdb", tTestBytes{2}).made;
  ASSERT_TRUE(made);
  EXPECT_EQ(platform::fileStampOf("out.hdb"), made);
}

TEST_F(FileWriting, TemporaryNamesFitWhereverTheFolderLeavesRoomForAName) {
  if (runningUnderWine()) {
    GTEST_SKIP() << "wine reaches files through Linux paths, far shorter than Windows allows";
  }
  // Folders within folders, until a file in the innermost may have a name of 10 bytes at most.
  constexpr std::size_t kRoom = 10;
  std::string folder;
  // Each pass nests one more folder whose name leaves about 10 bytes of room, clamped to 1 to 100
  // bytes so the loop closes in on the limit: room 255 gives 100 letters, room 15 gives 4.
  for (std::size_t room = platform::longestNameIn(folder); room > kRoom;
       room = platform::longestNameIn(folder)) {
    folder += std::string(std::clamp<std::size_t>(room - kRoom - 1, 1, 100), 'f') + "/";
    ASSERT_TRUE(makeFolder(folder)) << folder.size();
  }
  ASSERT_EQ(platform::longestNameIn(folder), kRoom);
  const auto temporary = emptyTemporaryFile(folder);
  ASSERT_TRUE(temporary);
  // The temporary name uses exactly the 10 bytes left, starting with its dot.
  EXPECT_EQ(temporary->path().size(), folder.size() + kRoom);
  EXPECT_EQ(temporary->path()[folder.size()], '.');
  EXPECT_TRUE(platform::nameIsTaken(temporary->path()));
}

namespace {

// Writes `bytes` as `path` into `group`, the caller having found `path` free.
tWritten writeIntoGroup(tCommitGroup& group, const std::string& path, const tTestBytes& bytes,
                        std::optional<tOutcome> refusal = std::nullopt) {
  // No id is passed, as the path was found free, and the group comes last, so the file waits for
  // commit instead of taking its name.
  return writeFileOver(
      path, "", std::nullopt,
      [&](const tByteSink& sink) {
        sink(bytes);
        return true;
      },
      [refusal] { return refusalOf(refusal); }, &group);
}

}  // namespace

TEST_F(FileWriting, FilesOfAGroupTakeTheirNamesOnlyWhenTheGroupIsCommitted) {
  std::filesystem::create_directory("sub");
  tCommitGroup group;
  EXPECT_TRUE(group.empty());
  EXPECT_FALSE(group.full());
  const tWritten first = writeIntoGroup(group, "a.hdb", {1});
  const tWritten second = writeIntoGroup(group, "sub/b.hdb", {2, 2});
  // A second file for a name already waiting in the group: judged once the first has it.
  const tWritten namesake = writeIntoGroup(group, "a.hdb", {3}, tOutcome::alreadyMade);
  for (const tWritten* written : {&first, &second, static_cast<const tWritten*>(&namesake)}) {
    EXPECT_EQ(written->result.outcome, tOutcome::done);
    EXPECT_TRUE(written->made);
  }
  EXPECT_FALSE(group.empty());
  EXPECT_FALSE(exists("a.hdb"));
  EXPECT_FALSE(exists("sub/b.hdb"));
  // b.hdb's temporary file lies in sub, beside its target.
  EXPECT_EQ(listing().size(), 3u);  // two temporary files and the folder

  // Commit gives one result per file, in the order they joined the group, and empties the group.
  const std::vector<tStepResult> results = group.commit();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].outcome, tOutcome::done);
  EXPECT_EQ(results[1].outcome, tOutcome::done);
  EXPECT_EQ(results[2].outcome, tOutcome::alreadyMade);
  EXPECT_TRUE(group.empty());
  EXPECT_EQ(readFile("a.hdb"), tTestBytes{1});
  EXPECT_EQ(readFile("sub/b.hdb"), (tTestBytes{2, 2}));
  EXPECT_EQ(platform::fileStampOf("a.hdb"), first.made);
  // The namesake's temporary file is gone after its refusal.
  EXPECT_EQ(listing(), (std::vector<std::string>{"a.hdb", "sub"}));
  EXPECT_EQ(listing("sub"), std::vector<std::string>{"b.hdb"});
}

TEST_F(FileWriting, AFileOfAGroupThatCannotTakeItsNameFailsAloneAndLeavesNothing) {
  // A folder that took the name while the group waited.
  tCommitGroup group;
  writeIntoGroup(group, "folder.hdb", {1});
  writeIntoGroup(group, "good.hdb", {2});
  // The folder takes folder.hdb after its file joined the group but before commit.
  std::filesystem::create_directory("folder.hdb");
  const std::vector<tStepResult> results = group.commit();
  ASSERT_EQ(results.size(), 2u);
  // Only that file fails, as arrived; the other still takes its name, and no temporary file
  // remains.
  EXPECT_EQ(results[0].outcome, tOutcome::arrived);
  EXPECT_EQ(results[1].outcome, tOutcome::done);
  EXPECT_EQ(listing(), (std::vector<std::string>{"folder.hdb", "good.hdb"}));
}

TEST_F(FileWriting, AGroupIsFullAtItsFirstBound) {
  using std::chrono::hours;
  using std::chrono::milliseconds;
  struct tCase {
    const char* bound;
    tCommitGroup::tBounds bounds;
    std::size_t filesToFull;
  };
  // Each file here has 6 bytes, so the 10-byte bound is reached by the second (12 bytes), a zero
  // time bound by the first and the 3-file bound by the third.
  const tCase cases[] = {{"files", {3, 1 << 20, hours(1)}, 3},
                         {"bytes", {100, 10, hours(1)}, 2},
                         {"time", {100, 1 << 20, milliseconds(0)}, 1}};
  for (const auto& test : cases) {
    tCommitGroup group(test.bounds);
    for (std::size_t i = 1; i <= test.filesToFull; ++i) {
      EXPECT_FALSE(group.full()) << test.bound << i;
      char name[32];
      std::snprintf(name, sizeof name, "%s%u.hdb", test.bound, static_cast<unsigned>(i));
      writeIntoGroup(group, name, tTestBytes(6, 1));
    }
    EXPECT_TRUE(group.full()) << test.bound;
    EXPECT_EQ(group.commit().size(), test.filesToFull);
    // Commit empties the group, so it is no longer full.
    EXPECT_FALSE(group.full());
  }
  // Three, two and one files, each named by its bound and number.
  EXPECT_EQ(listing().size(), 6u);
}
