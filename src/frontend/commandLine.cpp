#include "frontend/commandLine.h"

#include <algorithm>
#include <array>

#include "bookfiles/names.h"
#include "frontend/report.h"

namespace {

constexpr std::array<std::string_view, 7> kAcceptedKeys = {"alltxt", "allpdb", ".txt", ".TXT",
                                                           ".pdb",   ".PDB",   "-h"};

constexpr const char kUsage[] =
    "\r\nTREVANTO V. " TREVANTO_VERSION
    ":\r\n converts .txt files and .pdb files to .hdb files.\r\n\r\n"
    "Usage: \r\n"
    "   \"trevanto\"         for GUI mode. \r\n"
    "   \"trevanto <filename>\" for converting a single .txt file or .pdb file.\r\n"
    "   \"trevanto all\"     for converting all .txt and .pdb files in the current\r\n"
    "                       directory.\r\n"
    "   \"trevanto allpdb\"   for converting all .pdb files in the current directory.\r\n"
    "   \"trevanto alltxt\"   for converting all .txt files in the current directory.\r\n"
    "   \"trevanto <option> <owner>\"   for processing files and editing\r\n"
    "                       the owner field.\r\n"
    "   \"trevanto  -h\"     for  this option display.\r\n\r\n"
    "   \"trevanto --help\"   the same, as a success.\r\n"
    "   \"trevanto --version\" for the program's name and version.\r\n"
    "   \"trevanto <book> <book> ... <owner>\" for converting several .txt and .pdb files,\r\n"
    "                       with the first further argument that is no book as the owner.\r\n"
    "   \"trevanto '*.pdb'\"   for converting the books a pattern (*, ?, [) matches.\r\n"
    "   \"trevanto palmall.txt\" for converting that text, then the whole directory.\r\n"
    "\r\n"
    "   Written by the trevanto developers.\r\n"
    "   Free to use, copy and share; it comes without any warranty.\r\n";

bool passesSyntaxCheck(std::string_view argument) {
  return argument == "all" || std::any_of(kAcceptedKeys.begin(), kAcceptedKeys.end(),
                                          [&](auto key) { return contains(argument, key); });
}

// "-h" itself, or within an argument that is no book's name: a book's name is that book, named
// or missing, whatever it holds.
bool asksForUsage(const std::string& argument) {
  return argument == "-h" || (contains(argument, "-h") && !namesABook(argument));
}

void planBooks(const std::vector<std::string>& arguments, tPlan& plan) {
  bool ownerGiven = false;
  for (const std::string& argument : arguments) {
    if (plan.books.empty() || namesABook(argument)) {
      plan.books.push_back(argument);
    } else if (!ownerGiven) {
      plan.owner = argument;
      ownerGiven = true;
    }
  }
}

void planListing(const std::vector<std::string>& arguments, tPlan& plan) {
  const std::string& keyWord = arguments.front();
  if (arguments.size() >= 2) plan.owner = arguments[1];
  // A text named with "palmall" is converted first, then the whole directory.
  if (namesTextFile(keyWord) && !contains(keyWord, "alltxt")) plan.books.push_back(keyWord);
  plan.walksListing = true;
  plan.convertsDatabases = !contains(keyWord, "alltxt");
  plan.convertsTexts = !contains(keyWord, "allpdb");
}

}  // namespace

void printUsage() {
  writeMessage(kUsage);
}

void printVersion() {
  writeMessage("trevanto " TREVANTO_VERSION "\r\n");
}

bool namesTextFile(std::string_view name) {
  return contains(name, ".txt") || contains(name, ".TXT");
}

bool namesDatabase(std::string_view name) {
  return contains(name, ".pdb") || contains(name, ".PDB");
}

bool namesABook(std::string_view name) {
  return namesTextFile(name) || namesDatabase(name);
}

bool isPattern(std::string_view name) {
  return name.find_first_of("*?[") != std::string_view::npos;
}

tPlan planRun(const std::vector<std::string>& arguments) {
  tPlan plan;
  if (arguments.empty()) {
    plan.interactive = true;
    return plan;
  }
  const std::string& first = arguments.front();
  if (first == "--version") {
    plan.request = tPlan::tRequest::version;
  } else if (first == "--help") {
    plan.request = tPlan::tRequest::help;
  } else if (!passesSyntaxCheck(first)) {
    plan.request = tPlan::tRequest::syntaxError;
  } else if (asksForUsage(first)) {
    plan.request = tPlan::tRequest::usage;
  } else if (namesABook(first) && !contains(first, "palmall")) {
    planBooks(arguments, plan);
  } else {
    planListing(arguments, plan);
  }
  return plan;
}
