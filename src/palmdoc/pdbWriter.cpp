#include "palmdoc/pdbWriter.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "palmdb/byteOrder.h"
#include "palmdb/pdbFormat.h"
#include "palmdoc/compressionPool.h"

namespace {

constexpr std::uint32_t kBlockSize = 4096;
// Larger than a block, as the array each block is read into always was.
constexpr std::size_t kReadBuffer = 6000;
constexpr std::uint32_t kRecordAttributesAndId = 0x406F8000;
constexpr std::uint32_t kFixedTime = 0x06D144AE;  // 16 August 1907, the same on every run
constexpr std::uint16_t kPalmDocCompression = 2;

struct tWriteFailed {};
struct tReadFailed {};

// The database being written, with its position at hand; every failed write throws
// tWriteFailed, so that the writer need not test each one.
class tDatabaseOutput {
 public:
  explicit tDatabaseOutput(tDatabaseSink& sink) : sink_(sink) {}

  std::uint64_t position() const { return position_; }

  void put(std::span<const unsigned char> bytes) {
    check(sink_.append(bytes));
    position_ += bytes.size();
  }
  void putBig32(std::uint32_t value) {
    std::array<unsigned char, 4> bytes;
    ::putBig32(bytes.data(), value);
    put(bytes);
  }
  void putAgain(std::uint64_t offset, std::span<const unsigned char> bytes) {
    check(sink_.overwrite(offset, bytes));
  }

 private:
  static void check(bool done) {
    if (!done) throw tWriteFailed{};
  }

  tDatabaseSink& sink_;
  std::uint64_t position_ = 0;
};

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
  putBig32(header.data() + tPdbHeader::kCreationTimeOffset, kFixedTime);
  putBig32(header.data() + tPdbHeader::kModificationTimeOffset, kFixedTime);
  std::copy(kBookType.begin(), kBookType.end(), header.begin() + tPdbHeader::kTypeOffset);
  std::copy(kBookCreator.begin(), kBookCreator.end(), header.begin() + tPdbHeader::kCreatorOffset);
  putBig16(header.data() + tPdbHeader::kRecordCountOffset,
           static_cast<std::uint16_t>(textRecords + 1));
  out.put(header);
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
  out.put(std::array<unsigned char, kRecordListGap>{});
}

void putDocHeader(tDatabaseOutput& out, std::uint32_t textLength, std::uint16_t textRecords) {
  std::array<unsigned char, tDocHeader::kSize> record{};
  putBig16(record.data() + tDocHeader::kCompressionOffset, kPalmDocCompression);
  putBig32(record.data() + tDocHeader::kTextLengthOffset, textLength);
  putBig16(record.data() + tDocHeader::kRecordCountOffset, textRecords);
  putBig16(record.data() + tDocHeader::kRecordSizeOffset, static_cast<std::uint16_t>(kBlockSize));
  out.put(record);
}

// The real data offsets of the records written lately. They go into the record list a batch
// at a time, so that a file is not sought back and forth for every block.
class tPendingOffsets {
 public:
  void add(tDatabaseOutput& out, std::uint32_t record) {
    if (offsets_.empty()) firstRecord_ = record;
    offsets_.push_back(static_cast<std::uint32_t>(out.position()));
    if (offsets_.size() == kBatch) putInList(out);
  }

  void putInList(tDatabaseOutput& out) {
    if (offsets_.empty()) return;
    std::vector<unsigned char> entries(tPdbRecordEntry::kSize * offsets_.size());
    for (std::uint32_t k = 0; k < offsets_.size(); ++k) {
      unsigned char* entry = &entries[tPdbRecordEntry::kSize * k];
      ::putBig32(entry + tPdbRecordEntry::kDataOffsetOffset, offsets_[k]);
      ::putBig32(entry + tPdbRecordEntry::kAttributesAndIdOffset,
                 kRecordAttributesAndId + firstRecord_ + k);
    }
    out.putAgain(recordEntryOffset(firstRecord_), entries);
    offsets_.clear();
  }

