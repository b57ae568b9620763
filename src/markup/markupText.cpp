#include "markup/markupText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <vector>

#include "markup/markupScanner.h"

namespace {

// What an element does to the text around it.
enum class tRole {
  inlineText,
  paragraph,  // a block: a paragraph of its own
  line,       // a line of its paragraph: a list item, a table row, a term or its definition
  list,
  orderedList,
  cell,
  preformatted,
  rubyReading,
  skipped,
  nothingInside,  // a void element: never open, as it never holds anything
};

struct tRoleOf {
  std::string_view name;
  tRole role;
};

constexpr tRoleOf kRoles[] = {
    {"address", tRole::paragraph},
    {"area", tRole::nothingInside},
    {"article", tRole::paragraph},
    {"aside", tRole::paragraph},
    {"base", tRole::nothingInside},
    {"blockquote", tRole::paragraph},
    {"body", tRole::paragraph},
    {"br", tRole::nothingInside},
    {"caption", tRole::paragraph},
    {"center", tRole::paragraph},
    {"col", tRole::nothingInside},
    {"dd", tRole::line},
    {"details", tRole::paragraph},
    {"dialog", tRole::paragraph},
    {"div", tRole::paragraph},
    {"dl", tRole::paragraph},
    {"dt", tRole::line},
    {"embed", tRole::nothingInside},
    {"fieldset", tRole::paragraph},
    {"figcaption", tRole::paragraph},
    {"figure", tRole::paragraph},
    {"footer", tRole::paragraph},
    {"form", tRole::paragraph},
    {"h1", tRole::paragraph},
    {"h2", tRole::paragraph},
    {"h3", tRole::paragraph},
    {"h4", tRole::paragraph},
    {"h5", tRole::paragraph},
    {"h6", tRole::paragraph},
    {"head", tRole::skipped},
    {"header", tRole::paragraph},
    {"hgroup", tRole::paragraph},
    {"hr", tRole::nothingInside},
    {"html", tRole::paragraph},
    {"img", tRole::nothingInside},
    {"input", tRole::nothingInside},
    {"legend", tRole::paragraph},
    {"li", tRole::line},
    {"link", tRole::nothingInside},
    {"main", tRole::paragraph},
    {"menu", tRole::list},
    {"meta", tRole::nothingInside},
    {"nav", tRole::paragraph},
    {"ol", tRole::orderedList},
    {"p", tRole::paragraph},
    {"param", tRole::nothingInside},
    {"pre", tRole::preformatted},
    {"rp", tRole::skipped},
    {"rt", tRole::rubyReading},
    {"script", tRole::skipped},
    {"section", tRole::paragraph},
    {"source", tRole::nothingInside},
    {"style", tRole::skipped},
    {"summary", tRole::paragraph},
    {"table", tRole::paragraph},
    {"td", tRole::cell},
    {"template", tRole::skipped},
    {"th", tRole::cell},
    {"title", tRole::skipped},
    {"tr", tRole::line},
    {"track", tRole::nothingInside},
    {"ul", tRole::list},
    {"wbr", tRole::nothingInside},
};

constexpr tRoleOf kFictionBookRoles[] = {
    {"annotation", tRole::paragraph},
    {"binary", tRole::skipped},
    {"body", tRole::paragraph},
    {"cite", tRole::paragraph},
    {"date", tRole::line},
    {"description", tRole::skipped},
    {"empty-line", tRole::nothingInside},
    {"epigraph", tRole::paragraph},
    {"image", tRole::nothingInside},
    {"p", tRole::paragraph},
    {"poem", tRole::paragraph},
    {"section", tRole::paragraph},
    {"stanza", tRole::paragraph},
    {"stylesheet", tRole::skipped},
    {"subtitle", tRole::paragraph},
    {"table", tRole::paragraph},
    {"td", tRole::cell},
    {"text-author", tRole::paragraph},
    {"th", tRole::cell},
    {"title", tRole::paragraph},
    {"tr", tRole::line},
    {"v", tRole::line},
};

// Sorted by name, for a binary search on every tag.
constexpr auto kByName = [](const tRoleOf& a, const tRoleOf& b) { return a.name < b.name; };
static_assert(std::is_sorted(std::begin(kRoles), std::end(kRoles), kByName));
static_assert(std::is_sorted(std::begin(kFictionBookRoles), std::end(kFictionBookRoles), kByName));

// What a vocabulary makes of its elements, and which of them holds the title.
struct tVocabularyRules {
  std::span<const tRoleOf> roles;
  std::string_view titleElement;
  // Elements are known by their names behind any prefix, as XML's namespaces allow.
  bool byLocalName;
};

tVocabularyRules rulesOf(tVocabulary vocabulary) {
  if (vocabulary == tVocabulary::fictionBook) return {kFictionBookRoles, "book-title", true};
  return {kRoles, "title", false};
}

// An element hidden by its `hidden` attribute or an inline "display: none".
bool isHidden(const tTag& tag) {
  if (tag.attribute("hidden")) return true;
  const std::string* style = tag.attribute("style");
  if (!style) return false;
  std::string compact;
  for (const char c : *style) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      compact += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return compact.find("display:none") != std::string::npos;
}

// Characters that are white space to a reader, or nothing at all, in UTF-8.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kDropped[] = {"\xC2\xAD", "\xE2\x80\x8B"};  // soft hyphen, ZWSP

// The text as it grows: breaks and a space are held back until text follows them, so that
// the text starts and ends with neither and no break is written twice.
class tTextWriter {
 public:
  // Room for `size` bytes of text at once, where a document's text is known to take about as
  // much as its markup: the text then grows without being copied.
  explicit tTextWriter(std::size_t size) { out_.reserve(size); }

