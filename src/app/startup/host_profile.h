#pragma once

// The parts of the title profile that the host setup reads: whether the title describes its
// world, the stage folders it opens the advanced mode in, the world-view conditions, the
// operand sites the aspect rescales, and the modifiers. The profile load fills them.

#include "core/title_profile.h"

#include <string>
#include <vector>

namespace qv {

struct HostProfile {
    bool describesWorld = false;
    bool hasAdvancedStages = false;          // the profile has an `advanced_stages` line
    std::vector<std::string> advancedStages; // the stage folder names it lists
    // Hold while the title shows its world view; null when the profile has none.
    const MemPredicate* worldView = nullptr;
    // The profile's params and operand sites; null when it has none.
    ProfileOperands* operands = nullptr;
    double appliedAspect = 1.0;
    std::vector<TitleProfile::Modifier> modifiers; // in profile order
    // What the renderers are given: the anchor rules and the count of pictures of earlier
    // frames the title's sprites read.
    std::vector<TitleProfile::AnchorRule> anchorRules;
    uint32_t feedbackPictures = 0;
};

} // namespace qv
