/*
 * Tests that converting a text file writes a database into a hidden intermediate file, byte for
 * byte what writeTextDatabase writes into memory, and that a failed conversion leaves no file
 * behind. The fixture's convert runs textToPdb, keeps the outcome in outcome_ and reads the
 * intermediate back. The tests then check the 32-byte name field at the start of the database,
 * conversions next to an existing .pdb, and what remains in the scratch directory afterwards.
 */
#include "bookfiles/textToPdb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/memoryDatabase.h"
#include "support/scratchDirectory.h"
#include "textsource/textSource.h"

namespace {

class TextToPdb : public tScratchDirectory {
 protected:
  /// The database written from the text `name`, taken from the hidden file that holds it;
  /// nothing when the text was not written.
  std::optional<tTestBytes> convert(const std::string& name) {
    const tTextResult result = textToPdb(textFiles(name), textSourceOf, {});
    outcome_ = result.result.outcome;
    // Any outcome but done must come with no intermediate. The helper checks that and returns
    // nothing, so tests can use EXPECT_FALSE on the result.
    if (outcome_ != tOutcome::done) {
      EXPECT_FALSE(result.intermediate);
      return std::nullopt;
    }
    const std::string& path = result.intermediate->path();
    // rfind from position 0 is a prefix check: the intermediate sits in the current folder under a
    // name starting ".trevanto-".
    EXPECT_EQ(path.rfind(".trevanto-", 0), 0u) << path;
    return readFile(path);
  }

  tOutcome outcome_ = tOutcome::done;
};

tTestBytes slice(const tTestBytes& bytes, std::size_t from, std::size_t to) {
  return tTestBytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                    bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace

TEST_F(TextToPdb, TheIntermediateHoldsWhatTheWriterWrites) {
  // Several batches of record offsets, each written over the list of the file.
  tTestBytes text;
  // Lines are added until the text passes 200 * 4096 + 17 = 819217 bytes. The number in each line,
  // i * i % 9973, has a changing count of digits, so the lines differ in length.
  for (std::size_t i = 0; text.size() < 200 * 4096 + 17; ++i) {
    const std::string line = "line " + std::to_string(i * i % 9973) + " of the text\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  writeFile("long.txt", text);
  tMemoryDatabase expected;
  // The expected bytes come from writing the same text straight into memory under the name "long".
  ASSERT_EQ(writeTextDatabase(memoryReader(text), text.size(), "long", expected),
            tWriteOutcome::written);
  EXPECT_EQ(convert("long.txt"), expected.bytes());
  writeFile("empty.txt", {});
  // An empty text still converts to a database.
  EXPECT_TRUE(convert("empty.txt"));
  // Only the two texts remain, so no intermediate outlives the call to convert.
  EXPECT_EQ(listing(), (std::vector<std::string>{"empty.txt", "long.txt"}));
}

TEST_F(TextToPdb, TheDatabaseIsNamedAfterTheBookAndWrittenHere) {
  struct tCase {
    std::string text;
    std::string nameField;
  };
  const std::string longStem(40, 's');
  // The name field is the stem before ".txt". ".txt" alone gives an empty name, a 31-byte stem is
  // kept whole, a 40-byte stem is cut to 31 bytes, and the folder part is dropped.
  const tCase cases[] = {
      {"my.book.txt", "my.book"},
      {".txt", ""},
      {std::string(31, 'k') + ".txt", std::string(31, 'k')},
      {longStem + ".txt", std::string(31, 's')},
      {"texts/inner.txt", "inner"},
  };
  std::filesystem::create_directory("texts");
  for (const auto& test : cases) {
    writeFile(test.text, {'h', 'i'});
    const tTestBytes database = convert(test.text).value();
    // The expected field is the name padded with zero bytes to 32.
    tTestBytes nameField(32, 0);
    std::copy(test.nameField.begin(), test.nameField.end(), nameField.begin());
    EXPECT_EQ(slice(database, 0, 32), nameField) << test.text;
  }
  // No .pdb appears beside the text or in the current folder.
  EXPECT_FALSE(exists("texts/inner.pdb"));
  EXPECT_FALSE(exists("inner.pdb"));
}

TEST_F(TextToPdb, OnlyAnIntermediateToBeKeptNeedsItsNameFree) {
  writeFile("book.txt", {'n', 'e', 'w'});
  writeFile("book.pdb", {'o', 'l', 'd'});
  EXPECT_TRUE(convert("book.txt"));
  writeFile("bookpdb.txt", {'n', 'e', 'w'});
  writeFile("bookpdb.pdb", {'o', 'l', 'd'});
  // While bookpdb.pdb exists, converting bookpdb.txt fails with intermediateTaken. In both cases
  // the old .pdb files keep their bytes.
  EXPECT_FALSE(convert("bookpdb.txt"));
  EXPECT_EQ(outcome_, tOutcome::intermediateTaken);
  EXPECT_EQ(readFile("book.pdb"), (tTestBytes{'o', 'l', 'd'}));
  EXPECT_EQ(readFile("bookpdb.pdb"), (tTestBytes{'o', 'l', 'd'}));
  EXPECT_EQ(listing(),
            (std::vector<std::string>{"book.pdb", "book.txt", "bookpdb.pdb", "bookpdb.txt"}));
}

TEST_F(TextToPdb, TextsThatCannotBeConvertedLeaveNothing) {
  writeFile("big.txt", {});
  // Grows the empty file to kLargestText + 1 bytes, one byte over the limit, without writing any
  // content.
  std::filesystem::resize_file("big.txt", kLargestText + 1);
  std::filesystem::create_directory("folder.txt");
  struct tCase {
    const char* text;
    tOutcome outcome;
  };
  const tCase cases[] = {{"big.txt", tOutcome::tooLarge},
                         {"gone.txt", tOutcome::missing},
                         {"folder.txt", tOutcome::notRegular}};
  for (const auto& test : cases) {
    EXPECT_FALSE(convert(test.text));
    EXPECT_EQ(outcome_, test.outcome) << test.text;
  }
  // The failures leave only the inputs. gone.txt is never created.
  EXPECT_EQ(listing(), (std::vector<std::string>{"big.txt", "folder.txt"}));
}
