#pragma once
// The directory batch: the entries of the current directory, in the order the system lists
// them, converted one after the other as the run's plan selects them.

#include "frontend/dispatch.h"

/// Walks the listing of the current directory, converting its entries; the exit status.
int walkListing(tRun& run);
