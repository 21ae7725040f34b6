#pragma once
// Whether the title's world block can be used: a body whose place, axes or speed is not a
// finite number would place a model nowhere and carry the number into every draw of it.

#include "core/world_block.h"

#include <string>

namespace qv {

// Why the block's stores cannot be used, or empty when they can.
std::string unusableStores(const WorldBlock& block);

} // namespace qv
