#include "textsource/charsets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "common/asciiCase.h"
#include "common/utf8.h"
#include "textsource/wideText.h"

namespace {

// How far into a document its declaration is looked for.
constexpr std::size_t kDeclarationReach = 1024;

#include "textsource/singleByteCharsets.inc"

// The encodings of one byte a character, each by its names as declarations write them.
struct tSingleByteCharset {
  tCharset charset;
  std::initializer_list<std::string_view> names;
  const tHighHalf* high;  // nothing for ISO-8859-1, whose bytes are their characters
};

const tSingleByteCharset kSingleByteCharsets[] = {
    {tCharset::windows1252, {"windows-1252", "cp1252"}, &kWindows1252High},
    {tCharset::latin1, {"iso-8859-1", "latin1", "iso_8859-1", "l1"}, nullptr},
    {tCharset::windows1251, {"windows-1251", "cp1251"}, &kWindows1251High},
    {tCharset::koi8r, {"koi8-r", "koi8r", "koi8"}, &kKoi8rHigh},
};

// The name that follows `key` in `head`, quoted or not: "utf-8" in `encoding="utf-8"`.
std::string nameAfter(std::string_view head, std::string_view key) {
  const std::size_t at = head.find(key);
  if (at == std::string_view::npos) return {};
  std::size_t start = at + key.size();
  while (start < head.size() &&
         (head[start] == ' ' || head[start] == '=' || head[start] == '"' || head[start] == '\'')) {
    ++start;
  }
  std::size_t end = start;
  while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) ||
                               head[end] == '-' || head[end] == '_' || head[end] == '.')) {
    ++end;
  }
  return std::string(head.substr(start, end - start));
}

tDeclaredCharset charsetNamed(const std::string& name) {
  if (name.empty()) return {tCharset::utf8, {}, false};
  if (name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii") {
    return {};
  }
  for (const tSingleByteCharset& single : kSingleByteCharsets) {
    if (std::find(single.names.begin(), single.names.end(), name) != single.names.end()) {
      return {single.charset, {}};
    }
  }
  // UTF-16 without a mark, declared: little-endian, as Windows writes it.
  if (name == "utf-16" || name == "utf-16le") return {tCharset::utf16LittleEndian, {}};
  if (name == "utf-16be") return {tCharset::utf16BigEndian, {}};
  return {tCharset::utf8, name};
}

// The wide forms and the charsets that name them.
constexpr std::pair<tCharset, tWideForm> kWideCharsets[] = {
    {tCharset::utf16LittleEndian, kUtf16LittleEndian},
    {tCharset::utf16BigEndian, kUtf16BigEndian},
    {tCharset::utf32LittleEndian, kUtf32LittleEndian},
    {tCharset::utf32BigEndian, kUtf32BigEndian},
};

tCharset charsetOf(tWideForm form) {
  return std::find_if(std::begin(kWideCharsets), std::end(kWideCharsets),
                      [&](const auto& pair) { return pair.second == form; })
      ->first;
}

std::optional<tWideForm> wideFormOf(tCharset charset) {
  const auto found = std::find_if(std::begin(kWideCharsets), std::end(kWideCharsets),
                                  [&](const auto& pair) { return pair.first == charset; });
  if (found == std::end(kWideCharsets)) return std::nullopt;
  return found->second;
}

std::string fromWide(std::span<const unsigned char> bytes, tWideForm form) {
  std::vector<unsigned char> utf8;
  tWideToUtf8 decoder(form);
  // A broken character ends the document's text where it stands, with U+FFFD.
  if (!decoder.add(bytes, utf8) || !decoder.endsWhole()) appendUtf8(char32_t{0xFFFD}, utf8);
  return std::string(utf8.begin(), utf8.end());
}

std::string fromSingleBytes(std::span<const unsigned char> bytes, const tHighHalf* high) {
  std::string utf8;
  utf8.reserve(bytes.size());
  for (const unsigned char byte : bytes) {
    appendUtf8(byte >= 0x80 && high ? char32_t{(*high)[byte - 0x80u]} : char32_t{byte}, utf8);
  }
  return utf8;
}

}  // namespace

tDeclaredCharset charsetOf(std::span<const unsigned char> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with(kUtf8Mark)) return {};
  if (const auto form = wideFormOf(bytes)) return {charsetOf(*form), {}};
  const std::string head = asciiLowered(text.substr(0, kDeclarationReach));
  if (head.starts_with("<?xml")) {
    return charsetNamed(nameAfter(head.substr(0, head.find("?>")), "encoding"));
  }
  const std::size_t meta = head.find("<meta");
  return charsetNamed(meta == std::string::npos ? std::string()
                                                : nameAfter(head.substr(meta), "charset"));
}

std::string utf8Of(std::span<const unsigned char> bytes, tCharset charset) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  switch (charset) {
    case tCharset::utf8:
      return std::string(text.starts_with(kUtf8Mark) ? text.substr(kUtf8Mark.size()) : text);
    case tCharset::utf16LittleEndian:
    case tCharset::utf16BigEndian:
    case tCharset::utf32LittleEndian:
    case tCharset::utf32BigEndian: {
      const tWideForm form = *wideFormOf(charset);
      const bool marked = wideFormOf(bytes) == form;
      return fromWide(bytes.subspan(marked ? form.markSize() : 0), form);
    }
    case tCharset::windows1252:
    case tCharset::latin1:
    case tCharset::windows1251:
    case tCharset::koi8r:
      break;
  }
  const auto single =
      std::find_if(std::begin(kSingleByteCharsets), std::end(kSingleByteCharsets),
                   [&](const auto& candidate) { return candidate.charset == charset; });
  return fromSingleBytes(bytes, single->high);
}
