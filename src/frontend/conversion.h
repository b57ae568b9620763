#pragma once
// One book's conversion, by the route its name takes: a database straight into its HDB file, a
// text through its intermediate database. The run's mode decides what follows.

#include <string>
#include <vector>

#include "convert/pdbToHdb.h"
#include "frontend/commandLine.h"
#include "frontend/report.h"
#include "textdoc/pdbWriter.h"

struct tRun {
  tPlan plan;
  tCompression compression;  // how the blocks of a text are compressed
  tFilesMade filesMade;
  /// The books converted before the listing is walked, which it passes over.
  std::vector<platform::tFileId> booksBeforeListing;
};

enum class tRoute { database, text };

struct tConverted {
  tBookOutcome outcome;
  std::string output;  // the HDB file the book becomes
};

/// Converts the book `name` by `route`, and prints what becomes of it.
tConverted convertBook(tRun& run, const std::string& name, tRoute route);

/// True when `name` names a file that this run made, or a book it converted before the
/// listing: a listing may show them.
bool metBeforeInThisRun(const tRun& run, const std::string& name);

/// Ends a run of one book: its HDB file, once converted, is handed to the desktop. The exit
/// status.
int endSingleRun(tRun& run, const tConverted& converted);
