#include "bookfiles/textToPdb.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "bookfiles/fileReading.h"
#include "palmdoc/hostByteOrder.h"
#include "palmdoc/utf16.h"
#include "platform/platform.h"

namespace {

tTextResult failed(tOutcome outcome, std::string reason = {}) {
  return {{outcome, std::move(reason)}, std::nullopt};
}

// Both files go through buffers of this size, so that blocks reach the system in few calls.
constexpr std::size_t kStreamBuffer = 1 << 16;

// The intermediate on its way to the disk: appended to through the buffer, and sought back to for
// the record list.
class tDatabaseFile final : public tDatabaseSink {
 public:
  explicit tDatabaseFile(std::FILE* stream) : stream_(stream) {
    std::setvbuf(stream, nullptr, _IOFBF, kStreamBuffer);
  }

  bool append(std::span<const unsigned char> bytes) override {
    if (!writeAll(stream_, bytes)) return false;
    end_ += bytes.size();
    return true;
  }
  bool overwrite(std::uint64_t offset, std::span<const unsigned char> bytes) override {
    return platform::seekTo(stream_, offset) && writeAll(stream_, bytes) &&
           platform::seekTo(stream_, end_);
  }
  bool flush() { return std::fflush(stream_) == 0; }

 private:
  std::FILE* stream_;
  std::uint64_t end_ = 0;
};

// The text's bytes as `stream` holds them, read through the buffer.
tTextReader readerOf(std::FILE* stream) {
  std::setvbuf(stream, nullptr, _IOFBF, kStreamBuffer);
  return [stream](std::span<unsigned char> out) {
    return std::fread(out.data(), 1, out.size(), stream) == out.size();
  };
}

// UTF-16 is read this many bytes at a time.
constexpr std::size_t kUtf16Chunk = 1 << 16;

// The UTF-16 text behind the mark, `unread` bytes of it, as UTF-8.
class tUtf16Reader {
 public:
  tUtf16Reader(std::FILE* text, std::uint64_t unread, tUtf16Order order)
      : text_(text), unread_(unread), utf16_(order) {}

  // Fills all of `out`; false when the text cannot be read that far or is no UTF-16.
  bool read(std::span<unsigned char> out) {
    while (utf8_.size() - taken_ < out.size()) {
      if (unread_ == 0 || !readChunk()) return false;
    }
    std::copy_n(utf8_.begin() + static_cast<std::ptrdiff_t>(taken_), out.size(), out.begin());
    taken_ += out.size();
    return true;
  }

  // Reads the rest of the text, counting its UTF-8, or as much as shows it larger than a
  // database holds; nothing when it cannot be read or is no UTF-16 to its end.
  std::optional<std::uint64_t> measure(tOutcome& failure) {
    std::uint64_t size = 0;
    while (unread_ > 0) {
      if (size > kLargestText) return size;
      if (!readChunk()) {
        failure = readFailed_ ? tOutcome::cannotRead : tOutcome::notUtf16;
        return std::nullopt;
      }
      size += utf8_.size();
      utf8_.clear();
    }
    if (!utf16_.endsWhole()) {
      failure = tOutcome::notUtf16;
      return std::nullopt;
    }
    return size;
  }

 private:
  bool readChunk() {
    utf8_.erase(utf8_.begin(), utf8_.begin() + static_cast<std::ptrdiff_t>(taken_));
    taken_ = 0;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kUtf16Chunk, unread_));
    chunk_.resize(wanted);
    readFailed_ = std::fread(chunk_.data(), 1, wanted, text_) != wanted;
    if (readFailed_) return false;
    unread_ -= wanted;
    return utf16_.add(chunk_, utf8_);
  }

  std::FILE* text_;
  std::uint64_t unread_;
  tUtf16ToUtf8 utf16_;
  std::vector<unsigned char> chunk_;
  std::vector<unsigned char> utf8_;
  std::size_t taken_ = 0;
  bool readFailed_ = false;
};

// The text as the database is to hold it: its bytes, or those of its UTF-8 where it is UTF-16,
// measured; nothing, with the outcome, when it cannot be read so far.
struct tTextSource {
  std::uint64_t size = 0;
  tTextReader read;
};

// `failure` is cannotRead until the text shows another cause.
std::optional<tTextSource> sourceOf(std::FILE* text, std::uint64_t size, tOutcome& failure) {
  std::array<unsigned char, kUtf16MarkSize> start{};
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, start.size()));
  if (std::fread(start.data(), 1, wanted, text) != wanted) return std::nullopt;
  const auto order = utf16OrderOf(std::span(start).first(wanted));
  if (!order) {
    if (!platform::seekTo(text, 0)) return std::nullopt;
    return tTextSource{size, readerOf(text)};
  }
  // Once to learn its size in UTF-8 and that it is UTF-16 throughout, once to read it.
  const std::uint64_t utf16Size = size - kUtf16MarkSize;
  const auto measured = tUtf16Reader(text, utf16Size, *order).measure(failure);
  if (!measured || !platform::seekTo(text, kUtf16MarkSize)) return std::nullopt;
  auto reader = std::make_shared<tUtf16Reader>(text, utf16Size, *order);
  return tTextSource{*measured,
                     [reader](std::span<unsigned char> out) { return reader->read(out); }};
}

}  // namespace

tTextResult textToPdb(const tBookFiles& files, const tCompression& compression) {
  if (!hostByteOrderIsKnown()) return failed(tOutcome::byteOrderUnknown);
  const platform::tOpened opened = platform::openRegularFile(files.input);
  const tStream text(opened.stream);
  if (!text) return {failureOf(opened), std::nullopt};
  const auto textSize = platform::regularFileSize(text.get());
  if (!textSize) return failed(tOutcome::cannotOpen, platform::lastFailure());
  if (files.keepsIntermediate && platform::nameIsTaken(files.intermediate)) {
    return failed(tOutcome::intermediateTaken);
  }
  tOutcome unreadable = tOutcome::cannotRead;
  const auto source = sourceOf(text.get(), *textSize, unreadable);
  if (!source) return failed(unreadable);
  if (source->size > kLargestText) return failed(tOutcome::tooLarge);
  // Under a temporary name, so that no run, however it ends, leaves a partial database where
  // the next run would meet it.
  auto database = tTemporaryFile::create("");
  if (!database) return failed(tOutcome::cannotCreateIntermediate, platform::lastFailure());
  // It takes a name of its own only where it is kept, and then where no file has that name: it
  // replaces nothing.
  platform::keepPrivacy(database->stream.get(), files.input);
  tDatabaseFile output(database->stream.get());
  const tWriteOutcome written = writeTextDatabase(source->read, source->size,
                                                  files.bookName.value_or(""), output, compression);
  if (written == tWriteOutcome::cannotRead) return failed(tOutcome::cannotRead);
  if (written == tWriteOutcome::cannotWrite || !output.flush()) {
    return failed(tOutcome::cannotWriteIntermediate, platform::lastFailure());
  }
  if (!closeWritten(std::move(database->stream), files.keepsIntermediate)) {
    return failed(tOutcome::cannotWriteIntermediate, platform::lastFailure());
  }
  return {{}, std::move(database->file)};
}
