#pragma once
// The books of corpus/, which bench/makeCorpus.sh builds from Debian packages. A test that reads
// them skips where they have not been built.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/pdbBuilder.h"

inline constexpr const char* kCorpusBooks[] = {"kjv.txt", "chinese.txt"};

/// The book's bytes; empty when there is no corpus. Needs TREVANTO_CORPUS_DIR.
inline tTestBytes corpusBook(const std::string& name) {
  std::ifstream in(std::filesystem::path(TREVANTO_CORPUS_DIR) / name, std::ios::binary);
  return tTestBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
