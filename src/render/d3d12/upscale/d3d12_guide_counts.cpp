#include "render/d3d12/upscale/d3d12_guide_counts.h"

#include "render/image/half_float.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {
namespace {

constexpr float kNoHit = 65000.0f; // the targets clear to 65504, the largest half

uint16_t halfAt(const std::vector<uint8_t>& bytes, size_t index)
{
    uint16_t half = 0;
    std::memcpy(&half, bytes.data() + index * 2, 2);
    return half;
}

bool finiteHalf(uint16_t half)
{
    return ((half >> 10) & 0x1F) != 0x1F;
}

} // namespace

GuideCounts countGuides(const std::vector<uint8_t>& albedo, const std::vector<uint8_t>& normal,
                        const std::vector<uint8_t>& hit)
{
    GuideCounts counts;
    double hitLeast = 1e9, hitGreatest = 0;
    for (size_t i = 0; i < hit.size() / 2; ++i) {
        const float distance = halfToFloat(halfAt(hit, i));
        if (!finiteHalf(halfAt(hit, i)) || !(distance < kNoHit))
            continue;
        ++counts.hits;
        hitLeast = std::min(hitLeast, double(distance));
        hitGreatest = std::max(hitGreatest, double(distance));
    }
    if (counts.hits > 0) {
        counts.hitLeast = hitLeast;
        counts.hitGreatest = hitGreatest;
    }

    double roughLeast = 1e9, roughGreatest = -1e9, albedoLeast = 1e9, albedoGreatest = -1e9;
    const size_t pixels = std::min(normal.size() / 8, albedo.size() / 4);
    uint64_t drawn = 0;
    for (size_t i = 0; i < pixels; ++i) {
        uint16_t halves[4];
        std::memcpy(halves, normal.data() + i * 8, 8);
        if (!std::all_of(std::begin(halves), std::end(halves), finiteHalf)) {
            ++counts.notFinite;
            continue;
        }
        const double x = halfToFloat(halves[0]), y = halfToFloat(halves[1]), z = halfToFloat(halves[2]);
        const double length = std::sqrt(x * x + y * y + z * z);
        if (length == 0.0) {
            ++counts.sky;
            continue;
        }
        if (std::fabs(length - 1.0) < 0.01)
            ++counts.unit;
        else
            ++counts.otherLength;
        ++drawn;
        const double roughness = halfToFloat(halves[3]);
        roughLeast = std::min(roughLeast, roughness);
        roughGreatest = std::max(roughGreatest, roughness);
        const double mean = (double(albedo[i * 4]) + albedo[i * 4 + 1] + albedo[i * 4 + 2]) / 765.0;
        albedoLeast = std::min(albedoLeast, mean);
        albedoGreatest = std::max(albedoGreatest, mean);
    }
    if (drawn > 0) {
        counts.roughnessLeast = roughLeast;
        counts.roughnessGreatest = roughGreatest;
        counts.albedoLeast = albedoLeast;
        counts.albedoGreatest = albedoGreatest;
    }
    return counts;
}

} // namespace qv
