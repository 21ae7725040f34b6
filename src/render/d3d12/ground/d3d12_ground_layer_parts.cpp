#include "render/d3d12/ground/d3d12_ground_layer_parts.h"

#include "render/d3d12/ground/d3d12_ground_parts.h"
#include "render/pass_prep/fitted_list.h"
#include "world/terrain/ground_look.h"
#include "world/terrain/land_use_layers.h"
#include "world/terrain/terrain_ground.h"

#include <algorithm>

namespace qv {

namespace {

// Two layers a role: its colour picture, then its normal picture.
constexpr uint32_t kLookLayers = 2 * kGroundLookRoles;

} // namespace

uint32_t wholeTiles(size_t bytes, size_t tileBytes)
{
    return tileBytes == 0 ? 0 : uint32_t(bytes / tileBytes);
}

void queueBareParts(GroundPartQueue& queue, const TerrainGround& ground, const GroundLook* look,
                    GroundLayerSources& sources, std::string& lookText)
{
    if (!ground.bareMap.empty()) {
        const size_t texels = size_t(ground.forestAcross) * ground.forestDown * 4;
        queue.queueTexturePart(GroundSlot::BareMap, ground.forestAcross, ground.forestDown,
                               sources.texels(ground.bareMap, texels), ground.forestAcross * 4);
    }
    if (!look)
        return;
    const size_t named = size_t(std::count(look->named.begin(), look->named.end(), true));
    if (named == 0)
        return;
    const uint64_t layerBytes = look->layerBytes();
    queue.queueTexturePart(GroundSlot::BareTextures, look->side, look->side,
                           sources.texels(look->texels, size_t(layerBytes) * kLookLayers), look->side * 4,
                           int32_t(kLookLayers), layerBytes);
    lookText = std::to_string(named) + " roles at " + std::to_string(look->side) + " square";
}

void queueLandUseParts(GroundPartQueue& queue, const TerrainGround& ground, const LandUseLayers& layers,
                       GroundLayerSources& sources)
{
    if (!layers.zoneIndex.empty()) {
        queue.queueTexturePart(GroundSlot::ZoneCells, layers.zoneAcross, layers.zoneDown,
                               sources.texels(layers.zoneIndex, size_t(layers.zoneAcross) * layers.zoneDown),
                               layers.zoneAcross * 2);
        const uint32_t tileBytes = kZoneBrickSide * kZoneBrickSide;
        if (const uint32_t tiles = wholeTiles(layers.zoneBricks.size(), tileBytes))
            queue.queueTexturePart(GroundSlot::ZoneDistances, kZoneBrickSide, kZoneBrickSide, layers.zoneBricks.data(),
                                   kZoneBrickSide, int32_t(tiles), tileBytes);
    }
    if (!layers.cellMarks.empty()) {
        queue.queueTexturePart(GroundSlot::TrackCells, layers.cellsAcross, layers.cellsDown,
                               sources.texels(layers.cellMarks, size_t(layers.cellsAcross) * layers.cellsDown),
                               layers.cellsAcross * 4);
        const uint32_t trackBytes = kTrackBrickSide * kTrackBrickSide * 2;
        if (const uint32_t tiles = wholeTiles(layers.trackBricks.size(), trackBytes))
            queue.queueTexturePart(GroundSlot::TrackDistances, kTrackBrickSide, kTrackBrickSide,
                                   layers.trackBricks.data(), kTrackBrickSide * 2, int32_t(tiles), trackBytes);
        const uint32_t planBytes = kPlanBrickSide * kPlanBrickSide * 4;
        if (const uint32_t tiles = wholeTiles(layers.planBricks.size(), planBytes))
            queue.queueTexturePart(GroundSlot::PlanDistances, kPlanBrickSide, kPlanBrickSide, layers.planBricks.data(),
                                   kPlanBrickSide * 4, int32_t(tiles), planBytes);
        if (!layers.ways.empty())
            queue.queueBufferPart(GroundSlot::Ways, [&layers] {
                return waysFloats(layers.ways, wordsOfRecords<float>(layers.wayLists));
            });
    }
    if (!ground.detailAtlas.empty())
        queue.queueTexturePart(GroundSlot::ReliefDetail, ground.detailAcross, ground.detailDown,
                               sources.texels(ground.detailAtlas, size_t(ground.detailAcross) * ground.detailDown),
                               ground.detailAcross * 2);
}

} // namespace qv
