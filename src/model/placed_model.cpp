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
    // An empty box: a model without pieces reaches everywhere rather than nowhere.
    double low[3] = {1e30, 1e30, 1e30}, high[3] = {-1e30, -1e30, -1e30};
    if (asset && !asset->pieces.empty()) {
        const size_t count = asset->nodes.size();
        const bool posed = nodePoses.size() == count * 16;
        std::vector<std::array<double, 16>> rest;
        if (!posed)
            rest = asset->nodeWorldMatrices();
        for (const ModelAsset::Piece& piece : asset->pieces) {
            if (piece.node < 0 || size_t(piece.node) >= count)
                continue;
            double m[16];
            for (size_t k = 0; k < 16; ++k)
                m[k] = posed ? double(nodePoses[size_t(piece.node) * 16 + k]) : rest[size_t(piece.node)][k];
            for (int corner = 0; corner < 8; ++corner) {
                const double p[3] = {(corner & 1) ? piece.boxMax[0] : piece.boxMin[0],
                                     (corner & 2) ? piece.boxMax[1] : piece.boxMin[1],
                                     (corner & 4) ? piece.boxMax[2] : piece.boxMin[2]};
                for (int r = 0; r < 3; ++r) {
                    const double v = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
                    low[r] = std::min(low[r], v);
                    high[r] = std::max(high[r], v);
                }
            }
        }
    }
    const double s = unitsPerMetre;
    double half = 0;
    for (int i = 0; i < 3; ++i)
        centre[i] = position[i];
    for (int axis = 0; axis < 3; ++axis) {
        const double middle = 0.5 * (low[axis] + high[axis]);
        const double extent = 0.5 * (high[axis] - low[axis]);
        half += extent * extent;
        for (int i = 0; i < 3; ++i)
            centre[i] += s * middle * rotation[axis * 3 + i];
    }
    radius = s * std::sqrt(half);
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
    if (nodePoses.size() == asset->nodes.size() * 16) {
        std::copy_n(nodePoses.begin() + size_t(index) * 16, 16, out.begin());
        return true;
    }
    out = asset->nodeWorldMatrices()[size_t(index)];
    return true;
}

} // namespace qv
