#pragma once
#include <atomic>
#include <string>

namespace qv {

struct TileBuildParams;
struct TileGround;

// The tile bake's build step: reads the ground folder's terrain description, builds its tile
// set into `ground` and, when the params ask, reads the folder's tile pack over its colours
// (what the pack did is in the ground's pack record). False with the reason in `error`: the
// folder reader's, the build's, or "abandoned" after a cancel.
[[nodiscard]] bool buildTileGround(const std::string& folder, const TileBuildParams& params, TileGround& ground,
                                   const std::atomic<bool>* cancel, std::string& error);

} // namespace qv
