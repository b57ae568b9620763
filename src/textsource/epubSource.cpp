#include "textsource/epubSource.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "markup/markupScanner.h"
#include "markup/markupText.h"
#include "textsource/charsets.h"
#include "zip/zipArchive.h"

namespace {

constexpr std::string_view kContainer = "META-INF/container.xml";
constexpr std::string_view kEncryption = "META-INF/encryption.xml";
// Encryption that only hides fonts from being copied out of the book: IDPF's and Adobe's.
constexpr std::string_view kFontObfuscation[] = {"http://www.idpf.org/2008/embedding",
                                                 "http://ns.adobe.com/pdf/enc#RC"};
// The files that name a DRM scheme, and the scheme.
constexpr std::pair<std::string_view, std::string_view> kDrmSchemes[] = {
    {"META-INF/rights.xml", "Adobe ADEPT"},
    {"META-INF/license.lcpl", "Readium LCP"},
    {"META-INF/sinf.xml", "Apple FairPlay"},
};
// A fallback chain longer than this names no document; real books have chains of one or two.
constexpr std::size_t kLongestFallback = 16;
// The most notes a book is told with.
constexpr std::size_t kMostNotes = 20;
// Texts of documents are joined by an empty line.
constexpr std::string_view kBetweenDocuments = "\n\n";
// The documents' texts are kept from measuring to reading while they take no more than this;
// a larger book's are made again as they are read, one at a time.
constexpr std::uint64_t kMostKeptText = 16 << 20;
// Documents are measured a group at a time, the group's documents shared out among the threads:
// at most this many of them, declared together at most one document's largest size, so that the
// texts in hand at once stay within that size, however many threads there are.
constexpr std::size_t kMostInGroup = 64;

tTextSourceResult refused(tSourceFailure failure, std::string detail) {
  return {std::nullopt, failure, std::move(detail)};
}

// A book refused for what `failure` says of it, or of its part `part` where one is named: the
// disk's failure to read it, or the book's fault.
tTextSourceResult refused(const tZipFailure& failure, std::string_view part = {}) {
  if (failure.unreadable) return refused(tSourceFailure::cannotRead, {});
  if (part.empty()) return refused(tSourceFailure::invalidBook, failure.cause);
  return refused(tSourceFailure::invalidBook, "its " + std::string(part) + " " + failure.cause);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%' && at + 2 < text.size() && hexValue(text[at + 1]) >= 0 &&
        hexValue(text[at + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2]));
      at += 2;
    } else {
      out += text[at];
    }
  }
  return out;
}

// The archive's name of the link `href` from the folder `folder` ("OEBPS/"); nothing for a link
// that climbs above the book's root or leads out of the book.
std::optional<std::string> entryNameOf(std::string_view folder, std::string_view href) {
  href = href.substr(0, href.find('#'));
  if (href.find("://") != std::string_view::npos || href.starts_with("/")) return std::nullopt;
  const std::string path = std::string(folder) + percentDecoded(href);
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = std::string_view(path).substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string name;
  for (const std::string_view part : parts) {
    if (!name.empty()) name += '/';
    name += part;
  }
  return name;
}

// The package document's parts that make the text.
class tPackage final : public tMarkupHandler {
 public:
  struct tItem {
    std::string id, href, mediaType, fallback;
  };

  void tag(const tTag& tag) override {
    const std::string_view name = tag.localName();
    const bool starts = tag.kind != tTag::tKind::end;
    if (name == "metadata") inMetadata_ = starts;
    if (name == "spine" && starts) hasSpine = true;
    if (name == "title" && inMetadata_ && !title) {
      inTitle_ = tag.kind == tTag::tKind::start;
      if (std::string text = collapsedSpace(titleText_); !inTitle_ && !text.empty()) title = text;
    }
    if (name == "item" && starts) {
      byId_.emplace(valueOf(tag, "id"), items.size());
      items.push_back({valueOf(tag, "id"), valueOf(tag, "href"), valueOf(tag, "media-type"),
                       valueOf(tag, "fallback")});
    }
    if (name == "itemref" && starts) spine.push_back(valueOf(tag, "idref"));
  }

  void text(std::string_view text) override {
    if (inTitle_) titleText_ += text;
  }

  // The first item of the id `id`, looked up in time that does not grow with the manifest.
  const tItem* item(const std::string& id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : &items[found->second];
  }

