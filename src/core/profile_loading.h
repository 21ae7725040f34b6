#pragma once
// Start-up's reading of the title profile: the module that claims the disc, the profile's
// path, the release the module reads from the disc, the read and its count line; then the
// binding of the profile's operand sites to the lift.

#include <string>

#include "core/title_module.h"

namespace qv {

struct LiftOperands;
class OperandBinding;
class TitleProfile;

// True when the title may run: the profile was read, or none was asked for by name
// (profilePath empty) and the default one cannot be opened. module is the one that claims
// the serial, or null; readDisc may be null.
bool loadTitleProfile(TitleProfile& profile, TitleModule* module, const std::string& serial,
                      const std::string& profilePath, const DiscFileReader* readDisc, std::string* error);

// Binds and writes the slots once when the profile names sites or the lift has built-in
// ones, printing the binding's report; false when there was nothing to bind.
bool bindProfileOperands(const TitleProfile& profile, const LiftOperands& lift, OperandBinding& binding);

} // namespace qv
