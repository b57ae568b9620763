#include "textsource/documentSources.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "common/asciiCase.h"
#include "common/utf8.h"
#include "markup/markupText.h"
#include "textsource/charsets.h"
#include "zip/zipArchive.h"

namespace {

constexpr std::string_view kZipStart = "PK\x03\x04";
constexpr std::string_view kFictionBookExtension = ".fb2";

tTextSourceResult refused(tSourceFailure failure, std::string detail = {}) {
  return {std::nullopt, failure, std::move(detail)};
}

tTextSourceResult refused(const tZipFailure& failure) {
  return refused(failure.unreadable ? tSourceFailure::cannotRead : tSourceFailure::invalidBook,
                 failure.unreadable ? std::string() : failure.cause);
}

std::string_view textOf(const tBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The file's bytes, whole, or why they are not to be read.
struct tWholeFile {
  std::optional<tBytes> bytes;
  tTextSourceResult refusal;
};

tWholeFile wholeFile(const tByteSource& file) {
  if (file.size > kLargestMarkupDocument) {
    return {std::nullopt, refused(tSourceFailure::invalidBook, "it is larger than 64 MiB")};
  }
  tBytes bytes(static_cast<std::size_t>(file.size));
  if (!file.readAt(0, bytes)) return {std::nullopt, refused(tSourceFailure::cannotRead)};
  return {std::move(bytes), {}};
}

// The one FictionBook document that the archive `file` holds.
tWholeFile zippedFictionBook(const tByteSource& file) {
  tZipFailure failure;
  const auto archive = tZipArchive::open(file, failure);
  if (!archive) return {std::nullopt, refused(failure)};
  std::vector<const tZipEntry*> books;
  for (const tZipEntry& entry : archive->entries()) {
    if (asciiLowered(entry.name).ends_with(kFictionBookExtension)) books.push_back(&entry);
  }
  if (books.size() != 1) {
    return {std::nullopt,
            refused(tSourceFailure::invalidBook,
                    books.empty()
                        ? "its archive holds no .fb2 file"
                        : "its archive holds " + std::to_string(books.size()) + " .fb2 files")};
  }
  tZipRead read = archive->read(*books.front(), kLargestMarkupDocument);
  if (!read.bytes) return {std::nullopt, refused(read.failure)};
  return {std::move(read.bytes), {}};
}

// The source of a text held whole, ended by a line end as every book's text is.
tTextSourceResult sourceOf(tMarkupDocument document, std::vector<std::string> notes) {
  if (document.text.empty()) return refused(tSourceFailure::noText);
  auto text = std::make_shared<std::string>(std::move(document.text));
  *text += '\n';
  auto taken = std::make_shared<std::size_t>(0);
  tTextSourceResult result;
  result.notes = std::move(notes);
  result.source = tTextSource{text->size(),
                              [text, taken](std::span<unsigned char> out) {
                                if (out.size() > text->size() - *taken) return false;
                                std::copy_n(text->begin() + static_cast<std::ptrdiff_t>(*taken),
                                            out.size(), out.begin());
                                *taken += out.size();
                                return true;
                              },
                              std::move(document.title)};
  return result;
}

// The document `bytes` read in `vocabulary`, decoded from `charset` where that is not UTF-8.
tMarkupDocument readDocument(const tBytes& bytes, tCharset charset, tVocabulary vocabulary) {
  if (charset != tCharset::utf8) return readMarkup(utf8Of(bytes, charset), vocabulary);
  std::string_view text = textOf(bytes);
  if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
  return readMarkup(text, vocabulary);
}

// The note for an encoding the document names and this reader does not know.
std::vector<std::string> notesOf(const tDeclaredCharset& charset) {
  if (charset.unknown.empty()) return {};
  return {"the book declares the encoding " + charset.unknown + ", read as UTF-8"};
}

}  // namespace

tTextSourceResult fictionBookTextSourceOf(const tByteSource& bytes, std::uint64_t,
                                          const tTextReading&) {
  tBytes start(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size, kZipStart.size())));
  if (!bytes.readAt(0, start)) return refused(tSourceFailure::cannotRead);
  const tWholeFile file = textOf(start) == kZipStart ? zippedFictionBook(bytes) : wholeFile(bytes);
  if (!file.bytes) return file.refusal;
  const tDeclaredCharset charset = charsetOf(*file.bytes);
  tMarkupDocument document = readDocument(*file.bytes, charset.charset, tVocabulary::fictionBook);
  if (document.root != "fictionbook") {
    return refused(tSourceFailure::invalidBook, "it has no FictionBook root element");
  }
  return sourceOf(std::move(document), notesOf(charset));
}

tTextSourceResult htmlTextSourceOf(const tByteSource& bytes, std::uint64_t, const tTextReading&) {
  const tWholeFile file = wholeFile(bytes);
  if (!file.bytes) return file.refusal;
  tDeclaredCharset charset = charsetOf(*file.bytes);
  if (!charset.declared && !isValidUtf8(textOf(*file.bytes))) {
    charset.charset = tCharset::windows1252;
  }
  return sourceOf(readDocument(*file.bytes, charset.charset, tVocabulary::html), notesOf(charset));
}
