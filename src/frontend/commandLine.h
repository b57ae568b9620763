#pragma once
// Reading the command line: the syntax check, the usage text and the plan of the run. Every key
// is a case-sensitive substring test; only "all" is compared with the whole argument. The first
// argument is read here and only here: the rest of the run follows the plan.

#include <optional>
#include <string>
#include <string_view>

#include "frontend/exitStatus.h"

void printUsage();

enum class tMode { interactive, singleTextFile, singleDatabase, batch };

/// What the first argument decides, decided once before anything is converted.
struct tPlan {
  enum class tRequest { convert, usage, syntaxError };
  tRequest request = tRequest::convert;
  tMode mode = tMode::interactive;
  /// Which entries of a listing are converted: databases, and, where the listing is not
  /// stopped first, text files.
  bool convertsDatabases = false;
  bool convertsTexts = false;
  /// An entry that is not converted as a database ends the run (the argument holds no "all").
  bool stopsAtOtherEntries = false;
  /// An invalid or refused input is passed over, and the listing goes on; otherwise it ends
  /// the run.
  bool passesOverInvalid = false;
  /// A successful conversion is handed to the desktop and ends the run; otherwise the listing
  /// goes on.
  bool handsOffSuccess = true;
  /// A single text file is followed by the whole directory ("palmall").
  bool goesOnOverDirectory = false;
};

/// The plan for the first argument, or for none. `namesAFile` says whether the argument names
/// an existing file: such a file is converted as itself even when its name holds a key word
/// such as "all" or "-h"; "*" and "palmall" keep their meaning, and "-h" alone always asks for
/// the usage text.
tPlan planRun(const std::optional<std::string>& argument, bool namesAFile);

bool namesTextFile(std::string_view name);
bool namesDatabase(std::string_view name);
