#pragma once
#include <atomic>
#include <memory>

namespace qv {

struct GroundBuild;
struct GroundBuildParams;
class GroundCityStep;
struct TerrainSet;
class BuildStep;

// The texts a ground build publishes as its steps start.
inline constexpr const char* kStepTileSet = "the tile set";
inline constexpr const char* kStepGround = "the ground and its canopy";
inline constexpr const char* kStepBorder = "the forest's border";
inline constexpr const char* kStepDensity = "the forest's density";
inline constexpr const char* kStepBareGround = "the bare ground and its tree line";
inline constexpr const char* kStepWater = "the water";
inline constexpr const char* kStepCity = "the city";
inline constexpr const char* kStepBridgeWater = "the water under the motorway's bridges";
inline constexpr const char* kStepMeadows = "the sites' meadows";

// The error of a build stopped by its cancel flag.
inline constexpr const char* kBuildAbandoned = "the build was abandoned";

// Builds the ground of params.folder into a fresh `out`, step by step: the terrain
// description (unless `set` hands one over), the ground and its canopy, the relief, the
// forest's border with the land-use layers, the forest's density, the bare ground and its
// tree line, the water, then the city (through `city`, when given; the water again when the
// city's structures left water under the motorway's bridges) or the sites' meadows. Each
// step's name goes to `status` (may be null) as it starts. A set cancel flag ends the build
// at the next check with kBuildAbandoned and no ground, set or city; a terrain.txt that
// cannot be read ends it with the reader's reason.
void terrainBuildSteps(GroundBuild& out, const GroundBuildParams& params, const std::atomic<bool>* cancel,
                       std::unique_ptr<TerrainSet> set, BuildStep* status, const GroundCityStep* city = nullptr);

} // namespace qv
