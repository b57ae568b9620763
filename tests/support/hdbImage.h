#pragma once
// A whole HDB file in memory, as the writer gives it to its sink.

#include <optional>

#include "hdb/hdbWriter.h"

/// The HDB file of `source`; nothing when the database no longer holds all of its records.
inline std::optional<tBytes> hdbImageOf(const tHdbSource& source) {
  tBytes image;
  const bool complete = writeHdbImage(source, [&](std::span<const unsigned char> piece) {
    image.insert(image.end(), piece.begin(), piece.end());
  });
  if (!complete) return std::nullopt;
  return image;
}