  std::optional<std::string> title;
  std::vector<tItem> items;
  std::vector<std::string> spine;  // the items' ids, in reading order
  bool hasSpine = false;

 private:
  static std::string valueOf(const tTag& tag, std::string_view name) {
    const std::string* value = tag.attribute(name);
    return value ? *value : std::string();
  }

  bool inMetadata_ = false;
  bool inTitle_ = false;
  std::string titleText_;
  std::unordered_map<std::string, std::size_t> byId_;  // the first item of each id
};

// The first value of the attribute `attribute` of elements named `element`, in document order.
class tAttributeValues final : public tMarkupHandler {
 public:
  tAttributeValues(std::string_view element, std::string_view attribute)
      : element_(element), attribute_(attribute) {}
  void tag(const tTag& tag) override {
    if (tag.kind == tTag::tKind::end || tag.localName() != element_) return;
    if (const std::string* value = tag.attribute(attribute_)) values.push_back(*value);
  }
  void text(std::string_view) override {}

  std::vector<std::string> values;

 private:
  std::string_view element_;
  std::string_view attribute_;
};

std::string_view textOf(const tBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool isXhtml(std::string_view mediaType) {
  return mediaType == "application/xhtml+xml" || mediaType == "text/html";
}

// A spine document as read: its text, or nothing where it gave none, and what is to be told of
// it.
struct tDocument {
  std::optional<std::string> text = std::nullopt;
  std::optional<std::string> note = std::nullopt;
  std::uint64_t inflated = 0;
  // It could not be read from the disk: no fault of the book's.
  bool unreadable = false;
};

class tEpubBook {
 public:
  explicit tEpubBook(tZipArchive archive) : archive_(std::move(archive)) {}

  // Why the book cannot be read as text, or nothing; the documents of its spine once it can.
  std::optional<tTextSourceResult> readStructure() {
    if (auto locked = drmLock()) return locked;
    const tZipEntry* container = archive_.find(kContainer);
    if (!container) return refused(tSourceFailure::invalidBook, "it has no container");
    const tZipRead containerRead = archive_.read(*container, kLargestMarkupDocument);
    if (!containerRead.bytes) return refused(containerRead.failure, "container");
    tAttributeValues rootfiles("rootfile", "full-path");
    scanMarkup(textOf(*containerRead.bytes), rootfiles);
    const tZipEntry* package =
        rootfiles.values.empty() ? nullptr : archive_.find(rootfiles.values.front());
    if (!package) return refused(tSourceFailure::invalidBook, "it has no package document");
    const tZipRead packageRead = archive_.read(*package, kLargestMarkupDocument);
    if (!packageRead.bytes) return refused(packageRead.failure, "package document");
    scanMarkup(textOf(*packageRead.bytes), package_);
    if (!package_.hasSpine || package_.spine.empty()) {
      return refused(tSourceFailure::invalidBook, "it has no spine");
    }
    const std::string& packageName = package->name;
    folder_ = packageName.substr(0, packageName.rfind('/') + 1);
    listDocuments();
    return std::nullopt;
  }

  const std::optional<std::string>& title() const { return package_.title; }
  std::vector<std::string>& notes() { return notes_; }
  std::size_t documents() const { return documents_.size(); }

  // The size the archive declares for the spine's `index`th document; 0 for a missing one.
  std::uint64_t declaredSize(std::size_t index) const {
    const tZipEntry* entry = archive_.find(documents_[index]);
    return entry ? entry->size : 0;
  }

  // The spine's `index`th document read; safe on several threads at once, as the archive's
  // reads take turns.
  tDocument document(std::size_t index) const {
    const std::string& name = documents_[index];
    const tZipEntry* entry = archive_.find(name);
    if (!entry) return {.note = "the document " + name + " is missing, passed over"};
    const tZipRead read = archive_.read(*entry, kLargestMarkupDocument);
    if (!read.bytes) {
      return {.note = "the document " + name + " " + read.failure.cause + ", passed over",
              .unreadable = read.failure.unreadable};
    }
    tDocument document{.inflated = read.bytes->size()};
    const tDeclaredCharset charset = charsetOf(*read.bytes);
    if (!charset.unknown.empty()) {
      document.note =
          "the document " + name + " declares the encoding " + charset.unknown + ", read as UTF-8";
    }
    document.text = markupText(utf8Of(*read.bytes, charset.charset));
    return document;
  }

  // At most kMostNotes notes are told; the last of them says how many more there were.
  void note(std::string text) {
    if (++noted_ < kMostNotes) {
      notes_.push_back(std::move(text));
    } else {
      notes_.resize(kMostNotes - 1);
      notes_.push_back("and " + std::to_string(noted_ - kMostNotes + 1) +
                       " more of the book's documents, passed over");
    }
  }

 private:
  std::optional<tTextSourceResult> drmLock() {
    const tZipEntry* encryption = archive_.find(kEncryption);
    if (!encryption) return std::nullopt;
    const tZipRead read = archive_.read(*encryption, kLargestMarkupDocument);
    if (!read.bytes) return refused(read.failure, "encryption.xml");
    const tBytes* bytes = &*read.bytes;
    tAttributeValues methods("encryptionmethod", "algorithm");
    scanMarkup(textOf(*bytes), methods);
    const bool locked =
        std::any_of(methods.values.begin(), methods.values.end(), [](const std::string& method) {
          return std::find(std::begin(kFontObfuscation), std::end(kFontObfuscation), method) ==
                 std::end(kFontObfuscation);
        });
    if (!locked) return std::nullopt;
    for (const auto& [file, scheme] : kDrmSchemes) {
      if (archive_.find(file)) return refused(tSourceFailure::lockedByDrm, std::string(scheme));
    }
    return refused(tSourceFailure::lockedByDrm, {});
  }

  // The spine's documents as the archive names them, each once, at its first place.
  void listDocuments() {
    std::unordered_set<std::string> listed;
    for (const std::string& id : package_.spine) {
      const tPackage::tItem* item = xhtmlItem(id);
      if (!item) {
        note("the spine's item " + id + " names no document, passed over");
        continue;
      }
      const auto name = entryNameOf(folder_, item->href);
      if (!name) {
        note("the document " + item->href + " lies outside the book, passed over");
        continue;
      }
      if (listed.insert(*name).second) documents_.push_back(*name);
    }
  }

  // The item `id`, or the first of its fallbacks that is XHTML, at most kLongestFallback steps
  // away: a chain that loops, or runs on and on, names none.
  const tPackage::tItem* xhtmlItem(const std::string& id) const {
    const tPackage::tItem* item = package_.item(id);
    for (std::size_t steps = 0; item && !isXhtml(item->mediaType); ++steps) {
      if (steps >= kLongestFallback) return nullptr;
      item = package_.item(item->fallback);
    }
    return item;
  }

  tZipArchive archive_;
  tPackage package_;
  std::string folder_;
  std::vector<std::string> documents_;
  std::vector<std::string> notes_;
  std::size_t noted_ = 0;
};

// Each document's text as measured: its size, 0 where it gave none, and the texts themselves
// where they were kept.
struct tMeasured {
  std::vector<std::size_t> sizes;
  std::vector<std::string> texts;
};

// The book's text, document after document: the texts kept from measuring it, or each made
// again as it is reached, one at a time.
class tEpubReader {
 public:
  tEpubReader(std::shared_ptr<tEpubBook> book, tMeasured measured)
      : book_(std::move(book)), measured_(std::move(measured)) {}

  bool read(std::span<unsigned char> out) {
    while (!out.empty()) {
      if (taken_ == text_.size() && !nextDocument()) return false;
      const std::size_t count = std::min(out.size(), text_.size() - taken_);
      std::copy_n(text_.begin() + static_cast<std::ptrdiff_t>(taken_), count, out.begin());
      taken_ += count;
      out = out.subspan(count);
    }
    return true;
  }

 private:
  // The next document that gave text when the book was measured, with what goes between; false
  // when the book no longer gives the same text.
  bool nextDocument() {
    const std::vector<std::size_t>& sizes = measured_.sizes;
    for (; next_ < sizes.size(); ++next_) {
      if (sizes[next_] == 0) continue;
      auto text =
          measured_.texts.empty() ? book_->document(next_).text : std::move(measured_.texts[next_]);
      if (!text || text->size() != sizes[next_]) return false;
      text_.clear();
      if (!first_) text_ += kBetweenDocuments;
      text_ += *text;
      first_ = false;
      taken_ = 0;
      ++next_;
      return true;
    }
    if (ended_) return false;
    text_.assign(1, '\n');
    taken_ = 0;
    ended_ = true;
    return true;
  }

  std::shared_ptr<tEpubBook> book_;
  tMeasured measured_;
  std::size_t next_ = 0;
  std::string text_;
  std::size_t taken_ = 0;
  bool first_ = true;
  bool ended_ = false;
};

// The book's bytes read one call at a time, as documents are read on several threads.
tByteSource readInTurn(const tByteSource& bytes) {
  auto turn = std::make_shared<std::mutex>();
  return {bytes.size,
          [turn, readAt = bytes.readAt](std::uint64_t offset, std::span<unsigned char> out) {
            const std::lock_guard lock(*turn);
            return readAt(offset, out);
          }};
}

// Where the group of documents that starts at `first` ends: at most kMostInGroup documents,
// declared at most kLargestMarkupDocument together, and never none.
std::size_t groupEnd(const tEpubBook& book, std::size_t first) {
  std::size_t end = first + 1;
  std::uint64_t declared = book.declaredSize(first);
  for (; end < book.documents() && end - first < kMostInGroup; ++end) {
    declared += book.declaredSize(end);
    if (declared > kLargestMarkupDocument) break;
  }
  return end;
}

// The documents from `first` to `end` read, shared out among the caller's thread and at most
// `threads` - 1 more. What a thread throws is thrown here, once every thread is done.
std::vector<tDocument> readGroup(const tEpubBook& book, std::size_t first, std::size_t end,
                                 unsigned threads) {
  std::vector<tDocument> group(end - first);
  std::atomic<std::size_t> next = first;
  std::mutex failureMutex;
  std::exception_ptr failure;
  const auto work = [&] {
    try {
      for (std::size_t index = next++; index < end; index = next++) {
        group[index - first] = book.document(index);
      }
    } catch (...) {
      const std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
      next = end;
    }
  };
  {
    std::vector<std::jthread> helpers;
    try {
      while (helpers.size() + 1 < std::min<std::size_t>(threads, end - first)) {
        helpers.emplace_back(work);
      }
    } catch (const std::system_error&) {
      // The system has no more threads to give: the ones started, and the caller's, do the work.
    }
    work();
  }
  if (failure) std::rethrow_exception(failure);
  return group;
}

}  // namespace

