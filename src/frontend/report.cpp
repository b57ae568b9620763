/*
 * Turns each book's outcome into its message, its exit status and its place in the run's count,
 * and writes every message with the platform's line end. reportOf takes a message from messageOf
 * and shows names through shownName, so that control bytes and C1 controls appear as escapes.
 * tBookLog tells, counts and sums up the outcomes of a run. While HDB files wait in a commit
 * group, wait reserves a place for each one's message and say holds any other text behind it in
 * order; settle fills the places from the group's results and writes everything held at once.
 * tProgressLine draws a percentage on one terminal line and blanks it when it goes.
 */
#include "frontend/report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/charsetNames.h"
#include "common/utf8.h"
#include "platform/platform.h"

namespace {

// `format` with each "%s" in turn replaced by the next of `values`.
std::string formatted(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string text;
  auto value = values.begin();
  for (std::size_t at = 0;;) {
    const std::size_t mark = format.find("%s", at);
    // When no "%s" is left, mark is npos and the count reaches past the end, so the rest of the
    // format is appended before the return below.
    text.append(format.substr(at, mark - at));
    if (mark == std::string_view::npos) return text;
    // A "%s" with no value left is dropped: "%s: %s" with only {"a"} gives "a: ".
    if (value != values.end()) text.append(*value++);
    at = mark + 2;
  }
}

std::string hexEscapeOf(unsigned char c) {
  // Four characters, "\x" and two hex digits, plus the terminating NUL.
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02x", c);
  return escape;
}

// The four controls with a common short escape are named; every other one is shown as "\x" and two
// hex digits, 0x7F as "\x7f".
std::string escapeOf(unsigned char c) {
  switch (c) {
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case 0x1B:
      return "\\e";
  }
  return hexEscapeOf(c);
}

// How a message shows its book: by which of its names, and whether the system's reason follows.
enum class tShownName { none, input, intermediate, output, inputAndOutput };

struct tMessage {
  // A %s for the book's kind where it is shown, one for the name, and one for the reason where
  // there is one.
  const char* format;
  tShownName name;
  bool withReason;
  tBookOutcome meaning;
  bool withKind = false;
};

// Each outcome is a status and whether a run over several books goes on; all three of these let it
// go on.
constexpr tBookOutcome kConverted{kStatusDone, true};
constexpr tBookOutcome kNotConverted{kStatusFailed, true};
constexpr tBookOutcome kNotWritten{kStatusCannotWrite, true};

// Every outcome of a book: its message, its exit status, and whether a run over several books
// goes on. The switch names every outcome, so that one without a message does not compile.
constexpr tMessage messageOf(tOutcome outcome) {
  switch (outcome) {
    case tOutcome::done:
      return {"%s created.\r\n", tShownName::output, false, kConverted};
    case tOutcome::missing:
      return {"error: %s not found\r\n", tShownName::input, false, kNotConverted};
    case tOutcome::notRegular:
      return {"error: %s is not a regular file\r\n", tShownName::input, false, kNotConverted};
    case tOutcome::cannotOpen:
      return {"error: cannot open %s: %s\r\n", tShownName::input, true, kNotConverted};
    case tOutcome::invalidDatabase:
      return {"error: invalid .pdb file %s\r\n", tShownName::input, false, kNotConverted};
    case tOutcome::invalidBook:
      // The only message that shows the kind, so its first %s takes the book's kind extension, for
      // example "error: invalid txt file a.txt: ...".
      return {"error: invalid %s file %s: %s\r\n", tShownName::input, true, kNotConverted, true};
    case tOutcome::lockedByDrm:
      return {"error: %s is locked by DRM%s\r\n", tShownName::input, true, kNotConverted};
    case tOutcome::noText:
      return {"error: %s holds no text\r\n", tShownName::input, false, kNotConverted};
    case tOutcome::notText:
      return {"error: %s is not a text\r\n", tShownName::input, false, kNotConverted};
    case tOutcome::upToDate:
      // The third field marks the book as passed over: it is counted apart and leaves the run's
      // status as it is.
      return {"note: %s is newer than its book, which is passed over\r\n",
              tShownName::output,
              false,
              {kStatusDone, true, true}};
    case tOutcome::namedAgain:
      return {"note: %s was named before, and is converted once\r\n",
              tShownName::input,
              false,
              {kStatusDone, true, true}};
    case tOutcome::notABook:
      return {"error: %s is not a book\r\n", tShownName::input, false, kNotConverted};
    case tOutcome::cannotRead:
      return {"\r\nerror: could not read %s\r\n", tShownName::input, false, kNotWritten};
    case tOutcome::notItsForm:
      return {"error: %s is not valid %s\r\n", tShownName::input, true, kNotConverted};
    case tOutcome::tooLarge:
      return {"error: %s is too large\r\n", tShownName::input, false, kNotConverted};
    case tOutcome::ownOutput:
      return {"error: %s would be its own output\r\n", tShownName::input, false, kNotConverted};
    case tOutcome::outputElsewhere:
      return {"error: %s would have its output outside its folder\r\n", tShownName::input, false,
              kNotConverted};
    case tOutcome::alreadyMade:
      return {"error: %s: %s was already made by %s\r\n", tShownName::inputAndOutput, true,
              kNotConverted};
    case tOutcome::writeProtected:
      return {"error: %s is write-protected\r\n", tShownName::output, false, kNotConverted};
    case tOutcome::arrived:
      return {"error: %s appeared while the run wrote it, and is kept\r\n", tShownName::output,
              false, kNotConverted};
    case tOutcome::intermediateTaken:
      return {"error: %s already exists\r\n", tShownName::intermediate, false, kNotConverted};
    case tOutcome::cannotWriteHdb:
      return {"error: cannot write %s: %s\r\n", tShownName::output, true, kNotConverted};
    // The intermediate is written under a hidden name the user never gave: the text is named.
    case tOutcome::cannotCreateIntermediate:
      return {"error: cannot convert %s: %s\r\n", tShownName::input, true, kNotWritten};
    case tOutcome::cannotWriteIntermediate:
      return {"\r\nerror: cannot convert %s: %s\r\n", tShownName::input, true, kNotWritten};
    case tOutcome::cannotKeepIntermediate:
      return {"error: could not keep %s: %s\r\n", tShownName::intermediate, true, kNotWritten};
    case tOutcome::byteOrderUnknown:
      // Every text of the run would fail the same way.
      return {"\r\nfailed to select proper byte swapping algorithm\r\n",
              tShownName::none,
              false,
              {kStatusFailed, false}};
  }
  // Reached only by a value outside the enumeration; its message is empty, and it counts as not
  // converted.
  return {"", tShownName::none, false, kNotConverted};
}

// The system's reason as it stands; a DRM scheme, where the book names one, in parentheses
// behind a space.
std::string reasonShown(const tStepResult& result) {
  if (result.outcome != tOutcome::lockedByDrm) return shownName(result.reason);
  // A DRM lock without a named scheme adds nothing, so the message ends at "locked by DRM".
  return result.reason.empty() ? std::string() : " (" + shownName(result.reason) + ")";
}

const std::string& nameShownBy(tShownName name, const tBookFiles& files) {
  switch (name) {
    case tShownName::input:
    case tShownName::inputAndOutput:
      return files.input;
    case tShownName::intermediate:
      return files.intermediate;
    case tShownName::output:
    // A message that shows no name still gets the output's name, which its format does not use.
    case tShownName::none:
      break;
  }
  return files.output;
}

}  // namespace

