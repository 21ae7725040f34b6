#pragma once
// The world's lamp streaks and flares as the streak collector takes them, untextured quads
// whose light adds to the picture, and the title's effect primitives with their atlas.

#include "render/model_pass/trail_records.h"

#include <span>
#include <vector>

namespace qv {

struct EffectDraw;
struct StreakWorldQuad;

// A lamp's streaks and flares add their light.
constexpr uint8_t kLampStreakBlend = 2;

// Appends one streak a quad, its size and drawing constants as the three law values.
void addWorldStreaks(std::span<const StreakWorldQuad> quads, std::vector<Streak>& streaks);

// Appends the streaks of one view: its lamp streaks and flares as above, then one streak a
// valid effect primitive of the title's, under the plain depth test, textured from an atlas
// of the given size when its texels are in it (none: every one untextured).
void addViewStreaks(std::span<const StreakWorldQuad> quads, std::span<const EffectDraw> draws, uint32_t atlasWidth,
                    uint32_t atlasHeight, std::vector<Streak>& streaks);

} // namespace qv
