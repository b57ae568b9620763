#include "frontend/run.h"

#include <cstdio>
#include <new>

#include "common/names.h"
#include "frontend/batch.h"
#include "frontend/commandLine.h"
#include "frontend/dispatch.h"
#include "frontend/interactive.h"
#include "frontend/textRoute.h"

namespace {

tRun startRun(std::span<char* const> arguments) {
  tRun run;
  if (!arguments.empty()) run.modeArgument = platform::nameAsTheSystemTakesIt(arguments[0]);
  run.ownerText = arguments.size() >= 2 ? arguments[1] : "<";
  return run;
}

// Judged without opening the file: a file that is locked or unreadable is named all the same.
bool namesAnExistingFile(const std::optional<std::string>& argument) {
  return argument && platform::isRegularFile(*argument);
}

tRunEnd runMode(tRun& run, bool namesAFile) {
  switch (selectMode(run.modeArgument, namesAFile)) {
    case tMode::interactive:
      return runInteractive(run);
    case tMode::singleTextFile:
      return convertSingleTextFile(run);
    case tMode::singleDatabase:
      return convertDatabase(run, *run.modeArgument);
    case tMode::batch:
      return runBatch(run);
  }
  return kStatusFailed;
}

int runArguments(std::span<char* const> arguments) {
  tRun run = startRun(arguments);
  if (run.modeArgument && !passesSyntaxCheck(*run.modeArgument)) {
    std::printf("\r\n Your command syntax is incorrect.\r\n");
    printUsage();
    return kStatusFailed;
  }
  const bool namesAFile = namesAnExistingFile(run.modeArgument);
  if (run.modeArgument && asksForUsage(*run.modeArgument, namesAFile)) {
    printUsage();
    return kStatusFailed;
  }
  const tRunEnd end = runMode(run, namesAFile);
  return end ? *end : continueBatch(run);
}

}  // namespace

int runTrevanto(std::span<char* const> arguments) {
  try {
    return runArguments(arguments);
  } catch (const std::bad_alloc&) {
    // Every file of the run that was still temporary has gone with the unwinding.
    std::printf("error: out of memory\r\n");
    return kStatusFailed;
  }
}
