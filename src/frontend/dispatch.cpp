#include "frontend/dispatch.h"

#include <cstdio>

#include "common/names.h"

tNext convertDatabase(tRun& run, const std::string& displayPath) {
  workName = displayPath;
  return afterConversion(run, pdbToHdb(displayPath, false, run.ownerText, run.hdbFilesMade));
}

tNext afterConversion(tRun& run, tConversionResult result) {
  switch (result) {
    case tConversionResult::converted:
      return finishConversion(run);
    case tConversionResult::invalidDatabase:
    case tConversionResult::refused:
      return afterInvalidDatabase(run);
    case tConversionResult::inputMissing:
    case tConversionResult::outputFailed:
      break;
  }
  return tNext::endOfRun(kStatusFailed);
}

tNext finishConversion(tRun& run) {
  return run.plan.handsOffSuccess ? handOff(run) : tNext::nextEntry();
}

tNext handOff(tRun& run) {
  run.listing.reset();
  std::fflush(stdout);
  platform::openWithShell(withThirdFromEnd(workName, 'h'));
  return tNext::endOfRun(kStatusDone);
}

tNext afterInvalidDatabase(const tRun& run) {
  return run.plan.passesOverInvalid ? tNext::nextEntry() : tNext::endOfRun(kStatusFailed);
}

tNext reportUnreadableDirectory() {
  std::printf("error: cannot read the current directory\r\n");
  return tNext::endOfRun(kStatusFailed);
}
