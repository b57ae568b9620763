#include "frontend/run.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "frontend/batch.h"
#include "frontend/commandLine.h"
#include "frontend/dispatch.h"
#include "frontend/interactive.h"
#include "frontend/textRoute.h"
#include "platform/platform.h"

namespace {

tMatchFinder searchNamed(const char* name) {
  for (const auto& path : availableSearchPaths()) {
    if (name != nullptr && std::strcmp(path.name, name) == 0) return path.find;
  }
  return fastestSearch();
}

// A plain decimal count from 1 to kMostThreads; any other text counts for nothing, and the
// threads are as many as the processors this process may use.
unsigned threadsNamed(const char* count) {
  const std::string_view text = count == nullptr ? "" : count;
  unsigned threads = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
  if (error == std::errc{} && end == text.data() + text.size() && threads >= 1 &&
      threads <= kMostThreads) {
    return threads;
  }
  return std::min(platform::usableProcessors(), kMostThreads);
}

int statusOf(tRun& run, tNext next) {
  return next.endsRun ? next.status : walkListing(run);
}

int convert(tRun& run, const std::optional<std::string>& argument) {
  switch (run.plan.mode) {
    case tMode::interactive:
      return statusOf(run, runInteractive(run));
    case tMode::singleTextFile:
      return statusOf(run, convertTextFile(run, *argument, tTextOrigin::named));
    case tMode::singleDatabase:
      return statusOf(run, convertDatabase(run, *argument));
    case tMode::batch:
      return walkListing(run);
  }
  return kStatusFailed;
}

// Judged without opening the file: a file that is locked or unreadable is named all the same.
bool namesAnExistingFile(const std::optional<std::string>& argument) {
  return argument && platform::isRegularFile(*argument);
}

int runArguments(const std::vector<std::string>& arguments) {
  std::optional<std::string> argument;
  if (!arguments.empty()) argument = platform::nameAsTheSystemTakesIt(arguments[0]);
  tRun run{planRun(argument, namesAnExistingFile(argument)),
           arguments.size() >= 2 ? arguments[1] : "<",
           compressionFromEnvironment(),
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

int runTrevanto(const std::vector<std::string>& arguments) {
  int status = kStatusDone;
  try {
    status = runArguments(arguments);
  } catch (const std::bad_alloc&) {
    // Every file of the run that was still temporary has gone with the unwinding.
    status = reportOutOfMemory();
  }
  // A run whose messages were lost, as on a full disk, did not succeed: nobody was told.
  const bool told = std::fflush(stdout) == 0 && !std::ferror(stdout);
  return told ? status : std::max(status, kStatusFailed);
}
