#include "render/capture/capture_records.h"

#include <algorithm>

namespace qv {

DepthCue DepthCueHistory::settle() const
{
    const int slot = settleSlot();
    return slot < 0 ? DepthCue{} : setups[slot];
}

int DepthCueHistory::settleSlot() const
{
    uint64_t total = 0;
    for (const DepthCue& setup : setups)
        total += setup.uses;
    int best = -1;
    for (int i = 0; i < 16; ++i) {
        const DepthCue& setup = setups[i];
        const bool qualifies = setup.uses > 0 && setup.agree > setup.against && setup.agree * 16 > total;
        if (qualifies && (best < 0 || setup.agree > setups[best].agree))
            best = i;
    }
    return best;
}

bool DepthCueHistory::matchesFarColour(const CaptureCue& cue) const
{
    const DepthCue settled = settle();
    if (settled.uses == 0)
        return true;
    return std::equal(settled.farColour, settled.farColour + 3, cue.farColour);
}

int32_t DepthCueHistory::rampCount() const
{
    return int32_t(std::count_if(std::begin(setups), std::end(setups), [](const DepthCue& s) { return s.uses != 0; }));
}

} // namespace qv
