#pragma once
// Names in markup compared as ASCII compares them, the same whatever the locale.

#include <string>
#include <string_view>

/// Puts ASCII's capital letters of `text` in lower case; every other byte stays as it is.
inline void lowerAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

/// `text` with ASCII's capital letters in lower case; every other byte stays as it is.
inline std::string asciiLowered(std::string_view text) {
  std::string lower(text);
  lowerAscii(lower);
  return lower;
}