 private:
  static constexpr std::size_t kBatch = 64;
  std::uint32_t firstRecord_ = 0;
  std::vector<std::uint32_t> offsets_;
};

// The text's blocks of 4096 bytes, in order. Nothing is read past the size measured at the
// start, however the text grows meanwhile; a text that yields less, by a failed read or because
// it shrank, cannot be read. Each block is read with the byte after it, which starts the next:
// where a block ends with CR and the next begins with LF, the pair is one line end, as anywhere
// else in the text, and the CR is dropped.
class tTextBlocks {
 public:
  tTextBlocks(const tTextReader& read, std::uint64_t textSize) : read_(read), unread_(textSize) {}

  tBuf next() {
    tBuf block;
    block.bytes = std::make_unique_for_overwrite<unsigned char[]>(kReadBuffer);
    unsigned char* bytes = block.bytes.get();
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, unread_));
    unread_ -= wanted;
    const std::size_t carried = haveNext_ ? 1 : 0;
    if (haveNext_) bytes[0] = next_;
    const std::size_t ahead = unread_ > 0 ? 1 : 0;
    if (!read_({bytes + carried, wanted - carried + ahead})) throw tReadFailed{};
    block.length = static_cast<std::uint32_t>(wanted);
    haveNext_ = ahead > 0;
    if (haveNext_) {
      next_ = bytes[wanted];
      if (bytes[wanted - 1] == kCarriageReturn && next_ == kLineFeed) --block.length;
    }
    return block;
  }

 private:
  static constexpr unsigned char kCarriageReturn = 0x0D;
  static constexpr unsigned char kLineFeed = 0x0A;

  const tTextReader& read_;
  std::uint64_t unread_;
  // The first byte of the next block, read with this one.
  bool haveNext_ = false;
  unsigned char next_ = 0;
};

// The next `count` blocks of the text.
tBlockBatch readBatch(tTextBlocks& blocks, std::size_t count) {
  tBlockBatch batch;
  while (batch.size() < count) batch.push_back(blocks.next());
  return batch;
}

// The text is read a batch of blocks at a time into the pool, which compresses several batches
// at once while the records go out in order as they come back. A text of one batch needs no
// other thread.
void putTextRecords(tDatabaseOutput& out, const tTextReader& text, std::uint64_t textSize,
                    const tCompression& compression) {
  const std::uint16_t textRecords = textRecordCount(textSize);
  tTextBlocks blocks(text, textSize);
  std::uint32_t recordsRead = 0;
  std::uint32_t recordsWritten = 0;
  tPendingOffsets offsets;
  const bool oneBatch = textRecords <= tCompressionPool::kBlocksPerBatch;
  tCompressionPool pool(oneBatch ? 1 : compression.threads, compression.find);
  for (;;) {
    while (recordsRead < textRecords && pool.hasRoom()) {
      const std::size_t count =
          std::min<std::size_t>(tCompressionPool::kBlocksPerBatch, textRecords - recordsRead);
      pool.handIn(readBatch(blocks, count));
      recordsRead += static_cast<std::uint32_t>(count);
    }
    if (!pool.holdsBatches()) break;
    for (const tBuf& record : pool.takeNext()) {
      offsets.add(out, ++recordsWritten);
      out.put(contentOf(record));
    }
  }
  offsets.putInList(out);
}

}  // namespace

tWriteOutcome writeTextDatabase(const tTextReader& text, std::uint64_t textSize,
                                std::string_view bookName, tDatabaseSink& database,
                                const tCompression& compression) {
  tDatabaseOutput out(database);
  try {
    const std::uint16_t textRecords = textRecordCount(textSize);
    putPdbHeader(out, bookName, textRecords);
    putRecordList(out, textRecords);
    putDocHeader(out, static_cast<std::uint32_t>(textSize), textRecords);
    putTextRecords(out, text, textSize, compression);
  } catch (const tWriteFailed&) {
    return tWriteOutcome::cannotWrite;
  } catch (const tReadFailed&) {
    return tWriteOutcome::cannotRead;
  }
  return tWriteOutcome::written;
}
