#pragma once

// The present watchdog's words: what the presents' report appends to its line when the
// device was lost or the swap chain's waits kept running out.

#include <string>

namespace qv {

class PresentState;

// "; the device lost at present N (...)" and then "; N time(s) three seconds of waits ...";
// empty when neither happened.
std::string presentWatchdogText(const PresentState& state);

} // namespace qv
