#include "textdoc/textToPdb.h"

#include "platform/platform.h"
#include "textdoc/bigEndian.h"

tTextResult textToPdb(const tBookFiles& files, const tCompression& compression) {
  if (!selectByteOrder()) return {tTextOutcome::byteOrderUnknown, std::nullopt};
  const tStream text(platform::openRegularFile(files.input));
  const auto textSize = text ? platform::regularFileSize(text.get()) : std::nullopt;
  if (!textSize) return {tTextOutcome::cannotOpenText, std::nullopt};
  if (*textSize > kLargestText) return {tTextOutcome::tooLarge, std::nullopt};
  if (files.keepsIntermediate && platform::nameIsTaken(files.intermediate)) {
    return {tTextOutcome::intermediateTaken, std::nullopt};
  }
  // Under a temporary name, so that no run, however it ends, leaves a partial database where
  // the next run would meet it.
  auto database = tTemporaryFile::create("");
  if (!database) return {tTextOutcome::cannotCreate, std::nullopt};
  // It takes a name of its own only where it is kept, and then where no file has that name: it
  // replaces nothing.
  keepPrivacy(database->stream.get(), files.input);
  const tWriteOutcome written = writeTextDatabase(
      text.get(), *textSize, files.bookName.value_or(""), database->stream.get(), compression);
  if (written == tWriteOutcome::cannotRead) return {tTextOutcome::cannotRead, std::nullopt};
  if (written == tWriteOutcome::cannotWrite) return {tTextOutcome::cannotWrite, std::nullopt};
  if (!closeWritten(std::move(database->stream), files.keepsIntermediate)) {
    return {tTextOutcome::cannotWrite, std::nullopt};
  }
  return {tTextOutcome::written, std::move(database->file)};
}
