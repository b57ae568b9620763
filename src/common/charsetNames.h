#pragma once
// The encodings a book's text may come in, by every name users and documents give them: a
// document's declaration and the command line's "--encoding" look them up here alike.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/asciiCase.h"

enum class tCharset {
  utf8,
  utf16LittleEndian,
  utf16BigEndian,
  utf32LittleEndian,
  utf32BigEndian,
  windows1252,
  latin1,
  latin9,
  windows1251,
  koi8r,
  gb18030,
  big5,
  shiftJis,
};

struct tCharsetNames {
  tCharset charset;
  /// As messages show it.
  std::string_view shown;
  /// Every name it goes by, in lower case.
  std::initializer_list<std::string_view> names;
  /// Another name the list of known encodings shows beside `shown`, where it is better known.
  std::string_view alsoShown = {};
};

// GB18030 reads GBK and GB2312 as they are, being their superset; Big5 and Shift_JIS are read as
// Windows reads them (code pages 950 and 932), as the texts that carry those names mostly are.
inline const tCharsetNames kCharsetNames[] = {
    {tCharset::utf8, "UTF-8", {"utf-8", "utf8", "us-ascii", "ascii"}},
    {tCharset::utf16LittleEndian, "UTF-16LE", {"utf-16le", "utf16le", "utf-16", "utf16"}},
    {tCharset::utf16BigEndian, "UTF-16BE", {"utf-16be", "utf16be"}},
    {tCharset::utf32LittleEndian, "UTF-32LE", {"utf-32le", "utf32le", "utf-32", "utf32"}},
    {tCharset::utf32BigEndian, "UTF-32BE", {"utf-32be", "utf32be"}},
    {tCharset::windows1252, "windows-1252", {"windows-1252", "cp1252"}},
    {tCharset::latin1, "ISO-8859-1", {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "l1"}},
    {tCharset::latin9, "ISO-8859-15", {"iso-8859-15", "iso8859-15", "iso_8859-15", "latin9", "l9"}},
    {tCharset::windows1251, "windows-1251", {"windows-1251", "cp1251"}},
    {tCharset::koi8r, "KOI8-R", {"koi8-r", "koi8r", "koi8"}},
    {tCharset::gb18030, "GB18030", {"gb18030", "gbk", "gb2312", "cp936", "euc-cn", "x-gbk"}, "GBK"},
    {tCharset::big5, "Big5", {"big5", "cp950", "x-x-big5"}},
    {tCharset::shiftJis,
     "Shift_JIS",
     {"shift_jis", "shift-jis", "sjis", "cp932", "windows-31j", "ms_kanji", "x-sjis"}},
};

/// The encoding `name` names, in any letters; nothing for a name of none.
inline std::optional<tCharset> charsetNamed(std::string_view name) {
  const std::string lower = asciiLowered(name);
  for (const tCharsetNames& charset : kCharsetNames) {
    for (const std::string_view known : charset.names) {
      if (known == lower) return charset.charset;
    }
  }
  return std::nullopt;
}

/// The name messages show `charset` by.
inline std::string_view shownNameOf(tCharset charset) {
  for (const tCharsetNames& names : kCharsetNames) {
    if (names.charset == charset) return names.shown;
  }
  return {};
}

/// Every encoding known, by its shown name and the others it is often given: "UTF-8, ...".
inline std::string knownCharsets() {
  std::string known;
  for (const tCharsetNames& charset : kCharsetNames) {
    if (!known.empty()) known += ", ";
    known += charset.shown;
    if (!charset.alsoShown.empty()) known.append(" (").append(charset.alsoShown).append(")");
  }
  return known;
}
