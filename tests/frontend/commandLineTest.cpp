#include "frontend/commandLine.h"

#include <gtest/gtest.h>

namespace {

using tRequest = tPlan::tRequest;

tPlan planFor(const char* argument, bool namesAFile = false) {
  return planRun(argument == nullptr ? std::nullopt : std::optional<std::string>(argument),
                 namesAFile);
}

}  // namespace

TEST(CommandLine, TheSyntaxCheckAcceptsOnlyTheKeysAndWholeAllAndHelpNeedsNoFile) {
  const char* accepted[] = {"all",      "alltxt",    "xalltxt",     "allpdb",
                            "book.txt", "B.TXT",     "book.pdb",    "BOOK.PDB",
                            "*.pdb",    "small.pdb", "palmall.txt", "allpdballtxt"};
  const char* refused[] = {"", "ALL", "All", "allx", "Book.Txt", "book.Pdb", "c.doc", "h"};
  for (const char* argument : accepted) {
    EXPECT_EQ(planFor(argument).request, tRequest::convert) << argument;
  }
  for (const char* argument : refused) {
    EXPECT_EQ(planFor(argument).request, tRequest::syntaxError) << argument;
  }
  for (const char* argument : {"-h", "x-hy", "e-h.txt"}) {
    EXPECT_EQ(planFor(argument, argument == std::string("-h")).request, tRequest::usage)
        << argument;
  }
  EXPECT_EQ(planFor("e-h.txt", true).request, tRequest::convert) << "a file named so";
}

TEST(CommandLine, ModeSelectionTakesTheFirstTestThatHolds) {
  struct tCase {
    const char* argument;
    tMode whenNoSuchFile;
    tMode whenAFile;
  };
  const tCase cases[] = {
      {nullptr, tMode::interactive, tMode::interactive},
      {"book.txt", tMode::singleTextFile, tMode::singleTextFile},
      {"NOTES.TXT", tMode::singleTextFile, tMode::singleTextFile},
      {"book.txt.pdb", tMode::singleTextFile, tMode::singleTextFile},
      {"palmall.txt", tMode::singleTextFile, tMode::singleTextFile},
      {"alltxt.txt", tMode::batch, tMode::singleTextFile},
      {"book.pdb", tMode::singleDatabase, tMode::singleDatabase},
      {"BOOK.PDB", tMode::singleDatabase, tMode::singleDatabase},
      {"x.pdb.bak", tMode::singleDatabase, tMode::singleDatabase},
      {"small.pdb", tMode::batch, tMode::singleDatabase},
      {"allpdb.pdb", tMode::batch, tMode::singleDatabase},
      {"palmall.pdb", tMode::batch, tMode::batch},
      {"*.pdb", tMode::batch, tMode::batch},
      {"all", tMode::batch, tMode::batch},
      {"allpdb", tMode::batch, tMode::batch},
      {"xalltxt", tMode::batch, tMode::batch},
      {"allpdballtxt", tMode::batch, tMode::batch},
  };
  for (const auto& test : cases) {
    const std::string shown = test.argument == nullptr ? "(none)" : test.argument;
    EXPECT_EQ(planFor(test.argument, false).mode, test.whenNoSuchFile) << shown;
    EXPECT_EQ(planFor(test.argument, true).mode, test.whenAFile) << shown << " naming a file";
  }
}

TEST(CommandLine, ThePlanSaysWhatEachEntryAndEachOutcomeLeadsTo) {
  struct tCase {
    const char* argument;
    bool namesAFile;
    bool databases, texts, stops, passesOver, handsOff, goesOn;
  };
  // database entries, text entries, the stop rule, an invalid entry passed over, the first
  // success handed off, the directory after a single text.
  const tCase cases[] = {
      {"all", false, true, true, false, true, false, false},
      {"allpdb", false, true, false, false, true, false, false},
      {"alltxt", false, false, true, false, true, false, false},
      {"xalltxt", false, false, true, false, true, false, false},
      {"allpdballtxt", false, false, false, false, true, false, false},
      {"small.pdb", false, true, true, false, true, true, false},
      {"all.pdb", false, true, true, false, true, true, false},
      {"allpdb.pdb", false, true, false, false, true, true, false},
      {"alltxt.txt", false, false, true, false, true, true, false},
      {"palmall.pdb", false, true, true, false, true, false, false},
      {"palmall.txt", false, true, true, false, true, false, true},
      {"*.pdb", false, true, true, true, true, true, false},
      {"book.pdb", false, true, true, true, false, true, false},
      {"book.txt", false, true, true, true, false, true, false},
      {"small.pdb", true, true, true, false, false, true, false},
      {nullptr, false, false, false, false, false, true, false},
  };
  for (const auto& test : cases) {
    const tPlan plan = planFor(test.argument, test.namesAFile);
    const std::string shown = std::string(test.argument == nullptr ? "(none)" : test.argument) +
                              (test.namesAFile ? " naming a file" : "");
    if (plan.mode == tMode::batch) {
      EXPECT_EQ(plan.convertsDatabases, test.databases) << shown;
      EXPECT_EQ(plan.stopsAtOtherEntries, test.stops) << shown;
      if (!plan.stopsAtOtherEntries) {
        EXPECT_EQ(plan.convertsTexts, test.texts) << shown;
      }
    }
    EXPECT_EQ(plan.passesOverInvalid, test.passesOver) << shown;
    EXPECT_EQ(plan.handsOffSuccess, test.handsOff) << shown;
    EXPECT_EQ(plan.goesOnOverDirectory, test.goesOn) << shown;
  }
}
