#include "frontend/batch.h"

namespace {

// An entry is a database or a text by its name; where a name holds both, it is a database
// wherever databases are converted. A file this run made, such as a kept intermediate, or a book
// it converted before, is none.
std::optional<tRoute> routeOfEntry(const tRun& run, const std::string& name) {
  const tPlan& plan = run.plan;
  std::optional<tRoute> route;
  if (plan.convertsDatabases && namesDatabase(name)) {
    route = tRoute::database;
  } else if (plan.convertsTexts && namesTextFile(name)) {
    route = tRoute::text;
  }
  if (route && metBeforeInThisRun(run, name)) return std::nullopt;
  return route;
}

// Every entry is converted whatever became of the ones before it; only a listing that cannot
// be read any further, or a failure that every book would meet, ends the walk.
void walkListing(tRun& run) {
  using tKind = platform::tListingStep::tKind;
  const platform::tListing listing = platform::openListing();
  if (!listing) {
    run.log.raise(unreadableFolderReport({}));
    return;
  }
  for (;;) {
    const platform::tListingStep step = platform::nextListingEntry(*listing);
    if (step.kind == tKind::end) return;
    if (step.kind == tKind::unreadable) {
      run.log.raise(unreadableFolderReport({}));
      return;
    }
    const auto route = routeOfEntry(run, step.name);
    if (!route) continue;
    const tBookOutcome outcome = convertBook(run, step.name, *route).outcome;
    if (!outcome.runGoesOn) return;
    commitGroup(run, false);
  }
}

}  // namespace

int runBatch(tRun& run) {
  run.group.emplace();
  bool goesOn = true;
  for (const std::string& text : run.plan.books) {
    goesOn = convertBook(run, text, tRoute::text).outcome.runGoesOn;
    if (const auto id = platform::fileIdOf(text)) run.booksBeforeListing.push_back(*id);
    if (!goesOn) break;
  }
  if (goesOn) walkListing(run);
  commitGroup(run, true);
  return run.log.summarize();
}