void writeMessage(std::string_view text) {
  constexpr std::string_view kWindowsLineEnd = "\r\n";
  const std::string_view lineEnd = platform::lineEnd();
  // Messages are written with "\r\n", and each one becomes the platform's line end; a lone "\r",
  // as the progress line uses, passes through unchanged.
  for (std::size_t end; (end = text.find(kWindowsLineEnd)) != std::string_view::npos;) {
    std::fwrite(text.data(), 1, end, stdout);
    std::fwrite(lineEnd.data(), 1, lineEnd.size(), stdout);
    text.remove_prefix(end + kWindowsLineEnd.size());
  }
  // The text after the last "\r\n" is written as it stands.
  std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string shownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      // ASCII controls and DEL are escaped; every other ASCII byte is kept.
      shown += c < 0x20 || c == 0x7F ? escapeOf(c) : std::string(1, name[i]);
      ++i;
      continue;
    }
    const std::size_t length = utf8SequenceAt(name, i);
    // A byte that starts no valid sequence is escaped by itself, and the scan goes on at the next
    // byte.
    if (length == 0) {
      shown += hexEscapeOf(c);
      ++i;
      continue;
    }
    // U+0080 to U+009F, the C1 controls, as UTF-8 writes them: C2 80 to C2 9F.
    const auto second = static_cast<unsigned char>(name[i + 1]);
    if (c == 0xC2 && second <= 0x9F) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04x", second);
      shown += escape;
    } else {
      shown.append(name.substr(i, length));
    }
    i += length;
  }
  return shown;
}

