#include "frontend/commandLine.h"

#include <algorithm>
#include <optional>
#include <span>

#include "bookfiles/names.h"
#include "frontend/report.h"

namespace {

constexpr const char kUsage[] =
    "\r\nTREVANTO V. " TREVANTO_VERSION
    ":\r\n converts .txt, .pdb, .epub, .fb2 and .html files to .hdb files.\r\n\r\n"
    "Usage: \r\n"
    "   \"trevanto\"         for GUI mode. \r\n"
    "   \"trevanto <filename>\" for converting a single .txt, .pdb, .epub, .fb2 (.fb2.zip)\r\n"
    "                       or .html (.htm, .xhtml) file.\r\n"
    "   \"trevanto all\"     for converting all .txt, .pdb, .epub and .fb2 (.fb2.zip) files\r\n"
    "                       in the current directory; web pages only when named.\r\n"
    "   \"trevanto allpdb\"   for converting all .pdb files in the current directory.\r\n"
    "   \"trevanto alltxt\"   for converting all .txt files in the current directory.\r\n"
    "   \"trevanto <option> <owner>\"   for processing files and editing\r\n"
    "                       the owner field.\r\n"
    "   \"trevanto  -h\"     for  this option display.\r\n\r\n"
    "   \"trevanto --help\"   the same, as a success.\r\n"
    "   \"trevanto --version\" for the program's name and version.\r\n"
    "   \"trevanto <book> <book> ... <owner>\" for converting several books,\r\n"
    "                       with the first further argument that is no book as the owner.\r\n"
    "   \"trevanto '*.pdb'\"   for converting the books a pattern (*, ?, [) matches.\r\n"
    "   \"trevanto palmall.txt\" for converting that text, then the whole directory.\r\n"
    "   \"trevanto <folder>\"   for converting a folder's books, as \"all\" would there.\r\n"
    "   \"trevanto -q ...\"     for printing only what failed and the closing lines.\r\n"
    "   \"trevanto --skip-existing ...\" for passing over books older than their .hdb.\r\n"
    "   \"trevanto --owner <owner> <book> ...\" for the owner said: every further\r\n"
    "                       argument is a book. \"--\" ends the options.\r\n"
    "   \"trevanto --encoding <name> ...\" for reading texts without a byte-order mark\r\n"
    "                       in that encoding (windows-1252, GBK, Big5, Shift_JIS ...).\r\n"
    "   \"trevanto -o <folder> ...\"  for writing the .hdb files into that folder.\r\n"
    "   \"trevanto --desktop <book> ...\" for the desktop's start: every argument is a\r\n"
    "                       book, converted beside itself; Enter closes the window.\r\n"
    "\r\n"
    "   Written by the trevanto developers.\r\n"
    "   Free to use, copy and share; it comes without any warranty.\r\n";

// "all" whole, a kind's listing key word or "-h" anywhere, or the name of a book.
bool passesSyntaxCheck(std::string_view argument) {
  return argument == "all" || holdsListingKeyWord(argument) || contains(argument, "-h") ||
         kindNamedBy(argument);
}

// "-h" itself, or within an argument that is no book's name: a book's name is that book, named
// or missing, whatever it holds.
bool asksForUsage(const std::string& argument) {
  return argument == "-h" || (contains(argument, "-h") && !kindNamedBy(argument));
}

void planBooks(std::span<const std::string> arguments, tPlan& plan) {
  bool ownerGiven = plan.ownerSaid;
  for (const std::string& argument : arguments) {
    const tBookKind* kind = kindNamedBy(argument);
    if (kind || plan.ownerSaid) {
      plan.books.push_back({argument, kind});
    } else if (!ownerGiven) {
      plan.owner = argument;
      ownerGiven = true;
    }
  }
}

void planListing(std::span<const std::string> arguments, tPlan& plan) {
  const std::string& keyWord = arguments.front();
  if (arguments.size() >= 2 && !plan.ownerSaid) plan.owner = arguments[1];
  // A book of the text route named with "palmall" is converted first, then the whole directory,
  // unless the name holds its kind's own listing key word.
  const tBookKind* kind = kindNamedBy(keyWord);
  if (kind && kind->route == tRoute::text && !holdsListingKeyWord(keyWord, std::span(kind, 1))) {
    plan.books.push_back({keyWord, kind});
  }
  plan.walksListing = true;
  plan.listedKinds = kindsListedBy(keyWord);
}

// The value of the option `name` at `at`: "--owner NAME" or "--owner=NAME"; `at` is left on
// the option's last argument. Nothing where the option is another or has no value.
std::optional<std::string> valueOf(std::string_view name, std::span<const std::string> arguments,
                                   std::size_t& at) {
  const std::string& argument = arguments[at];
  if (argument.starts_with(name) && argument.size() > name.size() && argument[name.size()] == '=') {
    return argument.substr(name.size() + 1);
  }
  if (argument != name || at + 1 >= arguments.size()) return std::nullopt;
  return arguments[++at];
}

// "-o" or "--output" where `argument` is that option, with its value or before it; else empty.
std::string_view outputOptionNamed(std::string_view argument) {
  for (const std::string_view name : {"-o", "--output"}) {
    if (argument == name || (argument.starts_with(name) && argument[name.size()] == '=')) {
      return name;
    }
  }
  return {};
}

// Reads the options at the start of `arguments` into `plan`; where the arguments after them
// start, or nothing where an option lacks its value. An argument that is no option ends them.
std::optional<std::size_t> readOptions(std::span<const std::string> arguments, tPlan& plan) {
  std::size_t at = 0;
  for (; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (argument == "--") return at + 1;
    if (argument == "-q" || argument == "--quiet") {
      plan.quiet = true;
    } else if (argument == "--skip-existing") {
      plan.skipExisting = true;
    } else if (argument == "--desktop") {
      plan.desktop = true;
    } else if (argument.starts_with("--owner")) {
      const auto owner = valueOf("--owner", arguments, at);
      if (!owner) return std::nullopt;
      plan.owner = *owner;
      plan.ownerSaid = true;
    } else if (argument.starts_with("--encoding")) {
      const auto encoding = valueOf("--encoding", arguments, at);
      if (!encoding || encoding->empty()) return std::nullopt;
      plan.encoding = charsetNamed(*encoding);
      plan.encodingName = *encoding;
    } else if (const std::string_view name = outputOptionNamed(argument); !name.empty()) {
      const auto folder = valueOf(name, arguments, at);
      if (!folder || folder->empty()) return std::nullopt;
      plan.outputFolder = *folder;
    } else {
      break;
    }
  }
  return at;
}

}  // namespace

