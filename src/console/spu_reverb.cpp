#include <emmintrin.h>

#include <algorithm>

#include "console/spu.h"
#include "console/spu_saturate.h"

// The reverb: at half the output rate it reads and writes a work area in sound RAM
// (reflections, four combs, two all-passes); a half-band filter halves the rate on the
// way in and a 20-tap interpolator doubles it on the way out.
namespace qv {

namespace {

constexpr int32_t halfBand[20] = {-1,    2,     -10,  35,   -103, 266,  -616, 1332, -2960, 10246,
                                  10246, -2960, 1332, -616, 266,  -103, 35,   -10,  2,     -1};
constexpr uint32_t ringMask = 0x3FFFF;

// The filters' taps laid out for eight products at a time: the halving filter reads every
// other input of 40 with the centre tap (16,384 times input 19) between them; the
// doubling filter reads 20 inputs in a row, padded to 24.
struct FilterTaps {
    alignas(16) int16_t down[40] = {};
    alignas(16) int16_t up[24] = {};
    constexpr FilterTaps()
    {
        for (uint32_t k = 0; k < 20; ++k) {
            down[2 * k] = int16_t(halfBand[k]);
            up[k] = int16_t(halfBand[k]);
        }
        down[19] = 16384;
    }
};
constexpr FilterTaps taps;

// The sum of products of N (a multiple of 8) pairs of 16-bit values, with values[Newest]
// taken as newest: the entry of this same sample is put in from its register and stored
// in the ring only after, as a wide load over a narrow store still in flight waits for
// the store.
template <uint32_t N, uint32_t Newest>
int32_t dotProduct(const int16_t* values, const int16_t* weights, int16_t newest)
{
    __m128i sums = _mm_setzero_si128();
    for (uint32_t i = 0; i < N; i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
        if (i == Newest / 8 * 8)
            v = _mm_insert_epi16(v, newest, Newest % 8);
        sums = _mm_add_epi32(sums, _mm_madd_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(weights + i))));
    }
    sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 8));
    sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 4));
    return _mm_cvtsi128_si32(sums);
}

// x × (32,768 − a), where a = −32,768 gives x × −65,536 and nothing for x = −32,768,
// whose product would not fit.
int32_t feedback(int32_t a, int32_t x)
{
    if (a == -32768)
        return x == -32768 ? 0 : x * -65536;
    return x * (32768 - a);
}

int32_t negated(int32_t v)
{
    return v == -32768 ? 32767 : -v;
}

} // namespace

uint32_t Spu::reverbByteAddress(uint32_t offset) const
{
    uint32_t h = reverb.current + offset;
    if (h & 0x40000)
        h += reverb.workArea;
    return (h & ringMask) * 2;
}

void Spu::reverbWrite(uint32_t offset, int32_t value)
{
    if (controlValue & 0x80)
        writeRam(reverbByteAddress(offset), uint16_t(value));
}

