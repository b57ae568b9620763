#include "palmdoc/matchSearchPaths.h"

// Every 64-bit ARM processor has NEON.
void appendSimdSearchPaths(std::vector<tSearchPath>& paths) {
  paths.push_back({"neon", findWithNeon});
}