void printUsage() {
  writeMessage(kUsage);
}

void printVersion() {
  writeMessage("trevanto " TREVANTO_VERSION "\r\n");
}

bool isPattern(std::string_view name) {
  return name.find_first_of("*?[") != std::string_view::npos;
}

bool looksLikeAFileName(std::string_view owner) {
  if (owner.find_first_of("/\\") != std::string_view::npos) return true;
  for (std::size_t dot = owner.find('.'); dot != std::string_view::npos;
       dot = owner.find('.', dot + 1)) {
    const char next = dot + 1 < owner.size() ? owner[dot + 1] : '\0';
    if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) return true;
  }
  return false;
}

tPlan planRun(const std::vector<std::string>& allArguments) {
  tPlan plan;
  const std::optional<std::size_t> afterOptions = readOptions(allArguments, plan);
  if (!afterOptions) {
    plan.request = tPlan::tRequest::syntaxError;
    return plan;
  }
  if (!plan.encodingName.empty() && !plan.encoding) {
    plan.request = tPlan::tRequest::unknownEncoding;
    return plan;
  }
  const auto arguments = std::span(allArguments).subspan(*afterOptions);
  if (arguments.empty()) {
    plan.interactive = true;
    return plan;
  }
  if (plan.desktop) {
    // A desktop's paths: their folders take no part in what a name says.
    for (const std::string& argument : arguments) {
      plan.books.push_back({argument, kindNamedBy(baseNameOf(argument))});
    }
    return plan;
  }
  const std::string& first = arguments.front();
  if (first == "--version") {
    plan.request = tPlan::tRequest::version;
  } else if (first == "--help") {
    plan.request = tPlan::tRequest::help;
  } else if (!passesSyntaxCheck(first)) {
    plan.request = tPlan::tRequest::syntaxError;
    plan.folder = first;
    planListing(arguments, plan);
    plan.listedKinds = kindsListedBy("all");
  } else if (asksForUsage(first)) {
    plan.request = tPlan::tRequest::usage;
  } else if (kindNamedBy(first) && !contains(first, "palmall")) {
    planBooks(arguments, plan);
  } else {
    planListing(arguments, plan);
  }
  return plan;
}
