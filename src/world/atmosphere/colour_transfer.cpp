#include "world/atmosphere/colour_transfer.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kInset[9] = {0.842479f,  0.0784336f, 0.0792237f, 0.0423282f, 0.878469f,
                             0.0791661f, 0.0423757f, 0.0784336f, 0.879143f};
constexpr float kOutset[9] = {1.196879f,   -0.0980209f, -0.0990297f, -0.0528969f, 1.1519031f,
                              -0.0989612f, -0.0529716f, -0.0980435f, 1.1510737f};

float contrastCurve(float x)
{
    return ((((((15.5f * x - 40.14f) * x + 31.96f) * x - 6.868f) * x + 0.4298f) * x + 0.1191f) * x) - 0.00232f;
}

Rgb times(const float m[9], const Rgb& c)
{
    return {m[0] * c[0] + m[1] * c[1] + m[2] * c[2], m[3] * c[0] + m[4] * c[1] + m[5] * c[2],
            m[6] * c[0] + m[7] * c[1] + m[8] * c[2]};
}

float luminance(const Rgb& c)
{
    return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
}

} // namespace

float contrastCurveInverse(float s)
{
    float low = 0.0f;
    float high = 1.0f;
    for (int i = 0; i < 24; ++i) {
        const float mid = 0.5f * (low + high);
        if (s > contrastCurve(mid))
            low = mid;
        else
            high = mid;
    }
    return 0.5f * (low + high);
}

bool clipToGamut(Rgb& colour)
{
    const float m = std::min({colour[0], colour[1], colour[2]});
    if (m >= 0.0f)
        return true;
    const float l = luminance(colour);
    for (float& c : colour)
        c = l > 0.0f ? std::max(l + (c - l) * l / (l - m), 0.0f) : std::max(c, 0.0f);
    return false;
}

bool colourTransfer(int curve, const Rgb& display, Rgb& linear)
{
    if (curve == 3) {
        Rgb c;
        for (int i = 0; i < 3; ++i)
            c[size_t(i)] = std::pow(std::clamp(display[size_t(i)], 0.0f, 1.0f), 2.2f);
        const float p = std::max({c[0], c[1], c[2]});
        if (p >= 0.76f) {
            const float d = 0.24f;
            const float peak = d * d / std::max(1.0f - p, 1e-6f) - d + 0.76f;
            const float g = 1.0f - 1.0f / (0.15f * (peak - p) + 1.0f);
            for (float& v : c)
                v = (v - g * p) / std::max(1.0f - g, 1e-6f) * (peak / std::max(p, 1e-6f));
        }
        const float m = std::min({c[0], c[1], c[2]});
        const float x = m < 0.0f ? m : m < 0.04f ? std::sqrt(m / 6.25f) : m + 0.04f;
        for (float& v : c)
            v += x - m;
        linear = c;
    } else {
        Rgb c = times(kInset, display);
        if (curve == 2) {
            const float l = luminance(c);
            for (float& v : c)
                v = std::pow(std::max(l + (v - l) / 1.4f, 0.0f), 1.0f / 1.35f);
        }
        for (float& v : c) {
            const float s = std::clamp(v, -0.00232f, 0.9985797f);
            v = std::exp2(contrastCurveInverse(s) * 16.5f - 12.47393f);
        }
        linear = times(kOutset, c);
    }
    return clipToGamut(linear);
}

} // namespace qv
