#pragma once
// A text file goes through an intermediate PalmDoc database, named after the text's stem in
// the current directory, which is then converted like any other database.

#include <string>

#include "frontend/dispatch.h"

/// Converts the text file `name`; the book is named after its stem.
tNext convertTextFile(tRun& run, const std::string& name, tTextOrigin origin);
