#include "frontend/namedBooks.h"

#include <vector>

#include "bookfiles/names.h"
#include "frontend/batch.h"

namespace {

// A book named, or a pattern that stands for none, or a folder the desktop gave, whose books
// are converted as "all" would there.
struct tBookToConvert {
  enum class tState { book, noMatch, unreadableFolder, folder };
  tState state = tState::book;
  std::string name;
  const tBookKind* kind = nullptr;
};

// The books, each pattern replaced by the files it matches in name order, which are of the kind
// the pattern's name gives them (as the system matched them, "*.txt" may give "Notes.Txt").
// A name that names a file is that file, whatever wildcards it holds.
std::vector<tBookToConvert> booksToConvert(const tPlan& plan) {
  using tState = tBookToConvert::tState;
  std::vector<tBookToConvert> books;
  for (const auto& [name, kind] : plan.books) {
    if (plan.desktop && !kind && platform::isFolder(name)) {
      books.push_back({tState::folder, name, kind});
      continue;
    }
    if (!isPattern(name) || platform::nameIsTaken(name)) {
      books.push_back({tState::book, name, kind});
      continue;
    }
    const platform::tMatches matches = platform::filesMatching(name);
    if (matches.unreadable) {
      books.push_back({tState::unreadableFolder, name, kind});
    } else if (matches.names.empty()) {
      books.push_back({tState::noMatch, name, kind});
    }
    for (const std::string& match : inNameOrder(matches.names)) {
      books.push_back({tState::book, match, kind});
    }
  }
  return books;
}

tConverted convert(tRun& run, const tBookToConvert& book) {
  switch (book.state) {
    case tBookToConvert::tState::book:
      break;
    case tBookToConvert::tState::noMatch:
      return {run.log.tell(noMatchReport(book.name)), {}};
    case tBookToConvert::tState::unreadableFolder:
      return {run.log.tell(unreadableFolderReport(std::string(folderOf(book.name)))), {}};
    case tBookToConvert::tState::folder:
      return {{kStatusDone, walkFolder(run, book.name)}, {}};
  }
  if (!book.kind)
    return {run.log.tell(reportOf({tOutcome::notABook, {}}, databaseFiles(book.name))), {}};
  return convertBook(run, book.name, *book.kind);
}

}  // namespace

int convertNamedBooks(tRun& run) {
  const std::vector<tBookToConvert> books = booksToConvert(run.plan);
  if (books.size() == 1 && books.front().state != tBookToConvert::tState::folder) {
    return endSingleRun(run, convert(run, books.front()));
  }
  // Several books: each is converted whatever became of the others, their HDB files flushed in
  // groups, and none is handed off.
  run.group.emplace();
  for (const tBookToConvert& book : books) {
    if (!convert(run, book).outcome.runGoesOn) break;
    commitGroup(run, false);
  }
  commitGroup(run, true);
  return run.log.summarize();
}
