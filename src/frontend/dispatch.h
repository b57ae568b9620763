#pragma once
// What follows a conversion: going on with the next entry of a directory listing, or ending
// the run, after a successful single conversion by handing the HDB file to the desktop. The
// run's plan says which; the first argument is not read again.

#include <string>

#include "convert/pdbToHdb.h"
#include "frontend/commandLine.h"
#include "platform/platform.h"
#include "textdoc/pdbWriter.h"

struct tRun {
  tPlan plan;
  std::string ownerText;
  tCompression compression;    // how the blocks of a text are compressed
  platform::tListing listing;  // open while the run may go on over the current directory
  tHdbFilesMade hdbFilesMade;
};

/// What follows one step of the run: the listing's next entry, or the end of the run.
struct tNext {
  bool endsRun = false;
  int status = kStatusDone;  // the exit status, where the run ends

  static tNext nextEntry() { return {}; }
  static tNext endOfRun(int status) { return {true, status}; }
};

/// Converts the database `displayPath` names, the book named after the database's own name.
tNext convertDatabase(tRun& run, const std::string& displayPath);

tNext afterConversion(tRun& run, tConversionResult result);

/// Hands the HDB file of a single conversion to the desktop, or goes on with the next entry.
/// The text route has already dealt with its intermediate.
tNext finishConversion(tRun& run);

/// Hands the HDB file of the database `workName` names to the desktop and ends the run.
tNext handOff(tRun& run);

/// After an invalid or refused input: a run over a listing may go on, any other run ends.
tNext afterInvalidDatabase(const tRun& run);

/// Ends the run when the listing of the current directory cannot be read.
tNext reportUnreadableDirectory();
