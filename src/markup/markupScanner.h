#pragma once
// Markup read as XML writes it and as HTML readers recover it: tags with their attributes, the
// text between them with its references resolved, and nothing else. Comments, processing
// instructions, declarations and DOCTYPEs are passed over; CDATA is text. A '<' that starts no
// tag is text, and so is a '&' that starts no known reference. Nothing outside the document is
// ever loaded: no DTD, no external entity.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// A start or end tag. Names are in lower case, an element's and an attribute's alike, their
/// prefixes kept ("dc:title").
struct tTag {
  enum class tKind { start, end, empty };
  tKind kind = tKind::start;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;

  /// The value of the attribute `name`; nothing where the tag has none.
  const std::string* attribute(std::string_view name) const;
  /// The name behind its prefix: "title" for "dc:title".
  std::string_view localName() const;
};

/// What a scan of a document meets, in order.
class tMarkupHandler {
 public:
  virtual ~tMarkupHandler() = default;
  virtual void tag(const tTag& tag) = 0;
  /// Text, its references resolved, in pieces of any length.
  virtual void text(std::string_view text) = 0;
};

/// Scans the UTF-8 document `document` from start to end.
void scanMarkup(std::string_view document, tMarkupHandler& handler);
