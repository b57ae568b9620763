#include "bookfiles/textToPdb.h"

#include "bookfiles/fileReading.h"
#include "bookfiles/names.h"
#include "palmdoc/hostByteOrder.h"
#include "palmdoc/pdbWriter.h"
#include "platform/platform.h"
#include "textsource/textSource.h"

namespace {

tTextResult failed(tOutcome outcome, std::string reason = {}) {
  return {{outcome, std::move(reason)}, std::nullopt};
}

// Both files go through buffers of this size, so that blocks reach the system in few calls.
constexpr std::size_t kStreamBuffer = 1 << 16;

// The intermediate on its way to the disk: appended to through the buffer, and sought back to for
// the record list.
class tDatabaseFile final : public tDatabaseSink {
 public:
  explicit tDatabaseFile(std::FILE* stream) : stream_(stream) {
    std::setvbuf(stream, nullptr, _IOFBF, kStreamBuffer);
  }

  bool append(std::span<const unsigned char> bytes) override {
    if (!writeAll(stream_, bytes)) return false;
    end_ += bytes.size();
    return true;
  }
  bool overwrite(std::uint64_t offset, std::span<const unsigned char> bytes) override {
    return platform::seekTo(stream_, offset) && writeAll(stream_, bytes) &&
           platform::seekTo(stream_, end_);
  }
  bool flush() { return std::fflush(stream_) == 0; }

 private:
  std::FILE* stream_;
  std::uint64_t end_ = 0;
};

tOutcome outcomeOf(tSourceFailure failure) {
  switch (failure) {
    case tSourceFailure::cannotRead:
      break;
    case tSourceFailure::notItsForm:
      return tOutcome::notItsForm;
    case tSourceFailure::invalidBook:
      return tOutcome::invalidBook;
    case tSourceFailure::lockedByDrm:
      return tOutcome::lockedByDrm;
    case tSourceFailure::noText:
      return tOutcome::noText;
    case tSourceFailure::notText:
      return tOutcome::notText;
  }
  return tOutcome::cannotRead;
}

// The reader of `source`, telling `progress` how far it has read, where there is one.
tTextReader readTellingProgress(const tTextSource& source, const tTextProgress& progress) {
  if (!progress) return source.read;
  return [&source, &progress, done = std::uint64_t{0}](std::span<unsigned char> out) mutable {
    if (!source.read(out)) return false;
    done += out.size();
    progress(done, source.size);
    return true;
  };
}

}  // namespace

tTextResult textToPdb(const tBookFiles& files, tTextSourceOf readText,
                      const tCompression& compression, std::optional<tCharset> encoding,
                      const tTextProgress& progress) {
  if (!hostByteOrderIsKnown()) return failed(tOutcome::byteOrderUnknown);
  const tOpenedSource book = openByteSource(files.input, kStreamBuffer);
  if (!book.source) return {book.failure, std::nullopt};
  if (files.keepsIntermediate && platform::nameIsTaken(files.intermediate)) {
    return failed(tOutcome::intermediateTaken);
  }
  tTextSourceResult text = readText(*book.source, kLargestText, {compression.threads, encoding});
  if (!text.source) return failed(outcomeOf(text.failure), text.detail);
  const tTextSource& source = *text.source;
  if (source.size > kLargestText) return failed(tOutcome::tooLarge);
  // A book that names itself is named so; any other, after its file.
  const std::optional<std::string> bookName =
      source.title ? std::optional(std::string(bookNameOf(*source.title))) : files.bookName;
  // Under a temporary name, so that no run, however it ends, leaves a partial database where
  // the next run would meet it.
  auto database = tTemporaryFile::create(folderOf(files.intermediate));
  if (!database) return failed(tOutcome::cannotCreateIntermediate, platform::lastFailure());
  // It takes a name of its own only where it is kept, and then where no file has that name: it
  // replaces nothing.
  platform::keepPrivacy(database->stream.get(), files.input);
  tDatabaseFile output(database->stream.get());
  const tWriteOutcome written =
      writeTextDatabase(readTellingProgress(source, progress), source.size, bookName.value_or(""),
                        output, compression);
  if (written == tWriteOutcome::cannotRead) return failed(tOutcome::cannotRead);
  if (written == tWriteOutcome::cannotWrite || !output.flush()) {
    return failed(tOutcome::cannotWriteIntermediate, platform::lastFailure());
  }
  if (!closeWritten(std::move(database->stream), files.keepsIntermediate)) {
    return failed(tOutcome::cannotWriteIntermediate, platform::lastFailure());
  }
  if (source.noteOnceRead) {
    if (auto note = source.noteOnceRead()) text.notes.push_back(std::move(*note));
  }
  return {{}, std::move(database->file), bookName, std::move(text.notes)};
}
