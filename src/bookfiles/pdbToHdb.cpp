/*
 * Converts one Palm database into its HDB file, refusing any output that would overwrite the book,
 * a file this run made, or a file the process may not write. pdbToHdb checks and sizes the image
 * before writing, and judges a file already at the output name both before writing and again when
 * the name is taken. tFilesMade records each file written by its stamp so that later books are
 * judged against it.
 */
#include "bookfiles/pdbToHdb.h"

#include <algorithm>

#include "bookfiles/fileReading.h"
#include "bookfiles/fileWriting.h"
#include "bookfiles/names.h"
#include "hdb/hdbWriter.h"

namespace {

// Why a file found at the HDB file's name must not be replaced; nothing when it may. The
// output is judged by file identity, so that another name of the same file counts too.
std::optional<tStepResult> refusalOfFound(const tBookFiles& files,
                                          const platform::tFileStamp& output,
                                          const tFilesMade& made) {
  const auto input = platform::fileIdOf(files.input);
  // Checked first, since replacing the input would destroy the book being read.
  if (output.id == input) return tStepResult{tOutcome::ownOutput, {}};
  if (const tFilesMade::tMade* found = made.find(output)) {
    // Both ids must be present: two absent ids compare equal and would pass an unrelated book for
    // the same one.
    const bool sameBook = found->makerId && found->makerId == input;
    return tStepResult{sameBook ? tOutcome::namedAgain : tOutcome::alreadyMade, found->maker};
  }
  // Checked last, so the run's own files get the more telling outcome.
  if (!platform::mayWrite(files.output)) return tStepResult{tOutcome::writeProtected, {}};
  return std::nullopt;
}

}  // namespace

bool tFilesMade::includes(const platform::tFileStamp& file) const {
  return find(file) != nullptr;
}

void tFilesMade::add(platform::tFileStamp file, std::string maker) {
  auto makerId = platform::fileIdOf(maker);
  files_.push_back({std::move(file), std::move(maker), makerId});
}

const tFilesMade::tMade* tFilesMade::find(const platform::tFileStamp& file) const {
  // A linear search over every file made in the run, matching whole stamps.
  const auto found = std::find_if(files_.begin(), files_.end(),
                                  [&](const tMade& made) { return made.file == file; });
  return found == files_.end() ? nullptr : &*found;
}

tStepResult pdbToHdb(const tBookFiles& files, std::string_view owner, tFilesMade& made,
                     tCommitGroup* group) {
  const tOpenedSource database = openByteSource(files.database);
  if (!database.source) return database.failure;
  // The output must lie directly in outputFolder: rebuilding it from that folder and its own base
  // name must give it back unchanged.
  if (files.output != inFolder(files.outputFolder, baseNameOf(files.output))) {
    return {tOutcome::outputElsewhere, {}};
  }
  const auto source = prepareHdb(*database.source, files.bookName, owner);
  if (!source) return {tOutcome::invalidDatabase, {}};
  if (hdbFileSize(source->layout) > kLargestHdbFile) return {tOutcome::tooLarge, {}};
  // Judged before writing, so a refused output costs no write.
  const auto found = platform::fileStampOf(files.output);
  if (found) {
    if (auto refused = refusalOfFound(files, *found, made)) return std::move(*refused);
  }
  bool databaseCutShort = false;
  tWritten written = writeFileOver(
      files.output, files.input, found ? std::optional(found->id) : std::nullopt,
      [&](const tByteSink& sink) {
        // A producer that stops means the database ran short, which is reported as invalidDatabase
        // ahead of the write's own result.
        databaseCutShort = !writeHdbImage(*source, sink);
        return !databaseCutShort;
      },
      // Called when the file takes its name, which in a group is after this call.
      [files, &made]() -> std::optional<tStepResult> {
        const auto arrived = platform::fileStampOf(files.output);
        return arrived ? refusalOfFound(files, *arrived, made) : std::nullopt;
      },
      group);
  if (databaseCutShort) return {tOutcome::invalidDatabase, {}};
  // Only a file that was actually made is recorded, under the book it came from.
  if (written.made) made.add(*written.made, files.input);
  return written.result;
}
