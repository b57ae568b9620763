#pragma once
// The kinds of book the program converts, one row each: the extensions that name one, the
// listings that take it, the route it takes, the open-file dialog's entry for it and the source
// that reads its text. The command line, the listing, the named books, the dialog and its
// filters all ask this table; a new kind is a new row, and its text source where it has one.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/platform.h"

struct tByteSource;
struct tTextSourceResult;
struct tTextReading;

/// How a book becomes its HDB file: a database directly, any other kind through its text.
enum class tRoute { database, text };

/// Where in a name a kind's extension names it.
enum class tNameRule {
  /// Anywhere, as a case-sensitive part of the name: "notes.txt.bak" is a text, and so is
  /// "texts.txt/notes" in a path. The first kinds have always been known so.
  anywhere,
  /// As the last extension: "notes.txt.epub" is none of the kinds known anywhere. Such a kind
  /// outranks every kind known anywhere in the same name.
  last,
};

/// Reads the text of a book of a kind on the text route from its bytes, measured no further
/// than shows it larger than `mostBytes`, as `reading` says (textsource/textSource.h).
using tTextSourceOf = tTextSourceResult (*)(const tByteSource& bytes, std::uint64_t mostBytes,
                                            const tTextReading& reading);

struct tBookKind {
  /// What the kind is called in tests and notes.
  std::string_view name;
  /// With the dot: ".txt", ".TXT"; the first names the kind in messages.
  std::span<const std::string_view> extensions;
  tNameRule rule;
  /// The key word of a listing of this kind alone ("allpdb"), or empty. A listing leaves a kind
  /// out when its key word holds another kind's own; "all" takes every kind `inListings`.
  std::string_view listingKeyWord;
  bool inListings;
  /// A listing's entry named as this kind and another of its listing is this kind.
  bool firstInListings;
  tRoute route;
  /// The open-file dialog's entry for the kind.
  struct tDialogEntry {
    platform::tFileFilter filter;
    /// A name typed without an extension takes this kind's first one.
    bool givesDefaultExtension;
    /// A chosen file that names no kind is of this kind.
    bool takesOtherFiles;
  } dialog;
  /// On the text route: how its bytes become text; empty on the database route.
  tTextSourceOf textSource;
};

/// The kinds the program converts, in the order the open-file dialog offers them and a name is
/// tested.
std::span<const tBookKind> bookKinds();

/// The kinds of a listing.
using tKindSet = std::vector<const tBookKind*>;

/// True when `argument` holds a kind's listing key word ("xalltxt").
bool holdsListingKeyWord(std::string_view argument, std::span<const tBookKind> kinds = bookKinds());

/// The kind of the book a user names `name`: a kind known by its last extension, else the first
/// kind whose extension it holds ("book.txt.pdb" is a text); nothing for a name of no kind.
const tBookKind* kindNamedBy(std::string_view name, std::span<const tBookKind> kinds = bookKinds());

/// The extension of `kind` that `name` ends in, in any letters, the longest where several do
/// (".fb2.zip" rather than ".zip"); empty where it ends in none.
std::string_view extensionEnding(std::string_view name, const tBookKind& kind);

/// The kinds the listing key word `keyWord` takes.
tKindSet kindsListedBy(std::string_view keyWord, std::span<const tBookKind> kinds = bookKinds());

/// The kind of the listing's entry `name` where the listing takes `listed`, of `kinds`: as a
/// named book's, but of `listed` alone and the kind first in listings first ("book.txt.pdb" is a
/// database wherever databases are listed); nothing for an entry the listing passes over, such
/// as one whose last extension names a kind the listing leaves out ("page.txt.html").
const tBookKind* kindOfEntry(std::string_view name, const tKindSet& listed,
                             std::span<const tBookKind> kinds = bookKinds());

/// The kind of the file chosen in the dialog, by its full path: as a listing that takes every
/// kind knows it, else the kind whose extension its name ends in, in any letters ("Book.Pdb");
/// any other file is of the kind that takes other files.
const tBookKind& kindChosen(std::string_view path, std::span<const tBookKind> kinds = bookKinds());

/// The dialog's entries for the kinds, in their order.
std::vector<platform::tFileFilter> dialogFilters(std::span<const tBookKind> kinds = bookKinds());

/// The extension, without its dot, that a name typed into the dialog without one takes.
std::string_view dialogDefaultExtension(std::span<const tBookKind> kinds = bookKinds());
