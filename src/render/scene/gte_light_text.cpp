#include "render/scene/gte_light_text.h"

#include "base/format_text.h"
#include "render/scene/gte_light_tally.h"

#include <algorithm>

namespace qv {

void describeGteLighting(const GteLightTally& tally, bool litByGte, GteTint& tint, std::string& out)
{
    if (tally.another == 0) {
        out = strprintf("none (of its %u corners, %u the air's, none another ramp's)", tally.corners, tally.air);
        return;
    }
    float toward[3];
    for (int c = 0; c < 3; ++c)
        toward[c] = std::clamp(float(tally.farColour[c]) / 16.0f / 255.0f, 0.0f, 1.0f);
    const float factor = std::clamp(float(tally.ir0) / 4096.0f, 0.0f, 1.0f);
    const char* note;
    if (litByGte || tally.corners < 2 * tally.another) {
        tint.taken = true;
        std::copy(toward, toward + 3, tint.colour);
        tint.amount = factor;
        note = litByGte ? "lit by the GTE, its baked part's" : "most of them";
    } else {
        note = tint.taken ? "most of them" : "the rest keep their baked colour";
    }
    out = formatCut(240, "%s %.3f %.3f %.3f by %.3f, %u of its %u corners (%s)",
                    tint.taken ? "toward" : "none - too few: toward", toward[0], toward[1], toward[2], factor,
                    tally.another, tally.corners, note);
}

} // namespace qv
