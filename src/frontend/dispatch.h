#pragma once
// What follows a conversion: going on with the next entry of a directory listing, or ending
// the run, after a successful single conversion by handing the HDB file to the desktop. The
// run's plan says which; the first argument is not read again.

#include <string>

#include "convert/pdbToHdb.h"
#include "frontend/commandLine.h"
#include "frontend/report.h"
#include "platform/platform.h"
#include "textdoc/pdbWriter.h"

struct tRun {
  tPlan plan;
  std::string ownerText;
  tCompression compression;  // how the blocks of a text are compressed
  tHdbFilesMade hdbFilesMade;
};

/// What follows one step of the run: the listing's next entry, or the end of the run.
struct tNext {
  bool endsRun = false;
  int status = kStatusDone;  // the exit status, where the run ends

  static tNext nextEntry() { return {}; }
  static tNext endOfRun(int status) { return {true, status}; }
};

/// Converts the database `name`, the book named after the database's own name.
tNext convertDatabase(tRun& run, const std::string& name);

/// What follows a conversion of `output` whose outcome is `outcome`.
tNext afterConversion(tRun& run, const tBookOutcome& outcome, const std::string& output);
