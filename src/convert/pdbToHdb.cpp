#include "convert/pdbToHdb.h"

#include <algorithm>
#include <cstdio>

#include "common/byteSource.h"
#include "common/fileIo.h"
#include "common/names.h"
#include "convert/hdbWriter.h"

namespace {

tConversionResult reportInvalid(const std::string& displayPath) {
  std::printf("error: invalid .pdb file %s\r\n", displayPath.c_str());
  return tConversionResult::invalidDatabase;
}

tConversionResult refuse(const char* message, const std::string& name) {
  std::printf(message, name.c_str());
  return tConversionResult::refused;
}

// The output takes the name of the input with its third character from the end changed: when
// that character ends a folder's name, the output would lie in another folder.
bool outputLeavesTheFolder(const std::string& name) {
  return name.size() >= 3 && platform::isPathSeparator(name[name.size() - 3]);
}

// Why the HDB file of `source` must not be written as `workName`, printed; nothing when it may.
// The output is judged by file identity, so that another name of the same file counts too.
std::optional<tConversionResult> refusal(const tHdbSource& source, const std::string& displayPath,
                                         const tHdbFilesMade& made) {
  if (hdbFileSize(source.layout) > kLargestHdbFile) {
    return refuse("error: %s is too large\r\n", displayPath);
  }
  const auto output = platform::fileIdOf(workName);
  if (!output) return std::nullopt;
  if (output == platform::fileIdOf(displayPath)) {
    return refuse("error: %s would be its own output\r\n", displayPath);
  }
  if (std::find(made.begin(), made.end(), *output) != made.end()) {
    return refuse("error: %s was already made by this run\r\n", workName);
  }
  return std::nullopt;
}

}  // namespace

tConversionResult pdbToHdb(const std::string& displayPath, bool useStemName,
                           std::string_view ownerText, tHdbFilesMade& made,
                           const std::optional<std::string>& readFrom) {
  const auto database = openByteSource(readFrom.value_or(workName));
  if (!database) {
    std::printf("error: file not found\r\n");
    return tConversionResult::inputMissing;
  }
  if (outputLeavesTheFolder(workName)) {
    return refuse("error: %s would have its output outside its folder\r\n", displayPath);
  }
  setThirdFromEnd(workName, 'h');
  std::optional<std::string_view> bookName;
  if (useStemName) bookName = bookNameOf(stemName);
  const auto source = prepareHdb(*database, bookName, ownerText);
  if (!source) return reportInvalid(displayPath);
  if (const auto refused = refusal(*source, displayPath, made)) return *refused;
  bool databaseCutShort = false;
  const bool written = writeFileReplacing(workName, displayPath, [&](const tByteSink& sink) {
    databaseCutShort = !writeHdbImage(*source, sink);
    return !databaseCutShort;
  });
  if (databaseCutShort) return reportInvalid(displayPath);
  if (!written) {
    std::printf("error: output file not found\r\n");
    return tConversionResult::outputFailed;
  }
  if (const auto id = platform::fileIdOf(workName)) made.push_back(*id);
  std::printf("%s created.\r\n", workName.c_str());
  setThirdFromEnd(workName, 'p');
  return tConversionResult::converted;
}
