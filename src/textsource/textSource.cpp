#include "textsource/textSource.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "common/utf8.h"
#include "textsource/wideText.h"

namespace {

// The bytes of `bytes` from `offset` on, in order.
tTextReader readerFrom(tByteSource bytes, std::uint64_t offset) {
  return [bytes = std::move(bytes), offset](std::span<unsigned char> out) mutable {
    if (!bytes.readAt(offset, out)) return false;
    offset += out.size();
    return true;
  };
}

// UTF-16 and UTF-32 are read this many bytes at a time.
constexpr std::size_t kWideChunk = 1 << 16;

// The UTF-16 or UTF-32 text behind the mark, as UTF-8.
class tWideReader {
 public:
  tWideReader(tByteSource bytes, tWideForm form)
      : bytes_(std::move(bytes)), offset_(form.markSize()), wide_(form) {}

  // Fills all of `out`; false when the text cannot be read that far or is not of its form.
  bool read(std::span<unsigned char> out) {
    while (utf8_.size() - taken_ < out.size()) {
      if (unread() == 0 || !readChunk()) return false;
    }
    std::copy_n(utf8_.begin() + static_cast<std::ptrdiff_t>(taken_), out.size(), out.begin());
    taken_ += out.size();
    return true;
  }

  // Reads the rest of the text, counting its UTF-8, or as much as shows it larger than
  // `mostBytes`; nothing, with the failure, when it cannot be read or is not of its form to its
  // end.
  std::optional<std::uint64_t> measure(std::uint64_t mostBytes, tSourceFailure& failure) {
    std::uint64_t size = 0;
    while (unread() > 0) {
      if (size > mostBytes) return size;
      if (!readChunk()) {
        failure = readFailed_ ? tSourceFailure::cannotRead : tSourceFailure::notItsForm;
        return std::nullopt;
      }
      size += utf8_.size();
      utf8_.clear();
    }
    if (!wide_.endsWhole()) {
      failure = tSourceFailure::notItsForm;
      return std::nullopt;
    }
    return size;
  }

 private:
  std::uint64_t unread() const { return bytes_.size - offset_; }

  bool readChunk() {
    utf8_.erase(utf8_.begin(), utf8_.begin() + static_cast<std::ptrdiff_t>(taken_));
    taken_ = 0;
    chunk_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kWideChunk, unread())));
    readFailed_ = !bytes_.readAt(offset_, chunk_);
    if (readFailed_) return false;
    offset_ += chunk_.size();
    return wide_.add(chunk_, utf8_);
  }

  tByteSource bytes_;
  std::uint64_t offset_;
  tWideToUtf8 wide_;
  std::vector<unsigned char> chunk_;
  std::vector<unsigned char> utf8_;
  std::size_t taken_ = 0;
  bool readFailed_ = false;
};

tTextSourceResult wideSource(const tByteSource& bytes, tWideForm form, std::uint64_t mostBytes) {
  // Once to learn its size in UTF-8 and that it is of its form throughout, once to read it.
  tTextSourceResult result;
  const auto size = tWideReader(bytes, form).measure(mostBytes, result.failure);
  if (!size) {
    result.detail = form.name;
    return result;
  }
  auto reader = std::make_shared<tWideReader>(bytes, form);
  result.source = {*size, [reader](std::span<unsigned char> out) { return reader->read(out); }};
  return result;
}

}  // namespace

tTextSourceResult textSourceOf(const tByteSource& bytes, std::uint64_t mostBytes, unsigned) {
  std::array<unsigned char, std::max(kLongestWideMark, kUtf8Mark.size())> start{};
  const auto startSize =
      static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size, start.size()));
  if (!bytes.readAt(0, std::span(start).first(startSize))) return {};
  if (const auto form = wideFormOf(std::span(start).first(startSize))) {
    return wideSource(bytes, *form, mostBytes);
  }
  // UTF-8 behind its mark: the text is what follows the mark.
  const std::string_view head(reinterpret_cast<const char*>(start.data()), startSize);
  const std::uint64_t text = head.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  return {tTextSource{bytes.size - text, readerFrom(bytes, text)}, {}};
}
