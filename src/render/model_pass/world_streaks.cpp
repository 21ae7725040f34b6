#include "render/model_pass/world_streaks.h"

#include "world/stage/stage_frame.h"

#include <algorithm>

namespace qv {

void addWorldStreaks(std::span<const StreakWorldQuad> quads, std::vector<Streak>& streaks)
{
    for (const StreakWorldQuad& quad : quads) {
        Streak streak;
        for (size_t c = 0; c < 4; ++c)
            for (size_t k = 0; k < 3; ++k) {
                streak.corners[c][k] = quad.corners[c][k];
                streak.colours[c][k] = quad.colours[c][k];
            }
        streak.law = {quad.size, quad.one, quad.range};
        streak.blend = kLampStreakBlend;
        streaks.push_back(streak);
    }
}

void addViewStreaks(std::span<const StreakWorldQuad> quads, std::span<const EffectDraw> draws, uint32_t atlasWidth,
                    uint32_t atlasHeight, std::vector<Streak>& streaks)
{
    addWorldStreaks(quads, streaks);
    const bool atlas = atlasWidth > 0 && atlasHeight > 0;
    for (const EffectDraw& draw : draws) {
        if (!draw.valid)
            continue;
        Streak streak;
        for (size_t c = 0; c < 4; ++c) {
            for (size_t k = 0; k < 3; ++k) {
                streak.corners[c][k] = draw.corners[c][k];
                streak.colours[c][k] = draw.colours[c][k];
            }
            if (atlas)
                streak.uv[c] = {draw.atlas[c][0] / float(atlasWidth), draw.atlas[c][1] / float(atlasHeight)};
        }
        // Its own distance is its depth.
        streak.law = {0.0f, 1.0f, 0.0f};
        streak.blend = std::min<uint8_t>(draw.blend, 4);
        streak.flagR = atlas && draw.inAtlas;
        streak.flagU = streak.flagR && draw.raw;
        streaks.push_back(streak);
    }
}

} // namespace qv
