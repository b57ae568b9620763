#pragma once
// Texts saved as UTF-16, as Windows editors long saved "Unicode" texts: read as the same text
// saved as UTF-8 would be.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

enum class tUtf16Order { littleEndian, bigEndian };

/// The byte-order mark that starts a UTF-16 text, two bytes long.
inline constexpr std::size_t kUtf16MarkSize = 2;

/// The order that the byte-order mark at the start of `text` announces; nothing when `text`
/// does not start with one.
std::optional<tUtf16Order> utf16OrderOf(std::span<const unsigned char> text);

/// Turns UTF-16 of one byte order into UTF-8, piece by piece, pieces cut anywhere.
class tUtf16ToUtf8 {
 public:
  explicit tUtf16ToUtf8(tUtf16Order order) : order_(order) {}

  /// Appends the UTF-8 of `piece` to `utf8`, as far as its characters are whole; false at a
  /// surrogate without its pair.
  bool add(std::span<const unsigned char> piece, std::vector<unsigned char>& utf8);
  /// True when the text ends on a whole character: no odd byte, no surrogate waiting for its
  /// pair.
  bool endsWhole() const { return !oddByte_ && highSurrogate_ == 0; }

 private:
  bool addUnit(std::uint16_t unit, std::vector<unsigned char>& utf8);

  tUtf16Order order_;
  std::optional<unsigned char> oddByte_;
  std::uint16_t highSurrogate_ = 0;
};
