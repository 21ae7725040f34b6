#pragma once
// The engine's own sky, as the title's sun law asks it to glow around the sun: when it is in
// force and has its dome, each glow asked of it is the glow its next drawing takes.

#include "render/sun/sun_law_check.h"

#include <cstdint>

namespace qv {

class EngineSky final : public SunGlowSky {
public:
    // Set by the frame builder each frame.
    bool enabled = false;
    bool hasDome = false;

    // Levels of 0 or more take the glow and count it while the sky is enabled with its dome;
    // anything else changes nothing.
    void setGlow(int levels) override;

    int glowLevels() const { return glowLevels_; }
    uint64_t glowsTaken() const { return glowsTaken_; }

private:
    int glowLevels_ = -1; // none asked yet
    uint64_t glowsTaken_ = 0;
};

} // namespace qv
