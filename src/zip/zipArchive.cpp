/*
 * Opens a ZIP archive by finding its end record in the file's last bytes, reading its central
 * directory whole and parsing each header into a tZipEntry. open refuses ZIP64 archives, encrypted
 * entries and directories outside the file before any entry's data is read. find then looks an
 * entry up by name through byName_. read locates the data behind the entry's local header, takes
 * it stored or inflated, and checks the CRC.
 */
#include "zip/zipArchive.h"

#include <algorithm>
#include <array>

#include "palmdb/byteOrder.h"
#include "zip/inflate.h"

namespace {

constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kDirectorySignature = 0x02014B50;
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;

// The end record: its size before the comment, and where its fields lie.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kEndEntries = 10;
constexpr std::size_t kEndDirectorySize = 12;
constexpr std::size_t kEndDirectoryOffset = 16;
constexpr std::size_t kLongestComment = 0xFFFF;
// The ZIP64 end locator stands right before the end record.
constexpr std::size_t kZip64LocatorSize = 20;

// A central directory header.
constexpr std::size_t kDirectoryHeaderSize = 46;
constexpr std::size_t kDirectoryFlags = 8;
constexpr std::size_t kDirectoryMethod = 10;
constexpr std::size_t kDirectoryCrc = 16;
constexpr std::size_t kDirectoryPackedSize = 20;
constexpr std::size_t kDirectorySize = 24;
constexpr std::size_t kDirectoryNameLength = 28;
constexpr std::size_t kDirectoryExtraLength = 30;
constexpr std::size_t kDirectoryCommentLength = 32;
constexpr std::size_t kDirectoryLocalHeader = 42;

// A local header.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kLocalNameLength = 26;
constexpr std::size_t kLocalExtraLength = 28;

constexpr std::uint16_t kEncrypted = 1;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
// A 32-bit field of all ones, or a count of 0xFFFF, says the real value is in ZIP64's records.
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;

// The offset of the end record within `tail`, the last bytes of the file: the last signature
// whose comment reaches exactly to the end.
std::optional<std::size_t> endRecordIn(std::span<const unsigned char> tail) {
  if (tail.size() < kEndSize) return std::nullopt;
  // Scanning starts at the last place a whole record fits. For example, a file with no comment has
  // its record at tail.size() - 22, the first place tried.
  for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
    if (getLittle32(&tail[at]) != kEndSignature) continue;
    // The comment length sits at offset 20 of the end record.
    if (at + kEndSize + getLittle16(&tail[at + 20]) == tail.size()) return at;
  }
  return std::nullopt;
}

struct tDirectory {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::size_t entries = 0;
};

std::optional<tDirectory> directoryOf(const tByteSource& file, tZipFailure& failure) {
  const auto tailSize = static_cast<std::size_t>(
      std::min<std::uint64_t>(file.size, kEndSize + kLongestComment + kZip64LocatorSize));
  tBytes tail(tailSize);
  if (!file.readAt(file.size - tailSize, tail)) {
    failure = {"it cannot be read", true};
    return std::nullopt;
  }
  const auto end = endRecordIn(tail);
  if (!end) {
    failure = {"it is not a ZIP archive"};
    return std::nullopt;
  }
  const unsigned char* record = &tail[*end];
  const tDirectory directory{getLittle32(record + kEndDirectoryOffset),
                             getLittle32(record + kEndDirectorySize),
                             getLittle16(record + kEndEntries)};
  // The locator can only be looked for when at least 20 tail bytes precede the record.
  const bool locator = *end >= kZip64LocatorSize &&
                       getLittle32(&tail[*end - kZip64LocatorSize]) == kZip64LocatorSignature;
  if (locator || directory.offset == kZip64Marker || directory.size == kZip64Marker) {
    failure = {"it is a ZIP64 archive"};
  } else if (directory.size > kLargestZipDirectory) {
    failure = {"its central directory is larger than 16 MiB"};
  } else if (directory.offset > file.size || directory.size > file.size - directory.offset) {
    failure = {"its central directory lies past its end"};
  } else {
    return directory;
  }
  return std::nullopt;
}

