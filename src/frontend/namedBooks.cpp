#include "frontend/namedBooks.h"

#include <vector>

#include "bookfiles/names.h"

namespace {

// A book named, or a pattern that stands for none.
struct tNamedBook {
  enum class tKind { book, noMatch, unreadableFolder };
  tKind kind = tKind::book;
  std::string name;
  tRoute route = tRoute::database;
};

// A text by the name's extension, else a database; a text's test comes first.
tRoute routeOf(std::string_view name) {
  return namesTextFile(name) ? tRoute::text : tRoute::database;
}

// The books, each pattern replaced by the files it matches, which take the route the
// pattern's extension gives them (as the system matched them, "*.txt" may give "Notes.Txt").
// A name that names a file is that file, whatever wildcards it holds.
std::vector<tNamedBook> namedBooks(const std::vector<std::string>& names) {
  using tKind = tNamedBook::tKind;
  std::vector<tNamedBook> books;
  for (const std::string& name : names) {
    if (!isPattern(name) || platform::nameIsTaken(name)) {
      books.push_back({tKind::book, name, routeOf(name)});
      continue;
    }
    const platform::tMatches matches = platform::filesMatching(name);
    if (matches.unreadable) {
      books.push_back({tKind::unreadableFolder, name, routeOf(name)});
    } else if (matches.names.empty()) {
      books.push_back({tKind::noMatch, name, routeOf(name)});
    }
    for (const std::string& match : matches.names) {
      books.push_back({tKind::book, match, routeOf(name)});
    }
  }
  return books;
}

tConverted convert(tRun& run, const tNamedBook& book) {
  switch (book.kind) {
    case tNamedBook::tKind::book:
      break;
    case tNamedBook::tKind::noMatch:
      return {run.log.tell(noMatchReport(book.name)), {}};
    case tNamedBook::tKind::unreadableFolder:
      return {run.log.tell(unreadableFolderReport(std::string(folderOf(book.name)))), {}};
  }
  return convertBook(run, book.name, book.route);
}

}  // namespace

int convertNamedBooks(tRun& run) {
  const std::vector<tNamedBook> books = namedBooks(run.plan.books);
  if (books.size() == 1) return endSingleRun(run, convert(run, books.front()));
  // Several books: each is converted whatever became of the others, their HDB files flushed in
  // groups, and none is handed off.
  run.group.emplace();
  for (const tNamedBook& book : books) {
    if (!convert(run, book).outcome.runGoesOn) break;
    commitGroup(run, false);
  }
  commitGroup(run, true);
  return run.log.summarize();
}
