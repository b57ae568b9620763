#pragma once
// Books of a single markup document, read whole (at most kLargestMarkupDocument) and their text
// taken by the markup reader (markup/markupText.h), the file's title its book's title.
//
//   FictionBook   an XML document whose root is FictionBook: the text of every body in order
//                 (the notes after the main text), its encoding the one its XML declaration
//                 names; or a ZIP archive holding one such document (".fb2.zip"), read as an
//                 EPUB's documents are read
//   HTML          a web page's body, its encoding told by its byte-order mark, a meta charset or
//                 an XML declaration, else UTF-8 where its bytes are UTF-8, else windows-1252

#include <cstdint>

#include "common/bytes.h"
#include "textsource/textSource.h"

/// The text of the FictionBook book `bytes`, plain or zipped; its title its book-title.
tTextSourceResult fictionBookTextSourceOf(const tByteSource& bytes, std::uint64_t mostBytes,
                                          const tTextReading& reading = {});

/// The text of the web page `bytes`; its title its title element's.
tTextSourceResult htmlTextSourceOf(const tByteSource& bytes, std::uint64_t mostBytes,
                                   const tTextReading& reading = {});