tTextSourceResult epubTextSourceOf(const tByteSource& bytes, std::uint64_t mostBytes,
                                   const tTextReading& reading) {
  tZipFailure failure;
  auto archive = tZipArchive::open(readInTurn(bytes), failure);
  if (!archive) return refused(failure);
  auto book = std::make_shared<tEpubBook>(std::move(*archive));
  if (auto refusal = book->readStructure()) return std::move(*refusal);
  // Once to measure the text and find what cannot be read, then to read it.
  tMeasured measured;
  bool keeping = true;
  std::uint64_t size = 0;
  std::uint64_t inflated = 0;
  for (std::size_t first = 0; first < book->documents() && size <= mostBytes;) {
    const std::size_t end = groupEnd(*book, first);
    for (tDocument& document : readGroup(*book, first, end, reading.threads)) {
      if (document.note) book->note(std::move(*document.note));
      inflated += document.inflated;
      if (inflated > kLargestEpubText) {
        return refused(tSourceFailure::invalidBook, "its documents inflate to more than 1 GiB");
      }
      if (document.unreadable) return refused(tSourceFailure::cannotRead, {});
      const std::size_t documentSize = document.text ? document.text->size() : 0;
      measured.sizes.push_back(documentSize);
      if (documentSize > 0) size += (size == 0 ? 0 : kBetweenDocuments.size()) + documentSize;
      keeping = keeping && size <= kMostKeptText;
      if (keeping) {
        measured.texts.push_back(document.text ? std::move(*document.text) : std::string());
      } else {
        measured.texts.clear();
      }
      if (size > mostBytes) break;
    }
    first = end;
  }
  if (size == 0) return refused(tSourceFailure::noText, {});
  tTextSourceResult result;
  result.notes = std::move(book->notes());
  result.source = tTextSource{size + 1, {}, book->title()};
  auto reader = std::make_shared<tEpubReader>(book, std::move(measured));
  result.source->read = [reader](std::span<unsigned char> out) { return reader->read(out); };
  return result;
}
