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
void walkListing(tRun& run, tTally& tally) {
  using tKind = platform::tListingStep::tKind;
  const platform::tListing listing = platform::openListing();
  if (!listing) {
    tally.raise(reportUnreadableFolder({}));
    return;
  }
  for (;;) {
    const platform::tListingStep step = platform::nextListingEntry(*listing);
    if (step.kind == tKind::end) return;
    if (step.kind == tKind::unreadable) {
      tally.raise(reportUnreadableFolder({}));
      return;
    }
    const auto route = routeOfEntry(run, step.name);
    if (!route) continue;
    const tBookOutcome outcome = convertBook(run, step.name, *route).outcome;
    tally.count(outcome);
    if (!outcome.runGoesOn) return;
  }
}

}  // namespace

int runBatch(tRun& run) {
  tTally tally;
  for (const std::string& text : run.plan.books) {
    const tBookOutcome outcome = convertBook(run, text, tRoute::text).outcome;
    tally.count(outcome);
    if (const auto id = platform::fileIdOf(text)) run.booksBeforeListing.push_back(*id);
    if (!outcome.runGoesOn) return tally.report();
  }
  walkListing(run, tally);
  return tally.report();
}
