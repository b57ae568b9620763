#include "frontend/batch.h"

#include <string>
#include <string_view>
#include <vector>

#include "bookfiles/names.h"
#include "common/asciiCase.h"

namespace {

// An HDB file, as this program names one ("book.pdb.hdb", "BOOK.hDB"): the output of an earlier
// run, whatever kind of book its name still holds.
bool isAnHdbFile(std::string_view name) {
  return name.size() >= 4 && asciiLowered(name.substr(name.size() - 4)) == ".hdb";
}

// A listing of a folder: the folder as its books are named in it (empty for the current
// directory, else ending in a separator), and the kinds it takes.
struct tListingOf {
  std::string folder;
  const tKindSet& kinds;
};

// An entry is a book of a kind the listing takes by its name (kindOfEntry). A file this run
// made, such as a kept intermediate, a book it converted before, or an HDB file, is none.
const tBookKind* kindOfListed(const tRun& run, const tListingOf& listing,
                              const std::string& entry) {
  if (isAnHdbFile(entry)) return nullptr;
  const tBookKind* kind = kindOfEntry(entry, listing.kinds);
  return kind && metBeforeInThisRun(run, listing.folder + entry) ? nullptr : kind;
}

// The entries of the folder that are books of the listing, in name order, read whole before any
// is converted; `unreadable` when the listing could not be read to its end.
struct tListedBooks {
  std::vector<std::string> entries;
  bool unreadable = false;
};

tListedBooks listedBooks(const tRun& run, const tListingOf& of) {
  using tKind = platform::tListingStep::tKind;
  tListedBooks books;
  const platform::tListing listing = platform::openListing(of.folder);
  books.unreadable = !listing;
  while (listing) {
    const platform::tListingStep step = platform::nextListingEntry(*listing);
    if (step.kind == tKind::end) break;
    if (step.kind == tKind::unreadable) {
      books.unreadable = true;
      break;
    }
    if (kindOfListed(run, of, step.name)) books.entries.push_back(step.name);
  }
  books.entries = inNameOrder(std::move(books.entries));
  return books;
}

// Every book listed is converted whatever became of the ones before it; only a failure that
// every book would meet ends the walk, which is then false. A listing that could not be read to
// its end is told after the books it gave.
bool walkListing(tRun& run, const tListingOf& of) {
  const tListedBooks books = listedBooks(run, of);
  for (const std::string& entry : books.entries) {
    const tBookKind& kind = *kindOfListed(run, of, entry);
    if (!convertBook(run, of.folder + entry, kind).outcome.runGoesOn) return false;
    commitGroup(run, false);
  }
  if (books.unreadable) run.log.raise(unreadableFolderReport(of.folder));
  return true;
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
  if (goesOn) walkListing(run, {{}, run.plan.listedKinds});
  commitGroup(run, true);
  return run.log.summarize();
}

bool walkFolder(tRun& run, const std::string& folder) {
  const tKindSet kinds = kindsListedBy("all");
  return walkListing(run, {inFolder(folder, ""), kinds});
}
