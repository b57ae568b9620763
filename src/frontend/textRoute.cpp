#include "frontend/textRoute.h"

#include <cstdio>

#include "common/byteSource.h"
#include "common/names.h"
#include "textdoc/textToPdb.h"

namespace {

// A name with "pdb" in it may be meant to leave its database, so its intermediate takes its own
// name once the HDB file is written; every other intermediate, and any after a failure, is
// removed. It is named only where no file has its name, and never before it is complete, so
// that nothing of it stands in the way of a later run.
void keepOrRemoveIntermediate(tTemporaryFile intermediate, tConversionResult result,
                              const std::string& displayPath) {
  const bool keep = result == tConversionResult::converted &&
                    (contains(displayPath, "pdb") || contains(displayPath, "PDB"));
  if (keep) intermediate.moveToNewName(workName);
}

}  // namespace

tNext convertTextFile(tRun& run, const std::string& displayPath) {
  auto intermediate = textToPdb(displayPath, run.compression);
  // A text refused before anything was written is passed over by a batch.
  if (!intermediate) return afterConversion(run, tConversionResult::refused);
  const tConversionResult result =
      pdbToHdb(displayPath, true, run.ownerText, run.hdbFilesMade, intermediate->path());
  keepOrRemoveIntermediate(std::move(*intermediate), result, displayPath);
  return afterConversion(run, result);
}

tNext convertSingleTextFile(tRun& run, const std::string& displayPath) {
  if (!openByteSource(displayPath)) {
    std::printf("error: file not found\r\n");
    return tNext::endOfRun(kStatusFailed);
  }
  if (run.plan.goesOnOverDirectory) {
    run.listing = platform::openListing();
    if (!run.listing) return reportUnreadableDirectory();
  }
  return convertTextFile(run, displayPath);
}
