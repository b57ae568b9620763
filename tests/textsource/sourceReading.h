#pragma once
// What a text source gives, in a form that tests compare whole.

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "textsource/textSource.h"

// Its text, or its refusal in brackets; its title and notes.
struct tRead {
  std::string text;
  std::optional<std::string> title;
  std::vector<std::string> notes;

  bool operator==(const tRead&) const = default;
};

inline void PrintTo(const tRead& read, std::ostream* out) {
  *out << read.text.size() << " bytes of text \"" << read.text.substr(0, 80) << "\", "
       << read.notes.size() << " notes";
}

inline tRead readSource(const tTextSourceResult& result) {
  if (!result.source) {
    const char* failures[] = {"cannot read", "not its form", "invalid",
                              "locked",      "no text",      "not a text"};
    std::string refusal = "[";
    refusal.append(failures[static_cast<int>(result.failure)]).append(": ");
    refusal.append(result.detail).append("]");
    return {refusal, std::nullopt, result.notes};
  }
  std::string text(static_cast<std::size_t>(result.source->size), '\0');
  if (!result.source->read(std::span(reinterpret_cast<unsigned char*>(text.data()), text.size()))) {
    text = "[unreadable]";
  }
  return {text, result.source->title, result.notes};
}
