#include "render/sun/sun_sprite_table.h"

#include "render/pictures/sprite_profile.h"

#include <algorithm>

namespace qv {
namespace {

constexpr size_t kRow = SunSpriteFit::levelCount;

// The outline of one angle at the position g, between the outline positions.
float outlineAt(const SunSpriteFit& fit, int count, int angle, float g)
{
    if (count == 0)
        return 1.0f;
    const auto& positions = fit.outlinePositions;
    if (g <= positions[0])
        return fit.outlineValues[0][angle];
    if (g >= positions[count - 1])
        return fit.outlineValues[count - 1][angle];
    int k = 0;
    while (k + 2 < count && g >= positions[k + 1])
        ++k;
    const float span = std::max(positions[k + 1] - positions[k], 1e-4f);
    const float t = std::clamp((g - positions[k]) / span, 0.0f, 1.0f);
    const float a = fit.outlineValues[k][angle];
    return a + (fit.outlineValues[k + 1][angle] - a) * t;
}

} // namespace

SunSpriteFit sunSpriteFitOf(const SpriteProfile& profile)
{
    static_assert(kProfileRings == SunSpriteFit::levelCount && kProfileOutlines == SunSpriteFit::maxOutlines &&
                  kOutlineDirections == SunSpriteFit::angles);
    SunSpriteFit fit;
    for (size_t i = 0; i < fit.levels.size(); ++i) {
        const ProfileRing& ring = profile.rings[i];
        fit.levels[i] = {ring.r, ring.g, ring.b, ring.coverage};
        fit.weights[i] = ring.coverage;
    }
    fit.radius = profile.radiusScale;
    fit.outlineCount = std::min<uint8_t>(profile.outlineCount, uint8_t(SunSpriteFit::maxOutlines));
    fit.outlines = fit.outlineCount > 0;
    fit.outlinePositions = profile.outlineRadii;
    fit.outlineValues = profile.outlineShapes;
    return fit;
}

size_t packSunSpriteTable(const SunSpriteFit& fit, bool scaled, std::vector<Float4>& rows)
{
    const int count = std::min<int>(fit.outlineCount, SunSpriteFit::maxOutlines);
    const size_t rowCount = scaled || !fit.outlines || count == 0 ? 1 : 1 + SunSpriteFit::angles;
    rows.assign(kRow * rowCount, Float4{});
    for (size_t i = 0; i < kRow; ++i) {
        Float4 entry = fit.levels[i];
        if (scaled) {
            for (int c = 0; c < 3; ++c)
                entry[c] *= fit.weights[i];
            entry[3] = fit.weights[i];
        }
        rows[i] = entry;
    }
    if (rowCount == 1)
        return rowCount;
    for (int angle = 0; angle < SunSpriteFit::angles; ++angle) {
        for (size_t j = 0; j < kRow; ++j) {
            const float g = fit.radius > 1e-9f ? float(j) / (47.0f * fit.radius) : 0.0f;
            rows[(angle + 1) * kRow + j] = {outlineAt(fit, count, angle, g), 0.0f, 0.0f, 1.0f};
        }
    }
    return rowCount;
}

} // namespace qv
