#pragma once
// Inflating a deflated entry: through zlib where this build has it (inflateZlib.cpp), else not at
// all (inflateUnavailable.cpp).

#include <cstdint>
#include <span>
#include <string>

#include "common/bytes.h"
#include "zip/zipArchive.h"

/// Inflates the raw deflate stream of `packedSize` bytes at `offset` of `file` into all of
/// `out`: the stream must end exactly there. An empty cause when it did.
tZipFailure inflateInto(const tByteSource& file, std::uint64_t offset, std::uint64_t packedSize,
                        std::span<unsigned char> out);
