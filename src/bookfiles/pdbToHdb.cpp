#include "bookfiles/pdbToHdb.h"

#include <algorithm>

#include "bookfiles/fileReading.h"
#include "bookfiles/fileWriting.h"
#include "bookfiles/names.h"
#include "hdb/hdbWriter.h"

namespace {

// Why a file found at the HDB file's name must not be replaced; nothing when it may. The
// output is judged by file identity, so that another name of the same file counts too.
std::optional<tOutcome> refusalOfFound(const tBookFiles& files, const platform::tFileId& output,
                                       const tFilesMade& made) {
  if (output == platform::fileIdOf(files.input)) return tOutcome::ownOutput;
  if (made.includes(output)) return tOutcome::alreadyMade;
  if (!platform::mayWrite(files.output)) return tOutcome::writeProtected;
  return std::nullopt;
}

}  // namespace

bool tFilesMade::includes(const platform::tFileId& id) const {
  return std::any_of(files_.begin(), files_.end(),
                     [&](const platform::tHeldFile& file) { return file.id == id; });
}

tStepResult pdbToHdb(const tBookFiles& files, std::string_view owner, tFilesMade& made,
                     tCommitGroup* group) {
  const tOpenedSource database = openByteSource(files.database);
  if (!database.source) return database.failure;
  if (folderOf(files.output) != folderOf(files.database)) return {tOutcome::outputElsewhere, {}};
  const auto source = prepareHdb(*database.source, files.bookName, owner);
  if (!source) return {tOutcome::invalidDatabase, {}};
  if (hdbFileSize(source->layout) > kLargestHdbFile) return {tOutcome::tooLarge, {}};
  const auto found = platform::fileIdOf(files.output);
  if (found) {
    if (const auto refused = refusalOfFound(files, *found, made)) return {*refused, {}};
  }
  bool databaseCutShort = false;
  tWritten written = writeFileOver(
      files.output, files.input, found,
      [&](const tByteSink& sink) {
        databaseCutShort = !writeHdbImage(*source, sink);
        return !databaseCutShort;
      },
      // Called when the file takes its name, which in a group is after this call.
      [files, &made]() -> std::optional<tOutcome> {
        const auto arrived = platform::fileIdOf(files.output);
        return arrived ? refusalOfFound(files, *arrived, made) : std::nullopt;
      },
      group);
  if (databaseCutShort) return {tOutcome::invalidDatabase, {}};
  if (written.held) made.add(std::move(*written.held));
  return written.result;
}
