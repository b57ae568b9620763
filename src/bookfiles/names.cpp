#include "bookfiles/names.h"

#include "platform/platform.h"

bool contains(std::string_view text, std::string_view key) {
  return text.find(key) != std::string_view::npos;
}

std::string hdbNameOf(std::string database) {
  if (database.size() >= 3) database[database.size() - 3] = 'h';
  return database;
}

namespace {

bool isUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
bool isUtf8Lead(char c) {
  return static_cast<unsigned char>(c) >= 0xC0;
}

// A UTF-8 sequence has at most three continuation bytes; further back the bytes are no UTF-8.
constexpr std::size_t kMostContinuationBytes = 3;

}  // namespace

std::string_view baseNameOf(std::string_view path) {
  return path.substr(platform::startOfLastName(path));
}

std::string_view folderOf(std::string_view path) {
  return path.substr(0, platform::startOfLastName(path));
}

std::string inFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!folder.empty() && platform::startOfLastName(folder) != folder.size()) path += '/';
  path += name;
  return path;
}

std::string_view stemOf(std::string_view baseName) {
  return baseName.substr(0, baseName.rfind('.'));
}

std::string_view bookNameOf(std::string_view stem) {
  if (stem.size() <= kBookNameLimit) return stem;
  std::size_t cut = kBookNameLimit;
  for (std::size_t steps = 0; steps < kMostContinuationBytes && isUtf8Continuation(stem[cut]);
       ++steps) {
    --cut;
  }
  // Bytes that are no UTF-8 sequence are cut where the limit falls.
  if (!isUtf8Lead(stem[cut])) cut = kBookNameLimit;
  return stem.substr(0, cut);
}
