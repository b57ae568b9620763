/*
 * Works out a document's charset from its bytes and turns those bytes into UTF-8. charsetOf tries,
 * in order, the mark kUtf8Mark, a wide form's mark, an XML encoding declaration and then a meta
 * charset, searching only the first kDeclarationReach bytes, lowered to ASCII case. decoderOf
 * gives a wide decoder for the four UTF-16 and UTF-32 forms and a table decoder for any other
 * charset, and utf8Of feeds a whole text through it.
 */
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
#include "textsource/byteCharsets.h"
#include "textsource/wideText.h"

namespace {

// The wide forms and the charsets that name them.
constexpr std::pair<tCharset, tWideForm> kWideCharsets[] = {
    {tCharset::utf16LittleEndian, kUtf16LittleEndian},
    {tCharset::utf16BigEndian, kUtf16BigEndian},
    {tCharset::utf32LittleEndian, kUtf32LittleEndian},
    {tCharset::utf32BigEndian, kUtf32BigEndian},
};

// How far into a document its declaration is looked for.
constexpr std::size_t kDeclarationReach = 1024;

// The name that follows `key` in `head`, quoted or not: "utf-8" in `encoding="utf-8"`.
std::string nameAfter(std::string_view head, std::string_view key) {
  // Only the first occurrence of key counts: in `encoding = "utf-8"` the spaces, '=' and quote are
  // skipped, and letters, digits, '-', '_' and '.' are taken up to the closing quote, giving
  // "utf-8".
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

tDeclaredCharset charsetDeclared(const std::string& name) {
  // An empty name means no declaration was found and gives UTF-8 with false last; an unrecognized
  // name also gives UTF-8, but is handed back beside it.
  if (name.empty()) return {tCharset::utf8, {}, false};
  if (const auto charset = charsetNamed(name)) return {*charset, {}};
  return {tCharset::utf8, name};
}

}  // namespace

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

tDeclaredCharset charsetOf(std::span<const unsigned char> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with(kUtf8Mark)) return {};
  if (const auto form = wideFormOf(bytes)) return {charsetOf(*form), {}};
  const std::string head = asciiLowered(text.substr(0, kDeclarationReach));
  if (head.starts_with("<?xml")) {
    // The search stops at the first "?>", so an encoding word later in the document is not read;
    // with no "?>", npos keeps the whole head.
    return charsetDeclared(nameAfter(head.substr(0, head.find("?>")), "encoding"));
  }
  const std::size_t meta = head.find("<meta");
  // Only text from the first "<meta" on is searched, so a "charset" before it is ignored.
  return charsetDeclared(meta == std::string::npos ? std::string()
                                                   : nameAfter(head.substr(meta), "charset"));
}

std::unique_ptr<tDecoder> decoderOf(tCharset charset) {
  if (const auto form = wideFormOf(charset)) return std::make_unique<tWideToUtf8>(*form);
  return std::make_unique<tByteCharsetToUtf8>(charset);
}

std::string utf8Of(std::span<const unsigned char> bytes, tCharset charset) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (charset == tCharset::utf8) {
    return std::string(text.starts_with(kUtf8Mark) ? text.substr(kUtf8Mark.size()) : text);
  }
  const std::optional<tWideForm> form = wideFormOf(charset);
  // Leading bytes are skipped only when wideFormOf reads the same form from them as the charset
  // gives, so another form's mark stays in the text.
  const bool marked = form && wideFormOf(bytes) == form;
  std::vector<unsigned char> utf8;
  utf8.reserve(bytes.size());
  const auto decoder = decoderOf(charset);
  // A broken character of a form of Unicode ends the document's text where it stands.
  if (!decoder->add(bytes.subspan(marked ? form->markSize() : 0), utf8) || !decoder->finish(utf8)) {
    appendUtf8(char32_t{0xFFFD}, utf8);
  }
  return std::string(utf8.begin(), utf8.end());
}
