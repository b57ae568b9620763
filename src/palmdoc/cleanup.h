#pragma once

#include <cstdint>

#include "palmdoc/tBuf.h"

/// Drops the bytes 0x00 to 0x08 and turns every line end into one LF: CR LF becomes LF and a CR
/// alone becomes LF. The block is cleaned by itself: a CR at its end becomes LF whatever the
/// next block begins with (the database writer drops such a CR where the next block begins with
/// LF, so that the pair is one line end). Returns the new length, never more than the old one.
/// Cleaning a cleaned block changes nothing; should it fail, the block is left as it was.
std::uint32_t cleanText(tBuf& block);