tReport reportOf(const tStepResult& result, const tBookFiles& files) {
  const tMessage message = messageOf(result.outcome);
  // The reason and the book's own name pass through shownName too, so no byte from a file name or
  // the system reaches the terminal raw.
  const std::string name = shownName(nameShownBy(message.name, files));
  const std::string reason = message.withReason ? reasonShown(result) : std::string();
  const std::string book = shownName(files.input);
  if (message.withKind) {
    return {formatted(message.format, {files.kindExtension, name, reason}), message.meaning, book};
  }
  // Here the first %s is the input and the second the output, so alreadyMade shows both names
  // before its reason.
  if (message.name == tShownName::inputAndOutput) {
    return {formatted(message.format, {name, shownName(files.output), reason}), message.meaning,
            book};
  }
  return {formatted(message.format, {name, reason}), message.meaning, book};
}

tReport noMatchReport(const std::string& pattern) {
  const std::string shown = shownName(pattern);
  // The pattern becomes the report's book, so summarize lists it among the books not converted.
  return {formatted("error: %s matches no file\r\n", {shown}), kNotConverted, shown};
}

tReport unreadableFolderReport(const std::string& folder) {
  // With no folder the report has no book, so it is counted but not listed by name.
  if (folder.empty()) return {"error: cannot read the current directory\r\n", kNotConverted};
  const std::string shown = shownName(folder);
  return {formatted("error: cannot read the folder %s\r\n", {shown}), kNotConverted, shown};
}

tBookOutcome tBookLog::tell(const tReport& report, std::string_view before) {
  // A hidden report is still counted, so the totals and the status do not depend on "-q".
  if (shows(report)) say(std::string(before) + report.message);
  count(report);
  return report.meaning;
}

void tBookLog::wait(const tBookFiles& files, std::string before) {
  // The message's place is the next slot in held_; any text said while the book waits is held
  // after it, so settle writes everything in the order it happened.
  waiting_.push_back({files, std::move(before), held_.size()});
  held_.emplace_back();
}

void tBookLog::settle(const std::vector<tStepResult>& results) {
  // The results are paired with the waiting books by position; a book left without a result keeps
  // an empty slot, which writes nothing.
  for (std::size_t i = 0; i < results.size() && i < waiting_.size(); ++i) {
    const tReport report = reportOf(results[i], waiting_[i].files);
    if (shows(report)) held_[waiting_[i].place] = waiting_[i].before + report.message;
    count(report);
  }
  // waiting_ is emptied before the held text is written, so say writes at once again from here on.
  waiting_.clear();
  for (const std::string& message : held_) writeMessage(message);
  held_.clear();
}

void tBookLog::raise(const tReport& failure) {
  // raise prints the failure and takes its status, but counts no book.
  say(failure.message);
  status_ = std::max(status_, failure.meaning.status);
  // A raised failure keeps summarize from saying that there are no books.
  raised_ = true;
}

int tBookLog::summarize() {
  // A run that could not look everywhere does not know that there are no books.
  if (converted_ + notConverted_ + passedOver_ == 0 && !raised_) {
    say("no books here\r\n");
  } else {
    const std::string passedOver =
        passedOver_ > 0 ? ", passed over: " + std::to_string(passedOver_) : std::string();
    // For example: "books converted: 3, not converted: 1, passed over: 2".
    say("books converted: " + std::to_string(converted_) +
        ", not converted: " + std::to_string(notConverted_) + passedOver + "\r\n");
  }
  for (const std::string& book : notConvertedBooks_) say("not converted: " + book + "\r\n");
  return status_;
}

bool tBookLog::shows(const tReport& report) const {
  // "-q" hides only the reports of success; every failure is shown.
  return !quiet_ || report.meaning.status != kStatusDone;
}

void tBookLog::say(std::string text) {
  // While any HDB file waits, text is held, so that it is not printed before the messages of the
  // books that came before it.
  if (waiting_.empty()) {
    writeMessage(text);
  } else {
    held_.push_back(std::move(text));
  }
}

