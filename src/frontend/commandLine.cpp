#include "frontend/commandLine.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/names.h"

namespace {

constexpr std::array<std::string_view, 7> kAcceptedKeys = {"alltxt", "allpdb", ".txt", ".TXT",
                                                           ".pdb",   ".PDB",   "-h"};

constexpr const char kUsage[] =
    "\r\nTREVANTO V. 0.997:\r\n converts .txt files and .pdb files to .hdb files.\r\n\r\n"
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
    "   Written by the trevanto developers.\r\n"
    "   Free to use, copy and share; it comes without any warranty.\r\n";

bool passesSyntaxCheck(std::string_view argument) {
  return argument == "all" || std::any_of(kAcceptedKeys.begin(), kAcceptedKeys.end(),
                                          [&](auto key) { return contains(argument, key); });
}

bool asksForUsage(std::string_view argument, bool namesAFile) {
  return argument == "-h" || (contains(argument, "-h") && !namesAFile);
}

// The first test that holds chooses: a text file, a database, else the directory batch. A named
// file wins over the key words of the batch, except over "*" and "palmall".
tMode modeOf(std::string_view argument, bool namesAFile) {
  const bool namedFileWins =
      namesAFile && !contains(argument, "*") && !contains(argument, "palmall");
  if (namesTextFile(argument) && (!contains(argument, "alltxt") || namedFileWins)) {
    return tMode::singleTextFile;
  }
  if (namesDatabase(argument) &&
      ((!contains(argument, "*") && !contains(argument, "all")) || namedFileWins)) {
    return tMode::singleDatabase;
  }
  return tMode::batch;
}

}  // namespace

void printUsage() {
  std::fputs(kUsage, stdout);
}

bool namesTextFile(std::string_view name) {
  return contains(name, ".txt") || contains(name, ".TXT");
}

bool namesDatabase(std::string_view name) {
  return contains(name, ".pdb") || contains(name, ".PDB");
}

tPlan planRun(const std::optional<std::string>& argument, bool namesAFile) {
  // Without an argument, the dialog's one file is converted and handed off.
  if (!argument) return {};
  const std::string_view a = *argument;
  tPlan plan;
  if (!passesSyntaxCheck(a)) {
    plan.request = tPlan::tRequest::syntaxError;
  } else if (asksForUsage(a, namesAFile)) {
    plan.request = tPlan::tRequest::usage;
  }
  plan.mode = modeOf(a, namesAFile);
  plan.convertsDatabases = !contains(a, "alltxt");
  // "allpdb" and "alltxt" contain "all" as well: only an argument without "all" stops.
  plan.stopsAtOtherEntries = !contains(a, "all");
  plan.convertsTexts = !contains(a, "allpdb");
  plan.goesOnOverDirectory = plan.mode == tMode::singleTextFile && contains(a, "palmall");
  const bool walksListing = plan.mode == tMode::batch || plan.goesOnOverDirectory;
  plan.passesOverInvalid = walksListing && (contains(a, "*") || contains(a, "all"));
  plan.handsOffSuccess = (namesTextFile(a) || namesDatabase(a)) && !contains(a, "palmall");
  return plan;
}
