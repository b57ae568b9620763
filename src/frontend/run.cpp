#include "frontend/run.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "bookfiles/compressionSettings.h"
#include "bookfiles/names.h"
#include "frontend/batch.h"
#include "frontend/commandLine.h"
#include "frontend/conversion.h"
#include "frontend/interactive.h"
#include "frontend/namedBooks.h"
#include "platform/platform.h"

namespace {

// A desktop's book whose name is of no kind, where it is a link, as one that a mail reader's
// helper makes for a name it will not hand to a shell ("/tmp/tmp.x1Yz"): the book it leads to.
void followLinkOfNoKind(tPlan::tNamedBook& book) {
  if (book.kind) return;
  if (const auto target = platform::linkTargetOf(book.name)) {
    book.kind = kindNamedBy(baseNameOf(*target));
    if (book.kind) book.name = *target;
  }
}

// Started by the Windows desktop with the full paths of files (a drop, Send To, Open with): the
// run is the desktop's, as "--desktop" makes it. A shortcut of the user's own that says "all" is
// the command line it holds.
bool isTheDesktopsRun(const std::vector<std::string>& arguments) {
  return platform::startedByTheDesktop() && !arguments.empty() &&
         std::all_of(arguments.begin(), arguments.end(),
                     [](const std::string& argument) { return platform::isFullPath(argument); });
}

// The plan, every book named as the file system takes it.
tPlan planFor(std::vector<std::string> arguments) {
  if (isTheDesktopsRun(arguments)) arguments.insert(arguments.begin(), "--desktop");
  if (!arguments.empty()) arguments[0] = platform::nameAsTheSystemTakesIt(arguments[0]);
  tPlan plan = planRun(arguments);
  for (auto& book : plan.books) {
    book.name = platform::nameAsTheSystemTakesIt(book.name);
    if (plan.desktop) followLinkOfNoKind(book);
  }
  return plan;
}

int convertAsPlanned(tRun& run) {
  if (!run.plan.quiet && !run.plan.ownerSaid && looksLikeAFileName(run.plan.owner)) {
    reportOwnerTaken(run.plan.owner);
  }
  if (run.plan.interactive) return runInteractive(run);
  if (run.plan.walksListing) return runBatch(run);
  return convertNamedBooks(run);
}

int convert(tPlan plan) {
  const bool quiet = plan.quiet;
  tRun run{std::move(plan), compressionFromEnvironment(), {}, {}, tBookLog(quiet), std::nullopt};
  const int status = convertAsPlanned(run);
  // Started by a desktop entry in a terminal of its own, which closes when the run ends: what
  // it printed stays until it is read.
  if (run.plan.desktop) askForEnter();
  return status;
}

int runArguments(const std::vector<std::string>& arguments) {
  tPlan plan = planFor(arguments);
  // The output folder as the user named it, for the messages; from the top of its file system
  // where the run is to work in another folder than the one it was started in.
  const std::string outputFolderNamed = plan.outputFolder;
  if (!plan.outputFolder.empty() && (!plan.folder.empty() || platform::startedByTheDesktop())) {
    plan.outputFolder = platform::absolutePathOf(plan.outputFolder);
  }
  // A folder named first is a listing there.
  if (plan.request == tPlan::tRequest::syntaxError && !plan.folder.empty() &&
      platform::enterFolder(plan.folder)) {
    plan.request = tPlan::tRequest::convert;
  }
  switch (plan.request) {
    case tPlan::tRequest::syntaxError:
      writeMessage("\r\n Your command syntax is incorrect.\r\n");
      printUsage();
      return kStatusFailed;
    case tPlan::tRequest::usage:
      printUsage();
      return kStatusFailed;
    case tPlan::tRequest::help:
      printUsage();
      return kStatusDone;
    case tPlan::tRequest::version:
      printVersion();
      return kStatusDone;
    case tPlan::tRequest::unknownEncoding:
      return reportUnknownEncoding(plan.encodingName);
    case tPlan::tRequest::convert:
      break;
  }
  if (!plan.outputFolder.empty() && !platform::isFolder(plan.outputFolder)) {
    return reportNotAFolder(outputFolderNamed);
  }
  return convert(std::move(plan));
}

}  // namespace

int runTrevanto(const std::vector<std::string>& arguments) {
  int status = kStatusDone;
  try {
    status = runArguments(arguments);
  } catch (const std::bad_alloc&) {
    // Every file of the run that was still temporary has gone with the unwinding.
    status = reportOutOfMemory();
  }
  // A run whose messages were lost, as on a full disk, did not succeed: nobody was told.
  const bool told = std::fflush(stdout) == 0 && !std::ferror(stdout);
  return told ? status : std::max(status, kStatusFailed);
}
