#include "model/placed_model.h"

#include "model/model_asset.h"

#include <algorithm>
#include <cmath>

namespace qv {

LodChoice pickLod(float size, const float* thresholds, int32_t thresholdCount, float band, int32_t levelCount)
{
    LodChoice choice;
    if (levelCount < 2)
        return choice;
    if (!(size > 0.0f)) {
        choice.level = levelCount - 1;
        return choice;
    }
    int32_t above = 0;
    while (above < thresholdCount && thresholds[above] > size)
        ++above;
    choice.level = std::min(above, levelCount - 1);
    if (thresholdCount == 0 || !(band > 0.0f))
        return choice;
    for (int32_t j = 0; j + 1 < levelCount && j < thresholdCount; ++j) {
        const float lo = thresholds[j] / (1.0f + band);
        const float hi = thresholds[j] * (1.0f + band);
        if (lo < size && size < hi) {
            const float h = (std::log(hi) - std::log(size)) / (std::log(hi) - std::log(lo));
            choice.level = j;
            choice.next = j + 1;
            choice.weight = h * h * (3.0f - 2.0f * h);
            break;
        }
    }
    return choice;
}

void PlacedModel::bounds(double centre[3], double& radius) const
{
    for (int i = 0; i < 3; ++i)
        centre[i] = position[i];
    radius = 0;
    if (!asset)
        return;
    double half = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const double middle = 0.5 * (double(asset->boundsMin[axis]) + asset->boundsMax[axis]);
        const double extent = 0.5 * (double(asset->boundsMax[axis]) - asset->boundsMin[axis]);
        half += extent * extent;
        for (int i = 0; i < 3; ++i)
            centre[i] += middle * rotation[axis * 3 + i];
    }
    const double scale = std::sqrt(double(rotation[0]) * rotation[0] + double(rotation[1]) * rotation[1] +
                                   double(rotation[2]) * rotation[2]);
    radius = std::sqrt(half) * scale;
}

void PlacedModel::fitLod(const AircraftDescription& description, const LodCamera& camera, float s, float d)
{
    double centre[3];
    double radius = 0;
    bounds(centre, radius);
    double depth = 0;
    for (int i = 0; i < 3; ++i)
        depth += (centre[i] - camera.position[i]) * camera.forward[i];
    float size = 0.0f;
    if (depth > 1e-6 && s > 0.0f)
        size = float(radius * 2.0 * s / depth / d);
    const int32_t count = std::clamp(description.lodCount, 0, 7);
    const LodChoice choice = pickLod(size, description.lodThresholds, count, description.lodBand,
                                     asset ? asset->levelCount : 1);
    lod = choice.level;
    lodNext = choice.next;
    lodBlend = choice.weight;
}

float AircraftDescription::effectiveUnitsPerMetre(double frameMetresPerUnit) const
{
    if (unitsPerMetre > 0.0f)
        return unitsPerMetre;
    if (frameMetresPerUnit > 0)
        return float(1.0 / frameMetresPerUnit);
    return 0.0f;
}

bool PlacedModel::nodeMatrix(const std::string& node, std::array<double, 16>& out) const
{
    if (!asset)
        return false;
    const int32_t index = asset->findNode(node);
    if (index < 0)
        return false;
    if (nodeMatrices.size() == asset->nodes.size() * 16) {
        std::copy_n(nodeMatrices.begin() + size_t(index) * 16, 16, out.begin());
        return true;
    }
    out = asset->nodeWorldMatrices()[size_t(index)];
    return true;
}

} // namespace qv
