/*
 * Checks the naming rules. A database's output name swaps its third byte from the end for 'h'. A
 * path splits at its last separator into folder and base name, and a stem drops the last
 * extension. A book name keeps at most 31 bytes of whole UTF-8 sequences. The files a database or
 * text conversion reads and writes follow from these rules.
 */
#include "bookfiles/names.h"

#include "bookfiles/bookFiles.h"

#include <gtest/gtest.h>

TEST(Names, ThirdCharacterFromTheEndNamesTheOutput) {
  struct tCase {
    const char* name;
    const char* expected;
  };
  // Only that byte changes, whatever it is: in x.pdb.bak the b of bak becomes h, in ab.pdb/cd the
  // slash does, and a name under three bytes stays as it is.
  const tCase cases[] = {{"book.pdb", "book.hdb"},
                         {"BOOK.PDB", "BOOK.hDB"},
                         {"x.pdb.bak", "x.pdb.hak"},
                         {"ab.pdb/cd", "ab.pdbhcd"},
                         {"ab", "ab"}};
  for (const auto& test : cases) EXPECT_EQ(hdbNameOf(test.name), test.expected) << test.name;
}

TEST(Names, BaseNameAndFolderSplitAtTheLastSeparator) {
  struct tCase {
    const char* path;
    const char* folder;
    const char* base;
  };
  // The separator stays with the folder part, and a path ending in one has an empty base name.
  const tCase cases[] = {
      {"notes.txt", "", "notes.txt"},   {"./notes.txt", "./", "notes.txt"},
      {"/notes.txt", "/", "notes.txt"}, {"texts/sub/book.txt", "texts/sub/", "book.txt"},
      {"texts/", "texts/", ""},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(folderOf(test.path), test.folder) << test.path;
    EXPECT_EQ(baseNameOf(test.path), test.base) << test.path;
  }
#ifdef _WIN32
  EXPECT_EQ(baseNameOf("C:\\texts\\book.txt"), "book.txt");
  EXPECT_EQ(baseNameOf("\\book.txt"), "book.txt");
  // A drive's own current folder: "D:" is the folder part.
  EXPECT_EQ(baseNameOf("D:notes.txt"), "notes.txt");
  EXPECT_EQ(folderOf("D:notes.txt"), "D:");
  // Only a letter makes a drive, so "1:" stays part of the name.
  EXPECT_EQ(baseNameOf("1:notes.txt"), "1:notes.txt");
#else
  // Elsewhere the backslash is an ordinary byte of the name.
  EXPECT_EQ(baseNameOf("texts\\book.txt"), "texts\\book.txt");
#endif
}

TEST(Names, TheStemIsTheNameWithoutItsLastExtension) {
  EXPECT_EQ(stemOf("notes.txt"), "notes");
  EXPECT_EQ(stemOf("Dr. Jekyll and Mr. Hyde.txt"), "Dr. Jekyll and Mr. Hyde");
  EXPECT_EQ(stemOf("J.R.R. Tolkien - The Hobbit.TXT"), "J.R.R. Tolkien - The Hobbit");
  // Everything from the last dot goes, a trailing tilde with it.
  EXPECT_EQ(stemOf("notes.txt~"), "notes");
  EXPECT_EQ(stemOf("README"), "README");
  // A name that is only an extension has an empty stem.
  EXPECT_EQ(stemOf(".txt"), "");
}

