#include "console/xa_resampler.h"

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

} // namespace

void XaResampler::clear()
{
    std::fill(&rings[0][0], &rings[0][0] + 64, 0);
    ringIndex = 0;
    phase = inputsPerGroup;
}

bool XaResampler::push(int16_t left, int16_t right)
{
    rings[0][ringIndex] = left;
    rings[1][ringIndex] = right;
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
    int32_t sumL = 0, sumR = 0;
    for (uint32_t t = 0; t < 29; ++t) {
        const uint32_t at = (ringIndex - t) & 31;
        sumL += (taps[k][t] * rings[0][at]) >> 15;
        sumR += (taps[k][t] * rings[1][at]) >> 15;
    }
    left = int16_t(std::clamp(sumL, -32768, 32767));
    right = int16_t(std::clamp(sumR, -32768, 32767));
}

} // namespace qv
