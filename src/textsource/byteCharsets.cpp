#include "textsource/byteCharsets.h"

#include <algorithm>
#include <array>

#include "common/utf8.h"

namespace {

// The lead and trail bytes of a two-byte encoding's table: one row of trails for each lead.
struct tPairRange {
  unsigned char leadFirst;
  unsigned char leadLast;
  unsigned char trailFirst;
  unsigned char trailLast;
};

// GB18030's four-byte pointers from `pointer` on stand for consecutive characters from
// `character` on.
struct tPointerRun {
  std::uint32_t pointer;
  char16_t character;
};

#include "textsource/multiByteCharsets.inc"
#include "textsource/singleByteCharsets.inc"

// Bytes that are no character of their encoding; they read as U+FFFD.
constexpr char32_t kNoCharacter = 0x110000;

// What the bytes at the start of a text stand for: a character, or none, and how many bytes
// that takes; no bytes where more are needed to tell.
struct tDecoded {
  std::size_t length;
  char32_t character;
};

constexpr std::uint32_t kGb18030FirstSupplementaryPointer = 189000;
constexpr std::uint32_t kGb18030LastSupplementaryPointer = 1237575;
constexpr std::uint32_t kGb18030BmpPointers = 39420;

bool isDigitByte(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x39;
}

char32_t gb18030FourByteCharacter(std::span<const unsigned char, 4> bytes) {
  const std::uint32_t pointer =
      (((bytes[0] - 0x81u) * 10 + (bytes[1] - 0x30u)) * 126 + (bytes[2] - 0x81u)) * 10 +
      (bytes[3] - 0x30u);
  if (pointer >= kGb18030FirstSupplementaryPointer && pointer <= kGb18030LastSupplementaryPointer) {
    return 0x10000 + (pointer - kGb18030FirstSupplementaryPointer);
  }
  if (pointer >= kGb18030BmpPointers) return kNoCharacter;
  const auto run = std::prev(std::upper_bound(
      kGb18030FourByteRuns.begin(), kGb18030FourByteRuns.end(), pointer,
      [](std::uint32_t value, const tPointerRun& r) { return value < r.pointer; }));
  return run->character + (pointer - run->pointer);
}

}  // namespace

struct tByteCharsetToUtf8::tTables {
  tCharset charset;
  /// The bytes above ASCII: their characters, 0 for a lead byte or none; nothing where every
  /// byte is its own character (ISO-8859-1).
  const std::array<char16_t, 128>* singles;
  /// Two-byte characters, 0 for none; empty for an encoding of single bytes.
  const tPairRange* pairRange = nullptr;
  std::span<const char16_t> pairs = {};
  /// GB18030's four-byte characters: a lead byte, a digit, a lead byte, a digit.
  bool fourBytes = false;

  tDecoded decode(std::span<const unsigned char> bytes) const;
};

namespace {

const tByteCharsetToUtf8::tTables kTables[] = {
    {tCharset::windows1252, &kWindows1252High},
    {tCharset::latin1, nullptr},
    {tCharset::latin9, &kLatin9High},
    {tCharset::windows1251, &kWindows1251High},
    {tCharset::koi8r, &kKoi8rHigh},
    {tCharset::gb18030, &kGb18030Singles, &kGb18030PairRange, kGb18030Pairs, true},
    {tCharset::big5, &kBig5Singles, &kBig5PairRange, kBig5Pairs},
    {tCharset::shiftJis, &kShiftJisSingles, &kShiftJisPairRange, kShiftJisPairs},
};

}  // namespace

tDecoded tByteCharsetToUtf8::tTables::decode(std::span<const unsigned char> bytes) const {
  const unsigned char lead = bytes[0];
  if (lead < 0x80 || !singles) return {1, lead};
  if (const char16_t single = (*singles)[lead - 0x80u]) return {1, single};
  if (!pairRange || lead < pairRange->leadFirst || lead > pairRange->leadLast) {
    return {1, kNoCharacter};
  }
  if (bytes.size() < 2) return {0, 0};
  const unsigned char trail = bytes[1];
  if (fourBytes && isDigitByte(trail)) {
    if (bytes.size() < 3) return {0, 0};
    if (bytes[2] < 0x81 || bytes[2] == 0xFF) return {1, kNoCharacter};
    if (bytes.size() < 4) return {0, 0};
    if (!isDigitByte(bytes[3])) return {1, kNoCharacter};
    return {4, gb18030FourByteCharacter(bytes.first<4>())};
  }
  if (trail >= pairRange->trailFirst && trail <= pairRange->trailLast) {
    const std::size_t row = lead - pairRange->leadFirst;
    const std::size_t rowLength = pairRange->trailLast - pairRange->trailFirst + 1u;
    if (const char16_t pair = pairs[row * rowLength + (trail - pairRange->trailFirst)]) {
      return {2, pair};
    }
  }
  // An ASCII byte after a lead byte is its own character, as browsers read it.
  return {trail < 0x80 ? 1u : 2u, kNoCharacter};
}

tByteCharsetToUtf8::tByteCharsetToUtf8(tCharset charset)
    : tables_(&*std::find_if(std::begin(kTables), std::end(kTables),
                             [&](const tTables& tables) { return tables.charset == charset; })) {}

bool tByteCharsetToUtf8::add(std::span<const unsigned char> piece,
                             std::vector<unsigned char>& utf8) {
  for (const unsigned char byte : piece) {
    if (waitingCount_ == 0 && byte < 0x80) {
      utf8.push_back(byte);
      ++decoded_;
      continue;
    }
    waiting_[waitingCount_++] = byte;
    decodeWaiting(utf8, false);
  }
  return true;
}

bool tByteCharsetToUtf8::finish(std::vector<unsigned char>& utf8) {
  decodeWaiting(utf8, true);
  return true;
}

void tByteCharsetToUtf8::decodeWaiting(std::vector<unsigned char>& utf8, bool atEnd) {
  while (waitingCount_ > 0) {
    tDecoded decoded = tables_->decode(std::span(waiting_).first(waitingCount_));
    if (decoded.length == 0) {
      if (!atEnd) return;
      decoded = {1, kNoCharacter};  // a character cut short by the end of the text
    }
    if (decoded.character == kNoCharacter) {
      if (!firstUnreadable_) firstUnreadable_ = decoded_;
      decoded.character = 0xFFFD;
    }
    appendUtf8(decoded.character, utf8);
    std::copy(waiting_.begin() + static_cast<std::ptrdiff_t>(decoded.length),
              waiting_.begin() + static_cast<std::ptrdiff_t>(waitingCount_), waiting_.begin());
    waitingCount_ -= decoded.length;
    decoded_ += decoded.length;
  }
}
