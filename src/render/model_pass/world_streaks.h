#pragma once
// The world's lamp streaks and flares as the streak collector takes them: untextured quads
// whose light adds to the picture.

#include "render/model_pass/trail_records.h"

#include <span>
#include <vector>

namespace qv {

struct StreakWorldQuad;

// A lamp's streaks and flares add their light.
constexpr uint8_t kLampStreakBlend = 2;

// Appends one streak a quad, its size and drawing constants as the three law values.
void addWorldStreaks(std::span<const StreakWorldQuad> quads, std::vector<Streak>& streaks);

} // namespace qv
