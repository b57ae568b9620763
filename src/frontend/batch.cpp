#include "frontend/batch.h"

#include <cstdio>

#include "common/names.h"
#include "frontend/commandLine.h"
#include "frontend/textRoute.h"

int runBatch(tRun& run) {
  run.listing = platform::openListing();
  if (!run.listing) return reportUnreadableDirectory();
  return continueBatch(run);
}

int continueBatch(tRun& run) {
  for (;;) {
    // What the last entry printed is seen before the next one starts, however long the batch.
    std::fflush(stdout);
    if (const tRunEnd end = nextEntry(run)) return *end;
  }
}

tRunEnd nextEntry(tRun& run) {
  const platform::tListingStep step = platform::nextListingEntry(*run.listing);
  if (step.kind == platform::tListingStep::tKind::end) return kStatusDone;
  if (step.kind == platform::tListingStep::tKind::unreadable) return reportUnreadableDirectory();
  const std::string& entry = step.name;
  const std::string& argument = *run.modeArgument;
  if (!contains(argument, "alltxt") && namesDatabase(entry)) return convertDatabase(run, entry);
  // "allpdb" and "alltxt" contain "all" as well: only an argument without "all" stops here.
  if (!contains(argument, "all")) {
    run.listing.reset();
    return kStatusDone;
  }
  if (namesTextFile(entry) && !contains(argument, "allpdb")) return convertTextFile(run, entry);
  return std::nullopt;
}
