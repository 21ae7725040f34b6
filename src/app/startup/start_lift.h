#pragma once

// Start-up's choice of the lifted code for the booted disc: the lifted program that
// serves its serial, the comparison of its code with the disc's, and the lifted function
// at the entry point.

#include <string>

namespace qv {

class System;
class TitleModules;

namespace rec {
class Runtime;
}

// Why start-up cannot go on: the screen's caption and text.
struct StartFailure {
    std::string caption;
    std::string text;
};

// Selects in the runtime and checks the lift for the disc in the machine, printing what
// it finds; false with the failure to show.
bool takeLiftForDisc(rec::Runtime& runtime, const TitleModules& titles, System& machine, const std::string& imageText,
                     StartFailure& failure);

} // namespace qv
