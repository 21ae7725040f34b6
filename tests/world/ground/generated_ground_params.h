#pragma once

#include "world/ground/ground_build.h"

#include <string>

namespace qv::test {

// The build settings of the generated ground in `folder`: eight heights and texels a cell,
// and (the ground being 2 km across) a narrower coast and band and no edge ramp, so that
// its middle keeps its forest.
GroundBuildParams generatedGroundParams(const std::string& folder);

} // namespace qv::test
