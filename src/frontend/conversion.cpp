#include "frontend/conversion.h"

#include <cstdio>

#include "textdoc/textToPdb.h"

namespace {

tConverted convertDatabase(tRun& run, const std::string& name) {
  const tBookFiles files = databaseFiles(name);
  const tConversionResult result = pdbToHdb(files, run.plan.owner, run.hdbFilesMade);
  return {reportConversion(result, files), files.output};
}

tConverted convertTextFile(tRun& run, const std::string& name, tTextOrigin origin) {
  tBookFiles files = textFiles(name);
  tTextResult text = textToPdb(files, run.compression);
  const tBookOutcome firstStage = reportText(text.outcome, files, origin);
  if (text.outcome != tTextOutcome::written) return {firstStage, files.output};
  files.database = text.intermediate->path();
  const tConversionResult result = pdbToHdb(files, run.plan.owner, run.hdbFilesMade);
  // An intermediate to be kept takes its name once the HDB file is written, where no file has
  // that name; every other intermediate, and any after a failure, goes.
  if (result == tConversionResult::converted && files.keepsIntermediate) {
    text.intermediate->moveToNewName(files.intermediate);
  }
  return {reportConversion(result, files), files.output};
}

}  // namespace

tConverted convertBook(tRun& run, const std::string& name, tRoute route, tTextOrigin origin) {
  const tConverted converted =
      route == tRoute::database ? convertDatabase(run, name) : convertTextFile(run, name, origin);
  // What a conversion printed is seen before the next one starts, however long the run.
  std::fflush(stdout);
  return converted;
}

int endSingleRun(tRun& run, const tConverted& converted) {
  if (converted.outcome.status != kStatusDone) return converted.outcome.status;
  // The run makes no more files: what it held, the desktop's program may now have to itself.
  run.hdbFilesMade = {};
  platform::openWithShell(converted.output);
  return kStatusDone;
}
