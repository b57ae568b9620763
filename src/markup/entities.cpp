/*
 * Decodes one HTML character reference at the start of a text, numeric or named, into its UTF-8
 * text and the number of bytes it spans. Named references are found by binary search in the
 * included table.
 */
#include "markup/entities.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "common/utf8.h"

namespace {

struct tNamedReference {
  std::string_view name;
  std::string_view text;
};

// namedText's std::lower_bound needs this table sorted by name, in std::string_view order.
constexpr tNamedReference kNamedReferences[] = {
#include "markup/htmlEntities.inc"
};

// The longest name of the standard's is 31 characters.
constexpr std::size_t kLongestName = 32;
constexpr char32_t kReplacement = 0xFFFD;

std::optional<std::string_view> namedText(std::string_view name) {
  const auto found = std::lower_bound(
      std::begin(kNamedReferences), std::end(kNamedReferences), name,
      [](const tNamedReference& entry, std::string_view key) { return entry.name < key; });
  if (found == std::end(kNamedReferences) || found->name != name) return std::nullopt;
  return found->text;
}

std::optional<char32_t> numberOf(std::string_view digits) {
  const bool hex = !digits.empty() && (digits.front() == 'x' || digits.front() == 'X');
  if (hex) digits.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
  // Empty digits or any trailing non-digit mean there is no reference. A value that overflows 32
  // bits, is zero, lies past U+10FFFF or is a surrogate becomes U+FFFD instead.
  if (digits.empty() || end != digits.data() + digits.size()) return std::nullopt;
  const bool valid =
      error == std::errc{} && value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
  return valid ? static_cast<char32_t>(value) : kReplacement;
}

}  // namespace

std::optional<tReference> referenceAt(std::string_view text) {
  // The ';' is looked for only among the '&', the longest name and one more byte. The end < 2 test
  // rejects "&;".
  const std::size_t end = text.substr(0, kLongestName + 2).find(';');
  if (text.size() < 3 || text.front() != '&' || end == std::string_view::npos || end < 2) {
    return std::nullopt;
  }
  const std::string_view body = text.substr(1, end - 1);
  if (body.front() == '#') {
    const auto character = numberOf(body.substr(1));
    if (!character) return std::nullopt;
    // For "&#65;" end is 4, so 5 bytes are consumed and the text is "A".
    tReference reference{{}, end + 1};
    appendUtf8(*character, reference.text);
    return reference;
  }
  const auto named = namedText(body);
  if (!named) return std::nullopt;
  return tReference{std::string(*named), end + 1};
}
