#include "world/ground/terrain_constants.h"
#include "world/ground/ground_angles.h"

#include "world/render_settings/renderer_options.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

constexpr size_t kCragRole = 4;
// Tree instances the terrain program's four buckets take.
constexpr float kBucketCapacity = 262144;
constexpr float kFarBucketCapacity = 393216;

float reciprocal(float value)
{
    return value != 0 ? 1.0f / value : 0.0f;
}

} // namespace

float terrainUnits(const TerrainSet& set)
{
    return set.units > 0 ? set.units : 0.2f;
}

void lookConstants(const GroundLook* look, TerrainConstants& block)
{
    for (size_t role = 0; role < kGroundLookRoles; ++role) {
        const bool named = look && look->named[role];
        block.tBareMat[role] = named ? Float4{look->tints[role][0], look->tints[role][1], look->tints[role][2],
                                              look->metres[role]}
                                     : Float4{};
    }
    for (size_t colour = 0; colour < kGroundLookColours; ++colour)
        block.tLookColour[colour] = look ? Float4{look->colours[colour][0], look->colours[colour][1],
                                                  look->colours[colour][2], 0}
                                         : Float4{0.25f, 0.25f, 0.25f, 0};
    block.tLookMeta = {look && look->named[kCragRole] ? look->reliefs[kCragRole] : 0.0f, 0, 0, 0};
}

void fillTerrainConstants(const TerrainView& view, const TerrainFrameLight& light, const TerrainSet& set,
                          const TerrainGround& ground, const std::vector<float>& planTones, const GroundLook* look,
                          const RendererOptions& options, TerrainConstants& block)
{
    std::memset(&block, 0, sizeof block);
    const float units = terrainUnits(set);
    const float* r = view.rotation;

    block.tR0 = {r[0], r[1], r[2], 0};
    block.tR1 = {r[3], r[4], r[5], 0};
    block.tR2 = {r[6], r[7], r[8], 0};
    block.tCam = {view.position[0], view.position[1], view.position[2], units};
    block.tProj = {view.h, float(view.offsetX) + view.centreX, float(view.offsetY) + view.centreY, 0.004f};
    // The clip depth is A * z + B over z.
    block.tDepth = {0, 0.0625f, set.shadow_skim, set.bare_ground ? set.bare_relief : 0.0f};

    for (size_t i = 0; i < 12; ++i)
        block.tPlanTone[i / 4][i % 4] = i < planTones.size() ? planTones[i] : 0.0f;
    lookConstants(look, block);

    block.tGrid = {set.cell, float(set.grid_width), float(set.grid_height), float(ground.heightsPerCell)};
    block.tOrigin = {float(set.origin_x) * set.cell, float(set.origin_z) * set.cell, float(set.edge_repeat),
                     float(ground.texelsPerCell)};
    block.tHeight = {ground.heightBase, ground.heightStep * 65535.0f, float(ground.heightsAcross),
                     float(ground.heightsDown)};
    block.tColour = {float(ground.texelsAcross), float(ground.texelsDown), reciprocal(float(ground.texelsAcross)),
                     reciprocal(float(ground.texelsDown))};

    block.tSun = {light.sun[0], light.sun[1], light.sun[2], light.shadows ? 1.0f : 0.0f};
    for (size_t i = 0; i < 9; ++i)
        block.tSH[i] = {light.sky[i][0], light.sky[i][1], light.sky[i][2], 0};
    const bool foliage = options.terrainFoliage > 0;
    const float forestRange = foliage ? options.forestRange * 1000.0f / units : 0.0f;
    block.tAtmo = {light.atmosphereLive ? 1.0f : 0.0f, light.gamma, light.displayScale, ground.seaLevel};
    block.tLight = {light.gain, light.sunFloor, light.level, std::min(5020.0f / units, forestRange)};

    block.tDetail = {options.terrainDetail * 80.0f, 0.0015625f, 80000.0f, options.terrainBuildings ? 1.0f : 0.0f};
    block.tFog = {light.fog[0], light.fog[1], light.fog[2], light.fog[3]};
    block.tFogCol = {light.fogColour[0], light.fogColour[1], light.fogColour[2], 0};
    block.tMisc = {light.planetRadiusMetres / units, float(options.terrainShow), light.time, 96.0f};

    // Canopy height and tree height in units for the pixel-size test.
    block.tFoliage = {foliage ? 80.0f : 0.0f, forestRange, 34.0f, 92.0f};
    block.tFoliageMap = {float(ground.forestAcross), float(ground.forestDown), float(ground.forestTexelsPerCell),
                         options.terrainFoliage};
    block.tFoliage2 = {ground.mostPlacements, 2500.0f / (units * 0.7071f), 35000.0f,
                       std::min(options.terrainFoliage, 1.0f) * 2.1f};
    const float near = options.treeTopLevel >= 1 ? 0.0f
                                                 : std::sqrt(std::max(light.internalScale, 0.5f) * 0.25f) *
                                                       options.treeDetail * 220.0f / units;
    const float far = std::max(near * 1.5f, std::max(near * 1.5f, 24748.5f) * options.treeReach);
    block.tFoliage3 = {far, near, near, 0};
    block.tFoliage4 = {kBucketCapacity, kBucketCapacity, kBucketCapacity, kFarBucketCapacity};
    block.tFoliage5 = {options.treeOcclusion, options.treeSelfShadow,
                       ground.built ? std::max(ground.canopyCoverage, 0.02f) : 0.5f,
                       set.cell > 0 ? set.cell / 256.0f : 16.0f};
    block.tForest = {options.terrainWind, options.terrainWindBearing * kGroundPi / 180.0f, options.leafTransmission,
                     options.treeAir ? 1.0f : 0.0f};
    const float h = std::max(view.h, 1.0f);
    block.tTreeMesh = {options.nearTreeMeshFloor, 0, 0, 0};
    block.tTreeFrustum = {options.treeCull ? (float(view.x0) - view.centreX) / h : -1000000.0f,
                          (float(view.x1) + 1 - view.centreX) / h, (float(view.y0) - view.centreY) / h,
                          (float(view.y1) + 1 - view.centreY) / h};

    block.tLook = {set.upland ? 1.0f : 0.0f, set.canopy_aspect, set.structure_ground ? 1.0f : 0.0f,
                   ground.detailAmplitude};
    // The cascade rows' fixed values: one texel of the shadow map, and 1.5.
    block.tCascSplit[3] = 1.0f / float(std::max(options.groundCascadeSide, 1u));
    block.tShadow[3] = 1.5f;
}

} // namespace qv
