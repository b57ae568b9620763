#pragma once
// Reading the command line: the syntax check, the usage text and the plan of the run. Every key
// is a case-sensitive substring test; only "all" is compared with the whole argument. The
// arguments are read here and only here: the rest of the run follows the plan.

#include <string>
#include <string_view>
#include <vector>

void printUsage();

/// The program's name and version, on one line.
void printVersion();

/// What the command line asks for, decided once before anything is converted.
struct tPlan {
  /// `usage` is "-h", a failure as it always was; `help` is "--help", a success.
  enum class tRequest { convert, usage, help, syntaxError, version };
  tRequest request = tRequest::convert;
  /// No argument: the file chosen in the dialog.
  bool interactive = false;
  /// The books named, patterns among them, in the order given; each is converted as itself.
  std::vector<std::string> books;
  /// The owner field of every HDB file of the run.
  std::string owner = "<";
  /// The current directory's listing is converted after the books: the key words, and a text
  /// named with "palmall".
  bool walksListing = false;
  /// Which entries of the listing are converted: databases, text files.
  bool convertsDatabases = false;
  bool convertsTexts = false;
};

/// The plan for the arguments after the program's name. A first argument that holds a book's
/// extension and not "palmall" names a book or a pattern, as does every further argument with
/// such an extension; the first further argument without one is the owner. Otherwise the
/// first argument is a key word, and the second the owner. "-h" asks for the usage text, alone
/// or within a first argument that holds no book's extension.
tPlan planRun(const std::vector<std::string>& arguments);

bool namesTextFile(std::string_view name);
bool namesDatabase(std::string_view name);
/// A database or a text file, by its name.
bool namesABook(std::string_view name);
/// A name with a wildcard ("*", "?", "["), which stands for the books it matches unless a file
/// has that name.
bool isPattern(std::string_view name);
