#pragma once
// The encodings a markup document declares, and its text as UTF-8: UTF-8 itself, UTF-16 of
// either order (and UTF-32 behind its mark), windows-1252, ISO-8859-1, windows-1251 and KOI8-R,
// by our own tables, so that every system reads a document the same.

#include <span>
#include <string>

enum class tCharset {
  utf8,
  utf16LittleEndian,
  utf16BigEndian,
  utf32LittleEndian,
  utf32BigEndian,
  windows1252,
  latin1,
  windows1251,
  koi8r,
};

struct tDeclaredCharset {
  tCharset charset = tCharset::utf8;
  /// A declared encoding this reader does not know, read as UTF-8; empty for every other.
  std::string unknown;
  /// False where the document says nothing of its encoding: no mark, no declaration.
  bool declared = true;
};

/// The encoding of the markup document `bytes`: its byte-order mark, else the encoding its XML
/// declaration or a meta element near its start declares, else UTF-8, not declared.
tDeclaredCharset charsetOf(std::span<const unsigned char> bytes);

/// `bytes` as UTF-8, without a byte-order mark; a broken UTF-16 or UTF-32 character becomes
/// U+FFFD.
std::string utf8Of(std::span<const unsigned char> bytes, tCharset charset);
