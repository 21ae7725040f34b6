#pragma once

// What the HUD report hands the title to describe: a HUD state read (and the next one the
// drawing moves toward), or the caption on the picture on display.

#include <cstddef>
#include <cstdint>

namespace qv {

struct HudView {
    const char* modeName = "modern"; // "advanced" or "modern"
    bool enginePictures = false;     // modern.hud_pictures names other pictures than "original"
    const uint8_t* record = nullptr; // the HUD read described; null for none
    std::size_t recordSize = 0;
    uint64_t now = 0; // the vsync now
    uint32_t readsOld = 0;
    const uint8_t* next = nullptr; // the read the drawing moves toward, when known
    std::size_t nextSize = 0;
    float fraction = 0.0f;
    // The caption on display, when describing a caption.
    bool caption = false;
    uint64_t captionKey = 0;
    uint16_t band[4] = {}; // x, y, width, height
    uint8_t captionData[8] = {};
};

} // namespace qv
