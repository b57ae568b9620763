// The AVX-512 path: sixty-four positions a vector, compared straight into a mask register. This
// file alone is compiled for AVX-512BW, and its search runs only where the processor and the
// system support it.
#include <immintrin.h>

#include "palmdoc/matchSearchVectors.h"

namespace {

struct tAvx512 {
  static constexpr std::size_t kLanes = 64;
  using tValue = __m512i;

  static tValue broadcast(unsigned char byte) { return _mm512_set1_epi8(static_cast<char>(byte)); }
  static __mmask64 equal(const unsigned char* at, tValue byte) {
    return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at), byte);
  }
  static __mmask64 both(__mmask64 a, __mmask64 b) { return _kand_mask64(a, b); }
  static std::uint64_t lanesOf(__mmask64 all) { return _cvtmask64_u64(all); }
};

}  // namespace

tMatch findWithAvx512(const unsigned char* text, std::size_t windowStart, std::size_t p,
                      std::size_t longest) {
  return findWithVectors<tAvx512>(text, windowStart, p, longest);
}
