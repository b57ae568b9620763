#include "frontend/batch.h"

#include <cstdio>

#include "frontend/commandLine.h"
#include "frontend/textRoute.h"

namespace {

// One entry of the listing: converted, skipped, or the end of the run.
tNext nextEntry(tRun& run, platform::tListingHandle& listing) {
  using tKind = platform::tListingStep::tKind;
  const platform::tListingStep step = platform::nextListingEntry(listing);
  if (step.kind == tKind::end) return tNext::endOfRun(kStatusDone);
  if (step.kind == tKind::unreadable) return tNext::endOfRun(reportUnreadableDirectory());
  const tPlan& plan = run.plan;
  if (plan.convertsDatabases && namesDatabase(step.name)) return convertDatabase(run, step.name);
  if (plan.stopsAtOtherEntries) return tNext::endOfRun(kStatusDone);
  if (plan.convertsTexts && namesTextFile(step.name)) {
    return convertTextFile(run, step.name, tTextOrigin::found);
  }
  return tNext::nextEntry();
}

}  // namespace

int walkListing(tRun& run) {
  const platform::tListing listing = platform::openListing();
  if (!listing) return reportUnreadableDirectory();
  for (;;) {
    // What the last entry printed is seen before the next one starts, however long the batch.
    std::fflush(stdout);
    if (const tNext next = nextEntry(run, *listing); next.endsRun) return next.status;
  }
}
