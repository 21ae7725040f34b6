#pragma once

#include "app/debug/debug_host.h"

namespace qv {

class AudioOut;

// The "audio" debug command: the sound output's describe text.
DebugHost::Command audioCommand(AudioOut& out);

} // namespace qv
