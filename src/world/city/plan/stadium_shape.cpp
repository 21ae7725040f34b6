#include "world/city/plan/stadium_shape.h"

#include "base/lowbias32.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The seed's bits: the seed x 2^24 truncated to 64 bits, of which the low 32 are used. A seed
// out of that range (or NaN) is clamped first, as the conversion is undefined there.
uint32_t seedBits(float seed)
{
    constexpr double kLimit = 9.2e18;
    const double scaled = std::isnan(seed) ? 0.0 : std::clamp(double(seed) * 16777216.0, -kLimit, kLimit);
    return uint32_t(uint64_t(int64_t(scaled)));
}

int32_t row(float draw, float count, int32_t last)
{
    return std::min(int32_t(draw * count), last);
}

constexpr std::array<std::array<float, 3>, 7> kSeatColours = {{{0.14f, 0.24f, 0.58f},
                                                               {0.60f, 0.12f, 0.10f},
                                                               {0.12f, 0.40f, 0.20f},
                                                               {0.82f, 0.42f, 0.08f},
                                                               {0.40f, 0.42f, 0.45f},
                                                               {0.08f, 0.40f, 0.56f},
                                                               {0.72f, 0.64f, 0.12f}}};
constexpr std::array<std::array<float, 3>, 4> kRoofColours = {
    {{0.86f, 0.86f, 0.84f}, {0.66f, 0.68f, 0.72f}, {0.62f, 0.40f, 0.30f}, {0.30f, 0.32f, 0.36f}}};

} // namespace

float stadiumHash01(float seed, uint32_t key)
{
    return float(lowbias32(seedBits(seed) ^ key) & 0xFFFFFFu) / 16777216.0f;
}

StadiumShape stadiumShape(float seed)
{
    const auto u = [seed](uint32_t k) { return stadiumHash01(seed, stadiumDrawKey(k)); };
    StadiumShape s;
    s.hasTrack = u(1) < 0.45f;
    s.tiers = u(2) < 0.7f ? 2 : 1;
    const float roof = u(3);
    s.roofKind = roof < 0.5f ? 0 : roof < 0.8f ? 1 : 2;
    s.facadeKind = row(u(13), 3, 2);
    if (s.hasTrack) {
        s.halfWidth = u(5) * 3 + 50;
        s.halfLength = u(4) * 4 + 91;
        s.exponent = u(6) * 0.4f + 2.3f;
    } else {
        s.halfWidth = u(5) * 3 + 42;
        s.halfLength = u(4) * 3 + 60;
        s.exponent = u(6) * 2 + 4;
    }
    const float slope = u(7) * 0.08f + 0.5f;
    if (s.tiers == 2) {
        const float lower = u(8) * 4 + 24;
        s.lowerTierOffset = lower;
        s.lowerTierHeight = lower * slope + 1.6f;
        const float upper = u(9) * 6 + lower + 24;
        s.upperTierOffset = upper;
        s.upperTierHeight = (u(10) * 0.08f + 0.62f) * (upper - lower - 1) + s.lowerTierHeight + 4.5f;
        s.outerWallOffset = lower + 8;
        s.outerWallHeight = s.lowerTierHeight + 3.5f;
    } else {
        const float upper = u(8) * 6 + 40;
        s.lowerTierOffset = s.upperTierOffset = upper;
        s.lowerTierHeight = s.upperTierHeight = upper * slope + 1.6f;
        const float wall = upper * 0.42f;
        s.outerWallOffset = wall;
        s.outerWallHeight = wall * slope + 1.6f - 1.5f;
    }
    const float back = s.upperTierOffset + 2.5f;
    s.backOffset = back;
    s.facadeBottom = s.upperTierHeight - 3;
    s.backTop = s.upperTierHeight + 1.2f;
    float apron = back + 6.5f;
    if (s.facadeKind == 0)
        apron = std::max(apron, back + 18.5f);
    if (s.roofKind == 2)
        apron = std::max(apron, back + 16);
    s.apronOffset = apron;
    s.apronOuterOffset = apron + 10;
    s.ringRoadOffset = apron + 17;
    s.carParkOffset = apron + 26;
    s.siteOffset = u(14) * 30 + s.carParkOffset + 50;
    s.carShare = u(15) * 0.05f + 0.04f;
    s.seatColour = kSeatColours[size_t(row(u(11), 7, 6))];
    s.roofColour = kRoofColours[size_t(row(u(12), 4, 3))];
    return s;
}

StadiumPoint stadiumOutlinePoint(const StadiumShape& shape, float step, float offset)
{
    const float theta = step * 6.2831855f / 160;
    const float p = 2 / shape.exponent;
    const float c = std::cos(theta), s = std::sin(theta);
    const auto sign = [](float v) { return v < 0 ? -1.0f : 1.0f; };
    return {std::pow(std::fabs(c), p) * sign(c) * (shape.halfLength + offset),
            std::pow(std::fabs(s), p) * sign(s) * (shape.halfWidth + offset)};
}

} // namespace qv
