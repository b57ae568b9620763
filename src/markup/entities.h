#pragma once
// Character references in markup: "&amp;", "&#233;", "&#x1F4D6;" and every name the HTML standard
// knows, without a DTD.

#include <optional>
#include <string>
#include <string_view>

/// The UTF-8 text of the reference that starts `text` with its '&', and how many bytes of `text`
/// it takes; nothing for one that is unknown, unended or names no character, which stays as
/// written. A numeric reference to 0, to a surrogate or beyond U+10FFFF is U+FFFD.
struct tReference {
  std::string text;
  std::size_t length = 0;
};
std::optional<tReference> referenceAt(std::string_view text);
