#include "bookfiles/bookKinds.h"

#include <gtest/gtest.h>

#include <array>

#include "textsource/textSource.h"

namespace {

std::string_view kindOf(const tBookKind* kind) {
  return kind == nullptr ? "none" : kind->name;
}

std::vector<std::string_view> namesOf(const tKindSet& kinds) {
  std::vector<std::string_view> names;
  for (const tBookKind* kind : kinds) names.push_back(kind->name);
  return names;
}

// The program's kinds, and a kind known by its last extension after them, as a new kind of book
// would come: a row, and the source of its text.
constexpr std::string_view kNoteExtensions[] = {".note"};
const std::array<tBookKind, 3> kWithNotes = {bookKinds()[0], bookKinds()[1],
                                             tBookKind{"note",
                                                       kNoteExtensions,
                                                       tNameRule::last,
                                                       "",
                                                       true,
                                                       false,
                                                       tRoute::text,
                                                       {{"Notes (*.note)", "*.note"}, false, false},
                                                       textSourceOf}};

}  // namespace

TEST(BookKinds, ANameGivesItsKindAsTheUserTheListingAndTheDialogMeanIt) {
  struct tCase {
    const char* name;
    std::string_view named, listed, chosen;
  };
  const tCase cases[] = {
      {"book.pdb", "PalmDoc database", "PalmDoc database", "PalmDoc database"},
      {"BOOK.PDB", "PalmDoc database", "PalmDoc database", "PalmDoc database"},
      {"notes.txt", "text", "text", "text"},
      {"NOTES.TXT", "text", "text", "text"},
      // Known anywhere in a name, and in a path.
      {"x.pdb.bak", "PalmDoc database", "PalmDoc database", "PalmDoc database"},
      {"old.pdb/notes.txt", "text", "PalmDoc database", "PalmDoc database"},
      // Both: a text named, a database listed or chosen.
      {"book.txt.pdb", "text", "PalmDoc database", "PalmDoc database"},
      {"book.pdb.txt", "text", "PalmDoc database", "PalmDoc database"},
      // Other letters: no kind, but the dialog's choice by the end of its name.
      {"Book.Pdb", "none", "none", "PalmDoc database"},
      // An EPUB by its last extension, whatever else the name holds.
      {"book.epub", "EPUB book", "EPUB book", "EPUB book"},
      {"BOOK.EPUB", "EPUB book", "EPUB book", "EPUB book"},
      {"notes.txt.epub", "EPUB book", "EPUB book", "EPUB book"},
      {"old.pdb/book.epub", "EPUB book", "EPUB book", "EPUB book"},
      {"book.epub.txt", "text", "text", "text"},
      {"book.epub.bak", "none", "none", "text"},
      {"Book.Epub", "none", "none", "EPUB book"},
      {"Notes.Txt", "none", "none", "text"},
      // FictionBook, plain or zipped, by its last extension or two.
      {"book.fb2", "FictionBook book", "FictionBook book", "FictionBook book"},
      {"BOOK.FB2.ZIP", "FictionBook book", "FictionBook book", "FictionBook book"},
      {"notes.txt.fb2.zip", "FictionBook book", "FictionBook book", "FictionBook book"},
      {"Book.Fb2.Zip", "none", "none", "FictionBook book"},
      {"book.zip", "none", "none", "text"},
      // Web pages, when named or chosen; never listed, whatever else their names hold.
      {"page.html", "web page", "none", "web page"},
      {"PAGE.HTM", "web page", "none", "web page"},
      {"page.xhtml", "web page", "none", "web page"},
      {"notes.txt.html", "web page", "none", "web page"},
      {"page.html.txt", "text", "text", "text"},
      {"Page.Html", "none", "none", "web page"},
      {"c.doc", "none", "none", "text"},
  };
  const tKindSet every = kindsListedBy("all");
  for (const tCase& test : cases) {
    EXPECT_EQ(kindOf(kindNamedBy(test.name)), test.named) << test.name;
    EXPECT_EQ(kindOf(kindOfEntry(test.name, every)), test.listed) << test.name;
    EXPECT_EQ(kindChosen(test.name).name, test.chosen) << test.name;
  }
  // Where databases are not listed, a name that holds both is a text.
  EXPECT_EQ(kindOf(kindOfEntry("book.txt.pdb", kindsListedBy("alltxt"))), "text");
  EXPECT_EQ(kindOf(kindOfEntry("book.pdb", kindsListedBy("alltxt"))), "none");
}

