#include "frontend/report.h"

#include <cstdio>
#include <string>

namespace {

void say(const char* message) {
  std::fputs(message, stdout);
}

// `format` holds one %s, for `name`.
void sayWithName(const char* format, const std::string& name) {
  std::printf(format, shownName(name).c_str());
}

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
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02x", c);
  return escape;
}

// U+0080 to U+009F, the C1 controls, as UTF-8 writes them: C2 80 to C2 9F.
bool startsAControlOfC1(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xC2 &&
         (static_cast<unsigned char>(text[at + 1]) & 0xE0) == 0x80;
}

constexpr tBookOutcome kConverted{kStatusDone, true};
// Passed over by a run over a listing.
constexpr tBookOutcome kRefused{kStatusFailed, true};
constexpr tBookOutcome kFailed{kStatusFailed, false};
constexpr tBookOutcome kNotWritten{kStatusCannotWrite, false};

}  // namespace

std::string shownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (startsAControlOfC1(name, i)) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(name[++i]));
      shown += escape;
    } else if (c < 0x20 || c == 0x7F) {
      shown += escapeOf(c);
    } else {
      shown += name[i];
    }
  }
  return shown;
}

tBookOutcome reportConversion(tConversionResult result, const tBookFiles& files) {
  switch (result) {
    case tConversionResult::converted:
      sayWithName("%s created.\r\n", files.output);
      return kConverted;
    case tConversionResult::inputMissing:
      return reportMissingBook();
    case tConversionResult::invalidDatabase:
      sayWithName("error: invalid .pdb file %s\r\n", files.input);
      return kRefused;
    case tConversionResult::outputFailed:
      say("error: output file not found\r\n");
      return kFailed;
    case tConversionResult::tooLarge:
      sayWithName("error: %s is too large\r\n", files.input);
      return kRefused;
    case tConversionResult::ownOutput:
      sayWithName("error: %s would be its own output\r\n", files.input);
      return kRefused;
    case tConversionResult::outputElsewhere:
      sayWithName("error: %s would have its output outside its folder\r\n", files.input);
      return kRefused;
    case tConversionResult::alreadyMade:
      sayWithName("error: %s was already made by this run\r\n", files.output);
      return kRefused;
    case tConversionResult::writeProtected:
      sayWithName("error: %s is write-protected\r\n", files.output);
      return kRefused;
  }
  return kFailed;
}

tBookOutcome reportText(tTextOutcome outcome, const tBookFiles& files, tTextOrigin origin) {
  switch (outcome) {
    case tTextOutcome::written:
      say("\n");
      return kConverted;
    case tTextOutcome::byteOrderUnknown:
      say("\nfailed to select proper byte swapping algorithm");
      return kFailed;
    case tTextOutcome::cannotOpenText:
      if (origin == tTextOrigin::named) return reportMissingBook();
      say("problem opening files");
      return kNotWritten;
    case tTextOutcome::tooLarge:
      sayWithName("error: %s is too large\r\n", files.input);
      return kRefused;
    case tTextOutcome::intermediateTaken:
      sayWithName("error: %s already exists\r\n", files.intermediate);
      return kRefused;
    case tTextOutcome::cannotCreate:
      say("problem opening files");
      return kNotWritten;
    case tTextOutcome::cannotWrite:
      sayWithName("\nerror: could not write %s\r\n", files.intermediate);
      return kNotWritten;
    case tTextOutcome::cannotRead:
      sayWithName("\nerror: could not read %s\r\n", files.input);
      return kNotWritten;
  }
  return kNotWritten;
}

tBookOutcome reportMissingBook() {
  say("error: file not found\r\n");
  return kFailed;
}

tBookOutcome reportUnreadableFolder(const std::string& folder) {
  if (folder.empty()) {
    say("error: cannot read the current directory\r\n");
  } else {
    sayWithName("error: cannot read the folder %s\r\n", folder);
  }
  return kFailed;
}

int reportOutOfMemory() {
  say("error: out of memory\r\n");
  return kStatusFailed;
}
