#include "console/xa_resampler.h"

#include <emmintrin.h>

#include <algorithm>

namespace qv {

namespace {

constexpr int32_t taps[7][29] = {
    {0,    0,     0,     0,    0,     -2,  10,   -34, 65, -84, 52, 9,  -266, 1024, -2680,
     9036, 26516, -6016, 3021, -1571, 848, -365, 107, 10, -16, 17, -8, 3,    -1},
    {0,     0,     0,    -2,    0,   3,    -19, 60,  -75, 162, -227, 306, -67, -615, 3229,
     29883, -4532, 2488, -1471, 882, -424, 166, -27, 5,   6,   -8,   3,   -1,  0},
    {0,     0,    -1,   3,   -2,   -5,  31,  -74, 179, -402, 689, -926, 1272, -1446, 31033,
     -1446, 1272, -926, 689, -402, 179, -74, 31,  -5,  -2,   3,   -1,   0,    0},
    {0,    -1,  3,   -8,   6,   5,   -27, 166, -424, 882, -1471, 2488, -4532, 29883, 3229,
     -615, -67, 306, -227, 162, -75, 60,  -19, 3,    0,   -2,    0,    0,     0},
    {-1,   3,    -8, 17, -16, 10, 107, -365, 848, -1571, 3021, -6016, 26516, 9036, -2680,
     1024, -266, 9,  52, -84, 65, -34, 10,   -1,  0,     1,    0,     0,     0},
    {2,    -8,  16,  -35, 43, 26,  -235, 635, -1352, 2810, -5882, 21472, 15367, -4681, 2062,
     -839, 347, -68, -23, 70, -35, 17,   -5,  0,     0,    0,     0,     0,     0},
    {-5,  17,   -35, 70, -23, -68, 347, -839, 2062, -4681, 15367, 21472, -5882, 2810, -1352,
     635, -235, 26,  43, -35, 16,  -8,  2,    0,    0,     0,     0,     0,     0},
};

constexpr uint32_t inputsPerGroup = 6;

// Each output's taps over the ring's 32 entries in order from the oldest: tap 0 first, then
// three entries no tap reaches, then taps 28 to 1.
struct RunTaps {
    alignas(16) int16_t w[7][32] = {};
    constexpr RunTaps()
    {
        for (uint32_t k = 0; k < 7; ++k) {
            w[k][0] = int16_t(taps[k][0]);
            for (uint32_t j = 4; j < 32; ++j)
                w[k][j] = int16_t(taps[k][32 - j]);
        }
    }
};
constexpr RunTaps runTaps;

// The sum over 32 pairs of (value * weight) >> 15, each product shifted on its own.
int32_t shiftedProducts(const int16_t* values, const int16_t* weights)
{
    __m128i sums = _mm_setzero_si128();
    for (uint32_t i = 0; i < 32; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
        const __m128i w = _mm_load_si128(reinterpret_cast<const __m128i*>(weights + i));
        const __m128i low = _mm_mullo_epi16(x, w);
        const __m128i high = _mm_mulhi_epi16(x, w);
        sums = _mm_add_epi32(sums, _mm_srai_epi32(_mm_unpacklo_epi16(low, high), 15));
        sums = _mm_add_epi32(sums, _mm_srai_epi32(_mm_unpackhi_epi16(low, high), 15));
    }
    sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 8));
    sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 4));
    return _mm_cvtsi128_si32(sums);
}

} // namespace

void XaResampler::clear()
{
    std::fill(&rings[0][0], &rings[0][0] + 128, 0);
    ringIndex = 0;
    phase = inputsPerGroup;
}

bool XaResampler::push(int16_t left, int16_t right)
{
    rings[0][ringIndex] = rings[0][ringIndex + 32] = left;
    rings[1][ringIndex] = rings[1][ringIndex + 32] = right;
    ringIndex = (ringIndex + 1) & 31;
    if (--phase != 0)
        return false;
    phase = inputsPerGroup;
    return true;
}

// Tap 0 meets the oldest entry (the one about to be overwritten) and taps 1 to 28 the
// newest ones, newest first.
void XaResampler::output(uint32_t k, int16_t& left, int16_t& right) const
{
    const int32_t sumL = shiftedProducts(&rings[0][ringIndex], runTaps.w[k]);
    const int32_t sumR = shiftedProducts(&rings[1][ringIndex], runTaps.w[k]);
    left = int16_t(std::clamp(sumL, -32768, 32767));
    right = int16_t(std::clamp(sumR, -32768, 32767));
}

} // namespace qv
