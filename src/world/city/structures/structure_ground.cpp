#include "world/city/structures/structure_ground.h"

#include "world/terrain/ground_queries.h"

namespace qv {

StructGroundY groundYAt(const TerrainSet& terrain, const TerrainGround& ground)
{
    return [&terrain, &ground](float x, float z) { return groundHeightAt(terrain, ground, x, z); };
}

StructWaterTest waterTestAt(const TerrainSet& terrain, const TerrainGround& ground)
{
    return [&terrain, &ground](float x, float z) { return isWaterAt(terrain, ground, x, z); };
}

} // namespace qv
