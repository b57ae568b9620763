#pragma once
// A text's bytes of one encoding turned into UTF-8, piece by piece, pieces cut anywhere.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class tDecoder {
 public:
  virtual ~tDecoder() = default;

  /// Appends the UTF-8 of `piece` to `utf8`, as far as its characters are whole; false where the
  /// text is not of its encoding and is refused.
  virtual bool add(std::span<const unsigned char> piece, std::vector<unsigned char>& utf8) = 0;
  /// Ends the text, appending what is left of it; false where it ends on a part of a character
  /// and is refused.
  virtual bool finish(std::vector<unsigned char>& utf8) = 0;
  /// Where an encoding reads a byte that is no character as U+FFFD rather than refusing it: the
  /// offset of the first such byte; nothing where there is none.
  virtual std::optional<std::uint64_t> firstUnreadable() const { return std::nullopt; }
};
