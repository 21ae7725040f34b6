#pragma once

// What the HUD report reads of the title's picture beside the HUD stage's own reads: the
// caption bands of the title's picture and what each holds, and the caption on the picture on
// display.

#include "core/caption_band.h"

#include <cstdint>
#include <vector>

namespace qv {

struct HudReportState {
    std::vector<CaptionBand> bands; // the title's, read with its HUD each frame
    CaptionBand shown;              // the caption on the picture on display; key 0 for none
    uint8_t shownData[8] = {};      // passed on to the title
};

} // namespace qv
