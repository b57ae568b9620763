/*
 * Checks planRun, which turns the program's arguments into a tPlan. The plan holds the request it
 * answers (convert, usage, help, version, a syntax error or an unknown encoding), the named books
 * with their kinds, the owner, and option results such as quiet, encoding, output folder and
 * skip-existing. It also records whether a folder listing is walked and which book kinds it lists.
 * Each test plans argument vectors through planFor and compares single fields, so every case pins
 * one rule of the parse. The predicates kindNamedBy, isPattern and looksLikeAFileName are checked
 * on their own.
 */
#include "frontend/commandLine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tRequest = tPlan::tRequest;
using tArguments = std::vector<std::string>;

// Arguments are passed without a program name, so element 0 is the first argument the parse
// judges.
tPlan planFor(const tArguments& arguments) {
  return planRun(arguments);
}

// Reduces the planned books to their names, in plan order, so a case can list the expected books
// as plain strings; kinds are checked separately where they matter.
tArguments namesOf(const std::vector<tPlan::tNamedBook>& books) {
  tArguments names;
  for (const auto& book : books) names.push_back(book.name);
  return names;
}

// True when any listed kind carries exactly this name; kinds are matched by their name field, so
// the strings used below must equal those names character for character.
bool lists(const tPlan& plan, std::string_view kind) {
  return std::any_of(plan.listedKinds.begin(), plan.listedKinds.end(),
                     [&](const tBookKind* listed) { return listed->name == kind; });
}

// Quotes each argument and joins them with trailing spaces, so a failure message still shows empty
// arguments and embedded spaces: {"", "a b"} prints as "" "a b" .
std::string shown(const tArguments& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "\"" + argument + "\" ";
  return text;
}

}  // namespace

// Only the first argument is judged here. Key words pass only in lower case, while extensions pass
// all lower or all upper: "B.TXT" and "BOOK.PDB" convert, but "Book.Txt" and "book.Pdb" are
// refused. An EPUB counts only by its last extension, so "x.epub.bak" is refused, and a
// single-dash "-version" is a syntax error.
TEST(CommandLine, TheFirstArgumentPassesTheSyntaxCheckOrAsksForUsageOrTheVersion) {
  const char* accepted[] = {"all",         "alltxt",       "xalltxt",   "allpdb", "book.txt",
                            "B.TXT",       "book.pdb",     "BOOK.PDB",  "*.pdb",  "small.pdb",
                            "palmall.txt", "allpdballtxt", "book.epub", "B.EPUB"};
  const char* refused[] = {"",         "ALL",   "All", "allx",     "Book.Txt",
                           "book.Pdb", "c.doc", "h",   "-version", "x.epub.bak"};
  for (const char* argument : accepted) {
    EXPECT_EQ(planFor({argument}).request, tRequest::convert) << argument;
  }
  for (const char* argument : refused) {
    EXPECT_EQ(planFor({argument}).request, tRequest::syntaxError) << argument;
  }
  // "-h" itself, and a name holding it that is no book's; a book's name is a book.
  for (const char* argument : {"-h", "x-hy", "-h.doc"}) {
    EXPECT_EQ(planFor({argument}).request, tRequest::usage) << argument;
  }
  // Being a book outweighs holding "-h", whether at the start as in "-h.pdb" or inside as in
  // "the-hobbit.pdb".
  for (const char* argument : {"e-h.txt", "the-hobbit.pdb", "-h.pdb"}) {
    EXPECT_EQ(planFor({argument}).request, tRequest::convert) << argument;
  }
  // --help and --version win whatever follows them, so a book named after them is not converted.
  EXPECT_EQ(planFor({"--help"}).request, tRequest::help);
  EXPECT_EQ(planFor({"--help", "book.pdb"}).request, tRequest::help);
  EXPECT_EQ(planFor({"--version"}).request, tRequest::version);
  EXPECT_EQ(planFor({"--version", "book.pdb"}).request, tRequest::version);
}

