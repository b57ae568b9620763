#pragma once
// Inflating a deflated entry and checking an entry's CRC-32: through zlib where this build has
// it (inflateZlib.cpp), else by a table of our own and no inflating at all
// (inflateUnavailable.cpp).

#include <cstdint>
#include <span>
#include <string>

#include "common/bytes.h"
#include "zip/zipArchive.h"

/// Inflates the raw deflate stream of `packedSize` bytes at `offset` of `file` into all of
/// `out`: the stream must end exactly there. An empty cause when it did.
tZipFailure inflateInto(const tByteSource& file, std::uint64_t offset, std::uint64_t packedSize,
                        std::span<unsigned char> out);

/// The CRC-32 of `bytes`, as ZIP checks its entries.
std::uint32_t crc32Of(std::span<const unsigned char> bytes);
