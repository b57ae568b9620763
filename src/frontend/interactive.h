#pragma once

#include "frontend/conversion.h"

/// Shows the open-file dialog and converts the one file chosen, as a database when its path
/// names one and as a text file otherwise; the exit status.
int runInteractive(tRun& run);
