#pragma once
// Texts saved as UTF-16 or UTF-32 behind their byte-order mark, as Windows editors long saved
// "Unicode" texts: read as the same text saved as UTF-8 would be.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

/// A text's form as its byte-order mark announces it: its units' size, their byte order, and
/// the form's name ("UTF-16", "UTF-32").
struct tWideForm {
  std::size_t unitSize;
  bool littleEndian;
  std::string_view name;

  bool operator==(const tWideForm&) const = default;
  /// The mark is one unit long.
  std::size_t markSize() const { return unitSize; }
};

inline constexpr tWideForm kUtf16LittleEndian{2, true, "UTF-16"};
inline constexpr tWideForm kUtf16BigEndian{2, false, "UTF-16"};
inline constexpr tWideForm kUtf32LittleEndian{4, true, "UTF-32"};
inline constexpr tWideForm kUtf32BigEndian{4, false, "UTF-32"};

/// The longest byte-order mark, UTF-32's.
inline constexpr std::size_t kLongestWideMark = 4;

/// The form that the byte-order mark at the start of `text` announces; nothing when `text` does
/// not start with one. UTF-32's little-endian mark starts with UTF-16's, and is UTF-32's.
std::optional<tWideForm> wideFormOf(std::span<const unsigned char> text);

/// Turns the units of one form into UTF-8, piece by piece, pieces cut anywhere.
class tWideToUtf8 {
 public:
  explicit tWideToUtf8(tWideForm form) : form_(form) {}

  /// Appends the UTF-8 of `piece` to `utf8`, as far as its characters are whole; false at a
  /// surrogate without its pair or a unit that is no character.
  bool add(std::span<const unsigned char> piece, std::vector<unsigned char>& utf8);
  /// True when the text ends on a whole character: no part of a unit, no surrogate waiting for
  /// its pair.
  bool endsWhole() const { return pendingBytes_ == 0 && highSurrogate_ == 0; }

 private:
  bool addUnit(std::uint32_t unit, std::vector<unsigned char>& utf8);
  bool addUtf16Unit(std::uint32_t unit, std::vector<unsigned char>& utf8);

  tWideForm form_;
  std::array<unsigned char, kLongestWideMark> pending_{};
  std::size_t pendingBytes_ = 0;
  std::uint32_t highSurrogate_ = 0;
};