void Spu::runReverb(int16_t inLeft, int16_t inRight, int32_t& wetLeft, int32_t& wetRight)
{
    SpuReverbState& s = reverb;
    const uint32_t p = s.ringPosition;
    const int16_t input[2] = {inLeft, inRight};
    const uint32_t u = ((p >> 1) + 13) & 31;
    int32_t up[2];

    if (p & 1) {
        const uint16_t* reg = reverbRegisters;
        auto vol = [reg](uint32_t index) { return int32_t(int16_t(reg[index])); };
        auto at = [reg](uint32_t index) { return uint32_t(reg[index]) * 4; };
        auto before = [reg](uint32_t index) { return (uint32_t(reg[index]) * 4 - 1) & ringMask; };
        auto rd = [this](uint32_t offset) { return int32_t(ramHalf(reverbByteAddress(offset))); };

        // The 40 inputs up to this sample's, the 39th.
        const uint32_t b = (p + 26) & 63;
        int32_t down[2];
        for (uint32_t c = 0; c < 2; ++c)
            down[c] = clamp16(dotProduct<40, 38>(&s.inRing[c][b], taps.down, input[c]) >> 15);

        const int32_t iir = vol(vIIR);
        const int32_t wall = vol(vWALL);
        const int32_t apf1 = vol(vAPF1);
        const int32_t apf2 = vol(vAPF2);
        int16_t out[2];
        for (uint32_t c = 0; c < 2; ++c) {
            const bool left = c == 0;
            const int32_t in = (vol(left ? vLIN : vRIN) * down[c]) >> 14;
            const uint32_t mSame = left ? mLSAME : mRSAME;
            const uint32_t mDiff = left ? mLDIFF : mRDIFF;
            const int32_t sameIn = clamp16((((rd(at(left ? dLSAME : dRSAME)) * wall) >> 14) + in) >> 1);
            const int32_t diffIn = clamp16((((rd(at(left ? dRDIFF : dLDIFF)) * wall) >> 14) + in) >> 1);
            const int32_t sameNew = clamp16((((iir * sameIn) >> 14) + (feedback(iir, rd(before(mSame))) >> 14)) >> 1);
            const int32_t diffNew = clamp16((((iir * diffIn) >> 14) + (feedback(iir, rd(before(mDiff))) >> 14)) >> 1);
            reverbWrite(at(mSame), sameNew);
            reverbWrite(at(mDiff), diffNew);

            const int32_t comb = ((rd(at(left ? mLCOMB1 : mRCOMB1)) * vol(vCOMB1)) >> 14) +
                                 ((rd(at(left ? mLCOMB2 : mRCOMB2)) * vol(vCOMB2)) >> 14) +
                                 ((rd(at(left ? mLCOMB3 : mRCOMB3)) * vol(vCOMB3)) >> 14) +
                                 ((rd(at(left ? mLCOMB4 : mRCOMB4)) * vol(vCOMB4)) >> 14);
            const uint32_t mApf1 = left ? mLAPF1 : mRAPF1;
            const uint32_t mApf2 = left ? mLAPF2 : mRAPF2;
            const int32_t a = rd((uint32_t(reg[mApf1] - reg[dAPF1]) * 4) & ringMask);
            const int32_t bb = rd((uint32_t(reg[mApf2] - reg[dAPF2]) * 4) & ringMask);
            const int32_t m1 = clamp16((((a * negated(apf1)) >> 14) + comb) >> 1);
            const int32_t m2 = clamp16(a + ((((bb * negated(apf2)) >> 14) + ((m1 * apf1) >> 14)) >> 1));
            const int32_t r = clamp16(bb + ((m2 * apf2) >> 15));
            out[c] = int16_t(r);
            reverbWrite(at(mApf1), m1);
            reverbWrite(at(mApf2), m2);
        }

        s.current = (s.current + 1) & ringMask;
        if (s.current == 0)
            s.current = s.workArea;
        ++stats.reverbSamples;

        // The twenty outputs up to this one, the 20th; the padding's zero taps read at most
        // four values past them, inside the ring.
        for (uint32_t c = 0; c < 2; ++c) {
            up[c] = clamp16(dotProduct<24, 19>(&s.outRing[c][u], taps.up, out[c]) >> 14);
            s.outRing[c][p >> 1] = s.outRing[c][(p >> 1) + 32] = out[c];
        }
    } else {
        up[0] = s.outRing[0][u + 9];
        up[1] = s.outRing[1][u + 9];
    }
    for (uint32_t c = 0; c < 2; ++c)
        s.inRing[c][p] = s.inRing[c][p + 64] = input[c];
    s.ringPosition = (p + 1) & 63;
    wetLeft = int32_t((int64_t(reverbOutLeft) * up[0]) >> 15);
    wetRight = int32_t((int64_t(reverbOutRight) * up[1]) >> 15);
}

} // namespace qv
