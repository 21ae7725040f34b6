#pragma once

// The pacer's log of presents: it presents through the renderer, reads the renderer's
// statistics back and hands each present on to the performance record.

#include "app/pace_record.h"
#include "render/present_types.h"

namespace qv {

class IRenderer;

class PresentLog {
public:
    PaceRecord* record = nullptr;
    PresentStats lastStats; // the statistics last seen
    // The performance record's counts from the display's own count of presents.
    uint64_t seenShown = 0;  // presents it showed as shown
    uint64_t heldLonger = 0; // presents held longer than their sync interval asked

    // Presents with the ask and reads the statistics back; the line is passed on as it is.
    PresentStats writePresent(IRenderer& renderer, const PresentAsk& ask, const PresentLine& line);
    void writeSync(const PresentStats& stats);
};

} // namespace qv
