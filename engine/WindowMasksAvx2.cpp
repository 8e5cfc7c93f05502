// Built with AVX2 enabled; called only where the processor has it.
#include "WindowMasks.inc"

#include <immintrin.h>

namespace {

struct Avx2 {
    using V = __m256i;
    static constexpr int kWidth = 32;
    static V Load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static V Equal(V x, char c) { return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(c)); }
    static V Digit(V x)
    {
        // The subtraction wraps, so '/' becomes 255 and ':' becomes 10; the unsigned minimum with
        // 9 leaves only 0 to 9 unchanged.
        const V offset = _mm256_sub_epi8(x, _mm256_set1_epi8('0'));
        return _mm256_cmpeq_epi8(_mm256_min_epu8(offset, _mm256_set1_epi8(9)), offset);
    }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    // Going through 32 unsigned bits keeps a set bit 31 from spreading into the upper half of the
    // mask.
    static std::uint64_t Mask(V x) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(x)); }
};

} // namespace

WindowMasks ClassifyWindowAvx2(const char* p, const char* end)
{
    return Classify<Avx2>(p, end);
}
