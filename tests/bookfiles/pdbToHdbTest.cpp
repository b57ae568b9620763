/*
 * Checks converting a PalmDoc database into an hdb file beside it. The output must equal the image
 * prepareHdb and hdbImageOf build from the same bytes. Files that cannot be converted leave the
 * directory unchanged. tFilesMade records each file a run writes, so a later conversion in the
 * same run does not replace it. The fixture builds one small database and keeps that record across
 * a test's conversions.
 */
#include "bookfiles/pdbToHdb.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "hdb/hdbWriter.h"
#include "support/hdbImage.h"
#include "support/memorySource.h"
#include "support/scratchDirectory.h"

namespace {

class PdbToHdb : public tScratchDirectory {
 protected:
  // A header record and one record of 200 bytes.
  static tTestBytes book() {
    tPdbBuilder builder;
    builder.name = "Header Name";
    builder.records = {docHeader(2, 300, 1, 4096), patternBytes(200)};
    return builder.build();
  }

  static tBytes expectedImage() {
    const tTestBytes database = book();
    // The expected file is built in memory from the same database and the same "<" that convert
    // passes.
    return *hdbImageOf(*prepareHdb(memorySource(database), std::nullopt, "<"));
  }

  tOutcome convert(const std::string& name) {
    return pdbToHdb(databaseFiles(name), "<", made_).outcome;
  }

  tFilesMade made_;
};

}  // namespace

TEST_F(PdbToHdb, WritesTheHdbBesideTheDatabase) {
  writeFile("book.pdb", book());
  EXPECT_EQ(convert("book.pdb"), tOutcome::done);
  EXPECT_EQ(readFile("book.hdb"), expectedImage());
  EXPECT_EQ(readFile("book.pdb"), book());
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.hdb", "book.pdb"}));
  const auto stamp = platform::fileStampOf("book.hdb");
  ASSERT_TRUE(stamp);
  // The record knows a file by its id and modification time together.
  EXPECT_TRUE(made_.includes(*stamp));
  // Another file that took the identity of the one made is not the one made.
  EXPECT_FALSE(made_.includes({stamp->id, stamp->modified + 1}));
}

TEST_F(PdbToHdb, TheBookNameAndTheFilesAreTheOnesGiven) {
  writeFile("notes.tmp", book());
  tBookFiles files = textFiles("notes.txt");
  files.database = "notes.tmp";
  // The files given decide: the database read is notes.tmp, while the output and book name come
  // from the text notes.txt.
  EXPECT_EQ(pdbToHdb(files, "Reader", made_).outcome, tOutcome::done);
  const tTestBytes image = readFile("notes.hdb");
  // The image opens with the book name from the files rather than the database's header name, and
  // the third argument sits at byte 32.
  EXPECT_EQ(std::string(image.begin(), image.begin() + 6), std::string("notes\0", 6));
  EXPECT_EQ(std::string(image.begin() + 32, image.begin() + 39), std::string("Reader\0", 7));
  EXPECT_EQ(listing(), (std::vector<std::string>{"notes.hdb", "notes.tmp"}));
}

TEST_F(PdbToHdb, WhatCannotBeConvertedWritesNothing) {
  tTestBytes notABook = book();
  notABook[63] = 'T';  // type "TEXT"
  writeFile("odd.pdb", notABook);
  std::filesystem::create_directory("ab.pdb");
  writeFile("ab.pdb/cd", book());
  writeFile("self.pdb.hdb", book());
  struct tCase {
    const char* name;
    tOutcome result;
  };
  // A missing database, one of another type, one whose output would fall outside its folder
  // (ab.pdb/cd gives ab.pdbhcd), and one whose output is itself (self.pdb.hdb already has h third
  // from the end).
  const tCase cases[] = {
      {"gone.pdb", tOutcome::missing},
      {"odd.pdb", tOutcome::invalidDatabase},
      {"ab.pdb/cd", tOutcome::outputElsewhere},
      {"self.pdb.hdb", tOutcome::ownOutput},
  };
  const auto before = listing();
  for (const auto& test : cases) EXPECT_EQ(convert(test.name), test.result) << test.name;
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(readFile("self.pdb.hdb"), book());
}

TEST_F(PdbToHdb, AnHdbMadeByThisRunOrWriteProtectedIsNotReplaced) {
  writeFile("book.pdb", book());
  writeFile("BOOK.PDB.pdb", book());
  ASSERT_EQ(convert("book.pdb"), tOutcome::done);
  tBookFiles again = databaseFiles("BOOK.PDB.pdb");
  // Another database pointed at the hdb this run made is refused as alreadyMade, and the first
  // output stays.
  again.output = "book.hdb";
  EXPECT_EQ(pdbToHdb(again, "other", made_).outcome, tOutcome::alreadyMade);
  EXPECT_EQ(readFile("book.hdb"), expectedImage());

  writeFile("other.pdb", book());
  writeFile("other.hdb", {7});
  std::filesystem::permissions("other.hdb", std::filesystem::perms::owner_read);
  // Where permissions do not bind this process the read-only hdb is replaced; otherwise it is
  // refused and kept.
  const bool superuser = platform::mayWrite("other.hdb");
  EXPECT_EQ(convert("other.pdb"), superuser ? tOutcome::done : tOutcome::writeProtected);
  if (!superuser) {
    EXPECT_EQ(readFile("other.hdb"), tTestBytes{7});
  }
  std::filesystem::permissions("other.hdb", std::filesystem::perms::owner_all);
}

TEST_F(PdbToHdb, AnExistingHdbIsReplacedWhole) {
  writeFile("book.pdb", book());
  // The old 5000 bytes are replaced whole: afterwards the file equals the new image, with none of
  // the old bytes after it.
  writeFile("book.hdb", tTestBytes(5000, 0xEE));
  EXPECT_EQ(convert("book.pdb"), tOutcome::done);
  EXPECT_EQ(readFile("book.hdb"), expectedImage());
}

TEST_F(PdbToHdb, AnOutputThatCannotBeWrittenLeavesEverythingAsItWas) {
  writeFile("book.pdb", book());
  std::filesystem::create_directory("book.hdb");
  // A folder at the output's name cannot be written; the folder stays and no temporary file is
  // left.
  EXPECT_EQ(convert("book.pdb"), tOutcome::cannotWriteHdb);
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.hdb", "book.pdb"}));
  EXPECT_TRUE(std::filesystem::is_directory("book.hdb"));
}

TEST_F(PdbToHdb, AReadOnlyDatabaseConverts) {
  writeFile("book.pdb", book());
  std::filesystem::permissions("book.pdb", std::filesystem::perms::owner_read);
  // The database only needs to be read.
  EXPECT_EQ(convert("book.pdb"), tOutcome::done);
  std::filesystem::permissions("book.pdb", std::filesystem::perms::owner_all);
}
