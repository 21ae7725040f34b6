#pragma once

// What the HUD report reads of the title's picture beside the HUD stage's own reads: the
// caption bands of the title's picture and what each holds, and the caption on the picture on
// display.

#include <cstdint>
#include <vector>

namespace qv {

struct HudCaptionBand {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint64_t key = 0; // 0 when the band has no ink
};

struct HudReportState {
    std::vector<HudCaptionBand> bands;
    HudCaptionBand shown;      // the caption on the picture on display; key 0 for none
    uint8_t shownData[8] = {}; // passed on to the title
};

} // namespace qv
