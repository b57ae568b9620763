#pragma once
// Writing a text file as a PalmDoc database: record 0, then one compressed record per block of
// 4096 bytes of text, each block cleaned and compressed by itself.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "common/fileIo.h"
#include "textdoc/matchSearch.h"

/// The most text the 16-bit record counts can hold: 65534 records of 4096 bytes.
inline constexpr std::uint64_t kLargestText = 65534ull * 4096;

/// How the blocks of a text are compressed: every choice writes the same database.
struct tCompression {
  tMatchFinder find = fastestSearch();
  /// Blocks compressed at a time, each on a thread of its own; 1 compresses on the caller's.
  unsigned threads = 1;
};

/// The fastest search on every processor this process may use. Benchmarks and tests may choose
/// another search path by its name in TREVANTO_SEARCH, and the thread count in TREVANTO_THREADS.
tCompression compressionFromEnvironment();

/// Writes the text file `fileName` as the database that `workName` names: the stem of its base
/// name followed by ".pdb", in the current directory; `stemName` receives the stem. The
/// database is written under a hidden temporary name beside it, returned here, and keeps that
/// name until the caller gives it its own; it gets the permission bits of the text, never more.
/// The text is read up to the size it has when it is opened. Refuses with a message, returning
/// nothing and touching no file, a text larger than kLargestText and a text whose database name
/// is taken, since that file is not ours to overwrite. When the text cannot be opened or the
/// database cannot be written, the process ends with status 2 and no database is left behind.
std::optional<tTemporaryFile> textToPdb(const std::string& fileName);

/// Writes the database of the text in `text`, measured at `textSize` bytes, into `database`,
/// and closes it; false when a write failed. A text that yields fewer bytes than measured gives
/// a database of the records written, its counts lowered to match. The name field holds the
/// book name of `stemName`; selectByteOrder must have succeeded.
bool writeTextDatabase(std::FILE* text, std::uint64_t textSize, std::FILE* database,
                       const tCompression& compression = {});
