#pragma once
// Text sources: a book's bytes in, the text the database is to hold out, as UTF-8, measured
// before it is read. Each kind of book on the text route reads its text through one.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/charsetNames.h"

/// The largest markup document read: an EPUB's document inflated, a FictionBook, an HTML file.
inline constexpr std::uint64_t kLargestMarkupDocument = 64 << 20;

/// How a run reads its books' texts.
struct tTextReading {
  /// The threads a book of many documents may be read on.
  unsigned threads = 1;
  /// The encoding of the texts that start with no byte-order mark, as the user names it;
  /// nothing where their bytes tell.
  std::optional<tCharset> encoding = std::nullopt;
};

/// A book's text: its size in bytes, and a reader that gives exactly that many; the title the
/// book gives itself, where it does.
struct tTextSource {
  std::uint64_t size = 0;
  tTextReader read;
  std::optional<std::string> title = std::nullopt;
  /// What is to be told of the text once it is read whole, where that is known only then; may
  /// be empty.
  std::function<std::optional<std::string>()> noteOnceRead = {};
};

/// Why a book's bytes gave no text.
enum class tSourceFailure {
  /// The bytes could not be read as far as the source holds them.
  cannotRead,
  /// The text starts with the byte-order mark of UTF-16 or UTF-32, but a unit is no character,
  /// a surrogate has no pair or the last character is cut short; the detail names the form.
  notItsForm,
  /// The book is damaged or no book of its kind; the detail says why.
  invalidBook,
  /// The book is locked by DRM; the detail names the scheme where the book does.
  lockedByDrm,
  /// The book holds no text, as a book of pictures alone.
  noText,
  /// The text file is mostly control bytes: no text at all, but a picture or a program.
  notText,
};

struct tTextSourceResult {
  std::optional<tTextSource> source;
  tSourceFailure failure = tSourceFailure::cannotRead;  // when there is no source
  std::string detail = {};
  /// What the reader passed over in a book it read all the same, one line each.
  std::vector<std::string> notes = {};
};

/// The text file `bytes`: its bytes as they are, behind UTF-8's byte-order mark where it starts
/// with one, with a note once it is read where they are not UTF-8 throughout; or, where it starts
/// with the byte-order mark of UTF-16 or UTF-32 of either order, the same text as UTF-8 without the
/// mark, read once to measure it. A text with no mark is read in the encoding `reading` names,
/// where it names one, with a note where some bytes are no characters of it; else, where its start
/// shows UTF-16 without a mark (a NUL in one byte of most units), so, with a note. A text whose
/// start is mostly control bytes is no text (`notText`), unless it is read as UTF-16 or UTF-32. A
/// text that shows itself larger than `mostBytes` is measured no further: its size is then above
/// `mostBytes`, and the reader is not to be used. A text is read on one thread, whatever threads
/// a book of another kind may be read on.
tTextSourceResult textSourceOf(const tByteSource& bytes, std::uint64_t mostBytes,
                               const tTextReading& reading = {});
