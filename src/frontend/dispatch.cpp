#include "frontend/dispatch.h"

#include <cstdio>

namespace {

// Hands the HDB file of a single conversion to the desktop and ends the run.
tNext handOff(tRun& run, const std::string& output) {
  std::fflush(stdout);
  // The run makes no more files: what it held, the desktop's program may now have to itself.
  run.hdbFilesMade = {};
  platform::openWithShell(output);
  return tNext::endOfRun(kStatusDone);
}

}  // namespace

tNext convertDatabase(tRun& run, const std::string& name) {
  const tBookFiles files = databaseFiles(name);
  const tConversionResult result = pdbToHdb(files, run.ownerText, run.hdbFilesMade);
  return afterConversion(run, reportConversion(result, files), files.output);
}

tNext afterConversion(tRun& run, const tBookOutcome& outcome, const std::string& output) {
  if (outcome.status == kStatusDone) {
    return run.plan.handsOffSuccess ? handOff(run, output) : tNext::nextEntry();
  }
  if (outcome.runGoesOn && run.plan.passesOverInvalid) return tNext::nextEntry();
  return tNext::endOfRun(outcome.status);
}
