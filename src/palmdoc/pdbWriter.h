#pragma once
// Writing a text file as a PalmDoc database: record 0, then one compressed record per block of
// 4096 bytes of text, each block cleaned and compressed by itself, on as many threads as the
// caller asks for. A CR that ends a block is dropped where the next block begins with LF: the
// pair is one line end, as within a block.

#include <cstdint>
#include <span>
#include <string_view>

#include "common/bytes.h"
#include "palmdoc/matchSearch.h"

/// The most text the 16-bit record counts can hold: 65534 records of 4096 bytes.
inline constexpr std::uint64_t kLargestText = 65534ull * 4096;

/// The most threads a text is ever compressed on.
inline constexpr unsigned kMostThreads = 256;

/// How the blocks of a text are compressed: every choice writes the same database.
struct tCompression {
  tMatchFinder find = fastestSearch();
  /// Blocks compressed at a time, each on a thread of its own; 1 compresses on the caller's.
  unsigned threads = 1;
};

enum class tWriteOutcome { written, cannotWrite, cannotRead };

/// Where a database goes: its bytes in file order, and bytes written again over earlier ones, as
/// the record list is once the records' sizes are known. Each call is false when it failed.
class tDatabaseSink {
 public:
  virtual ~tDatabaseSink() = default;
  virtual bool append(std::span<const unsigned char> bytes) = 0;
  virtual bool overwrite(std::uint64_t offset, std::span<const unsigned char> bytes) = 0;
};

/// Writes the database of the text that `read` gives, measured at `textSize` bytes, into
/// `database`; `cannotWrite` when a write failed, `cannotRead` when a read failed or the text
/// held fewer bytes than measured. Nothing is asked for past `textSize`. The name field holds
/// `bookName`.
tWriteOutcome writeTextDatabase(const tTextReader& read, std::uint64_t textSize,
                                std::string_view bookName, tDatabaseSink& database,
                                const tCompression& compression = {});
