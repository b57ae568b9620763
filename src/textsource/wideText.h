#pragma once
// Texts saved as UTF-16 or UTF-32 behind their byte-order mark, as Windows editors long saved
// "Unicode" texts: read as the same text saved as UTF-8 would be.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "textsource/decoder.h"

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

/// Turns the units of one form into UTF-8: a surrogate without its pair or a unit that is no
/// character refuses the text, and so does an end on part of a unit or on a surrogate waiting for
/// its pair.
class tWideToUtf8 final : public tDecoder {
 public:
  explicit tWideToUtf8(tWideForm form) : form_(form) {}

  bool add(std::span<const unsigned char> piece, std::vector<unsigned char>& utf8) override;
  bool finish(std::vector<unsigned char>&) override {
    return pendingBytes_ == 0 && highSurrogate_ == 0;
  }

 private:
  bool addUnit(std::uint32_t unit, std::vector<unsigned char>& utf8);
  bool addUtf16Unit(std::uint32_t unit, std::vector<unsigned char>& utf8);

  tWideForm form_;
  std::array<unsigned char, kLongestWideMark> pending_{};
  std::size_t pendingBytes_ = 0;
  std::uint32_t highSurrogate_ = 0;
};
