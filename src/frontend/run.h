#pragma once

#include <string>
#include <vector>

#include "palmdoc/pdbWriter.h"

/// The whole run for the command-line arguments after the program's name, its messages flushed;
/// returns the exit status.
int runTrevanto(const std::vector<std::string>& arguments);

/// The fastest search on every processor this process may use. Benchmarks and tests may choose
/// another search path by its name in TREVANTO_SEARCH, and the thread count in TREVANTO_THREADS.
tCompression compressionFromEnvironment();