  void breakLine(int level) {
    pendingBreak_ = std::max(pendingBreak_, level);
    pendingSpace_ = false;
  }

  // Text whose white space collapses, or stays as written in preformatted text.
  void write(std::string_view text, bool preformatted) {
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t plain = plainRunAt(text, at);
      if (plain > at) {
        visible(text.substr(at, plain - at));
        at = plain;
      } else if (isSpace(text[at])) {
        at = preformatted ? preformattedSpaceAt(text, at) : collapsedSpaceAt(text, at);
      } else {
        at = characterAt(text, at, preformatted);
      }
    }
  }
  // Text that joins what comes before it, without a space between.
  void attach(std::string_view text) {
    pendingSpace_ = false;
    write(text, true);
  }

  // A line end that no text need follow, as br gives.
  void lineEnd() {
    pendingSpace_ = false;
    flushBreaks();
    // A break may have taken the preformatted spaces that were all there was.
    if (!out_.empty()) out_ += '\n';
  }

  std::string finish() {
    while (!out_.empty() && (out_.back() == '\n' || out_.back() == ' ')) out_.pop_back();
    return std::move(out_);
  }

 private:
  void space(bool preformatted) {
    if (preformatted) {
      visible(" ");
    } else {
      pendingSpace_ = !out_.empty();
    }
  }

  void visible(std::string_view text) {
    flushBreaks();
    if (pendingSpace_ && !out_.empty() && out_.back() != '\n') out_ += ' ';
    pendingSpace_ = false;
    out_ += text;
  }

  static bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  }

  // Bytes that stand for themselves: neither white space nor the lead byte of a character that
  // is white space or nothing to a reader (0xC2, 0xE2).
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (std::size_t byte = '!'; byte < plain.size(); ++byte) {
      plain[byte] = byte != 0xC2 && byte != 0xE2;
    }
    return plain;
  }();

  static bool isPlain(char c) { return kPlain[static_cast<unsigned char>(c)]; }

  // Where the run from `at` ends of plain bytes and of single spaces between them: text already
  // as it is to be written, most of a book, taken whole.
  static std::size_t plainRunAt(std::string_view text, std::size_t at) {
    if (at >= text.size() || !isPlain(text[at])) return at;
    std::size_t end = at + 1;
    // Tested without a branch for each space, which would be taken once a word.
    for (; end + 1 < text.size(); ++end) {
      const unsigned spaceBeforePlain =
          static_cast<unsigned>(text[end] == ' ') & static_cast<unsigned>(isPlain(text[end + 1]));
      if ((static_cast<unsigned>(isPlain(text[end])) | spaceBeforePlain) == 0) break;
    }
    if (end + 1 == text.size() && isPlain(text[end])) ++end;
    return end;
  }

  // A run of white space, one space between words; where the run ends.
  std::size_t collapsedSpaceAt(std::string_view text, std::size_t at) {
    while (at < text.size() && isSpace(text[at])) ++at;
    space(false);
    return at;
  }

  // A space or a line end as written, each of CR LF, CR and LF a line end; where it ends.
  std::size_t preformattedSpaceAt(std::string_view text, std::size_t at) {
    if (text[at] == '\r' || text[at] == '\n') {
      lineEnd();
      return at + (text.substr(at).starts_with("\r\n") ? 2 : 1);
    }
    space(true);
    return at + 1;
  }

  // The character that starts at `at` with 0xC2 or 0xE2, or another byte below a space: a
  // no-break space is a space, a soft hyphen or a zero-width space nothing, any other itself.
  std::size_t characterAt(std::string_view text, std::size_t at, bool preformatted) {
    const std::string_view rest = text.substr(at);
    if (const auto dropped = std::find_if(std::begin(kDropped), std::end(kDropped),
                                          [&](auto d) { return rest.starts_with(d); });
        dropped != std::end(kDropped)) {
      return at + dropped->size();
    }
    if (rest.starts_with(kNoBreakSpace)) {
      space(preformatted);
      return at + kNoBreakSpace.size();
    }
    visible(rest.substr(0, 1));
    return at + 1;
  }

  void flushBreaks() {
    if (pendingBreak_ == 0 || out_.empty()) {
      pendingBreak_ = 0;
      return;
    }
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    if (out_.empty()) {
      pendingBreak_ = 0;
      return;
    }
    const auto ends = static_cast<int>(out_.size() - 1 - out_.find_last_not_of('\n'));
    out_.append(static_cast<std::size_t>(std::max(0, pendingBreak_ - ends)), '\n');
    pendingBreak_ = 0;
  }

  std::string out_;
  int pendingBreak_ = 0;
  bool pendingSpace_ = false;
};

