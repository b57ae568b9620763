#include "textsource/textSource.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "textsource/utf16.h"

namespace {

// The bytes of `bytes` from `offset` on, in order.
tTextReader readerFrom(tByteSource bytes, std::uint64_t offset) {
  return [bytes = std::move(bytes), offset](std::span<unsigned char> out) mutable {
    if (!bytes.readAt(offset, out)) return false;
    offset += out.size();
    return true;
  };
}

// The byte-order mark that some editors write at the start of a UTF-8 text, and that is no
// part of its text.
constexpr std::array<unsigned char, 3> kUtf8Mark = {0xEF, 0xBB, 0xBF};

// UTF-16 is read this many bytes at a time.
constexpr std::size_t kUtf16Chunk = 1 << 16;

// The UTF-16 text behind the mark, as UTF-8.
class tUtf16Reader {
 public:
  tUtf16Reader(tByteSource bytes, tUtf16Order order)
      : bytes_(std::move(bytes)), offset_(kUtf16MarkSize), utf16_(order) {}

  // Fills all of `out`; false when the text cannot be read that far or is no UTF-16.
  bool read(std::span<unsigned char> out) {
    while (utf8_.size() - taken_ < out.size()) {
      if (unread() == 0 || !readChunk()) return false;
    }
    std::copy_n(utf8_.begin() + static_cast<std::ptrdiff_t>(taken_), out.size(), out.begin());
    taken_ += out.size();
    return true;
  }

  // Reads the rest of the text, counting its UTF-8, or as much as shows it larger than
  // `mostBytes`; nothing, with the failure, when it cannot be read or is no UTF-16 to its end.
  std::optional<std::uint64_t> measure(std::uint64_t mostBytes, tSourceFailure& failure) {
    std::uint64_t size = 0;
    while (unread() > 0) {
      if (size > mostBytes) return size;
      if (!readChunk()) {
        failure = readFailed_ ? tSourceFailure::cannotRead : tSourceFailure::notUtf16;
        return std::nullopt;
      }
      size += utf8_.size();
      utf8_.clear();
    }
    if (!utf16_.endsWhole()) {
      failure = tSourceFailure::notUtf16;
      return std::nullopt;
    }
    return size;
  }

 private:
  std::uint64_t unread() const { return bytes_.size - offset_; }

  bool readChunk() {
    utf8_.erase(utf8_.begin(), utf8_.begin() + static_cast<std::ptrdiff_t>(taken_));
    taken_ = 0;
    chunk_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kUtf16Chunk, unread())));
    readFailed_ = !bytes_.readAt(offset_, chunk_);
    if (readFailed_) return false;
    offset_ += chunk_.size();
    return utf16_.add(chunk_, utf8_);
  }

  tByteSource bytes_;
  std::uint64_t offset_;
  tUtf16ToUtf8 utf16_;
  std::vector<unsigned char> chunk_;
  std::vector<unsigned char> utf8_;
  std::size_t taken_ = 0;
  bool readFailed_ = false;
};

tTextSourceResult utf16Source(const tByteSource& bytes, tUtf16Order order,
                              std::uint64_t mostBytes) {
  // Once to learn its size in UTF-8 and that it is UTF-16 throughout, once to read it.
  tTextSourceResult result;
  const auto size = tUtf16Reader(bytes, order).measure(mostBytes, result.failure);
  if (!size) return result;
  auto reader = std::make_shared<tUtf16Reader>(bytes, order);
  result.source = {*size, [reader](std::span<unsigned char> out) { return reader->read(out); }};
  return result;
}

}  // namespace

tTextSourceResult textSourceOf(const tByteSource& bytes, std::uint64_t mostBytes, unsigned) {
  std::array<unsigned char, std::max(kUtf16MarkSize, kUtf8Mark.size())> start{};
  const auto startSize =
      static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size, start.size()));
  if (!bytes.readAt(0, std::span(start).first(startSize))) return {};
  if (const auto order = utf16OrderOf(std::span(start).first(startSize))) {
    return utf16Source(bytes, *order, mostBytes);
  }
  // UTF-8 behind its mark: the text is what follows the mark.
  const std::uint64_t text =
      std::ranges::equal(std::span(start).first(startSize), kUtf8Mark) ? kUtf8Mark.size() : 0;
  return {tTextSource{bytes.size - text, readerFrom(bytes, text)}, {}};
}
