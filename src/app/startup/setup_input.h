#pragma once

// The host's input wired to what start-up's setup holds for the run.

#include "app/input/player_input.h"

namespace qv {

class HostSetup;

// The parts of the setup the host's input reads and fills; the setup outlives the input.
InputHost setupInput(HostSetup& setup);

} // namespace qv
