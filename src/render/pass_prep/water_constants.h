#pragma once
// The water's constants as the shaders read them: the water pass's block Water and the
// model pass's mfWater vectors, both made from the frame's water settings.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

struct WaterSkyLayer;

using WaterRgb = std::array<float, 3>;

// The frame's water settings, from the settings and the stage.
struct WaterSettings {
    uint8_t mode = 0; // 0 off, 1, 2
    int32_t count = 0;
    WaterRgb clearAbsorption{};
    WaterRgb clearScattering{};
    WaterRgb turbidAbsorption{};
    WaterRgb turbidScattering{};
    float turbidity = 0.0f; // 0 clear to 1 turbid
    float depthScale = 0.0f;
    float scatteringScale = 0.0f;
    WaterRgb sand{};
    WaterRgb rock{};
    // Used when above 0; otherwise derived from the wind.
    float roughness = 0.0f;
    float wind = 0.0f;
    float glint = 0.0f;
    float glintRate = 0.0f;
    float drift = 0.0f;
    float waveLength = 0.0f;
    float steepness = 0.0f;
    int32_t octaves = 1;
    float directionDegrees = 0.0f;
    float swell = 0.0f;
    float chop = 0.0f;
    float swellLength = 0.0f;
    float swellBand = 0.0f;
    WaterRgb foam{};
    bool foamOff = false;
    float sunSize = 0.0f;
    float tileDetail = 0.0f;
    float tileNear = 0.0f;
    float tileFar = 0.0f;
    float tileBlend = 0.0f;
    float tileSize = 0.0f;
    float tileSizeNear = 0.0f;
    float displacement = 0.0f;
    float displacementNear = 0.0f;
    float displacementFloor = 0.0f;
    float displacementFade = 0.0f;
    float whitecap = 0.0f;
    float whitecapFold = 0.0f;
    float whitecapPersist = 0.0f;
    float crest = 0.0f;
    float subsurface = 0.0f;
    float shelter = 0.0f;
    float fallbackOriginX = 0.0f;
    float fallbackOriginZ = 0.0f;
};

// The stage's water map, when it has one.
struct WaterMap {
    bool exists = false;
    int32_t cellsPerSide = 0;
    int32_t cellsX = 0;
    int32_t cellsZ = 0;
    float cellSize = 0.0f;
    float originX = 0.0f; // in cells
    float originZ = 0.0f;
    float lowBound = 0.0f;
    float highBound = 0.0f;
    float level = 0.0f;
};

using Float4 = std::array<float, 4>;

// The water pass's block, member for member as the shaders declare it.
struct WaterBlock {
    Float4 wCtl{}, wMapA{}, wMapB{}, wAbsorb{}, wScatter{}, wSand{}, wRock{}, wWave{}, wWave2{}, wWave3{};
    Float4 wFoamCol{}, wAbsorbT{}, wScatterT{}, wSun{}, wTile{}, wTile2{}, wTile3{}, wDisp{}, wFoam2{}, wSss{};
};
static_assert(sizeof(WaterBlock) == 20 * 16, "the Water block is twenty float4");

// What the water pass hands in of its own.
struct WaterCallerValues {
    float scale = 0.0f;
    float wave = 0.0f;
    float control = 0.0f; // used when above 0
    bool hasSun = false;
    std::array<float, 3> sun{};
    float waveLength = 0.0f; // used when above 0
};

// What the model pass's water vectors read of the frame.
struct WaterFrameState {
    double time = 0.0;
    // Some placed model has a part that meets the water.
    bool modelMeetsWater = false;
    // The stage's sun in degrees; an elevation of -999 or below: no sun.
    float sunAzimuth = 0.0f;
    float sunElevation = -1000.0f;
    // The sky the water reflects: its colour and its layers, in order.
    std::array<uint8_t, 3> skyColour{};
    std::span<const WaterSkyLayer> skyLayers{};
};

constexpr size_t kModelWaterVectors = 22;
using ModelWaterBlock = std::array<Float4, kModelWaterVectors>;

// The waves' roughness: the settings' when above 0, else derived from the wind.
float waterRoughness(const WaterSettings& settings);

WaterBlock waterConstants(WaterBlock& block, const WaterMap* map, const WaterSettings& settings,
                          const WaterCallerValues& caller);
void modelWaterConstants(const WaterFrameState& frame, const WaterSettings& settings,
                         const std::array<float, 3>& camera, float timeScale, ModelWaterBlock& out);

} // namespace qv
