#include "textsource/textSource.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "textsource/charsets.h"
#include "textsource/wideText.h"

namespace {

// Where a text given piece by piece first holds a byte that is no part of valid UTF-8. A
// sequence may be cut by the end of a piece: its bytes wait for the next one.
class tUtf8Check {
 public:
  void add(std::span<const unsigned char> piece) {
    if (firstInvalid_) return;
    std::string_view text(reinterpret_cast<const char*>(piece.data()), piece.size());
    std::size_t at = 0;
    if (!waiting_.empty()) {
      // The waiting bytes and as many of the piece as their sequence may take.
      const std::size_t taken = std::min<std::size_t>(text.size(), kLongest - waiting_.size());
      const std::string joined = waiting_ + std::string(text.substr(0, taken));
      const std::size_t length = utf8SequenceAt(joined, 0);
      if (length == 0 && joined.size() < kLongest && mayBeCut(joined, 0)) {
        waiting_ = joined;  // a piece shorter than a character
        seen_ += text.size();
        return;
      }
      if (length == 0) return invalidAt(seen_ - waiting_.size());
      at = length - waiting_.size();
      waiting_.clear();
    }
    for (; at < text.size(); ++at) {
      if (static_cast<unsigned char>(text[at]) < 0x80) continue;
      const std::size_t length = utf8SequenceAt(text, at);
      if (length == 0) {
        if (!mayBeCut(text, at)) return invalidAt(seen_ + at);
        waiting_ = std::string(text.substr(at));
        break;
      }
      at += length - 1;
    }
    seen_ += text.size();
  }

  // The offset of the first byte that is no part of valid UTF-8; nothing where there is none.
  std::optional<std::uint64_t> firstInvalid() const {
    if (!firstInvalid_ && !waiting_.empty()) return seen_ - waiting_.size();
    return firstInvalid_;
  }

 private:
  static constexpr std::size_t kLongest = 4;
  static constexpr char kFillers[] = {'\x80', '\xA0'};

  // The bytes from `at` on may start a character that the next piece ends: fewer than a
  // sequence's bytes, and none that no sequence holds.
  static bool mayBeCut(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.size() >= kLongest) return false;
    // Continuation bytes in place of the missing ones show whether a sequence could be whole:
    // 0x80 where a second byte must be low (after 0xED, 0xF4), 0xA0 where it must be high
    // (after 0xE0, 0xF0).
    return std::any_of(std::begin(kFillers), std::end(kFillers), [&](char filler) {
      std::string padded(rest);
      padded.append(kLongest - rest.size(), filler);
      return utf8SequenceAt(padded, 0) > rest.size();
    });
  }

  void invalidAt(std::uint64_t offset) {
    firstInvalid_ = offset;
    waiting_.clear();
  }

  std::uint64_t seen_ = 0;
  std::string waiting_;
  std::optional<std::uint64_t> firstInvalid_;
};

// The bytes of `bytes` from `offset` on, in order, each checked as UTF-8 by `check`.
tTextReader readerFrom(tByteSource bytes, std::uint64_t offset, std::shared_ptr<tUtf8Check> check) {
  return [bytes = std::move(bytes), offset, check](std::span<unsigned char> out) mutable {
    if (!bytes.readAt(offset, out)) return false;
    offset += out.size();
    check->add(out);
    return true;
  };
}

// The note on a text that is not UTF-8 throughout, once it is read.
std::function<std::optional<std::string>()> noteOfEncoding(std::shared_ptr<tUtf8Check> check,
                                                           std::uint64_t textStart) {
  return [check, textStart]() -> std::optional<std::string> {
    const auto invalid = check->firstInvalid();
    if (!invalid) return std::nullopt;
    return "it is not UTF-8 (from byte " + std::to_string(textStart + *invalid) +
           " on), its bytes are kept as they are: name its encoding with --encoding, or save "
           "it as UTF-8, and it reads as written";
  };
}

// How much of a text's start shows what it holds.
constexpr std::size_t kSampleSize = 4096;

// A text that is decoded is read this many bytes at a time.
constexpr std::size_t kDecodedChunk = 1 << 16;

// A text of another encoding than UTF-8, as UTF-8.
class tDecodingReader {
 public:
  // The text of `charset` from `offset` on, behind its mark or from the start.
  tDecodingReader(tByteSource bytes, tCharset charset, std::uint64_t offset)
      : bytes_(std::move(bytes)), offset_(offset), decoder_(decoderOf(charset)) {}

  // Fills all of `out`; false when the text cannot be read that far or is not of its form.
  bool read(std::span<unsigned char> out) {
    while (utf8_.size() - taken_ < out.size()) {
      if (unread() == 0 ? !finish() : !readChunk()) return false;
    }
    std::copy_n(utf8_.begin() + static_cast<std::ptrdiff_t>(taken_), out.size(), out.begin());
    taken_ += out.size();
    return true;
  }

