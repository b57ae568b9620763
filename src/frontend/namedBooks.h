#pragma once
// The books named on the command line, patterns standing for the books they match: one book is
// converted and handed to the desktop, several are converted one after the other.

#include "frontend/conversion.h"

/// Converts the plan's books; the exit status: a single book's own, else the highest.
int convertNamedBooks(tRun& run);
