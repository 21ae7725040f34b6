#pragma once

// The window's icon, drawn in code: the title's Q, a gold ring with a tail on a dark disc.

#include "platform/surface.h"

namespace qv::plat {

// 32 by 32 pixels; what lies outside the disc is transparent.
Surface windowIcon();

} // namespace qv::plat
