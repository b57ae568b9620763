/*
 * Splits a markup document into tags and text for a tMarkupHandler in one forward pass. tScanner
 * keeps a single position into the document. run finds each '<', hands the text before it to
 * giveText, and lets markup decide whether a comment, CDATA, declaration or tag starts there; if
 * none does, the '<' is text. Every tag is read into one reused tTag whose strings and attribute
 * slots keep their room from tag to tag, so a handler must copy what it keeps beyond its tag call.
 */
#include "markup/markupScanner.h"

#include <algorithm>
#include <cctype>

#include "common/asciiCase.h"
#include "markup/entities.h"

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Letters, '_', ':' and every byte of a multibyte UTF-8 character may start a name. After a '<',
// anything else, such as a digit or a space, leaves the '<' as text.
bool startsName(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// No byte that startsName accepts is in this set, so a name begun after startsName is never empty.
bool endsName(char c) {
  return isSpace(c) || c == '>' || c == '/' || c == '=';
}

// `text` with its references resolved, into `out`.
void resolveInto(std::string& out, std::string_view text) {
  out.clear();
  if (text.find('&') == std::string_view::npos) {
    out.assign(text);
    return;
  }
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t amp = text.find('&', at);
    // At the last piece amp is npos, and substr takes all the rest.
    out.append(text.substr(at, amp - at));
    if (amp == std::string_view::npos) break;
    // A '&' that starts no reference is kept, and the scan goes on just after it: "&zz;" stays as
    // written, while "a &amp; b" becomes "a & b".
    if (const auto reference = referenceAt(text.substr(amp))) {
      out += reference->text;
      at = amp + reference->length;
    } else {
      out += '&';
      at = amp + 1;
    }
  }
}

// `name` in lower case, into `out`, whose room is kept from tag to tag.
void lowerInto(std::string& out, std::string_view name) {
  out.assign(name);
  lowerAscii(out);
}

class tScanner {
 public:
  tScanner(std::string_view document, tMarkupHandler& handler)
      : text_(document), handler_(handler) {}

  void run() {
    while (at_ < text_.size()) {
      const std::size_t open = text_.find('<', at_);
      giveText(text_.substr(at_, open - at_));
      if (open == std::string_view::npos) return;
      at_ = open;
      // A '<' that starts nothing known, as in "a < b", is given as text of its own, and the scan
      // resumes past it.
      if (!markup()) {
        giveText("<");
        ++at_;
      }
    }
  }

 private:
  void giveText(std::string_view text) {
    if (text.empty()) return;
    // Most text holds no reference, and is given as it stands.
    if (text.find('&') == std::string_view::npos) {
      handler_.text(text);
    } else {
      resolveInto(resolved_, text);
      handler_.text(resolved_);
    }
  }

  // What starts at '<': true once it is read.
  bool markup() {
    const std::string_view rest = text_.substr(at_);
    // An unended comment or declaration swallows the rest of the document, since skipPast then
    // moves to its end.
    if (rest.starts_with("<!--")) return skipPast("-->", 4);
    if (rest.starts_with("<![CDATA[")) {
      const std::size_t end = text_.find("]]>", at_ + 9);
      // CDATA goes out as written, its references unresolved. Without "]]>" it runs to the end of
      // the document.
      handler_.text(text_.substr(at_ + 9, end == std::string_view::npos ? end : end - at_ - 9));
      return skipPast("]]>", 9);
    }
    if (rest.starts_with("<!") || rest.starts_with("<?")) return skipPast(">", 2);
    // An end tag needs a name start right after "</". "</ >" falls through and is text.
    if (rest.size() >= 2 && rest[1] == '/' && rest.size() >= 3 && startsName(rest[2])) {
      return tagAt(tTag::tKind::end, 2);
    }
    if (rest.size() >= 2 && startsName(rest[1])) return tagAt(tTag::tKind::start, 1);
    return false;
  }

  bool skipPast(std::string_view end, std::size_t from) {
    const std::size_t found = text_.find(end, at_ + from);
    at_ = found == std::string_view::npos ? text_.size() : found + end.size();
    return true;
  }

