#pragma once

// The title as the host setup reads it: the title module's operations it calls and the
// parts of the title profile it works on. The profile load fills them; the host setup
// needs nothing else of the title.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class System;

// A widescreen operand site: the value the console's code holds, how the aspect rescales it,
// and the value in force.
struct AspectSite {
    int32_t consoleValue = 0;
    bool multiply = false;
    bool ceiling = false;
    bool divide = false;
    bool skip = false;
    int32_t value = 0;
};

struct TitleFacts {
    bool describesWorld = false;
    bool hasAdvancedStages = false;          // the profile has an `advanced_stages` line
    std::vector<std::string> advancedStages; // the stage folder names it lists
    // Whether the world-view memory conditions hold on the console's RAM; empty when the
    // profile has none.
    std::function<bool(const uint8_t* ram)> worldView;
    bool hasOperandSites = false;
    std::vector<AspectSite> wideSites;
    uint64_t siteChanges = 1;   // the operand writer rewrites the lift's operands when it moves
    bool sitesOff = false;
    double appliedAspect = 1.0;
    std::vector<std::string> modifierNames;  // in profile order
};

class TitleLink {
public:
    virtual ~TitleLink() = default;
    // The stage folder of the title's current world; false when its world has none.
    virtual bool worldStage(System& console, std::string& folder) = 0;
    // The module's own diagnostics (`title help`).
    virtual bool debugCommand(const std::vector<std::string>& words, std::string& reply) = 0;
};

// Rescales the sites for a horizontal stretch `aspect` (1.0 when not above 0), counting a
// change for each site whose value moves; nothing when the profile has no operand sites or
// they are off.
void applyAspectToSites(TitleFacts& title, double aspect);

} // namespace qv