constexpr int kLine = 1;
constexpr int kParagraph = 2;
constexpr int kEmptyLine = 3;  // an empty line more than between paragraphs

class tTextOfMarkup final : public tMarkupHandler {
 public:
  tTextOfMarkup(tVocabularyRules rules, std::size_t documentSize)
      : rules_(rules), writer_(documentSize) {}

  void tag(const tTag& tag) override {
    if (root_.empty() && tag.kind != tTag::tKind::end) root_ = tag.localName();
    const std::string_view name = rules_.byLocalName ? tag.localName() : tag.name;
    if (name == rules_.titleElement) title(tag);
    if (tag.kind == tTag::tKind::end) {
      close(name);
    } else if (skipping()) {
      if (tag.kind == tTag::tKind::start && roleOf(name) != tRole::nothingInside) {
        open(std::string(name), tRole::skipped);
      }
    } else {
      start(tag, name);
    }
  }

  void text(std::string_view text) override {
    if (inTitle_) titleText_ += text;
    if (!skipping()) writer_.write(text, preformatted_ > 0);
  }

  tMarkupDocument finish() {
    std::optional<std::string> title;
    if (titleEnded_ && !titleText_.empty()) title = std::move(titleText_);
    return {writer_.finish(), std::move(root_), std::move(title)};
  }

 private:
  // The first title element's text is the title, its white space collapsed once it ends.
  void title(const tTag& tag) {
    if (titleEnded_) return;
    inTitle_ = tag.kind == tTag::tKind::start;
    if (inTitle_) return;
    titleText_ = collapsedSpace(titleText_);
    titleEnded_ = true;
  }

  tRole roleOf(std::string_view name) const {
    const auto found = std::lower_bound(rules_.roles.begin(), rules_.roles.end(),
                                        tRoleOf{name, tRole::inlineText}, kByName);
    return found == rules_.roles.end() || found->name != name ? tRole::inlineText : found->role;
  }

  struct tOpen {
    std::string name;
    tRole role;
    int items = 0;  // a list's items so far, a row's cells
  };

  bool skipping() const { return skippedFrom_ < open_.size(); }

  void start(const tTag& tag, std::string_view name) {
    const tRole named = roleOf(name);
    if (named == tRole::nothingInside) {
      if (!isHidden(tag)) voidElement(tag, name);
      return;
    }
    const tRole role = isHidden(tag) ? tRole::skipped : named;
    // Too deep to be kept open: its text counts, its tags do not.
    if (open_.size() >= kDeepestElement) return;
    begin(name, role);
    if (tag.kind == tTag::tKind::start) {
      open(std::string(name), role);
    } else {
      end(role);
    }
  }

  void voidElement(const tTag& tag, std::string_view name) {
    if (name == "br") {
      writer_.lineEnd();
    } else if (name == "empty-line") {
      writer_.breakLine(kEmptyLine);
    } else if (name == "hr") {
      writer_.breakLine(kParagraph);
      writer_.write("* * *", false);
      writer_.breakLine(kParagraph);
    } else if (const std::string* alt = tag.attribute("alt");
               name == "img" && alt && !alt->empty()) {
      writer_.write("[" + *alt + "]", false);
    }
  }

