#pragma once

#include <span>

#include "textdoc/pdbWriter.h"

/// The whole run for the command-line arguments after the program's name; returns the exit
/// status.
int runTrevanto(std::span<char* const> arguments);

/// The fastest search on every processor this process may use. Benchmarks and tests may choose
/// another search path by its name in TREVANTO_SEARCH, and the thread count in TREVANTO_THREADS.
tCompression compressionFromEnvironment();
