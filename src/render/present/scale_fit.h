#pragma once

// The internal scale that fits the device: when the settings leave the scale to the
// window, drawing starts at 1x and the frame time measured at each scale decides the
// next. A scale is tried one step up while the frame it would take (the measured one grown
// by the pixels) stays inside the share of a game frame a picture may take, and the scale
// steps down to the largest that fits as soon as a measured frame is over it; once it has
// stepped down it climbs no more. The window's own scale is the ceiling, and a scale the
// user gave is kept as given.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class ScaleFit {
public:
    // The time a picture may take of a game frame at 60 a second, leaving room for noise.
    static constexpr double kBudgetMs = 12.5;
    // Frames left unmeasured after a change of scale (its targets and pipelines are made
    // then), and frames measured before a choice.
    static constexpr uint32_t kSettleFrames = 4;
    static constexpr uint32_t kMeasuredFrames = 15;

    // The scale to draw at: `asked` as given when the user gave it, else the fitted one at
    // most `asked` (the window's scale).
    uint32_t scaleFor(uint32_t asked, bool leftToWindow);
    // One frame's time at the scale last returned: the longer of the host's, from the frame
    // taken to its present, and the device's on its passes (the device draws behind the
    // host, so the host's alone misses what the device takes).
    void measured(double frameMs);
    // The sentence of the last choice, taken once; empty when none was made since.
    std::string takeNote();

    uint32_t current() const { return current_; }

private:
    void choose(double medianMs);
    void moveTo(uint32_t scale);

    bool fitting_ = false;
    bool settled_ = false;
    uint32_t current_ = 1;
    uint32_t ceiling_ = 1;
    uint32_t skip_ = kSettleFrames;
    std::vector<double> frames_;
    std::string note_;
};

} // namespace qv
