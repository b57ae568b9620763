#include "frontend/textRoute.h"

#include "textdoc/textToPdb.h"

tNext convertTextFile(tRun& run, const std::string& name, tTextOrigin origin) {
  tBookFiles files = textFiles(name);
  tTextResult text = textToPdb(files, run.compression);
  const tBookOutcome written = reportText(text.outcome, files, origin);
  if (text.outcome != tTextOutcome::written) return afterConversion(run, written, files.output);
  files.database = text.intermediate->path();
  const tConversionResult result = pdbToHdb(files, run.ownerText, run.hdbFilesMade);
  // An intermediate to be kept takes its name once the HDB file is written, where no file has
  // that name; every other intermediate, and any after a failure, goes.
  if (result == tConversionResult::converted && files.keepsIntermediate) {
    text.intermediate->moveToNewName(files.intermediate);
  }
  return afterConversion(run, reportConversion(result, files), files.output);
}