  void open(std::string name, tRole role) {
    if (open_.size() >= kDeepestElement) return;
    if (role == tRole::skipped && !skipping()) skippedFrom_ = open_.size();
    open_.push_back({std::move(name), role});
  }

  void close(std::string_view name) {
    const auto found = std::find_if(open_.rbegin(), open_.rend(),
                                    [&](const tOpen& element) { return element.name == name; });
    if (found == open_.rend()) {
      if (name == "br" && !skipping()) writer_.lineEnd();
      return;
    }
    const auto keep = static_cast<std::size_t>(open_.rend() - found) - 1;
    while (open_.size() > keep) {
      const tRole role = open_.back().role;
      const bool wasSkipped = skipping();
      open_.pop_back();
      if (skippedFrom_ == open_.size()) {
        skippedFrom_ = kNotSkipping;  // the skipped element itself ends
      } else if (!wasSkipped) {
        end(role);
      }
    }
  }

  void begin(std::string_view name, tRole role) {
    switch (role) {
      case tRole::paragraph:
      case tRole::list:
      case tRole::orderedList:
        writer_.breakLine(kParagraph);
        break;
      case tRole::preformatted:
        writer_.breakLine(kParagraph);
        ++preformatted_;
        break;
      case tRole::line:
        writer_.breakLine(kLine);
        if (name == "li") listItemMark();
        break;
      case tRole::cell:
        if (tOpen* row = innermost("tr"); row && row->items++ > 0) writer_.write(" | ", true);
        break;
      case tRole::rubyReading:
        writer_.attach("(");
        break;
      case tRole::inlineText:
      case tRole::skipped:
      case tRole::nothingInside:
        break;
    }
  }

  void end(tRole role) {
    switch (role) {
      case tRole::paragraph:
      case tRole::list:
      case tRole::orderedList:
        writer_.breakLine(kParagraph);
        break;
      case tRole::preformatted:
        writer_.breakLine(kParagraph);
        --preformatted_;
        break;
      case tRole::line:
        writer_.breakLine(kLine);
        break;
      case tRole::rubyReading:
        writer_.attach(")");
        break;
      case tRole::cell:
      case tRole::inlineText:
      case tRole::skipped:
      case tRole::nothingInside:
        break;
    }
  }

  // A list item starts with its mark: "- ", or its number in an ordered list.
  void listItemMark() {
    const auto list = std::find_if(open_.rbegin(), open_.rend(), [](const tOpen& element) {
      return element.role == tRole::list || element.role == tRole::orderedList;
    });
    if (list == open_.rend()) return;
    if (list->role == tRole::list) {
      writer_.write("- ", true);
    } else {
      writer_.write(std::to_string(++list->items) + ". ", true);
    }
  }

  tOpen* innermost(std::string_view name) {
    const auto found = std::find_if(open_.rbegin(), open_.rend(),
                                    [&](const tOpen& element) { return element.name == name; });
    return found == open_.rend() ? nullptr : &*found;
  }

  static constexpr std::size_t kNotSkipping = ~std::size_t{0};

  tVocabularyRules rules_;
  tTextWriter writer_;
  std::string root_;
  bool inTitle_ = false;
  bool titleEnded_ = false;
  std::string titleText_;
  std::vector<tOpen> open_;
  std::size_t skippedFrom_ = kNotSkipping;
  int preformatted_ = 0;
};

}  // namespace

namespace {

tMarkupDocument read(std::string_view document, tVocabulary vocabulary, std::size_t room) {
  tTextOfMarkup handler(rulesOf(vocabulary), room);
  scanMarkup(document, handler);
  return handler.finish();
}

}  // namespace

tMarkupDocument readMarkup(std::string_view document, tVocabulary vocabulary) {
  // A line end more than the markup, so that a source may end the text with one in place.
  return read(document, vocabulary, document.size() + 1);
}

std::string markupText(std::string_view document) {
  // The text alone, in no more room than it takes: an EPUB's texts are kept by their size.
  return read(document, tVocabulary::html, 0).text;
}

std::string collapsedSpace(std::string_view text) {
  std::string out;
  bool space = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      space = !out.empty();
    } else {
      if (space) out += ' ';
      space = false;
      out += c;
    }
  }
  return out;
}