void tBookLog::count(const tReport& report) {
  const bool converted = report.meaning.status == kStatusDone;
  // A book passed over counts only there, and never raises the status.
  if (report.meaning.passedOver) {
    ++passedOver_;
    return;
  }
  ++(converted ? converted_ : notConverted_);
  if (!converted && !report.book.empty()) notConvertedBooks_.push_back(report.book);
  // The run's status is the highest one counted: 2 after a 1 and a 2.
  status_ = std::max(status_, report.meaning.status);
}

namespace {

constexpr std::chrono::milliseconds kProgressAfter{1000};
constexpr std::chrono::milliseconds kProgressEvery{200};

std::chrono::milliseconds progressAfter() {
  const char* setting = std::getenv("TREVANTO_PROGRESS_AFTER");
  // The delay in milliseconds can be set from the environment; a value that is not a number reads
  // as 0, so the line shows from the start.
  return setting ? std::chrono::milliseconds(std::strtol(setting, nullptr, 10)) : kProgressAfter;
}

}  // namespace

tProgressLine::tProgressLine(std::string book)
    : book_(shownName(book)), next_(std::chrono::steady_clock::now() + progressAfter()) {}

void tProgressLine::show(std::uint64_t done, std::uint64_t total) {
  const auto now = std::chrono::steady_clock::now();
  // After a line is shown, the next one waits at least 200 ms; a total of zero is never drawn,
  // since the percentage divides by it.
  if (now < next_ || total == 0) return;
  next_ = now + kProgressEvery;
  std::string line = "\r";
  // The percentage is rounded down: 512 of 2048 gives "25%".
  line.append(book_).append(": ").append(std::to_string(done * 100 / total)).append("%");
  writeMessage(line);
  std::fflush(stdout);
  // The widest line without its "\r", which the destructor covers with spaces.
  shownWidth_ = std::max(shownWidth_, line.size() - 1);
}

tProgressLine::~tProgressLine() {
  // Nothing was drawn, so there is nothing to blank.
  if (shownWidth_ == 0) return;
  std::string blank = "\r";
  // Spaces cover the widest line drawn, and the last "\r" leaves the cursor at the start for the
  // next message.
  blank.append(shownWidth_, ' ').append("\r");
  writeMessage(blank);
  std::fflush(stdout);
}

void reportNotHandedOff(const std::string& output) {
  writeMessage(formatted("note: no program could be started to open %s\r\n", {shownName(output)}));
}

void reportOwnerTaken(const std::string& owner) {
  writeMessage(formatted("note: %s is taken as the owner\r\n", {shownName(owner)}));
}

void tBookLog::note(const std::string& book, const std::string& detail) {
  // A note is not a book's outcome and is hidden whenever "-q" is given.
  if (quiet_) return;
  say(formatted("note: %s: %s\r\n", {shownName(book), shownName(detail)}));
}

void tBookLog::noteLeftoversRemoved(std::size_t count, const std::string& folder) {
  if (quiet_ || count == 0) return;
  const std::string files =
      count == 1 ? "1 temporary file" : std::to_string(count) + " temporary files";
  // An empty folder is the current directory, told as "here".
  say(folder.empty() ? formatted("note: removed %s that an earlier run left here\r\n", {files})
                     : formatted("note: removed %s that an earlier run left in %s\r\n",
                                 {files, shownName(folder)}));
}

int reportNoDialog() {
  writeMessage("error: no file dialog could be shown\r\n");
  return kStatusFailed;
}

int reportOutOfMemory() {
  writeMessage("error: out of memory\r\n");
  return kStatusFailed;
}

void askForEnter() {
  // The prompt is handed over as a function and flushed inside it, so it is seen before the wait.
  platform::waitForEnter([] {
    writeMessage("\r\nPress Enter to close this window.\r\n");
    std::fflush(stdout);
  });
}

int reportUnknownEncoding(const std::string& name) {
  // The message names every known encoding, so the user can choose among them.
  writeMessage(
      formatted("error: unknown encoding %s; known: %s\r\n", {shownName(name), knownCharsets()}));
  return kStatusFailed;
}

int reportNotAFolder(const std::string& folder) {
  writeMessage(formatted("error: %s is not a folder\r\n", {shownName(folder)}));
  return kStatusFailed;
}
