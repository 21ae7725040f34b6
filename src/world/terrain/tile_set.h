#pragma once
#include <atomic>

namespace qv {

struct TerrainSet;
struct TileBuildParams;
struct TileGround;

// Builds the tile set of a ground folder's tile map into `ground`, replacing what it held:
// the atlas, then the mesh over the map and the ring past it, cleaned up when the params ask
// and cut into chunks. False with the ground's error holding why (a set without a grid or
// kinds, a cell that is no even whole number of units, a region wider than the atlas, a
// cancel: "abandoned").
[[nodiscard]] bool buildTileSet(const TerrainSet& set, const TileBuildParams& params, TileGround& ground,
                                const std::atomic<bool>* cancel);

} // namespace qv
