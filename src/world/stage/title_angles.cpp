#include "world/stage/title_angles.h"

#include "core/sun_record.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr double kTurn = 6.283185307179586;

// The geometry unit's product of two values: 44-bit exact, shifted down by 12.
int64_t product(int64_t x, int64_t y)
{
    return (x * y) >> 12;
}

bool sameHalfword(int64_t value, int16_t wanted)
{
    return uint16_t(value) == uint16_t(wanted);
}

} // namespace

TitleTrig::TitleTrig(const SunRecord& record)
{
    const int32_t size = record.turn;
    if (size < 4096 || size > 32768 || (size & (size - 1)) != 0)
        return;
    n = size;
    while ((4096 << shift) < n)
        ++shift;
    sine.resize(size_t(n));
    for (int32_t k = 0; k < n; ++k)
        sine[size_t(k)] = record.finerSine(k);
}

void titleRotation(const TitleTrig& trig, int32_t a, int32_t b, int32_t c, int16_t out[9])
{
    const int64_t sa = trig.sinAt(a), ca = trig.cosAt(a);
    const int64_t sb = trig.sinAt(b), cb = trig.cosAt(b);
    const int64_t sc = trig.sinAt(c), cc = trig.cosAt(c);
    const int32_t s1 = trig.shift;
    const int32_t s2 = 2 * trig.shift;
    const int32_t s3 = 3 * trig.shift;
    // Columns: the second axis (cb sa, cb ca, -sb); the first and third turned by c about
    // it from (ca, -sa, 0) and (sa sb, ca sb, cb).
    const int64_t sasb = product(sa, sb);
    const int64_t casb = product(ca, sb);
    const int64_t m[9] = {
        (product(cc, ca) >> s2) + (product(sc, sasb) >> s3),
        (product(cb, sa) >> s2),
        (product(cc, sasb) >> s3) - (product(sc, ca) >> s2),
        (product(sc, casb) >> s3) - (product(cc, sa) >> s2),
        (product(cb, ca) >> s2),
        (product(sc, sa) >> s2) + (product(cc, casb) >> s3),
        (product(sc, cb) >> s2),
        (-sb) >> s1,
        (product(cc, cb) >> s2),
    };
    for (int i = 0; i < 9; ++i)
        out[i] = int16_t(m[i]);
}

void titleAnglesFor(const TitleTrig& trig, const int16_t target[9], std::vector<int32_t>& angles)
{
    angles.clear();
    if (!trig.usable())
        return;
    const int32_t n = trig.n;
    const double scale = double(n);
    for (int32_t b = 0; b < n; ++b) {
        const int64_t sb = trig.sinAt(b);
        const int64_t cb = trig.cosAt(b);
        if (!sameHalfword((-sb) >> trig.shift, target[7]))
            continue;
        for (int32_t a = 0; a < n; ++a) {
            const int64_t sa = trig.sinAt(a);
            const int64_t ca = trig.cosAt(a);
            if (!sameHalfword(product(cb, sa) >> (2 * trig.shift), target[1]) ||
                !sameHalfword(product(cb, ca) >> (2 * trig.shift), target[4]))
                continue;
            const double p = double(ca) / scale;
            const double q = double(cb) / scale;
            const double r = double(sb) * double(sa) / (scale * scale);
            const double turned = std::atan2(q * target[6] + r * target[0] - p * target[2],
                                             r * target[2] + q * target[8] + p * target[0]);
            const int32_t c0 = int32_t(std::lround(turned * scale / kTurn));
            for (int32_t c = c0 - 3; c <= c0 + 3; ++c) {
                int16_t formed[9];
                titleRotation(trig, a, b, c, formed);
                if (std::equal(formed, formed + 9, target)) {
                    angles.push_back(a > n / 2 ? a - n : a);
                    break;
                }
            }
        }
    }
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
}

} // namespace qv