// Each case fixes the named books in order, the owner ("<" when none is given) and, when the
// listing is walked, which of the two kinds it lists. Arguments after the owner are dropped unless
// they are books: in the third case "x" is lost while "C.PDB" and "d.TXT" still join the books.
TEST(CommandLine, ThePlanSaysWhichBooksTheOwnerAndWhatTheListingGives) {
  struct tCase {
    tArguments arguments;
    tArguments books;
    const char* owner;
    bool walksListing, databases, texts;
  };
  const tCase cases[] = {
      // Books named, whatever key words their names hold; the first further argument that is no
      // book is the owner.
      {{"book.pdb"}, {"book.pdb"}, "<", false, false, false},
      {{"book.pdb", "Reader", "ignored"}, {"book.pdb"}, "Reader", false, false, false},
      {{"a.pdb", "b.txt", "Reader", "C.PDB", "x", "d.TXT"},
       {"a.pdb", "b.txt", "C.PDB", "d.TXT"},
       "Reader",
       false,
       false,
       false},
      {{"a.pdb", "b.txt"}, {"a.pdb", "b.txt"}, "<", false, false, false},
      {{"small.pdb"}, {"small.pdb"}, "<", false, false, false},
      {{"allpdb.pdb"}, {"allpdb.pdb"}, "<", false, false, false},
      {{"alltxt.txt"}, {"alltxt.txt"}, "<", false, false, false},
      {{"x.pdb.bak"}, {"x.pdb.bak"}, "<", false, false, false},
      // An EPUB by its last extension alone.
      {{"book.epub", "notes.txt.epub", "x.epub.bak"},
       {"book.epub", "notes.txt.epub"},
       "x.epub.bak",
       false,
       false,
       false},
      // Patterns are books too, once expanded.
      {{"*.pdb", "Reader"}, {"*.pdb"}, "Reader", false, false, false},
      {{"?.txt", "*.pdb"}, {"?.txt", "*.pdb"}, "<", false, false, false},
      // Key words convert the listing; the second argument is the owner, whatever it holds.
      {{"all"}, {}, "<", true, true, true},
      {{"all", "x.pdb"}, {}, "x.pdb", true, true, true},
      {{"allpdb"}, {}, "<", true, true, false},
      {{"alltxt", "Reader"}, {}, "Reader", true, false, true},
      {{"xalltxt"}, {}, "<", true, false, true},
      {{"allpdballtxt"}, {}, "<", true, false, false},
      {{"palmall.pdb"}, {}, "<", true, true, true},
      {{"*palmall.pdb"}, {}, "<", true, true, true},
      // A text named with "palmall" goes first, then the listing.
      {{"palmall.txt", "Reader"}, {"palmall.txt"}, "Reader", true, true, true},
      {{"palmalltxt.txt"}, {}, "<", true, false, true},
  };
  // Every case must convert and never open the dialog.
  for (const auto& test : cases) {
    const tPlan plan = planFor(test.arguments);
    EXPECT_EQ(plan.request, tRequest::convert) << shown(test.arguments);
    EXPECT_FALSE(plan.interactive) << shown(test.arguments);
    EXPECT_EQ(namesOf(plan.books), test.books) << shown(test.arguments);
    EXPECT_EQ(plan.owner, test.owner) << shown(test.arguments);
    EXPECT_EQ(plan.walksListing, test.walksListing) << shown(test.arguments);
    // Listed kinds are compared only when the listing is walked. "allpdballtxt" walks it yet lists
    // neither kind, and "palmalltxt.txt" names no book but lists texts only.
    if (plan.walksListing) {
      EXPECT_EQ(lists(plan, "PalmDoc database"), test.databases) << shown(test.arguments);
      EXPECT_EQ(lists(plan, "text"), test.texts) << shown(test.arguments);
    }
  }
  // With no arguments at all the plan is the interactive dialog, still with the default owner "<".
  const tPlan dialog = planFor({});
  EXPECT_TRUE(dialog.interactive);
  EXPECT_EQ(dialog.owner, "<");
}

// kindNamedBy answers with a kind or a null pointer. A kind's extension may stand before a later
// one, as in "x.pdb.bak", and "book.txt.pdb" is taken as text, the earlier extension; mixed case
// as in "Book.Pdb" names no kind. isPattern takes *, ? and [ ] as wildcard signs, but not
// parentheses.
TEST(CommandLine, BooksAndPatternsAreKnownByTheirNames) {
  EXPECT_TRUE(kindNamedBy("x.pdb.bak"));
  EXPECT_TRUE(kindNamedBy("NOTES.TXT"));
  EXPECT_FALSE(kindNamedBy("Book.Pdb"));
  EXPECT_EQ(kindNamedBy("book.txt.pdb")->name, "text");
  EXPECT_TRUE(isPattern("*.pdb"));
  EXPECT_TRUE(isPattern("book?.txt"));
  EXPECT_TRUE(isPattern("[ab].pdb"));
  EXPECT_FALSE(isPattern("a(b).pdb"));
}

// A path separator ("/" or "\\") or a dot with letters behind it ("a.b", "sawyer.tx") counts as a
// file name. A dot followed by a space ("Dr. No"), by digits ("v1.2") or by nothing ("end.") does
// not, nor does the empty string.
TEST(CommandLine, AnOwnerThatLooksLikeAFileNameIsTold) {
  for (const char* owner : {"sawyer.tx", "../Books", "C:\\Books", "notes.Txt", "a.b"}) {
    EXPECT_TRUE(looksLikeAFileName(owner)) << owner;
  }
  for (const char* owner : {"", "Reader", "Dr. No", "v1.2", "end.", "Mary Shelley"}) {
    EXPECT_FALSE(looksLikeAFileName(owner)) << owner;
  }
}