TEST(Names, BookNameKeepsAtMost31BytesAndNeverSplitsAUtf8Sequence) {
  const std::string thirtyOne(31, 'a');
  EXPECT_EQ(bookNameOf(thirtyOne), thirtyOne);
  // Longer names are cut to their first 31 bytes: 34 bytes give 31.
  EXPECT_EQ(bookNameOf(thirtyOne + "bcd"), thirtyOne);
  // "é" is C3 A9: starting at byte 30 it would be cut through, so it goes whole.
  const std::string thirty(30, 'a');
  EXPECT_EQ(bookNameOf(thirty + "\xC3\xA9xyz"), thirty);
  // A four-byte sequence starting at byte 29.
  const std::string twentyNine(29, 'a');
  EXPECT_EQ(bookNameOf(twentyNine + "\xF0\x9F\x93\x96 tail"), twentyNine);
  // Ending exactly at the limit keeps the sequence.
  EXPECT_EQ(bookNameOf(twentyNine + "\xC3\xA9xyz"), twentyNine + "\xC3\xA9");
  // Bytes that are no UTF-8 are cut at the limit.
  EXPECT_EQ(bookNameOf(thirty + "\xA9\xA9\xA9\xA9\xA9"), thirty + "\xA9");
}

TEST(BookFiles, ADatabaseGivesItsHdbBesideItAndATextItsFilesHere) {
  // A database's output lies beside it, in its own folder, and it gives no book name.
  const tBookFiles database = databaseFiles("books/BOOK.PDB");
  EXPECT_EQ(database.database, "books/BOOK.PDB");
  EXPECT_EQ(database.output, "books/BOOK.hDB");
  EXPECT_FALSE(database.bookName);

  struct tCase {
    const char* text;
    const char* intermediate;
    const char* output;
    const char* bookName;
    bool keeps;
  };
  const std::string longStem(40, 's');
  // A text's intermediate and output go to the current directory, named by its stem; in these
  // cases keepsIntermediate is set just where the text's own name holds pdb in either case.
  const tCase cases[] = {
      {"notes.txt", "notes.pdb", "notes.hdb", "notes", false},
      {"texts/my.book.txt", "my.book.pdb", "my.book.hdb", "my.book", false},
      {"Dr. Jekyll and Mr. Hyde.txt", "Dr. Jekyll and Mr. Hyde.pdb", "Dr. Jekyll and Mr. Hyde.hdb",
       "Dr. Jekyll and Mr. Hyde", false},
      {"NOTES.TXT", "NOTES.pdb", "NOTES.hdb", "NOTES", false},
      {"README", "README.pdb", "README.hdb", "README", false},
      {".txt", ".pdb", ".hdb", "", false},
      {"pdbnotes.txt", "pdbnotes.pdb", "pdbnotes.hdb", "pdbnotes", true},
      {"Notes.PDB.txt", "Notes.PDB.pdb", "Notes.PDB.hdb", "Notes.PDB", true},
      // Only the text's own name decides, not its folders.
      {"PDB/notes.txt", "notes.pdb", "notes.hdb", "notes", false},
      {"pdbfiles/notes.txt", "notes.pdb", "notes.hdb", "notes", false},
  };
  for (const auto& test : cases) {
    const tBookFiles text = textFiles(test.text);
    EXPECT_EQ(text.input, test.text);
    EXPECT_EQ(text.intermediate, test.intermediate) << test.text;
    EXPECT_EQ(text.output, test.output) << test.text;
    EXPECT_EQ(text.bookName, test.bookName) << test.text;
    EXPECT_EQ(text.keepsIntermediate, test.keeps) << test.text;
  }
  // An extension of two parts that names the kind is dropped whole; one of one part as ever.
  const tBookFiles zipped = textFiles("books/Tale.v2.FB2.ZIP", ".fb2", ".FB2.ZIP");
  EXPECT_EQ(zipped.output, "Tale.v2.hdb");
  EXPECT_EQ(zipped.bookName, "Tale.v2");
  EXPECT_EQ(zipped.kindExtension, ".fb2");
  EXPECT_EQ(textFiles("Tale.v2.fb2", ".fb2", ".fb2").output, "Tale.v2.hdb");
  const tBookFiles longText = textFiles(longStem + ".txt");
  EXPECT_EQ(longText.output, longStem + ".hdb");
  // A 40-byte stem keeps its whole length in the file name but only 31 bytes in the book name.
  EXPECT_EQ(longText.bookName, std::string(31, 's'));
}
