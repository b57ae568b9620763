#include "frontend/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/names.h"
#include "frontend/batch.h"
#include "frontend/commandLine.h"
#include "frontend/dispatch.h"
#include "frontend/interactive.h"
#include "frontend/textRoute.h"
#include "platform/platform.h"

namespace {

// Judged without opening the file: a file that is locked or unreadable is named all the same.
bool namesAnExistingFile(const std::optional<std::string>& argument) {
  return argument && platform::isRegularFile(*argument);
}

tMatchFinder searchNamed(const char* name) {
  for (const auto& path : availableSearchPaths()) {
    if (name != nullptr && std::strcmp(path.name, name) == 0) return path.find;
  }
  return fastestSearch();
}

unsigned threadsNamed(const char* count) {
  if (count != nullptr) return static_cast<unsigned>(std::strtoul(count, nullptr, 10));
  return platform::usableProcessors();
}

int statusOf(tRun& run, tNext next) {
  return next.endsRun ? next.status : continueBatch(run);
}

int convert(tRun& run, const std::optional<std::string>& argument) {
  switch (run.plan.mode) {
    case tMode::interactive:
      return statusOf(run, runInteractive(run));
    case tMode::singleTextFile:
      return statusOf(run, convertSingleTextFile(run, *argument));
    case tMode::singleDatabase:
      return statusOf(run, convertDatabase(run, *argument));
    case tMode::batch:
      return runBatch(run);
  }
  return kStatusFailed;
}

int runArguments(std::span<char* const> arguments) {
  std::optional<std::string> argument;
  if (!arguments.empty()) argument = platform::nameAsTheSystemTakesIt(arguments[0]);
  tRun run{planRun(argument, namesAnExistingFile(argument)),
           arguments.size() >= 2 ? arguments[1] : "<",
           compressionFromEnvironment(),
           nullptr,
           {}};
  switch (run.plan.request) {
    case tPlan::tRequest::syntaxError:
      std::printf("\r\n Your command syntax is incorrect.\r\n");
      printUsage();
      return kStatusFailed;
    case tPlan::tRequest::usage:
      printUsage();
      return kStatusFailed;
    case tPlan::tRequest::convert:
      break;
  }
  return convert(run, argument);
}

}  // namespace

tCompression compressionFromEnvironment() {
  return {searchNamed(std::getenv("TREVANTO_SEARCH")),
          threadsNamed(std::getenv("TREVANTO_THREADS"))};
}

int runTrevanto(std::span<char* const> arguments) {
  try {
    return runArguments(arguments);
  } catch (const std::bad_alloc&) {
    // Every file of the run that was still temporary has gone with the unwinding.
    std::printf("error: out of memory\r\n");
    return kStatusFailed;
  }
}
