#include "textdoc/pdbWriter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/pdbFormat.h"
#include "textdoc/bigEndian.h"
#include "textdoc/compressionPool.h"
#include "textdoc/databaseOutput.h"

namespace {

constexpr std::uint32_t kBlockSize = 4096;
// Larger than a block, as the array each block is read into always was.
constexpr std::size_t kReadBuffer = 6000;
constexpr std::uint32_t kRecordAttributesAndId = 0x406F8000;
constexpr std::uint32_t kFixedTime = 0x06D144AE;  // 16 August 1907, the same on every run
constexpr std::uint16_t kPalmDocCompression = 2;
template <typename tValue>
void putAt(unsigned char* record, std::size_t offset, tValue value) {
  std::memcpy(record + offset, &value, sizeof value);
}

std::uint16_t textRecordCount(std::uint64_t textSize) {
  return static_cast<std::uint16_t>((textSize + kBlockSize - 1) / kBlockSize);
}

// Record 0 lies behind a record list of record 0 and the text records.
std::uint32_t record0Offset(std::uint16_t textRecords) {
  return record0OffsetBehindList(textRecords + 1u);
}

void putPdbHeader(tDatabaseOutput& out, std::string_view bookName, std::uint16_t textRecords) {
  std::array<unsigned char, tPdbHeader::kSize> header{};
  std::copy(bookName.begin(), bookName.end(), header.begin() + tPdbHeader::kNameOffset);
  putAt(header.data(), tPdbHeader::kCreationTimeOffset, toBig32(kFixedTime));
  putAt(header.data(), tPdbHeader::kModificationTimeOffset, toBig32(kFixedTime));
  std::copy(kBookType.begin(), kBookType.end(), header.begin() + tPdbHeader::kTypeOffset);
  std::copy(kBookCreator.begin(), kBookCreator.end(), header.begin() + tPdbHeader::kCreatorOffset);
  putAt(header.data(), tPdbHeader::kRecordCountOffset,
        toBig16(static_cast<std::uint16_t>(textRecords + 1)));
  out.put(header.data(), header.size());
}

// Record i's data offset as first written: where it would be if every earlier text record
// held a whole block. The real offset goes in once the record is written.
void putRecordList(tDatabaseOutput& out, std::uint16_t textRecords) {
  const std::uint32_t record0 = record0Offset(textRecords);
  out.putBig32(record0);
  out.putBig32(kRecordAttributesAndId);
  for (std::uint32_t i = 1; i <= textRecords; ++i) {
    out.putBig32(static_cast<std::uint32_t>(record0 + tDocHeader::kSize + kBlockSize * (i - 1)));
    out.putBig32(kRecordAttributesAndId + i);
  }
  static_assert(kRecordListGap == 2);
  out.putBig16(0);
}

void putDocHeader(tDatabaseOutput& out, std::uint32_t textLength, std::uint16_t textRecords) {
  std::array<unsigned char, tDocHeader::kSize> record{};
  putAt(record.data(), tDocHeader::kCompressionOffset, toBig16(kPalmDocCompression));
  putAt(record.data(), tDocHeader::kTextLengthOffset, toBig32(textLength));
  putAt(record.data(), tDocHeader::kRecordCountOffset, toBig16(textRecords));
  putAt(record.data(), tDocHeader::kRecordSizeOffset,
        toBig16(static_cast<std::uint16_t>(kBlockSize)));
  out.put(record.data(), record.size());
}

// The real data offsets of the records written lately. They go into the record list a batch
// at a time, so that the database is not sought back and forth for every block.
class tPendingOffsets {
 public:
  void add(tDatabaseOutput& out, std::uint32_t record) {
    if (offsets_.empty()) firstRecord_ = record;
    offsets_.push_back(static_cast<std::uint32_t>(out.position()));
    if (offsets_.size() == kBatch) putInList(out);
  }

  void putInList(tDatabaseOutput& out) {
    if (offsets_.empty()) return;
    const std::uint64_t here = out.position();
    out.seek(recordEntryOffset(firstRecord_));
    for (std::uint32_t k = 0; k < offsets_.size(); ++k) {
      out.putBig32(offsets_[k]);
      out.putBig32(kRecordAttributesAndId + firstRecord_ + k);
    }
    out.seek(here);
    offsets_.clear();
  }

