#include "frontend/batch.h"

namespace {

// An entry is a book of a kind the listing takes by its name (kindOfEntry). A file this run
// made, such as a kept intermediate, or a book it converted before, is none.
const tBookKind* kindOfListed(const tRun& run, const std::string& name) {
  const tBookKind* kind = kindOfEntry(name, run.plan.listedKinds);
  return kind && metBeforeInThisRun(run, name) ? nullptr : kind;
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
    const tBookKind* kind = kindOfListed(run, step.name);
    if (!kind) continue;
    const tBookOutcome outcome = convertBook(run, step.name, *kind).outcome;
    if (!outcome.runGoesOn) return;
    commitGroup(run, false);
  }
}

}  // namespace

int runBatch(tRun& run) {
  run.group.emplace();
  bool goesOn = true;
  for (const tPlan::tNamedBook& book : run.plan.books) {
    goesOn = convertBook(run, book.name, *book.kind).outcome.runGoesOn;
    if (const auto id = platform::fileIdOf(book.name)) run.booksBeforeListing.push_back(*id);
    if (!goesOn) break;
  }
  if (goesOn) walkListing(run);
  commitGroup(run, true);
  return run.log.summarize();
}
