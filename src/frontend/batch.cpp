#include "frontend/batch.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/asciiCase.h"

namespace {

// An HDB file, as this program names one ("book.pdb.hdb", "BOOK.hDB"): the output of an earlier
// run, whatever kind of book its name still holds.
bool isAnHdbFile(std::string_view name) {
  return name.size() >= 4 && asciiLowered(name.substr(name.size() - 4)) == ".hdb";
}

// An entry is a book of a kind the listing takes by its name (kindOfEntry). A file this run
// made, such as a kept intermediate, a book it converted before, or an HDB file, is none.
const tBookKind* kindOfListed(const tRun& run, const std::string& name) {
  if (isAnHdbFile(name)) return nullptr;
  const tBookKind* kind = kindOfEntry(name, run.plan.listedKinds);
  return kind && metBeforeInThisRun(run, name) ? nullptr : kind;
}

// The entries of the current directory that are books of the listing, in name order, read whole
// before any is converted; `unreadable` when the listing could not be read to its end.
struct tListedBooks {
  std::vector<std::string> names;
  bool unreadable = false;
};

tListedBooks listedBooks(const tRun& run) {
  using tKind = platform::tListingStep::tKind;
  tListedBooks books;
  const platform::tListing listing = platform::openListing();
  books.unreadable = !listing;
  while (listing) {
    const platform::tListingStep step = platform::nextListingEntry(*listing);
    if (step.kind == tKind::end) break;
    if (step.kind == tKind::unreadable) {
      books.unreadable = true;
      break;
    }
    if (kindOfListed(run, step.name)) books.names.push_back(step.name);
  }
  books.names = inNameOrder(std::move(books.names));
  return books;
}

// Every book listed is converted whatever became of the ones before it; only a failure that
// every book would meet ends the walk. A listing that could not be read to its end is told
// after the books it gave.
void walkListing(tRun& run) {
  const tListedBooks books = listedBooks(run);
  for (const std::string& name : books.names) {
    const tBookOutcome outcome = convertBook(run, name, *kindOfListed(run, name)).outcome;
    if (!outcome.runGoesOn) return;
    commitGroup(run, false);
  }
  if (books.unreadable) run.log.raise(unreadableFolderReport({}));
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
