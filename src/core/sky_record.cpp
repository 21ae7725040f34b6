#include "core/sky_record.h"

#include "base/fnv64.h"

#include <algorithm>
#include <cmath>

namespace qv {

uint64_t SkyRecord::hashOf(const SkyRecord& sky)
{
    Fnv64 h;
    h.bytes(sky.zenith, 3);
    h.bytes(sky.ground, 3);
    h.byte(sky.hasGround);
    for (float f : sky.glow)
        h.f32(f);
    h.f32(sky.sunAt[0]);
    h.f32(sky.sunAt[1]);
    h.byte(sky.sunDrawn);
    h.f32(sky.metresPerUnit);
    for (const Layer& layer : sky.layers) {
        h.f32(layer.height);
        h.f32(layer.distance);
        h.f32(layer.radius);
        h.bytes(layer.towardSun, 3);
        h.bytes(layer.awayFromSun, 3);
        h.byte(layer.turns);
        h.byte(layer.glows);
    }
    for (const ZenithSample& sample : sky.zenithAt) {
        h.f32(sample.height);
        h.bytes(sample.colour, 3);
    }
    for (const HazeSample& sample : sky.hazeAt) {
        h.f32(sample.distance);
        h.f32(sample.opacity);
        h.f32(sample.weight);
    }
    if (sky.shape == Shape::dome) {
        h.byte(1);
        h.f32(sky.domeFade);
        for (const DomeCorner& corner : sky.domeCorners) {
            for (float f : corner.direction)
                h.f32(f);
            h.bytes(corner.colour, 3);
        }
    }
    return h.value;
}

namespace {

// A dome vertex in the camera's frame, its colour still in floats.
struct ViewCorner {
    float at[3] = {};
    float colour[3] = {};
};

constexpr float kNear = 0.001f;

} // namespace

void SkyRecord::projectDome(const SkyRecord& record, const float rotation[9], const DomeLens& lens,
                            std::vector<ColouredVertex>& out)
{
    out.clear();
    if (!lens.present || !(lens.h > 0.0f) || record.domeCorners.size() < 3)
        return;
    const float keep = 1.0f - record.domeFade;
    for (size_t t = 0; t + 3 <= record.domeCorners.size(); t += 3) {
        ViewCorner corners[3];
        for (int k = 0; k < 3; ++k) {
            const DomeCorner& c = record.domeCorners[t + size_t(k)];
            for (int row = 0; row < 3; ++row)
                corners[k].at[row] = rotation[row * 3] * c.direction[0] + rotation[row * 3 + 1] * c.direction[1] +
                                     rotation[row * 3 + 2] * c.direction[2];
            for (int ch = 0; ch < 3; ++ch)
                corners[k].colour[ch] = float(c.colour[ch]);
        }
        // Cut at the near plane: a triangle keeps at most four corners.
        ViewCorner kept[4];
        int count = 0;
        for (int k = 0; k < 3; ++k) {
            const ViewCorner& a = corners[k];
            const ViewCorner& b = corners[(k + 1) % 3];
            const bool aFront = a.at[2] >= kNear, bFront = b.at[2] >= kNear;
            if (aFront)
                kept[count++] = a;
            if (aFront != bFront) {
                const float f = (kNear - a.at[2]) / (b.at[2] - a.at[2]);
                ViewCorner& c = kept[count++];
                for (int i = 0; i < 3; ++i) {
                    c.at[i] = a.at[i] + (b.at[i] - a.at[i]) * f;
                    c.colour[i] = a.colour[i] + (b.colour[i] - a.colour[i]) * f;
                }
            }
        }
        if (count < 3)
            continue;
        ColouredVertex screen[4];
        for (int k = 0; k < count; ++k) {
            const ViewCorner& c = kept[k];
            screen[k].x = lens.h * c.at[0] / c.at[2] + lens.centre[0];
            screen[k].y = lens.h * lens.yStretch * c.at[1] / c.at[2] + lens.centre[1];
            uint8_t* channels[3] = {&screen[k].red, &screen[k].green, &screen[k].blue};
            for (int ch = 0; ch < 3; ++ch) {
                const float level = std::clamp(std::round(c.colour[ch]), 0.0f, 255.0f);
                // A fade that is not a number leaves the channel dark rather than unconverted.
                const float faded = std::round(level * keep);
                *channels[ch] = uint8_t(faded > 0.0f ? std::min(faded, 255.0f) : 0.0f);
            }
        }
        for (int k = 1; k + 1 < count; ++k) {
            out.push_back(screen[0]);
            out.push_back(screen[k]);
            out.push_back(screen[k + 1]);
        }
    }
}

} // namespace qv
