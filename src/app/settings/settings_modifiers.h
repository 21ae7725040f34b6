#pragma once

// Which of the title profile's modifiers the settings switch on ("modifiers.<name>" keys).

#include <string>
#include <vector>

namespace qv {

class GraphicsSettings;

// The names switched on, in profile order, joined by ","; "none" when none is.
std::string modifiersInForce(const std::vector<std::string>& names, const GraphicsSettings& settings);

// The "modifiers." keys of the settings that name no modifier of the profile.
std::vector<std::string> strayModifierKeys(const std::vector<std::string>& names, const GraphicsSettings& settings);

} // namespace qv
