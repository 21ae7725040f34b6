#include "render/capture/capture_records.h"

#include <algorithm>

namespace qv {

DepthCue DepthCueHistory::settle() const
{
    uint64_t total = 0;
    for (const DepthCue& setup : setups)
        total += setup.uses;
    const DepthCue* best = nullptr;
    for (const DepthCue& setup : setups) {
        const bool qualifies = setup.uses > 0 && setup.agree > setup.against && setup.agree * 16 > total;
        if (qualifies && (!best || setup.agree > best->agree))
            best = &setup;
    }
    return best ? *best : DepthCue{};
}

bool DepthCueHistory::matchesFarColour(const CaptureCue& cue) const
{
    const DepthCue settled = settle();
    if (settled.uses == 0)
        return true;
    return std::equal(settled.farColour, settled.farColour + 3, cue.farColour);
}

} // namespace qv
