#include "frontend/batch.h"

#include <cstdio>

#include "frontend/commandLine.h"
#include "frontend/textRoute.h"

int runBatch(tRun& run) {
  run.listing = platform::openListing();
  if (!run.listing) return reportUnreadableDirectory().status;
  return continueBatch(run);
}

int continueBatch(tRun& run) {
  for (;;) {
    // What the last entry printed is seen before the next one starts, however long the batch.
    std::fflush(stdout);
    if (const tNext next = nextEntry(run); next.endsRun) return next.status;
  }
}

tNext nextEntry(tRun& run) {
  using tKind = platform::tListingStep::tKind;
  const platform::tListingStep step = platform::nextListingEntry(*run.listing);
  if (step.kind == tKind::end) return tNext::endOfRun(kStatusDone);
  if (step.kind == tKind::unreadable) return reportUnreadableDirectory();
  const tPlan& plan = run.plan;
  if (plan.convertsDatabases && namesDatabase(step.name)) return convertDatabase(run, step.name);
  if (plan.stopsAtOtherEntries) {
    run.listing.reset();
    return tNext::endOfRun(kStatusDone);
  }
  if (plan.convertsTexts && namesTextFile(step.name)) return convertTextFile(run, step.name);
  return tNext::nextEntry();
}
