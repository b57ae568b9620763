#pragma once
// Writing a text file as a PalmDoc database: record 0, then one compressed record per block of
// 4096 bytes of text, each block cleaned and compressed by itself, on as many threads as the
// caller asks for.

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "textdoc/matchSearch.h"

/// The most text the 16-bit record counts can hold: 65534 records of 4096 bytes.
inline constexpr std::uint64_t kLargestText = 65534ull * 4096;

/// How the blocks of a text are compressed: every choice writes the same database.
struct tCompression {
  tMatchFinder find = fastestSearch();
  /// Blocks compressed at a time, each on a thread of its own; 1 compresses on the caller's.
  unsigned threads = 1;
};

/// Writes the database of the text in `text`, measured at `textSize` bytes, into `database`,
/// and closes it; false when a write failed. Nothing is read past `textSize`; a text that
/// yields fewer bytes gives a database of the records written, its counts lowered to match.
/// The name field holds `bookName`; selectByteOrder must have succeeded.
bool writeTextDatabase(std::FILE* text, std::uint64_t textSize, std::string_view bookName,
                       std::FILE* database, const tCompression& compression = {});