 private:
  static constexpr std::size_t kBatch = 64;
  std::uint32_t firstRecord_ = 0;
  std::vector<std::uint32_t> offsets_;
};

struct tTextWritten {
  std::uint16_t records = 0;
  std::uint32_t bytesRead = 0;
};

tBuf readBlock(std::FILE* text, std::uint64_t unread) {
  tBuf block;
  block.bytes = std::make_unique_for_overwrite<unsigned char[]>(kReadBuffer);
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, unread));
  block.length = static_cast<std::uint32_t>(std::fread(block.bytes.get(), 1, wanted, text));
  return block;
}

// The next `count` blocks of the text; fewer, or none, where the text ends early. Nothing is
// read past the size measured at the start, however the text grows meanwhile.
tBlockBatch readBatch(std::FILE* text, std::uint64_t textSize, std::size_t count,
                      tTextWritten& read) {
  tBlockBatch batch;
  while (batch.size() < count) {
    tBuf block = readBlock(text, textSize - read.bytesRead);
    if (block.length == 0) break;
    read.bytesRead += block.length;
    batch.push_back(std::move(block));
  }
  read.records = static_cast<std::uint16_t>(read.records + batch.size());
  return batch;
}

// The text is read a batch of blocks at a time into the pool, which compresses several batches
// at once while the records go out in order as they come back. A text of one batch needs no
// other thread.
tTextWritten putTextRecords(tDatabaseOutput& out, std::FILE* text, std::uint64_t textSize,
                            const tCompression& compression) {
  const std::uint16_t textRecords = textRecordCount(textSize);
  tTextWritten read;
  tTextWritten written;
  tPendingOffsets offsets;
  const bool oneBatch = textRecords <= tCompressionPool::kBlocksPerBatch;
  tCompressionPool pool(oneBatch ? 1 : compression.threads, compression.find);
  bool textEnded = false;
  for (;;) {
    while (!textEnded && read.records < textRecords && pool.hasRoom()) {
      const std::size_t wanted =
          std::min<std::size_t>(tCompressionPool::kBlocksPerBatch, textRecords - read.records);
      tBlockBatch batch = readBatch(text, textSize, wanted, read);
      textEnded = batch.size() < wanted;
      if (!batch.empty()) pool.handIn(std::move(batch));
    }
    if (!pool.holdsBatches()) break;
    for (const tBuf& record : pool.takeNext()) {
      offsets.add(out, ++written.records);
      out.put(record.bytes.get(), record.length);
    }
  }
  // A record that the text ended before keeps the end of the file as its offset.
  if (written.records < textRecords) offsets.add(out, written.records + 1u);
  offsets.putInList(out);
  written.bytesRead = read.bytesRead;
  return written;
}

// A text that yields less than its measured size (it shrank, or a read failed) keeps only the
// records written, and the database says so.
void lowerCounts(tDatabaseOutput& out, const tTextWritten& written, std::uint16_t textRecords) {
  if (written.records == textRecords) return;
  const std::uint64_t record0 = record0Offset(textRecords);
  out.seek(tPdbHeader::kRecordCountOffset);
  out.putBig16(written.records + 1u);
  out.seek(record0 + tDocHeader::kTextLengthOffset);
  out.putBig32(written.bytesRead);
  out.putBig16(written.records);
}

}  // namespace

bool writeTextDatabase(std::FILE* text, std::uint64_t textSize, std::string_view bookName,
                       std::FILE* database, const tCompression& compression) {
  std::setvbuf(text, nullptr, _IOFBF, kStreamBuffer);
  tDatabaseOutput out(database);
  try {
    const std::uint16_t textRecords = textRecordCount(textSize);
    putPdbHeader(out, bookName, textRecords);
    putRecordList(out, textRecords);
    putDocHeader(out, static_cast<std::uint32_t>(textSize), textRecords);
    std::printf("\n");
    const tTextWritten written = putTextRecords(out, text, textSize, compression);
    lowerCounts(out, written, textRecords);
    out.close();
  } catch (const tWriteFailed&) {
    return false;
  }
  return true;
}