  std::string_view nameAt() {
    const std::size_t start = at_;
    while (at_ < text_.size() && !endsName(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

  void skipSpace() {
    while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
  }

  std::string_view valueAt() {
    if (at_ < text_.size() && (text_[at_] == '"' || text_[at_] == '\'')) {
      const char quote = text_[at_];
      const std::size_t end = text_.find(quote, at_ + 1);
      const std::string_view value =
          text_.substr(at_ + 1, end == std::string_view::npos ? end : end - at_ - 1);
      at_ = end == std::string_view::npos ? text_.size() : end + 1;
      return value;
    }
    const std::size_t start = at_;
    while (at_ < text_.size() && !isSpace(text_[at_]) && text_[at_] != '>') ++at_;
    return text_.substr(start, at_ - start);
  }

  // The next attribute of the tag in hand, its strings' room kept from an earlier tag's.
  std::pair<std::string, std::string>& nextAttribute(std::size_t& count) {
    // Each duplicate name takes a slot of its own. Slots left over from a longer earlier tag stay
    // until the resize after the loop.
    if (count == tag_.attributes.size()) tag_.attributes.emplace_back();
    return tag_.attributes[count++];
  }

  bool tagAt(tTag::tKind kind, std::size_t nameStart) {
    at_ += nameStart;
    tTag& tag = tag_;
    tag.kind = kind;
    lowerInto(tag.name, nameAt());
    std::size_t attributes = 0;
    for (;;) {
      skipSpace();
      if (at_ >= text_.size()) break;
      if (text_[at_] == '>') {
        ++at_;
        break;
      }
      // An end tag written "</a/>" stays an end tag.
      if (text_.substr(at_).starts_with("/>")) {
        if (tag.kind == tTag::tKind::start) tag.kind = tTag::tKind::empty;
        at_ += 2;
        break;
      }
      // Stray '/' and '=' between attributes are passed over.
      if (text_[at_] == '/' || text_[at_] == '=') {
        ++at_;
        continue;
      }
      auto& [name, value] = nextAttribute(attributes);
      lowerInto(name, nameAt());
      skipSpace();
      // An attribute without '=' has an empty value.
      value.clear();
      if (at_ < text_.size() && text_[at_] == '=') {
        ++at_;
        skipSpace();
        resolveInto(value, valueAt());
      }
    }
    tag.attributes.resize(attributes);
    handler_.tag(tag);
    // Raw text follows only a start tag, so <script/> reads none.
    if (tag.kind == tTag::tKind::start && (tag.name == "script" || tag.name == "style")) {
      rawTextUntilEndOf(tag.name);
    }
    return true;
  }

  // A script's or a style's content is text up to its end tag, whatever '<' it holds.
  void rawTextUntilEndOf(std::string_view name) {
    std::size_t end = at_;
    while ((end = text_.find("</", end)) != std::string_view::npos &&
           asciiLowered(text_.substr(end + 2, name.size())) != name) {
      end += 2;
    }
    const std::string_view raw = text_.substr(at_, end == std::string_view::npos ? end : end - at_);
    if (!raw.empty()) handler_.text(raw);
    at_ = end == std::string_view::npos ? text_.size() : end;
  }

  std::string_view text_;
  tMarkupHandler& handler_;
  std::size_t at_ = 0;
  // The tag in hand and a text's resolved references, their room kept from one to the next.
  tTag tag_;
  std::string resolved_;
};

}  // namespace

// The first attribute of that name is returned. Names were lowered when read, so attributeName
// must be lower case to match.
const std::string* tTag::attribute(std::string_view attributeName) const {
  const auto found = std::find_if(attributes.begin(), attributes.end(),
                                  [&](const auto& pair) { return pair.first == attributeName; });
  return found == attributes.end() ? nullptr : &found->second;
}

std::string_view tTag::localName() const {
  // The last colon splits the name: "a:b:c" gives "c".
  const std::size_t colon = name.rfind(':');
  return colon == std::string::npos ? std::string_view(name)
                                    : std::string_view(name).substr(colon + 1);
}

void scanMarkup(std::string_view document, tMarkupHandler& handler) {
  tScanner(document, handler).run();
}
