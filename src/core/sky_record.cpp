#include "core/sky_record.h"

#include "base/fnv64.h"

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

} // namespace qv
