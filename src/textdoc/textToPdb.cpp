#include "textdoc/textToPdb.h"

#include <cstdio>
#include <filesystem>

#include "common/exitStatus.h"
#include "common/names.h"
#include "platform/platform.h"
#include "textdoc/bigEndian.h"

namespace {

[[noreturn]] void endWithoutFiles() {
  std::printf("problem opening files");
  endProcess(kStatusCannotWrite);
}

bool nameIsTaken(const std::string& name) {
  std::error_code error;
  return std::filesystem::symlink_status(name, error).type() !=
         std::filesystem::file_type::not_found;
}

// The database is written under a temporary name, so that no run, however it ends, leaves a
// partial database where the next run would meet it. It may be read by no more people than
// the text.
tTemporaryFile writeIntermediate(const std::string& fileName, std::FILE* text,
                                 std::uint64_t textSize, const tCompression& compression) {
  std::FILE* database = nullptr;
  auto temporary = tTemporaryFile::create("", database);
  if (!temporary) endWithoutFiles();
  keepPrivacy(database, fileName, workName);
  if (!writeTextDatabase(text, textSize, bookNameOf(stemName), database, compression)) {
    std::remove(temporary->path().c_str());
    std::printf("error: could not write %s\r\n", workName.c_str());
    endProcess(kStatusCannotWrite);
  }
  return std::move(*temporary);
}

}  // namespace

std::optional<tTemporaryFile> textToPdb(const std::string& fileName,
                                        const tCompression& compression) {
  if (!selectByteOrder()) {
    std::printf("\nfailed to select proper byte swapping algorithm");
    endProcess(kStatusFailed);
  }
  const tStream text(platform::openRegularFile(fileName));
  const auto textSize = text ? platform::regularFileSize(text.get()) : std::nullopt;
  if (!textSize) endWithoutFiles();
  stemName = stemOf(baseNameOf(fileName));
  workName = stemName + ".pdb";
  if (*textSize > kLargestText) {
    std::printf("error: %s is too large\r\n", fileName.c_str());
    return std::nullopt;
  }
  if (nameIsTaken(workName)) {
    std::printf("error: %s already exists\r\n", workName.c_str());
    return std::nullopt;
  }
  return writeIntermediate(fileName, text.get(), *textSize, compression);
}
