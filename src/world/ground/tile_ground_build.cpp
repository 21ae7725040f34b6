#include "world/ground/tile_ground_build.h"

#include "world/terrain/terrain_data.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/tile_ground.h"
#include "world/terrain/tile_set.h"
#include "world/tile_pack/tile_pack.h"

namespace qv {

bool buildTileGround(const std::string& folder, const TileBuildParams& params, TileGround& ground,
                     const std::atomic<bool>* cancel, std::string& error)
{
    TerrainSet set;
    if (!readTerrainTxt(set, folder, &error))
        return false;
    if (!buildTileSet(set, params, ground, cancel)) {
        error = ground.error;
        return false;
    }
    if (params.pack)
        readTilePack(ground, folder + "/pack.texture", params, cancel);
    if (cancel != nullptr && cancel->load()) {
        error = "abandoned";
        return false;
    }
    return true;
}

} // namespace qv
