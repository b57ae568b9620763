#include "frontend/batch.h"

namespace {

// An entry is a database or a text by its name; where a name holds both, it is a database
// wherever databases are converted.
tBookOutcome convertEntry(tRun& run, const std::string& name) {
  const tPlan& plan = run.plan;
  if (plan.convertsDatabases && namesDatabase(name)) {
    return convertBook(run, name, tRoute::database, tTextOrigin::found).outcome;
  }
  if (plan.convertsTexts && namesTextFile(name)) {
    return convertBook(run, name, tRoute::text, tTextOrigin::found).outcome;
  }
  return {};
}

int walkListing(tRun& run) {
  using tKind = platform::tListingStep::tKind;
  const platform::tListing listing = platform::openListing();
  if (!listing) return reportUnreadableFolder({}).status;
  for (;;) {
    const platform::tListingStep step = platform::nextListingEntry(*listing);
    if (step.kind == tKind::end) return kStatusDone;
    if (step.kind == tKind::unreadable) return reportUnreadableFolder({}).status;
    // An invalid or refused entry is passed over; a failure to read or write ends the run.
    const tBookOutcome outcome = convertEntry(run, step.name);
    if (!outcome.runGoesOn) return outcome.status;
  }
}

}  // namespace

int runBatch(tRun& run) {
  for (const std::string& text : run.plan.books) {
    const tBookOutcome outcome = convertBook(run, text, tRoute::text, tTextOrigin::named).outcome;
    if (!outcome.runGoesOn) return outcome.status;
  }
  return walkListing(run);
}
