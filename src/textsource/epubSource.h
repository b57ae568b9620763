#pragma once
// EPUB books as text: the ZIP archive's META-INF/container.xml names the package document (the
// first rootfile), whose spine lists the documents in reading order, each read as markup
// (markup/markupText.h) and their texts joined by an empty line. Where the package document
// lies is the folder its manifest's links start from; a link is percent-decoded and its
// "#fragment" dropped, and one that climbs above the book's root names no document. A document
// the spine names twice is read at its first place; one marked linear="no" stays in its place;
// one that is no XHTML follows its manifest fallback. A document that is missing or damaged is
// passed over with a note, and the book still converts. The documents' texts are kept from
// measuring the book to reading it while they take no more than 16 MiB; a larger book's are made
// again as they are read, one document at a time, so that memory stays bounded.
//
// Refused: an archive this reader does not take, a book without its container, package document
// or spine, a book whose documents inflate to more than kLargestEpubText, and a book locked by
// DRM: any resource encrypted otherwise than by font obfuscation.

#include <cstdint>

#include "common/bytes.h"
#include "textsource/textSource.h"

/// The most a book's documents may inflate to, all together.
inline constexpr std::uint64_t kLargestEpubText = std::uint64_t{1} << 30;

/// The text of the EPUB book `bytes`, its title the package document's first dc:title; measured
/// no further than shows it larger than `mostBytes`, its documents read on up to `reading`'s
/// threads at once.
tTextSourceResult epubTextSourceOf(const tByteSource& bytes, std::uint64_t mostBytes,
                                   const tTextReading& reading = {});
