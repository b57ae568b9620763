#pragma once
// The text route's first stage: a book's text written as its intermediate PalmDoc database.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bookfiles/bookFiles.h"
#include "bookfiles/bookKinds.h"
#include "bookfiles/fileWriting.h"
#include "bookfiles/outcome.h"
#include "common/charsetNames.h"

struct tCompression;  // palmdoc/pdbWriter.h

/// Told how much of a text is read, `done` of `total` bytes, as it is read.
using tTextProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct tTextResult {
  /// `done` once the intermediate is written, complete; else why not: the book cannot be
  /// opened (`missing`, `notRegular`, `cannotOpen`), read (`cannotRead`), is UTF-16 or UTF-32
  /// with a broken character (`notItsForm`, the reason naming the form), is no book of its kind
  /// (`invalidBook`, the reason saying why), is locked (`lockedByDrm`, the reason naming the
  /// scheme), holds no text (`noText`), is no text (`notText`) or is `tooLarge`, the name the
  /// intermediate is to be kept under is taken (`intermediateTaken`), the intermediate cannot be
  /// made or written (`cannotCreateIntermediate`, `cannotWriteIntermediate`), or the host keeps
  /// its bytes in neither order (`byteOrderUnknown`).
  tStepResult result;
  /// The intermediate, under a hidden temporary name in its folder, once written.
  std::optional<tTemporaryFile> intermediate;
  /// The book's name in its databases: the title the book gives itself, cut to
  /// kBookNameLimit bytes, else `files.bookName`.
  std::optional<std::string> bookName = std::nullopt;
  /// What the book's reader passed over, one line each.
  std::vector<std::string> notes = {};
};

/// Writes the text that `readText` reads from the book `files.input` as a PalmDoc database named
/// after the book's title or else `files.bookName`, under a hidden temporary name in the folder of
/// `files.intermediate`, which it keeps until the caller gives it a name of its own. The database
/// may be read by no more people than the book, and is on the disk before it is returned when it is
/// to be kept. The book is read up to the size it has when it is opened. Every outcome but `done`
/// leaves no file behind and touches none; a text larger than kLargestText is refused, and so is
/// one whose intermediate is to be kept under a name that is taken, since that file is not ours to
/// overwrite. A text with no byte-order mark is read in `encoding` where there is one. `progress`,
/// where there is one, is told as the text is read.
tTextResult textToPdb(const tBookFiles& files, tTextSourceOf readText,
                      const tCompression& compression, std::optional<tCharset> encoding = {},
                      const tTextProgress& progress = {});
