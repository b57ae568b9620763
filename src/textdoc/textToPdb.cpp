#include "textdoc/textToPdb.h"

#include "common/byteSource.h"
#include "platform/platform.h"
#include "textdoc/bigEndian.h"

namespace {

tTextResult failed(tOutcome outcome, std::string reason = {}) {
  return {{outcome, std::move(reason)}, std::nullopt};
}

}  // namespace

tTextResult textToPdb(const tBookFiles& files, const tCompression& compression) {
  if (!selectByteOrder()) return failed(tOutcome::byteOrderUnknown);
  const platform::tOpened opened = platform::openRegularFile(files.input);
  const tStream text(opened.stream);
  if (!text) return {failureOf(opened), std::nullopt};
  const auto textSize = platform::regularFileSize(text.get());
  if (!textSize) return failed(tOutcome::cannotOpen, platform::lastFailure());
  if (*textSize > kLargestText) return failed(tOutcome::tooLarge);
  if (files.keepsIntermediate && platform::nameIsTaken(files.intermediate)) {
    return failed(tOutcome::intermediateTaken);
  }
  // Under a temporary name, so that no run, however it ends, leaves a partial database where
  // the next run would meet it.
  auto database = tTemporaryFile::create("");
  if (!database) return failed(tOutcome::cannotCreateIntermediate, platform::lastFailure());
  // It takes a name of its own only where it is kept, and then where no file has that name: it
  // replaces nothing.
  platform::keepPrivacy(database->stream.get(), files.input);
  const tWriteOutcome written = writeTextDatabase(
      text.get(), *textSize, files.bookName.value_or(""), database->stream.get(), compression);
  if (written == tWriteOutcome::cannotRead) return failed(tOutcome::cannotRead);
  if (written == tWriteOutcome::cannotWrite) {
    return failed(tOutcome::cannotWriteIntermediate, platform::lastFailure());
  }
  if (!closeWritten(std::move(database->stream), files.keepsIntermediate)) {
    return failed(tOutcome::cannotWriteIntermediate, platform::lastFailure());
  }
  return {{}, std::move(database->file)};
}
