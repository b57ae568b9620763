// The NEON path of 64-bit ARM: sixteen positions a vector.
#include <arm_neon.h>

#include "palmdoc/matchSearchVectors.h"

namespace {

struct tNeon {
  static constexpr std::size_t kLanes = 16;
  using tValue = uint8x16_t;

  static tValue broadcast(unsigned char byte) { return vdupq_n_u8(byte); }
  static tValue equal(const unsigned char* at, tValue byte) { return vceqq_u8(vld1q_u8(at), byte); }
  static tValue both(tValue a, tValue b) { return vandq_u8(a, b); }
  // NEON has no instruction that gathers one bit a lane: each lane keeps the bit of its place
  // in its half, and each half adds up to a byte.
  static std::uint32_t lanesOf(tValue all) {
    static constexpr unsigned char kPlaces[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                  1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t placed = vandq_u8(all, vld1q_u8(kPlaces));
    return std::uint32_t{vaddv_u8(vget_low_u8(placed))} |
           std::uint32_t{vaddv_u8(vget_high_u8(placed))} << 8;
  }
};

}  // namespace

tMatch findWithNeon(const unsigned char* text, std::size_t windowStart, std::size_t p,
                    std::size_t longest) {
  return findWithVectors<tNeon>(text, windowStart, p, longest);
}
