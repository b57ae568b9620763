#pragma once
// The directory batch: the entries of the current directory that the run's plan selects, in
// the byte order of their names, converted one after the other.

#include "frontend/conversion.h"

/// Converts the book the plan names with "palmall", if any, then the entries of the current
/// directory that the plan selects, passing over those that cannot be converted, and counts
/// them; the exit status, the highest of any book's.
int runBatch(tRun& run);

/// Converts the books of `folder` as "all" would there, each beside itself, in the run's group;
/// false where a failure that every book would meet ended the walk.
bool walkFolder(tRun& run, const std::string& folder);
