#pragma once

#include <string>
#include <vector>

/// The whole run for the command-line arguments after the program's name, its messages flushed;
/// returns the exit status.
int runTrevanto(const std::vector<std::string>& arguments);