TEST(BookKinds, AListingKeyWordTakesTheKindsNoOtherKindsKeyWordKeepsOut) {
  using tNames = std::vector<std::string_view>;
  const tNames every{"text", "PalmDoc database", "EPUB book", "FictionBook book"};
  EXPECT_EQ(namesOf(kindsListedBy("all")), every);
  EXPECT_EQ(namesOf(kindsListedBy("palmall.pdb")), every);
  EXPECT_EQ(namesOf(kindsListedBy("allpdb")), (tNames{"PalmDoc database"}));
  EXPECT_EQ(namesOf(kindsListedBy("xalltxt")), (tNames{"text"}));
  EXPECT_EQ(namesOf(kindsListedBy("allpdballtxt")), (tNames{}));
  EXPECT_TRUE(holdsListingKeyWord("xalltxt"));
  EXPECT_FALSE(holdsListingKeyWord("all"));
}

TEST(BookKinds, TheDialogOffersEachKindAndTypedNamesTakeTheDatabasesExtension) {
  const std::vector<platform::tFileFilter> filters = dialogFilters();
  ASSERT_EQ(filters.size(), 5u);
  EXPECT_EQ(filters[0].label, "Text Document Files (*.txt)");
  EXPECT_EQ(filters[0].pattern, "*.txt");
  EXPECT_EQ(filters[1].label, "Palm Documents (*.pdb)");
  EXPECT_EQ(filters[1].pattern, "*.pdb");
  EXPECT_EQ(filters[2].label, "EPUB Books (*.epub)");
  EXPECT_EQ(filters[2].pattern, "*.epub");
  EXPECT_EQ(filters[3].pattern, "*.fb2 *.fb2.zip");
  EXPECT_EQ(filters[4].pattern, "*.html *.htm *.xhtml");
  EXPECT_EQ(dialogDefaultExtension(), "pdb");
}

TEST(BookKinds, ANewKindIsARow) {
  const std::span<const tBookKind> kinds = kWithNotes;
  // Its last extension outranks the kinds known anywhere; elsewhere in a name it is nothing.
  EXPECT_EQ(kindOf(kindNamedBy("a.txt.note", kinds)), "note");
  EXPECT_EQ(kindOf(kindNamedBy("a.note.txt", kinds)), "text");
  EXPECT_EQ(kindOf(kindNamedBy("a.note.bak", kinds)), "none");
  EXPECT_EQ(kindChosen("/books/a.pdb.note", kinds).name, "note");
  EXPECT_EQ(kindChosen("/books/A.NOTE", kinds).name, "note");
  // "all" takes it; the other kinds' own key words keep it out.
  EXPECT_EQ(namesOf(kindsListedBy("all", kinds)),
            (std::vector<std::string_view>{"text", "PalmDoc database", "note"}));
  EXPECT_EQ(kindOf(kindOfEntry("a.txt.note", kindsListedBy("all", kinds), kinds)), "note");
  EXPECT_EQ(kindOf(kindOfEntry("a.txt.note", kindsListedBy("alltxt", kinds), kinds)), "none");
  EXPECT_EQ(kindsListedBy("allpdb", kinds).size(), 1u);
  EXPECT_EQ(kindsListedBy("alltxt", kinds).size(), 1u);
  EXPECT_EQ(dialogFilters(kinds).back().pattern, "*.note");
  EXPECT_EQ(kindNamedBy("a.note", kinds)->textSource, &textSourceOf);
}
