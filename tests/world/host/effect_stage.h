#pragma once
// The title's effect primitives as a stage hands them to the renderers, for their tests: a
// quad in one colour and blend, and a small green atlas a quad may take its texels from.

#include "world/host/prim_atlas.h"
#include "world/stage/stage_frame.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qv::test {

// A quad at depth z, its corners from x0 to x1 and y0 to y1, in one colour and blend.
inline EffectDraw effectQuad(double x0, double x1, double y0, double y1, double z, std::array<float, 3> colour,
                             uint8_t blend)
{
    EffectDraw draw;
    const double corners[4][3] = {{x0, y0, z}, {x1, y0, z}, {x0, y1, z}, {x1, y1, z}};
    for (size_t c = 0; c < 4; ++c)
        for (size_t k = 0; k < 3; ++k) {
            draw.corners[c][k] = corners[c][k];
            draw.colours[c][k] = colour[k];
        }
    draw.blend = blend;
    return draw;
}

// An atlas of two by two green texels, at a version.
inline std::shared_ptr<PrimAtlasImage> greenEffectAtlas(uint64_t version)
{
    auto atlas = std::make_shared<PrimAtlasImage>();
    atlas->width = atlas->height = 2;
    for (int i = 0; i < 4; ++i)
        atlas->texels.insert(atlas->texels.end(), {0, 255, 0, 255});
    atlas->version = version;
    return atlas;
}

// The quad takes its texels from the whole of a two by two atlas.
inline void texelsFromTheWholeAtlas(EffectDraw& draw)
{
    draw.inAtlas = true;
    const float places[4][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
    for (size_t c = 0; c < 4; ++c)
        for (size_t k = 0; k < 2; ++k)
            draw.atlas[c][k] = places[c][k];
}

} // namespace qv::test
