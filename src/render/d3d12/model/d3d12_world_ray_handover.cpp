#include "render/d3d12/model/d3d12_world_ray_handover.h"

#include "render/d3d12/model/d3d12_model_prepare.h"
#include "render/d3d12/model/d3d12_model_rows.h"

namespace qv {

void handOverTables(const WorldRayHandOver& world, RtTableSources& tables)
{
    tables.groundLookup = world.groundTraced;
    tables.worldListed = world.listed;
    tables.groundColour = world.groundTraced ? world.groundColour : nullptr;
    tables.groundHeight = world.groundTraced ? world.groundHeight : nullptr;
    tables.forestReady = world.forestTraced;
    tables.forestVertices = world.forestTraced ? world.forestVertices : nullptr;
    tables.forestIndices = world.forestTraced ? world.forestIndices : nullptr;
    tables.leafTexture = world.forestTraced ? world.leafTexture : nullptr;
    tables.trunkTexture = world.forestTraced ? world.barkTexture : nullptr;
}

void handOverSwitches(const WorldRayHandOver& world, RtSwitches& rt)
{
    if (world.groundTraced) {
        rt.groundOrigin = world.groundOrigin;
        rt.groundCell = world.groundCell;
        rt.heightNodes = world.heightNodes;
        rt.colourScale = world.colourScale;
        rt.heightOffset = world.heightOffset;
        rt.heightScale = world.heightScale;
    }
    if (world.forestTraced) {
        rt.forestVerticesPerInstance = float(world.forestModelVertices);
        rt.forestVertexBase = float(world.forestFirstVertex);
        rt.forestFirstIndex = float(world.forestFirstIndex);
    }
    rt.worldTreeInRays = world.worldTree != nullptr;
    rt.forestTreeInRays = world.forestTree != nullptr;
    rt.occlusionTakesGround = world.occlusionTakesGround;
    rt.occlusionTakesBuildings = world.occlusionTakesBuildings;
    rt.occlusionTakesForest = world.occlusionTakesForest;
}

} // namespace qv
