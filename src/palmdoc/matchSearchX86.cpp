/*
 * Adds one named search path to the list for each SIMD extension the running CPU reports, from
 * narrowest to widest.
 */
#include "palmdoc/matchSearchPaths.h"

void appendSimdSearchPaths(std::vector<tSearchPath>& paths) {
  // Fills the CPU feature data that the checks below read.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) paths.push_back({"sse2", findWithSse2});
  if (__builtin_cpu_supports("avx2")) paths.push_back({"avx2", findWithAvx2});
  if (__builtin_cpu_supports("avx512bw")) paths.push_back({"avx512", findWithAvx512});
}
