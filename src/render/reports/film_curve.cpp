#include "render/reports/film_curve.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

using Colour = std::array<float, 3>;

Colour times(const float rows[3][3], const Colour& c)
{
    Colour out{};
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = rows[i][0] * c[0] + rows[i][1] * c[1] + rows[i][2] * c[2];
    return out;
}

Colour neutral(Colour c)
{
    const float x = std::min({c[0], c[1], c[2]});
    const float offset = x < 0.08f ? x - 6.25f * x * x : 0.04f;
    for (float& v : c)
        v -= offset;
    const float peak = std::max({c[0], c[1], c[2]});
    if (peak >= 0.76f) {
        const float newPeak = 1.0f - 0.0576f / (peak + 0.24f - 0.76f);
        for (float& v : c)
            v *= newPeak / peak;
        const float g = 1.0f - 1.0f / (0.15f * (peak - newPeak) + 1.0f);
        for (float& v : c)
            v = v * (1.0f - g) + newPeak * g;
    }
    for (float& v : c)
        v = std::pow(std::clamp(v, 0.0f, 1.0f), 0.45454544f);
    return c;
}

Colour agx(const Colour& colour, bool punchy)
{
    static const float kInset[3][3] = {{0.842479f, 0.0784336f, 0.0792237f},
                                       {0.0423282f, 0.878469f, 0.0791661f},
                                       {0.0423757f, 0.0784336f, 0.879143f}};
    static const float kOutset[3][3] = {{1.196879f, -0.09802088f, -0.09902974f},
                                        {-0.052896854f, 1.1519032f, -0.098961174f},
                                        {-0.052971635f, -0.09804345f, 1.1510737f}};
    Colour c = times(kInset, colour);
    for (float& v : c) {
        const float e = std::clamp(std::log2(std::max(v, 1e-10f)), -12.47393f, 4.026069f);
        const float n = (e + 12.47393f) / 16.5f;
        const float n2 = n * n, n3 = n2 * n, n4 = n2 * n2, n5 = n4 * n, n6 = n3 * n3;
        v = 15.5f * n6 - 40.14f * n5 + 31.96f * n4 - 6.868f * n3 + 0.4298f * n2 + 0.1191f * n - 0.00232f;
    }
    if (punchy) {
        for (float& v : c)
            v = std::pow(std::max(v, 0.0f), 1.35f);
        const float l = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
        for (float& v : c)
            v = l + 1.4f * (v - l);
    }
    c = times(kOutset, c);
    for (float& v : c)
        v = std::clamp(v, 0.0f, 1.0f);
    return c;
}

} // namespace

std::array<float, 3> filmCurve(int32_t curve, std::array<float, 3> colour)
{
    for (float& v : colour)
        v = std::max(v, 0.0f);
    if (curve == 3)
        return neutral(colour);
    return agx(colour, curve == 2);
}

} // namespace qv
