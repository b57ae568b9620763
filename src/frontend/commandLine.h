#pragma once
// Reading the command line: the syntax check, the usage text and the plan of the run. Key words
// and extensions are case-sensitive; a name is a book's by its kind's rule (bookfiles/bookKinds.h),
// and the listing key words and "-h" count anywhere in an argument. "all", "--help" and
// "--version" are compared with the whole argument. The arguments are read here and only here:
// the rest of the run follows the plan.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookfiles/bookKinds.h"
#include "common/charsetNames.h"

void printUsage();

/// The program's name and version, on one line.
void printVersion();

/// What the command line asks for, decided once before anything is converted.
struct tPlan {
  /// `usage` is "-h", a failure as it always was; `help` is "--help", a success.
  enum class tRequest { convert, usage, help, syntaxError, version, unknownEncoding };
  tRequest request = tRequest::convert;
  /// No argument: the file chosen in the dialog.
  bool interactive = false;
  /// A book named, or a pattern, and its kind by that name.
  struct tNamedBook {
    std::string name;
    const tBookKind* kind = nullptr;
  };
  /// The books named, patterns among them, in the order given; each is converted as itself.
  std::vector<tNamedBook> books;
  /// The owner field of every HDB file of the run.
  std::string owner = "<";
  /// The owner was said outright ("--owner NAME"): every further argument is a book, and one
  /// that names no kind is told as no book.
  bool ownerSaid = false;
  /// "-q": only failures and the closing lines are printed.
  bool quiet = false;
  /// "--desktop": started by a desktop entry with the books' full paths. Every argument is a
  /// book, of the kind its own name (not its folders') gives it, converted beside itself; no
  /// argument asks for a book in the dialog; the run waits for Enter on its terminal at its end.
  bool desktop = false;
  /// "--skip-existing": a book whose HDB file is newer than it is passed over.
  bool skipExisting = false;
  /// "--encoding NAME": the encoding of the texts that start with no byte-order mark; the name
  /// as given, where no encoding has it.
  std::optional<tCharset> encoding;
  std::string encodingName;
  /// "-o DIR": the folder the HDB files, and the intermediates kept, are written to; empty for
  /// beside each book (a text's in the current directory).
  std::string outputFolder;
  /// With a syntax error: the first argument, no book, key word or option, which may name a
  /// folder; where it does, the run is a listing there, its books converted as "all" would.
  std::string folder;
  /// The current directory's listing is converted after the books: the key words, and a book of
  /// the text route named with "palmall".
  bool walksListing = false;
  /// The kinds of the listing's entries that are converted.
  tKindSet listedKinds;
};

/// The plan for the arguments after the program's name. Options come first: "-q" (or "--quiet"),
/// "--owner NAME", "--encoding NAME", "-o DIR" (or "--output DIR"), each value also after an
/// '=' ("--owner=NAME", "-o=DIR"), "--skip-existing", "--desktop", and "--", which ends them. A
/// first argument after them that names a book of any kind and holds no "palmall" names a book or a
/// pattern, as does every further argument that names one; the first further argument that names
/// none is the owner, unless the owner was said. Otherwise the first argument is a key word, and
/// the second the owner. "-h" asks for the usage text, alone or within a first argument that names
/// no book.
tPlan planRun(const std::vector<std::string>& arguments);

/// A name with a wildcard ("*", "?", "["), which stands for the books it matches unless a file
/// has that name.
bool isPattern(std::string_view name);

/// True when the owner `owner` looks like the name of a file or a folder: it holds '/', '\' or
/// a dot followed by a letter ("sawyer.tx", "../Books").
bool looksLikeAFileName(std::string_view owner);
