#pragma once
// Texts in the encodings of one byte a character (windows-1252, ISO-8859-1 and -15,
// windows-1251, KOI8-R) and of more (GB18030 and its GBK, Big5, Shift_JIS), read by tables of
// our own, so that every system reads a text the same.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/charsetNames.h"
#include "textsource/decoder.h"

/// Turns a text of one of those encodings into UTF-8. A byte that starts no character, and a
/// sequence that is none, read as U+FFFD, as browsers read them: the text is never refused.
class tByteCharsetToUtf8 final : public tDecoder {
 public:
  /// `charset` is one of the encodings above, never a form of Unicode.
  explicit tByteCharsetToUtf8(tCharset charset);

  bool add(std::span<const unsigned char> piece, std::vector<unsigned char>& utf8) override;
  bool finish(std::vector<unsigned char>& utf8) override;
  std::optional<std::uint64_t> firstUnreadable() const override { return firstUnreadable_; }

  struct tTables;

 private:
  // Decodes the bytes waiting while they make whole characters, or all of them at the end.
  void decodeWaiting(std::vector<unsigned char>& utf8, bool atEnd);

  const tTables* tables_;
  std::array<unsigned char, 4> waiting_{};
  std::size_t waitingCount_ = 0;
  std::uint64_t decoded_ = 0;  // the bytes read before the waiting ones
  std::optional<std::uint64_t> firstUnreadable_;
};
