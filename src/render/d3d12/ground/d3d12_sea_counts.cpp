#include "render/d3d12/ground/d3d12_sea_counts.h"

#include "base/format_text.h"
#include "render/d3d12/ground/d3d12_ground_frame.h"

namespace qv {

void countSeaFrame(SeaReflectionCounts& counts, const GroundFrame& frame)
{
    if (!frame.seaWished || (counts.asked > 0 && counts.frame == frame.frameSerial))
        return;
    counts.frame = frame.frameSerial;
    ++counts.asked;
    counts.tracedNow = frame.sea != nullptr;
    counts.traced += counts.tracedNow ? 1 : 0;
}

std::string seaReflectionsLine(const SeaReflectionCounts& counts)
{
    if (counts.asked == 0)
        return {};
    using ull = unsigned long long;
    return strprintf("  the sea's reflections by ray: %s on frame %llu; %llu of the %llu frames that asked traced the "
                     "world\n",
                     counts.tracedNow ? "traced" : "not traced - no top level with the world, the sea's one probe",
                     ull(counts.frame), ull(counts.traced), ull(counts.asked));
}

} // namespace qv
