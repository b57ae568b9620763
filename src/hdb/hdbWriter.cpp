#include "hdb/hdbWriter.h"

#include <algorithm>

#include "palmdb/byteOrder.h"

namespace {

// The document header fields that the fix-up turns little-endian reach up to byte 11.
constexpr std::uint32_t kLeastRecord0Size = tDocHeader::kRecordSizeOffset + 2;

std::string_view nameInHeader(const tPdbHeader& header) {
  std::string_view name(reinterpret_cast<const char*>(header.name.data()), header.name.size());
  return name.substr(0, name.find('\0'));
}

void putHeader(unsigned char* out, const tHdbSource& source) {
  std::copy(source.bookName.begin(), source.bookName.end(), out + tHdbHeader::kNameOffset);
  std::copy(source.owner.begin(), source.owner.end(), out + tHdbHeader::kOwnerOffset);
  putLittle16(out + tHdbHeader::kFormatMarkOffset, tHdbHeader::kFormatMark);
  putLittle32(out + tHdbHeader::kRecordCountOffset,
              static_cast<std::uint32_t>(source.layout.records.size()));
}

// A record's blob: its length prefix and its bytes.
std::uint64_t blobSize(const tPdbLayout& layout, std::size_t j) {
  const std::uint32_t size = layout.recordSize(j);
  return encodeRecordLength(size).count + std::uint64_t{size};
}

// The header and the record table, whose blob offsets follow from the record sizes.
tBytes headerAndTable(const tHdbSource& source) {
  const std::size_t count = source.layout.records.size();
  tBytes bytes(tHdbHeader::kSize + tHdbRecordEntry::kSize * count);
  putHeader(bytes.data(), source);
  std::uint64_t blobOffset = bytes.size();
  for (std::size_t j = 0; j < count; ++j) {
    unsigned char* entry = bytes.data() + tHdbHeader::kSize + tHdbRecordEntry::kSize * j;
    putLittle32(entry + tHdbRecordEntry::kBlobOffsetOffset, static_cast<std::uint32_t>(blobOffset));
    putLittle16(entry + tHdbRecordEntry::kFlagOffset, 1);
    blobOffset += blobSize(source.layout, j);
  }
  return bytes;
}

// Records reach the sink in pieces of at most this size, however large the book: large enough
// for few reads, small enough that the buffer's fresh pages cost little.
constexpr std::size_t kCopyChunk = 1 << 17;

void putPrefix(const tByteSink& sink, std::uint32_t size) {
  const tRecordLength prefix = encodeRecordLength(size);
  sink(std::span(prefix.bytes).first(prefix.count));
}

// The records lie back to back from record 0 up to `end`: they are copied in large chunks from
// `position` on, each record's prefix put in where the record begins.
bool copyRecordsFrom(std::uint64_t position, std::size_t next, const tHdbSource& source,
                     const tByteSink& sink) {
  const tPdbLayout& layout = source.layout;
  const std::size_t count = layout.records.size();
  auto putPrefixesAt = [&](std::uint64_t at) {
    for (; next < count && layout.records[next].dataOffset == at; ++next) {
      putPrefix(sink, layout.recordSize(next));
    }
  };
  putPrefixesAt(position);
  tBytes chunk(
      static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, layout.end - position)));
  while (position < layout.end) {
    const auto piece = std::span(chunk).first(
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), layout.end - position)));
    if (!source.file.readAt(position, piece)) return false;
    for (std::size_t done = 0; done < piece.size();) {
      const std::uint64_t boundary = next < count ? layout.records[next].dataOffset : layout.end;
      const std::size_t upTo =
          static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), boundary - position));
      sink(piece.subspan(done, upTo - done));
      done = upTo;
      putPrefixesAt(position + done);
    }
    position += piece.size();
  }
  return true;
}

// Record 0 differs from the database only in the document header fields turned little-endian;
// the rest of it is copied with the other records.
bool putRecords(const tHdbSource& source, const tByteSink& sink) {
  const std::uint32_t record0 = source.layout.records[0].dataOffset;
  std::array<unsigned char, kLeastRecord0Size> head;
  if (!source.file.readAt(record0, head)) return false;
  swapBytes(head.data() + tDocHeader::kCompressionOffset, 2);
  swapBytes(head.data() + tDocHeader::kTextLengthOffset, 4);
  swapBytes(head.data() + tDocHeader::kRecordSizeOffset, 2);
  swapBytes(head.data() + tDocHeader::kRecordCountOffset, 2);
  putPrefix(sink, source.layout.recordSize(0));
  sink(head);
  return copyRecordsFrom(std::uint64_t{record0} + head.size(), 1, source, sink);
}

}  // namespace

tRecordLength encodeRecordLength(std::uint32_t size) {
  tRecordLength length;
  do {
    length.bytes[length.count++] = static_cast<unsigned char>(size << 1);
    size >>= 7;
  } while (size != 0);
  length.bytes[length.count - 1] |= 1;
  return length;
}

bool fitsTheHdbFormat(const tPdbLayout& layout) {
  if (layout.recordSize(0) < kLeastRecord0Size) return false;
  for (std::size_t j = 0; j < layout.records.size(); ++j) {
    if (layout.recordSize(j) >= kRecordSizeLimit) return false;
  }
  return true;
}

tNameField nameField(std::string_view text) {
  tNameField field{};
  std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
  return field;
}

std::optional<tHdbSource> prepareHdb(const tByteSource& file,
                                     std::optional<std::string_view> bookName,
                                     std::string_view ownerText) {
  auto layout = readPdbLayout(file);
  if (!layout || !fitsTheHdbFormat(*layout)) return std::nullopt;
  const tNameField name = nameField(bookName.value_or(nameInHeader(layout->header)));
  return tHdbSource{std::move(*layout), file, name, nameField(ownerText)};
}

bool writeHdbImage(const tHdbSource& source, const tByteSink& sink) {
  sink(headerAndTable(source));
  return putRecords(source, sink);
}

std::uint64_t hdbFileSize(const tPdbLayout& layout) {
  std::uint64_t size =
      tHdbHeader::kSize + std::uint64_t{tHdbRecordEntry::kSize} * layout.records.size();
  for (std::size_t j = 0; j < layout.records.size(); ++j) size += blobSize(layout, j);
  return size;
}
