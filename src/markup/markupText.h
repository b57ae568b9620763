#pragma once
// The text a reader sees in an (X)HTML document, as plain UTF-8 lines:
//
//   skipped        the head, script, style, template, and any element with a `hidden`
//                  attribute or an inline `display: none`, with all they hold
//   paragraphs     each block element (p, div, h1 to h6, blockquote, section, ...) ends a
//                  paragraph; paragraphs are separated by one empty line
//   lines          br ends a line; list items and table rows are lines of their paragraph
//   white space    collapses to one space outside pre, where it stays as written
//   lists          an item starts with "- ", in an ordered list with its number ("1. ")
//   tables         cells are separated by " | "
//   hr             a paragraph "* * *"
//   images         the alt text in brackets, where there is one: "[A map]"
//   ruby           the base, then the reading in parentheses: "漢字(かんじ)"
//   characters     NBSP is white space; soft hyphens and zero-width spaces are dropped;
//                  right-to-left text stays in its logical order
//
// Unclosed and mismatched tags are recovered as HTML readers do: an end tag closes the open
// element of its name and all opened inside it, and one that closes none is passed over.

#include <optional>
#include <string>
#include <string_view>

/// How deep elements nest before deeper ones stop counting: their text is kept, their tags are
/// not, so that no document makes the reader's memory grow with its depth.
inline constexpr std::size_t kDeepestElement = 256;

/// The elements a document is written in.
enum class tVocabulary {
  /// HTML's and XHTML's, as above; the title is the first `title` element's.
  html,
  /// FictionBook's: `section`, `title`, `subtitle`, `epigraph`, `cite`, `poem` and `stanza` are
  /// paragraphs, `v` a line of its stanza, `empty-line` an empty line of its own; the
  /// `description` and the `binary` images are skipped; the title is the first `book-title`'s.
  fictionBook,
};

/// What a reader takes from a document.
struct tMarkupDocument {
  /// Its text, without an empty line at its start or end.
  std::string text;
  /// The name of its root element, in lower case, its prefix dropped; empty where it has none.
  std::string root;
  /// The text of its title element, its white space collapsed; nothing where it has none.
  std::optional<std::string> title;
};

/// The UTF-8 document `document`, read in the elements of `vocabulary`; its text has room for as
/// many bytes as the document and one more, so that it grows without being copied.
tMarkupDocument readMarkup(std::string_view document, tVocabulary vocabulary);

/// The text of the UTF-8 (X)HTML document `document`.
std::string markupText(std::string_view document);

/// `text` with each run of white space made one space, and none at its start or end.
std::string collapsedSpace(std::string_view text);
