#pragma once

#include "frontend/conversion.h"

/// Shows the open-file dialog and converts the one file chosen, of the kind its path gives it
/// (kindChosen); the exit status.
int runInteractive(tRun& run);
