#pragma once
// A ZIP archive read through its central directory, as an EPUB book is one. Names inside the
// archive are keys to look entries up by, never paths on a disk.
//
//   ...              the entries: each a local header (30 bytes, then its name and extra
//                    field) before its data, stored or deflated
//   central directory  one header of 46 bytes per entry, then its name, extra field and
//                    comment: what the entry is and where its local header lies
//   end record       22 bytes, then a comment of up to 65535 bytes: where the directory lies
//
// Every number is little-endian. ZIP64 archives and encrypted entries are refused, and so is any
// size the file cannot hold or the limit below passed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/bytes.h"

/// The largest central directory read. An archive has at most 65535 entries: its end record
/// counts no more.
inline constexpr std::uint64_t kLargestZipDirectory = 16 << 20;

struct tZipEntry {
  std::string name;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint32_t crc = 0;
  std::uint64_t packedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t localHeader = 0;
};

/// Why an archive or an entry gave nothing: the cause in words, and whether the file could not
/// be read where it holds bytes, a failure of the disk rather than of the archive.
struct tZipFailure {
  std::string cause;
  bool unreadable = false;
};

/// An entry's content, or why there is none.
struct tZipRead {
  std::optional<tBytes> bytes;
  tZipFailure failure;
};

class tZipArchive {
 public:
  /// The archive in `file`; nothing, with the cause in `failure`, when `file` is no ZIP
  /// archive this reader takes or cannot be read.
  static std::optional<tZipArchive> open(const tByteSource& file, tZipFailure& failure);

  // Moved, never copied: the index of names points into the entries.
  tZipArchive(tZipArchive&&) = default;
  tZipArchive& operator=(tZipArchive&&) = default;
  tZipArchive(const tZipArchive&) = delete;
  tZipArchive& operator=(const tZipArchive&) = delete;

  /// The entry named `name` exactly; nothing when there is none.
  const tZipEntry* find(std::string_view name) const;
  const std::vector<tZipEntry>& entries() const { return entries_; }

  /// The content of `entry`, inflated as far as its declared size and checked against its
  /// CRC-32; an entry declared larger than `mostBytes` is refused unread.
  tZipRead read(const tZipEntry& entry, std::uint64_t mostBytes) const;

 private:
  tZipArchive(tByteSource file, std::vector<tZipEntry> entries);

  tByteSource file_;
  std::vector<tZipEntry> entries_;
  std::unordered_map<std::string_view, std::size_t> byName_;  // the first entry of each name
};

/// True where this build inflates deflated entries: a build without a zlib for its host reads
/// stored entries alone.
bool zipInflates();