// The entry whose header starts at `at` of `directory`, and where the next one starts.
std::optional<tZipEntry> entryAt(std::span<const unsigned char> directory, std::size_t& at,
                                 tZipFailure& failure) {
  // at never passes directory.size(), since it grows only by a length already checked to fit, so
  // this subtraction does not wrap. A count that claims more entries than the bytes hold fails
  // here.
  if (directory.size() - at < kDirectoryHeaderSize ||
      getLittle32(&directory[at]) != kDirectorySignature) {
    failure = {"its central directory is damaged"};
    return std::nullopt;
  }
  const unsigned char* header = &directory[at];
  const std::size_t nameLength = getLittle16(header + kDirectoryNameLength);
  // A header is its fixed 46 bytes plus its name, extra field and comment; of these, only the name
  // is kept.
  const std::size_t length = kDirectoryHeaderSize + nameLength +
                             getLittle16(header + kDirectoryExtraLength) +
                             getLittle16(header + kDirectoryCommentLength);
  if (directory.size() - at < length) {
    failure = {"its central directory is damaged"};
    return std::nullopt;
  }
  tZipEntry entry{
      std::string(reinterpret_cast<const char*>(header + kDirectoryHeaderSize), nameLength),
      getLittle16(header + kDirectoryMethod),
      getLittle32(header + kDirectoryCrc),
      getLittle32(header + kDirectoryPackedSize),
      getLittle32(header + kDirectorySize),
      getLittle32(header + kDirectoryLocalHeader)};
  // Bit 0 of the general purpose flags marks an encrypted entry.
  if (getLittle16(header + kDirectoryFlags) & kEncrypted) {
    failure = {"it holds an encrypted entry"};
    return std::nullopt;
  }
  if (entry.packedSize == kZip64Marker || entry.size == kZip64Marker ||
      entry.localHeader == kZip64Marker) {
    failure = {"it is a ZIP64 archive"};
    return std::nullopt;
  }
  at += length;
  return entry;
}

// Where the data of `entry` begins, behind its local header; nothing where it lies past the end.
std::optional<std::uint64_t> dataOf(const tByteSource& file, const tZipEntry& entry) {
  std::array<unsigned char, kLocalHeaderSize> header{};
  if (!file.readAt(entry.localHeader, header) || getLittle32(header.data()) != kLocalSignature) {
    return std::nullopt;
  }
  // The data follows the local header's own name and extra field, so their lengths are taken from
  // that header rather than from the central directory.
  const std::uint64_t data = entry.localHeader + kLocalHeaderSize +
                             getLittle16(&header[kLocalNameLength]) +
                             getLittle16(&header[kLocalExtraLength]);
  if (data > file.size || entry.packedSize > file.size - data) return std::nullopt;
  return data;
}

}  // namespace

std::optional<tZipArchive> tZipArchive::open(const tByteSource& file, tZipFailure& failure) {
  const auto directory = directoryOf(file, failure);
  if (!directory) return std::nullopt;
  // directoryOf has already bounded this size by kLargestZipDirectory and by the file's size.
  tBytes bytes(static_cast<std::size_t>(directory->size));
  if (!file.readAt(directory->offset, bytes)) {
    failure = {"it cannot be read", true};
    return std::nullopt;
  }
  std::vector<tZipEntry> entries;
  // Parsing stops at the count the end record gives, so bytes past that many headers are never
  // looked at. A count of zero gives an archive with no entries.
  for (std::size_t at = 0; entries.size() < directory->entries;) {
    auto entry = entryAt(bytes, at, failure);
    if (!entry) return std::nullopt;
    entries.push_back(std::move(*entry));
  }
  return tZipArchive(file, std::move(entries));
}

tZipArchive::tZipArchive(tByteSource file, std::vector<tZipEntry> entries)
    : file_(std::move(file)), entries_(std::move(entries)) {
  // byName_ holds indices into entries_ rather than pointers.
  for (std::size_t i = 0; i < entries_.size(); ++i) byName_.emplace(entries_[i].name, i);
}

const tZipEntry* tZipArchive::find(std::string_view name) const {
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : &entries_[found->second];
}

tZipRead tZipArchive::read(const tZipEntry& entry, std::uint64_t mostBytes) const {
  // The declared size is checked before any buffer is allocated or byte read.
  if (entry.size > mostBytes) return {std::nullopt, {"is larger than a document may be"}};
  // Only stored and deflated entries are taken. An entry of method 12, for example, is refused
  // with that number in the cause.
  if (entry.method != kStored && entry.method != kDeflated) {
    return {std::nullopt, {"is compressed by method " + std::to_string(entry.method)}};
  }
  const auto data = dataOf(file_, entry);
  if (!data) return {std::nullopt, {"lies past the archive's end"}};
  tBytes bytes(static_cast<std::size_t>(entry.size));
  if (entry.method == kStored) {
    // Stored data is its own content, so its packed and unpacked sizes must agree.
    if (entry.packedSize != entry.size) return {std::nullopt, {"is damaged"}};
    if (!file_.readAt(*data, bytes)) return {std::nullopt, {"cannot be read", true}};
  } else if (tZipFailure failure = inflateInto(file_, *data, entry.packedSize, bytes);
             !failure.cause.empty()) {
    return {std::nullopt, failure};
  }
  // Both methods end with this check, which compares the whole content's CRC-32 with the
  // directory's value.
  if (crc32Of(bytes) != entry.crc) return {std::nullopt, {"fails its CRC check"}};
  return {std::move(bytes), {}};
}
