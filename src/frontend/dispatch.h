#pragma once
// What follows a conversion: deleting an intermediate, going on with the next entry of a
// directory listing, or ending the run, after a successful single conversion by handing the
// HDB file to the desktop.

#include <optional>
#include <string>

#include "convert/pdbToHdb.h"
#include "platform/platform.h"

struct tRun {
  std::optional<std::string> modeArgument;  // the first command-line argument
  std::string ownerText;
  platform::tListing listing;  // open while the run may go on over the current directory
  tHdbFilesMade hdbFilesMade;
};

/// The exit status when the run ends here, or nothing when it goes on with the next entry.
using tRunEnd = std::optional<int>;

/// Converts the database `displayPath` names, the book named after the database's own name.
tRunEnd convertDatabase(tRun& run, const std::string& displayPath);

tRunEnd afterConversion(tRun& run, tConversionResult result);

/// Hands the HDB file of a single conversion to the desktop, or goes on with the next entry.
/// The text route has already dealt with its intermediate.
tRunEnd finishConversion(tRun& run);

/// Hands the HDB file of `workName` to the desktop and ends the run.
int handOff(tRun& run);

/// After an invalid or refused input: a run over a listing goes on, any other run ends.
tRunEnd afterInvalidDatabase(const tRun& run);

/// Ends the run when the listing of the current directory cannot be read.
int reportUnreadableDirectory();
