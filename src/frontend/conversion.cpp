#include "frontend/conversion.h"

#include <algorithm>
#include <cstdio>

#include "bookfiles/names.h"
#include "bookfiles/textToPdb.h"

namespace {

// Where the HDB file of the book `name` goes: the run's output folder, where it names one;
// beside the book in a run that the desktop started; else as the book's route says.
std::optional<std::string> outputFolderOf(const tRun& run, const std::string& name) {
  if (!run.plan.outputFolder.empty()) return run.plan.outputFolder;
  if (run.plan.desktop && !folderOf(name).empty()) return std::string(folderOf(name));
  return std::nullopt;
}

// The files of the book `name` of `kind`, as its route and the run's output folder name them.
tBookFiles filesOf(const tRun& run, const std::string& name, const tBookKind& kind) {
  const auto folder = outputFolderOf(run, name);
  if (kind.route == tRoute::database) return databaseFiles(name, folder);
  return textFiles(name, kind.extensions.front(), extensionEnding(name, kind), folder);
}

// True when the run passes over books already converted and the HDB file of `files` is newer
// than the book.
bool isUpToDate(const tRun& run, const tBookFiles& files) {
  if (!run.plan.skipExisting) return false;
  const auto book = platform::modifiedTimeOf(files.input);
  const auto output = platform::modifiedTimeOf(files.output);
  return book && output && *output > *book;
}

// A book this large may take longer to convert than a group's files wait for their names.
constexpr std::uint64_t kLongBook = 1 << 20;

// A book whose HDB file waits in the run's group means, for now, that the run goes on.
constexpr tBookOutcome kWaiting{kStatusDone, true};

// Tells what became of a book's HDB file, written after `before`: now, or once its group is
// committed.
tConverted tellHdbStep(tRun& run, const tStepResult& result, const tBookFiles& files,
                       std::string before) {
  if (run.group && result.outcome == tOutcome::done) {
    run.log.wait(files, std::move(before));
    return {kWaiting, files.output};
  }
  return {run.log.tell(reportOf(result, files), before), files.output};
}

// Removes, once in the run, the temporary files that killed runs left in `folder`.
void tidyOnce(tRun& run, const std::string& folder) {
  if (std::find(run.foldersTidied.begin(), run.foldersTidied.end(), folder) !=
      run.foldersTidied.end()) {
    return;
  }
  run.foldersTidied.push_back(folder);
  run.log.noteLeftoversRemoved(removeTemporaryFilesLeftIn(folder, run.started), folder);
}

tCommitGroup* groupOf(tRun& run) {
  return run.group ? &*run.group : nullptr;
}

tConverted convertDatabase(tRun& run, const std::string& name, const tBookKind& kind) {
  const tBookFiles files = filesOf(run, name, kind);
  return tellHdbStep(run, pdbToHdb(files, run.plan.owner, run.filesMade, groupOf(run)), files, {});
}

// An intermediate to be kept takes its name where no file has that name; it is known like the
// run's HDB files.
tStepResult keepIntermediate(tRun& run, tTemporaryFile& intermediate, const std::string& name,
                             const std::string& maker) {
  if (intermediate.moveToNewName(name) != platform::tCreateResult::created) {
    return {tOutcome::cannotKeepIntermediate, platform::lastFailure()};
  }
  const bool synced = platform::syncFolderOf(name);
  const std::string failure = synced ? std::string() : platform::lastFailure();
  if (const auto kept = platform::fileStampOf(name)) run.filesMade.add(*kept, maker);
  if (!synced) return {tOutcome::cannotKeepIntermediate, failure};
  return {};
}

// The intermediate takes its name once the HDB file has its own: so the HDB file is written at
// once, after every file that waits in the run's group.
tConverted convertKeepingIntermediate(tRun& run, const tBookFiles& files,
                                      tTemporaryFile& intermediate) {
  commitGroup(run, true);
  const tStepResult converted = pdbToHdb(files, run.plan.owner, run.filesMade);
  tReport report = reportOf(converted, files);
  if (converted.outcome == tOutcome::done) {
    const tStepResult kept = keepIntermediate(run, intermediate, files.intermediate, files.input);
    if (kept.outcome != tOutcome::done) {
      const tReport keeping = reportOf(kept, files);
      report = {report.message + keeping.message, keeping.meaning, report.book};
    }
  }
  return {run.log.tell(report, "\r\n"), files.output};
}

// The text route's first stage, its progress shown on a terminal where the run tells more than
// failures.
tTextResult readTextShowingProgress(const tRun& run, const tBookFiles& files,
                                    const tBookKind& kind) {
  if (run.plan.quiet || !platform::outputIsATerminal()) {
    return textToPdb(files, kind.textSource, *run.compression, run.plan.encoding);
  }
  tProgressLine line(files.input);
  return textToPdb(files, kind.textSource, *run.compression, run.plan.encoding,
                   [&line](std::uint64_t done, std::uint64_t total) { line.show(done, total); });
}

tConverted convertText(tRun& run, const std::string& name, const tBookKind& kind) {
  tBookFiles files = filesOf(run, name, kind);
  tTextResult text = readTextShowingProgress(run, files, kind);
  for (const std::string& note : text.notes) run.log.note(name, note);
  if (text.result.outcome != tOutcome::done) {
    return {run.log.tell(reportOf(text.result, files)), files.output};
  }
  files.database = text.intermediate->path();
  files.bookName = text.bookName;
  if (files.keepsIntermediate) return convertKeepingIntermediate(run, files, *text.intermediate);
  // The intermediate goes with `text`: the HDB file holds all of it by now.
  return tellHdbStep(run, pdbToHdb(files, run.plan.owner, run.filesMade, groupOf(run)), files,
                     "\r\n");
}

}  // namespace

tConverted convertBook(tRun& run, const std::string& name, const tBookKind& kind) {
  const tBookFiles files = filesOf(run, name, kind);
  if (isUpToDate(run, files)) {
    return {run.log.tell(reportOf({tOutcome::upToDate, {}}, files)), files.output};
  }
  tidyOnce(run, std::string(folderOf(files.output)));
  // The books waiting in the group are named before a book that may take long holds them back.
  if (run.group && !run.group->empty() && platform::fileSizeOf(name).value_or(0) >= kLongBook) {
    commitGroup(run, true);
  }
  const tConverted converted = kind.route == tRoute::database ? convertDatabase(run, name, kind)
                                                              : convertText(run, name, kind);
  // What a conversion printed is seen before the next one starts, however long the run.
  std::fflush(stdout);
  return converted;
}

void commitGroup(tRun& run, bool always) {
  if (!run.group || run.group->empty() || !(always || run.group->full())) return;
  run.log.settle(run.group->commit());
  std::fflush(stdout);
}

std::vector<std::string> inNameOrder(std::vector<std::string> names) {
  // std::string compares its bytes as unsigned char: UTF-8's bytes in order are its characters
  // in order.
  std::sort(names.begin(), names.end());
  return names;
}

bool metBeforeInThisRun(const tRun& run, const std::string& name) {
  const auto stamp = platform::fileStampOf(name);
  return stamp && (run.filesMade.includes(*stamp) ||
                   std::find(run.booksBeforeListing.begin(), run.booksBeforeListing.end(),
                             stamp->id) != run.booksBeforeListing.end());
}

int endSingleRun(tRun& run, const tConverted& converted) {
  if (converted.outcome.status != kStatusDone) return converted.outcome.status;
  // The book is converted whatever becomes of the hand-off.
  if (!platform::openWithShell(converted.output) && !run.plan.quiet) {
    reportNotHandedOff(converted.output);
  }
  return kStatusDone;
}
