#include "render/reports/haze_report.h"

#include "base/format_text.h"
#include "render/sky/fog.h"
#include "render/sky/haze_text.h"
#include "world/render_settings/renderer_options.h"

namespace qv {

std::string hazeReport(const FogBand& band, bool backdrop)
{
    const DepthCue& cue = band.cue;
    // The band keeps no label of its ramp and no count of frames since its cue, so only the
    // game's own ramp or the absent cue are said.
    std::string cueText = "no depth cue has been seen, so no distance to measure against";
    if (cue.uses != 0) {
        std::string ramps;
        if (band.cueRecords > 1 || band.cueOverflow)
            ramps = formatCut(96, ", %u ramps that frame%s, this one over %.0f%% of the cues", band.cueRecords,
                              band.cueOverflow ? " and more than the record holds" : "", band.cueShare * 100.0);
        cueText = formatCut(320,
                            "the game's own ramp: clear to %u, complete at %u, far colour %.0f,%.0f,%.0f (DQA %d DQB "
                            "%d H %u%s%s)",
                            unsigned(cue.depthAt(0)), unsigned(cue.depthAt(4096)),
                            double(float(cue.farColour[0]) * 0.0625f), double(float(cue.farColour[1]) * 0.0625f),
                            double(float(cue.farColour[2]) * 0.0625f), cue.dqa, cue.dqb, cue.h, "", ramps.c_str());
    }
    const bool on = band.options && band.options->fog;
    std::string haze = "off: the picture is whatever the game's own fog left";
    if (on) {
        const std::array<float, 3> colour = band.colour();
        haze = describeHaze(band, colour.data(), backdrop);
    }
    return formatCut(1280,
                     "  atmosphere: %s%s - %s\n    %s; %u of the last frame's %u 3D batches hazed (%llu over the run), "
                     "%llu frames with a ramp\n",
                     on ? "on" : "off", on && !band.applies() ? " (nothing to apply: no far distance)" : "",
                     cueText.c_str(), haze.c_str(), band.lastFrameHazed, band.lastFrameBatches,
                     (unsigned long long)band.batchesHazed, (unsigned long long)band.framesWithCue);
}

} // namespace qv
