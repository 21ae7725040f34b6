#include "render/ground_build/tile_ground_build.h"

#include "render/terrain/terrain_data.h"
#include "render/terrain/terrain_set.h"
#include "render/terrain/tile_ground.h"
#include "render/terrain/tile_set.h"
#include "render/tile_pack/tile_pack.h"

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
