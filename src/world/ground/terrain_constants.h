#pragma once
// The advanced ground's constant block, `cbuffer Terrain : register(b4)` of the terrain
// program: the title's view, the ground's grid and textures, the sun, sky and exposure, the
// fog band, the forest's settings, the shadow cascades and the ground look's materials. The
// stage fills it once a frame and both backends upload it unchanged.

#include "world/terrain/ground_look.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct GroundLook;
struct RendererOptions;
struct TerrainGround;
struct TerrainSet;

using Float4 = std::array<float, 4>;

struct TerrainConstants {
    Float4 tR0, tR1, tR2;
    Float4 tCam;
    Float4 tProj;
    Float4 tDepth;
    Float4 tGrid;
    Float4 tOrigin;
    Float4 tHeight;
    Float4 tColour;
    Float4 tSun;
    Float4 tLight;
    Float4 tAtmo;
    Float4 tDetail;
    Float4 tFog;
    Float4 tFogCol;
    Float4 tMisc;
    Float4 tSH[9];
    Float4 tCasc[12];
    Float4 tCascSplit;
    Float4 tShadow;
    Float4 tFoliage;
    Float4 tFoliageMap;
    Float4 tFoliage2;
    Float4 tFoliage3;
    Float4 tFoliage4;
    Float4 tFoliage5;
    Float4 tForest;
    Float4 tTreeFrustum;
    Float4 tTreeMesh; // the height in target pixels from which a near tree is drawn as its mesh
    Float4 tBareMat[kGroundLookRoles];
    Float4 tPlanTone[3];
    Float4 tLook;
    Float4 tLookColour[kGroundLookColours];
    Float4 tLookMeta; // the crag's relief; y: the picture is drawn in radiance (the renderer's)
};
static_assert(sizeof(TerrainConstants) == 82 * 16, "the Terrain block is 82 four-float rows");

// The title's view as the ground follow took it: rotation rows (world to view), position
// (world units, y downward), the projection distance and the drawing area.
struct TerrainView {
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float position[3] = {};
    float h = 296;
    float centreX = 160;
    float centreY = 120;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t x0 = 0, y0 = 0, x1 = 319, y1 = 239;
};

// The frame's light and the rest the ground follow derived for the block.
struct TerrainFrameLight {
    float sun[3] = {0, -1, 0}; // after the elevation floor
    bool shadows = false;
    float gain = 1;
    float sunFloor = 6; // degrees
    float level = 0;    // the title's smoothed level
    bool atmosphereLive = false;
    float gamma = 2.2f;
    float displayScale = 1;
    float planetRadiusMetres = 6371000;
    std::array<std::array<float, 3>, 9> sky{}; // the sky's coefficients, red, green, blue each
    std::array<float, 4> fog{};                // start, 1 / (end - start), curve, mode
    std::array<float, 3> fogColour{};
    float time = 0;          // seconds
    float internalScale = 1; // modern.internal_scale
};

// Metres a world unit of the set: its own when above 0, else 0.2.
float terrainUnits(const TerrainSet& set);

// The ground look's rows: each named role's colour and metres, every colour, the crag's relief;
// without a look every role row is 0 and every colour a 0.25 grey.
void lookConstants(const GroundLook* look, TerrainConstants& block);

// Clears the block and fills every row but the cascades' and the frame's forest instance
// count, which their own steps fill.
void fillTerrainConstants(const TerrainView& view, const TerrainFrameLight& light, const TerrainSet& set,
                          const TerrainGround& ground, const std::vector<float>& planTones, const GroundLook* look,
                          const RendererOptions& options, TerrainConstants& block);

} // namespace qv
