#include "textsource/textSource.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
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

// How much of a text's start shows what it holds.
constexpr std::size_t kSampleSize = 4096;

// UTF-16 and UTF-32 are read this many bytes at a time.
constexpr std::size_t kWideChunk = 1 << 16;

// The UTF-16 or UTF-32 text behind the mark, as UTF-8.
class tWideReader {
 public:
  // The text of `form` from `offset` on, behind its mark or from the start.
  tWideReader(tByteSource bytes, tWideForm form, std::uint64_t offset)
      : bytes_(std::move(bytes)), offset_(offset), wide_(form) {}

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

tTextSourceResult wideSource(const tByteSource& bytes, tWideForm form, std::uint64_t offset,
                             std::uint64_t mostBytes) {
  // Once to learn its size in UTF-8 and that it is of its form throughout, once to read it.
  tTextSourceResult result;
  const auto size = tWideReader(bytes, form, offset).measure(mostBytes, result.failure);
  if (!size) {
    result.detail = form.name;
    return result;
  }
  auto reader = std::make_shared<tWideReader>(bytes, form, offset);
  result.source = {*size, [reader](std::span<unsigned char> out) { return reader->read(out); }};
  return result;
}

// The byte order of UTF-16 without a mark that `sample` shows, as UTF-16 of Latin letters
// shows it: a NUL in one byte of at least half its units, and in the other of hardly any.
// Nothing for any other sample.
std::optional<tWideForm> unmarkedUtf16Of(std::span<const unsigned char> sample) {
  const std::size_t units = sample.size() / 2;
  std::size_t firstNul = 0;
  std::size_t secondNul = 0;
  for (std::size_t unit = 0; unit < units; ++unit) {
    firstNul += sample[2 * unit] == 0 ? 1u : 0u;
    secondNul += sample[2 * unit + 1] == 0 ? 1u : 0u;
  }
  const auto shows = [units](std::size_t nul, std::size_t other) {
    return units >= 2 && nul * 2 >= units && other * 10 < units;
  };
  if (shows(secondNul, firstNul)) return kUtf16LittleEndian;
  if (shows(firstNul, secondNul)) return kUtf16BigEndian;
  return std::nullopt;
}

// More than half of `sample` is control bytes other than a text's white space: no text, but a
// picture, a program or a file of zeros named as one.
bool isMostlyControlBytes(std::span<const unsigned char> sample) {
  const auto control = std::count_if(sample.begin(), sample.end(), [](unsigned char byte) {
    return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') ||
           byte == 0x7F;
  });
  return static_cast<std::size_t>(control) * 2 > sample.size();
}

}  // namespace

tTextSourceResult textSourceOf(const tByteSource& bytes, std::uint64_t mostBytes, unsigned) {
  std::vector<unsigned char> sample(
      static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size, kSampleSize)));
  if (!bytes.readAt(0, sample)) return {};
  if (const auto form = wideFormOf(sample)) {
    return wideSource(bytes, *form, form->markSize(), mostBytes);
  }
  if (const auto form = unmarkedUtf16Of(sample); form && bytes.size % 2 == 0) {
    tTextSourceResult result = wideSource(bytes, *form, 0, mostBytes);
    result.notes.push_back(std::string("read as UTF-16, ") +
                           (form->littleEndian ? "little" : "big") +
                           "-endian, as its bytes show; it has no byte-order mark");
    return result;
  }
  // A text larger than a text may be is told so, whatever it holds.
  if (bytes.size <= mostBytes && isMostlyControlBytes(sample)) {
    return {std::nullopt, tSourceFailure::notText};
  }
  // UTF-8 behind its mark: the text is what follows the mark.
  const std::string_view head(reinterpret_cast<const char*>(sample.data()), sample.size());
  const std::uint64_t text = head.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  return {tTextSource{bytes.size - text, readerFrom(bytes, text)}, {}};
}
