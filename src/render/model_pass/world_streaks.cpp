#include "render/model_pass/world_streaks.h"

#include "render/stage/stage_frame.h"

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

} // namespace qv
