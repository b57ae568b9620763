#pragma once
// How a run compresses the blocks of its texts, decided once and held by the front end as a
// value it hands back to textToPdb without knowing the compressor.

#include <memory>

struct tCompression;  // palmdoc/pdbWriter.h

/// The fastest search on every processor this process may use, on as many threads as it may
/// use. Benchmarks and tests may choose another search path by its name in TREVANTO_SEARCH, and
/// the thread count in TREVANTO_THREADS.
std::shared_ptr<const tCompression> compressionFromEnvironment();
