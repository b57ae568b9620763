// Any bytes as a text file: its source must give exactly the size it measured, no byte more; a
// text without a byte-order mark must come out as it went in, one behind UTF-8's mark as it
// follows the mark, and one behind UTF-16's or UTF-32's, or UTF-16 that its bytes show without a
// mark, as valid UTF-8, the same whether it is decoded in one piece or byte by byte. A text is
// told not UTF-8 exactly where it is not. Only a broken wide text, or a file that is no text,
// gives none. Read in each encoding of bytes that "--encoding" names, a text without a mark
// comes out as valid UTF-8, as that encoding's decoder gives it byte by byte, and is told to hold
// bytes that are no characters exactly where it does.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"
#include "support/memorySource.h"
#include "textsource/byteCharsets.h"
#include "textsource/textSource.h"
#include "textsource/wideText.h"

namespace {

using tText = std::vector<unsigned char>;

// The whole text of `source`, read in pieces of `piece` bytes; nothing when a read fails.
std::optional<tText> readWhole(const tTextSource& source, std::size_t piece) {
  tText text(static_cast<std::size_t>(source.size));
  for (std::size_t at = 0; at < text.size(); at += piece) {
    const std::size_t length = std::min(piece, text.size() - at);
    if (!source.read(std::span(text).subspan(at, length))) return std::nullopt;
  }
  unsigned char more = 0;
  if (source.read(std::span(&more, 1))) std::abort();
  return text;
}

// The length of the UTF-8 sequence at `at`, or 0 where it is none: no overlong form, no
// surrogate, nothing beyond U+10FFFF.
std::size_t utf8SequenceAt(std::span<const unsigned char> text, std::size_t at) {
  const unsigned char lead = text[at];
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07u;
  }
  if (length == 0 || text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((text[at + i] & 0xC0) != 0x80) return 0;
    value = value << 6 | (text[at + i] & 0x3Fu);
  }
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  return value < kSmallest[length] || surrogate || value > 0x10FFFF ? 0 : length;
}

bool isUtf8(std::span<const unsigned char> text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8SequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// The text `wide` of `form` decodes, in one piece and byte by byte, to `read`, valid UTF-8.
void checkWide(std::span<const unsigned char> wide, tWideForm form, const tText& read) {
  tWideToUtf8 whole(form);
  tText wholeText;
  if (!whole.add(wide, wholeText) || !whole.finish(wholeText)) std::abort();
  tWideToUtf8 byByte(form);
  tText byByteText;
  for (const unsigned char byte : wide) {
    if (!byByte.add(std::span(&byte, 1), byByteText)) std::abort();
  }
  if (wholeText != read || byByteText != read || !isUtf8(read)) std::abort();
}

// `bytes`, read in each encoding of bytes by the text source in pieces of `piece` bytes and by
// the decoder byte by byte, gives the same valid UTF-8, or is no text.
void checkByteCharsets(std::span<const unsigned char> bytes, std::size_t piece) {
  for (const tCharset charset :
       {tCharset::windows1252, tCharset::latin1, tCharset::latin9, tCharset::windows1251,
        tCharset::koi8r, tCharset::gb18030, tCharset::big5, tCharset::shiftJis}) {
    const tTextSourceResult result = textSourceOf(memorySource(bytes), 1 << 24, {1, charset});
    if (!result.source) {
      if (result.failure != tSourceFailure::notText) std::abort();
      continue;
    }
    const auto read = readWhole(*result.source, piece);
    tByteCharsetToUtf8 byByte(charset);
    tText byByteText;
    for (const unsigned char byte : bytes) byByte.add(std::span(&byte, 1), byByteText);
    byByte.finish(byByteText);
    if (!read || *read != byByteText || !isUtf8(*read)) std::abort();
    if (result.notes.empty() != !byByte.firstUnreadable().has_value()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  const tTextSourceResult result = textSourceOf(memorySource(bytes), 1 << 24);
  if (!result.source) {
    // In memory only a broken wide text, or no text at all, fails.
    if (result.failure != tSourceFailure::notItsForm && result.failure != tSourceFailure::notText) {
      std::abort();
    }
    return 0;
  }
  const std::size_t piece = size == 0 ? 1 : std::max<std::size_t>(1, data[size - 1]);
  const auto read = readWhole(*result.source, piece);
  if (!read) std::abort();
  if (const auto form = wideFormOf(bytes)) {
    checkWide(bytes.subspan(form->markSize()), *form, *read);
  } else if (!result.notes.empty()) {
    // UTF-16 without a mark, in the order the note names.
    const bool little = result.notes.front().find("little") != std::string::npos;
    checkWide(bytes, little ? kUtf16LittleEndian : kUtf16BigEndian, *read);
  } else {
    const std::string_view head(reinterpret_cast<const char*>(data),
                                std::min<std::size_t>(size, 3));
    // A mark says the encoding, whatever the user says.
    if (!head.starts_with(kUtf8Mark)) checkByteCharsets(bytes, piece);
    const auto text = bytes.subspan(head.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0);
    if (!std::equal(read->begin(), read->end(), text.begin(), text.end())) std::abort();
    // Read in pieces of any size, it is told not UTF-8 exactly where it is not.
    const bool toldNotUtf8 = result.source->noteOnceRead().has_value();
    if (toldNotUtf8 == isUtf8(text)) std::abort();
  }
  return 0;
}
