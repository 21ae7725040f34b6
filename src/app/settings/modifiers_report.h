#pragma once

// The text of the `modifiers` debug command: which of the title profile's modifiers are in
// force and what the settings say, each one's params, and what the module's editor has done.

#include "core/title_profile.h"

#include <string>
#include <vector>

namespace qv {

class GameEdit;
class GraphicsSettings;
class ProfileOperands;

// The params' current values come from the operand table; with none, every value is "?".
std::string modifiersReport(const GameEdit& edit, const std::vector<TitleProfile::Modifier>& modifiers,
                            const GraphicsSettings& settings, const ProfileOperands* operands, bool hasModule);

} // namespace qv
