#include "frontend/conversion.h"

#include <algorithm>
#include <cstdio>

#include "textdoc/textToPdb.h"

namespace {

tConverted convertDatabase(tRun& run, const std::string& name) {
  const tBookFiles files = databaseFiles(name);
  return {report(pdbToHdb(files, run.plan.owner, run.filesMade), files), files.output};
}

// An intermediate to be kept takes its name, where no file has that name, once the HDB file is
// written; it is held like the run's HDB files.
tStepResult keepIntermediate(tRun& run, tTemporaryFile& intermediate, const std::string& name) {
  if (intermediate.moveToNewName(name) != platform::tCreateResult::created) {
    return {tOutcome::cannotKeepIntermediate, platform::lastFailure()};
  }
  if (auto held = platform::holdFile(name)) run.filesMade.add(std::move(*held));
  return {};
}

tConverted convertTextFile(tRun& run, const std::string& name) {
  tBookFiles files = textFiles(name);
  tTextResult text = textToPdb(files, run.compression);
  if (text.result.outcome != tOutcome::done) return {report(text.result, files), files.output};
  reportTextWritten();
  files.database = text.intermediate->path();
  const tStepResult converted = pdbToHdb(files, run.plan.owner, run.filesMade);
  tBookOutcome outcome = report(converted, files);
  // Every other intermediate, and any after a failure, goes with `text`.
  if (converted.outcome == tOutcome::done && files.keepsIntermediate) {
    const tStepResult kept = keepIntermediate(run, *text.intermediate, files.intermediate);
    if (kept.outcome != tOutcome::done) outcome = report(kept, files);
  }
  return {outcome, files.output};
}

}  // namespace

tConverted convertBook(tRun& run, const std::string& name, tRoute route) {
  const tConverted converted =
      route == tRoute::database ? convertDatabase(run, name) : convertTextFile(run, name);
  // What a conversion printed is seen before the next one starts, however long the run.
  std::fflush(stdout);
  return converted;
}

bool metBeforeInThisRun(const tRun& run, const std::string& name) {
  const auto id = platform::fileIdOf(name);
  return id && (run.filesMade.includes(*id) ||
                std::find(run.booksBeforeListing.begin(), run.booksBeforeListing.end(), *id) !=
                    run.booksBeforeListing.end());
}

int endSingleRun(tRun& run, const tConverted& converted) {
  if (converted.outcome.status != kStatusDone) return converted.outcome.status;
  // The run makes no more files: what it held, the desktop's program may now have to itself.
  run.filesMade = {};
  platform::openWithShell(converted.output);
  return kStatusDone;
}
