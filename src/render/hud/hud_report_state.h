#pragma once

// What the HUD report reads beside the HUD stage's drawing state: the caption bands of the
// title's picture and what each holds, the caption on the picture on display, whether the HUD
// state is read from the title's memory, where the picture on display lies, and why there is
// no state.

#include <cstdint>
#include <string>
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
    bool readingOn = false;    // the HUD state is read from the title's memory
    int32_t displayX = 0;      // where the picture on display lies
    int32_t displayY = 0;
    std::string whyNoState;
};

} // namespace qv