// Options are read only before the first book or key word. An owner from "--owner", given split or
// joined by "=", wins over later arguments: "Other" behind "all" is not the owner, and "b.doc"
// behind "a.pdb" becomes a book whose kind is null. An option's value is taken verbatim even when
// it looks like an option, as "-q" after "--owner".
TEST(CommandLine, OptionsComeFirstAndChangeNothingOfWhatFollows) {
  struct tCase {
    tArguments arguments;
    tArguments books;
    std::string owner;
    bool quiet;
    bool walksListing;
  };
  const tCase cases[] = {
      {{"-q", "a.pdb", "Reader"}, {"a.pdb"}, "Reader", true, false},
      {{"--quiet", "all", "Reader"}, {}, "Reader", true, true},
      // The owner said: every further argument is a book, of a kind or not.
      {{"--owner", "Me", "a.pdb", "b.doc"}, {"a.pdb", "b.doc"}, "Me", false, false},
      {{"--owner=Me Too", "-q", "all", "Other"}, {}, "Me Too", true, true},
      {{"--owner", "-q", "a.pdb"}, {"a.pdb"}, "-q", false, false},
      // "--" ends them; an option after the first book is what it always was.
      {{"--", "a.pdb", "-q"}, {"a.pdb"}, "-q", false, false},
      // A desktop's full paths are books, whatever their folders say.
      {{"--desktop", "/palmall/a.pdb", "/my-hobbies/b.txt", "/x/cover.jpg"},
       {"/palmall/a.pdb", "/my-hobbies/b.txt", "/x/cover.jpg"},
       "<",
       false,
       false},
      {{"--encoding", "gbk", "-o", "out", "a.txt", "Reader"}, {"a.txt"}, "Reader", false, false},
  };
  for (const tCase& test : cases) {
    const tPlan plan = planFor(test.arguments);
    EXPECT_EQ(plan.request, tRequest::convert) << shown(test.arguments);
    EXPECT_EQ(namesOf(plan.books), test.books) << shown(test.arguments);
    EXPECT_EQ(plan.owner, test.owner) << shown(test.arguments);
    EXPECT_EQ(plan.quiet, test.quiet) << shown(test.arguments);
    EXPECT_EQ(plan.walksListing, test.walksListing) << shown(test.arguments);
  }
  // A book of no known kind is kept, with a null kind, rather than dropped.
  const tPlan said = planFor({"--owner", "Me", "a.pdb", "b.doc"});
  ASSERT_EQ(said.books.size(), 2u);
  EXPECT_EQ(said.books[1].kind, nullptr);
  // Options alone, with no book or key word after them, still lead to the dialog.
  EXPECT_TRUE(planFor({"-q"}).interactive);
  EXPECT_TRUE(planFor({"--desktop"}).interactive);
  // Only the last path component gives the kind: the ".txt" in the folder "notes.txt.d" is
  // ignored, and ".jpg" gives none.
  const tPlan desktop = planFor({"--desktop", "/notes.txt.d/a.pdb", "/b/c.jpg"});
  ASSERT_EQ(desktop.books.size(), 2u);
  EXPECT_EQ(desktop.books[0].kind->name, "PalmDoc database");
  EXPECT_EQ(desktop.books[1].kind, nullptr);
  // The joined "=" forms set the same fields as the split forms, and the name "Shift_JIS" maps to
  // tCharset::shiftJis.
  const tPlan encoded = planFor({"--encoding=Shift_JIS", "--output=out", "a.txt"});
  EXPECT_EQ(encoded.encoding, tCharset::shiftJis);
  EXPECT_EQ(encoded.outputFolder, "out");
  // An encoding name that matches no charset makes the request unknownEncoding rather than a
  // syntax error.
  EXPECT_EQ(planFor({"--encoding", "latin-2", "a.txt"}).request, tRequest::unknownEncoding);
  // "--skip-existing" after the key word "all" is no longer an option, so the flag stays off.
  EXPECT_TRUE(planFor({"--skip-existing", "-q", "all"}).skipExisting);
  EXPECT_FALSE(planFor({"all", "--skip-existing"}).skipExisting);
  // A missing option value, an unknown long or short option, and an option-like first argument
  // after "--" are all syntax errors.
  for (const tArguments& refused : {tArguments{"--owner"}, tArguments{"--ownerX", "a.pdb"},
                                    tArguments{"--", "-q"}, tArguments{"-x", "a.pdb"}}) {
    EXPECT_EQ(planFor(refused).request, tRequest::syntaxError) << shown(refused);
  }
}

// An argument that is neither book nor key word still gives a syntax error. Yet the plan keeps it
// as a folder and fills in a listing of all three kinds, as "all" would, with the owner taken from
// the argument behind it.
TEST(CommandLine, AnArgumentNoBookOrKeyWordMayNameAFolderToListAsAllWould) {
  const tPlan plan = planFor({"Books", "Reader"});
  EXPECT_EQ(plan.request, tRequest::syntaxError);
  EXPECT_EQ(plan.folder, "Books");
  EXPECT_TRUE(plan.walksListing);
  EXPECT_TRUE(lists(plan, "EPUB book") && lists(plan, "text") && lists(plan, "PalmDoc database"));
  EXPECT_EQ(plan.owner, "Reader");
  // A key word or a book is never a folder.
  EXPECT_EQ(planFor({"alltxt"}).folder, "");
  EXPECT_EQ(planFor({"book.pdb"}).folder, "");
}