  // Reads the rest of the text, counting its UTF-8, or as much as shows it larger than
  // `mostBytes`; nothing, with the failure, when it cannot be read or is refused by its
  // encoding.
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
    if (!finish()) {
      failure = tSourceFailure::notItsForm;
      return std::nullopt;
    }
    return size + utf8_.size();
  }

  // Where the first byte that is no character was read as U+FFFD; nothing where none was.
  std::optional<std::uint64_t> firstUnreadable() const { return decoder_->firstUnreadable(); }

 private:
  std::uint64_t unread() const { return bytes_.size - offset_; }

  // Ends the text once: false where it ends on a part of a character.
  bool finish() {
    if (finished_) return false;
    finished_ = true;
    return decoder_->finish(utf8_);
  }

  bool readChunk() {
    utf8_.erase(utf8_.begin(), utf8_.begin() + static_cast<std::ptrdiff_t>(taken_));
    taken_ = 0;
    chunk_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kDecodedChunk, unread())));
    readFailed_ = !bytes_.readAt(offset_, chunk_);
    if (readFailed_) return false;
    offset_ += chunk_.size();
    return decoder_->add(chunk_, utf8_);
  }

  tByteSource bytes_;
  std::uint64_t offset_;
  std::unique_ptr<tDecoder> decoder_;
  bool finished_ = false;
  std::vector<unsigned char> chunk_;
  std::vector<unsigned char> utf8_;
  std::size_t taken_ = 0;
  bool readFailed_ = false;
};

// The text of `charset`, called `name` in messages, from `offset` on.
tTextSourceResult decodedSource(const tByteSource& bytes, tCharset charset, std::string_view name,
                                std::uint64_t offset, std::uint64_t mostBytes) {
  // Once to learn its size in UTF-8 and that its encoding takes it throughout, once to read it.
  tTextSourceResult result;
  tDecodingReader measuring(bytes, charset, offset);
  const auto size = measuring.measure(mostBytes, result.failure);
  if (!size) {
    result.detail = name;
    return result;
  }
  if (const auto unreadable = measuring.firstUnreadable()) {
    result.notes.push_back("some of its bytes are no characters of " + std::string(name) +
                           " (the first at byte " + std::to_string(offset + *unreadable) +
                           "): each reads as U+FFFD");
  }
  auto reader = std::make_shared<tDecodingReader>(bytes, charset, offset);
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

// A file mostly of control bytes is no text; one larger than a text may be is told so, whatever
// it holds.
bool isNoText(const tByteSource& bytes, std::span<const unsigned char> sample,
              std::uint64_t mostBytes) {
  return bytes.size <= mostBytes && isMostlyControlBytes(sample);
}

// A text with no mark in the encoding the user named; nothing for UTF-8, read as any text is.
std::optional<tTextSourceResult> sourceInEncoding(const tByteSource& bytes, tCharset charset,
                                                  std::span<const unsigned char> sample,
                                                  std::uint64_t mostBytes) {
  if (charset == tCharset::utf8) return std::nullopt;
  // UTF-16 and UTF-32 hold NULs and other control bytes by their nature.
  if (!wideFormOf(charset) && isNoText(bytes, sample, mostBytes)) {
    return tTextSourceResult{std::nullopt, tSourceFailure::notText};
  }
  return decodedSource(bytes, charset, shownNameOf(charset), 0, mostBytes);
}

}  // namespace

tTextSourceResult textSourceOf(const tByteSource& bytes, std::uint64_t mostBytes,
                               const tTextReading& reading) {
  std::vector<unsigned char> sample(
      static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size, kSampleSize)));
  if (!bytes.readAt(0, sample)) return {};
  if (const auto form = wideFormOf(sample)) {
    return decodedSource(bytes, charsetOf(*form), form->name, form->markSize(), mostBytes);
  }
  const std::string_view head(reinterpret_cast<const char*>(sample.data()), sample.size());
  const bool utf8Marked = head.starts_with(kUtf8Mark);
  if (reading.encoding && !utf8Marked) {
    if (auto chosen = sourceInEncoding(bytes, reading.encoding.value(), sample, mostBytes)) {
      return std::move(*chosen);
    }
  }
  if (const auto form = unmarkedUtf16Of(sample); !reading.encoding && form && bytes.size % 2 == 0) {
    tTextSourceResult result = decodedSource(bytes, charsetOf(*form), form->name, 0, mostBytes);
    result.notes.push_back(std::string("read as UTF-16, ") +
                           (form->littleEndian ? "little" : "big") +
                           "-endian, as its bytes show; it has no byte-order mark");
    return result;
  }
  if (isNoText(bytes, sample, mostBytes)) return {std::nullopt, tSourceFailure::notText};
  // UTF-8 behind its mark: the text is what follows the mark.
  const std::uint64_t text = utf8Marked ? kUtf8Mark.size() : 0;
  auto check = std::make_shared<tUtf8Check>();
  return {tTextSource{bytes.size - text, readerFrom(bytes, text, check), std::nullopt,
                      noteOfEncoding(check, text)},
          {}};
}
