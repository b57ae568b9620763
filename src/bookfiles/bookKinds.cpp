/*
 * Holds the constant table of book kinds and answers which kind a file name is, for a named book,
 * for a folder's listing and for the open dialog. A kind known by its last extension wins over the
 * kinds whose extension may stand anywhere in the name. The lookups differ in which kinds they
 * consider and how they break a tie.
 */
#include "bookfiles/bookKinds.h"

#include <algorithm>
#include <cctype>

#include "bookfiles/names.h"
#include "textsource/documentSources.h"
#include "textsource/epubSource.h"
#include "textsource/textSource.h"

namespace {

// endsWith compares case by case, so each table spells its extensions in lower and in upper case.
constexpr std::string_view kTextExtensions[] = {".txt", ".TXT"};
constexpr std::string_view kDatabaseExtensions[] = {".pdb", ".PDB"};
constexpr std::string_view kEpubExtensions[] = {".epub", ".EPUB"};
constexpr std::string_view kFictionBookExtensions[] = {".fb2", ".fb2.zip", ".FB2", ".FB2.ZIP"};
constexpr std::string_view kHtmlExtensions[] = {".html", ".htm", ".xhtml",
                                                ".HTML", ".HTM", ".XHTML"};

// Table order decides ties in kindNamedBy and kindChosen. Text and database are found with their
// extension anywhere in the name; the other kinds only at its end. The database kind alone has no
// text source, as it takes the database route.
constexpr tBookKind kKinds[] = {
    {.name = "text",
     .extensions = kTextExtensions,
     .rule = tNameRule::anywhere,
     .listingKeyWord = "alltxt",
     .inListings = true,
     .firstInListings = false,
     .route = tRoute::text,
     .dialog = {{"Text Document Files (*.txt)", "*.txt"}, false, true},
     .textSource = textSourceOf},
    {.name = "PalmDoc database",
     .extensions = kDatabaseExtensions,
     .rule = tNameRule::anywhere,
     .listingKeyWord = "allpdb",
     .inListings = true,
     .firstInListings = true,
     .route = tRoute::database,
     .dialog = {{"Palm Documents (*.pdb)", "*.pdb"}, true, false},
     .textSource = nullptr},
    {.name = "EPUB book",
     .extensions = kEpubExtensions,
     .rule = tNameRule::last,
     .listingKeyWord = "",
     .inListings = true,
     .firstInListings = false,
     .route = tRoute::text,
     .dialog = {{"EPUB Books (*.epub)", "*.epub"}, false, false},
     .textSource = epubTextSourceOf},
    {.name = "FictionBook book",
     .extensions = kFictionBookExtensions,
     .rule = tNameRule::last,
     .listingKeyWord = "",
     .inListings = true,
     .firstInListings = false,
     .route = tRoute::text,
     .dialog = {{"FictionBook Books (*.fb2, *.fb2.zip)", "*.fb2 *.fb2.zip"}, false, false},
     .textSource = fictionBookTextSourceOf},
    // A folder of saved web pages is no shelf of books: a page converts when it is named.
    {.name = "web page",
     .extensions = kHtmlExtensions,
     .rule = tNameRule::last,
     .listingKeyWord = "",
     .inListings = false,
     .firstInListings = false,
     .route = tRoute::text,
     .dialog = {{"Web Pages (*.html, *.htm, *.xhtml)", "*.html *.htm *.xhtml"}, false, false},
     .textSource = htmlTextSourceOf},
};

bool endsWith(std::string_view name, std::string_view end) {
  return name.size() >= end.size() && name.substr(name.size() - end.size()) == end;
}

// Letters are compared without case, through unsigned char so that bytes above 0x7F are valid for
// tolower.
bool endsWithInAnyLetters(std::string_view name, std::string_view end) {
  if (name.size() < end.size()) return false;
  const std::string_view tail = name.substr(name.size() - end.size());
  return std::equal(tail.begin(), tail.end(), end.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

// A kind answers only under its own rule, so a pass for one rule never finds a kind of the other.
bool names(const tBookKind& kind, std::string_view name, tNameRule rule) {
  if (kind.rule != rule) return false;
  return std::any_of(kind.extensions.begin(), kind.extensions.end(), [&](auto extension) {
    return rule == tNameRule::last ? endsWith(name, extension) : contains(name, extension);
  });
}

// The kinds of `candidates` that name `name`, those known by the last extension first.
template <typename tCandidates>
std::vector<const tBookKind*> kindsNaming(std::string_view name, const tCandidates& candidates) {
  std::vector<const tBookKind*> found;
  // The last-extension kinds are tried first; once any of them matches, the anywhere kinds are not
  // tried, so "notes.txt.epub" is EPUB only, though it holds ".txt".
  for (const tNameRule rule : {tNameRule::last, tNameRule::anywhere}) {
    for (const tBookKind* kind : candidates) {
      if (names(*kind, name, rule)) found.push_back(kind);
    }
    if (!found.empty()) break;
  }
  return found;
}

tKindSet allOf(std::span<const tBookKind> kinds) {
  tKindSet all;
  for (const tBookKind& kind : kinds) all.push_back(&kind);
  return all;
}

// Another kind's own key word in `keyWord` takes the listing for that kind alone.
bool holdsAnotherKindsKeyWord(std::string_view keyWord, const tBookKind& kind,
                              std::span<const tBookKind> kinds) {
  // The kind's own key word never counts against it, and a kind with an empty key word never
  // counts at all.
  return std::any_of(kinds.begin(), kinds.end(), [&](const tBookKind& other) {
    return &other != &kind && holdsListingKeyWord(keyWord, std::span(&other, 1));
  });
}

}  // namespace

std::span<const tBookKind> bookKinds() {
  return kKinds;
}

bool holdsListingKeyWord(std::string_view argument, std::span<const tBookKind> kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [&](const tBookKind& kind) {
    // An empty key word would match every argument, so a kind without one never matches.
    return !kind.listingKeyWord.empty() && contains(argument, kind.listingKeyWord);
  });
}

const tBookKind* kindNamedBy(std::string_view name, std::span<const tBookKind> kinds) {
  const std::vector<const tBookKind*> found = kindsNaming(name, allOf(kinds));
  // Of several matches, the table's first wins, so "a.pdb.txt" is text here. The result is null
  // when no kind names the name.
  return found.empty() ? nullptr : found.front();
}

std::string_view extensionEnding(std::string_view name, const tBookKind& kind) {
  std::string_view longest;
  for (const std::string_view extension : kind.extensions) {
    // Case does not matter and the longest match wins, so "war.FB2.ZIP" gives ".fb2.zip" in the
    // table's spelling; the result is empty when no extension ends the name.
    if (extension.size() > longest.size() && endsWithInAnyLetters(name, extension)) {
      longest = extension;
    }
  }
  return longest;
}

tKindSet kindsListedBy(std::string_view keyWord, std::span<const tBookKind> kinds) {
  tKindSet listed;
  for (const tBookKind& kind : kinds) {
    // Web pages are never listed. With "allpdb" in the key word the text kind drops out; with both
    // key words only EPUB and FictionBook stay.
    if (kind.inListings && !holdsAnotherKindsKeyWord(keyWord, kind, kinds)) listed.push_back(&kind);
  }
  return listed;
}

const tBookKind* kindOfEntry(std::string_view name, const tKindSet& listed,
                             std::span<const tBookKind> kinds) {
  // A kind known by its last extension has the name, whether the listing takes it or not.
  for (const tBookKind& kind : kinds) {
    // A name ending in a last-rule extension belongs to that kind alone, so "notes.txt.html" in a
    // listing gives null rather than text.
    if (names(kind, name, tNameRule::last)) {
      return std::find(listed.begin(), listed.end(), &kind) != listed.end() ? &kind : nullptr;
    }
  }
  const std::vector<const tBookKind*> found = kindsNaming(name, listed);
  const auto first =
      std::find_if(found.begin(), found.end(), [](auto kind) { return kind->firstInListings; });
  // Only anywhere kinds can remain here; the database kind wins a tie, so "a.pdb.txt" is a
  // database here, unlike in kindNamedBy.
  if (first != found.end()) return *first;
  return found.empty() ? nullptr : found.front();
}

const tBookKind& kindChosen(std::string_view path, std::span<const tBookKind> kinds) {
  // Every kind counts as listed, so only a name of no kind goes on.
  if (const tBookKind* kind = kindOfEntry(path, allOf(kinds), kinds)) return *kind;
  const tBookKind* otherFiles = nullptr;
  for (const tBookKind& kind : kinds) {
    for (const std::string_view extension : kind.extensions) {
      // As a second chance with case ignored, "Book.Epub" ends in neither exact spelling and holds
      // no ".txt" or ".pdb", so it becomes EPUB here.
      if (endsWithInAnyLetters(path, extension)) return kind;
    }
    if (kind.dialog.takesOtherFiles) otherFiles = &kind;
  }
  // When nothing matched, the path goes to the last kind whose dialog takes other files.
  return *otherFiles;
}

std::vector<platform::tFileFilter> dialogFilters(std::span<const tBookKind> kinds) {
  std::vector<platform::tFileFilter> filters;
  for (const tBookKind& kind : kinds) filters.push_back(kind.dialog.filter);
  return filters;
}

std::string_view dialogDefaultExtension(std::span<const tBookKind> kinds) {
  const auto kind = std::find_if(kinds.begin(), kinds.end(), [](const tBookKind& candidate) {
    return candidate.dialog.givesDefaultExtension;
  });
  // The first extension of the first kind that gives the default is returned without its dot, as
  // ".txt" would give "txt".
  return kind->extensions.front().substr(1);
}
