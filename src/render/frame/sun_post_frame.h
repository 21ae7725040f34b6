#pragma once

// What the advanced sun's post chain reads of the frame on display, the same for both
// Direct3D backends: the sun body of the frame that drew the displayed picture, the sun as
// shown there, the rectangle of video memory the display shows, and the bloom chain's base.

#include "render/sky/bloom_levels.h"

#include <array>
#include <cstdint>

namespace qv {

class SceneResolve;
struct LedgerRect;
struct SunBodyRecord;
struct SunLight;

// The sun body kept with the picture on display when it was drawn inside the displayed
// rows; an empty record, never written, otherwise.
const SunBodyRecord& displayedSunBody(const SceneResolve& scene, const LedgerRect& display);

// The scene's sun (the stage's own, else the body last held) placed where the record's body
// was drawn.
SunLight shownSun(const SceneResolve& scene, const SunBodyRecord& record);

// The display's rectangle in video-memory pixels (x, y, width, height): the source area of
// the frame picture the display shows, else the display itself.
std::array<float, 4> shownSourceRect(const SceneResolve& scene, const LedgerRect& display);

// The bloom chain's level 0: half the shown picture on each side (at least 4). The shown
// picture is the frame's own picture when it has one, else the frame picture on display,
// else the display at the internal scale.
BloomSize bloomBase(const SceneResolve& scene, const LedgerRect& display, uint32_t scale);

} // namespace qv
