/*
 * Classifies a 64-byte window of the problem file with SSE2, handing the shared Classify template
 * its 16-byte load, compare and mask operations.
 */
#include "WindowMasks.inc"

#include <emmintrin.h>

namespace {

struct Sse2 {
    using V = __m128i;
    static constexpr int kWidth = 16;
    static V Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static V Equal(V x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); }
    static V Digit(V x)
    {
        // Bytes below '0' wrap to high values, so the unsigned minimum with 9 changes everything
        // but digits.
        const V offset = _mm_sub_epi8(x, _mm_set1_epi8('0'));
        return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
    }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static std::uint64_t Mask(V x) { return static_cast<std::uint32_t>(_mm_movemask_epi8(x)); }
};

} // namespace

WindowMasks ClassifyWindowSse2(const char* p, const char* end)
{
    return Classify<Sse2>(p, end);
}
