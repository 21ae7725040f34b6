#pragma once

// Every option the settings give the Direct3D backends: the internal scale and samples of
// the console's video memory, fog, colour, sky, sun, HUD, ground, forest, water, ray
// tracing, path tracing, denoising and upscaling, and the views that show one of the
// renderer's inner signals instead of the picture. A backend holds one, filled from the
// settings whenever it sets up its targets. The record also carries the keys whose values
// were bad, the sky-part words that named no part and the output size its caller gave.

#include "world/terrain/forest_density.h"
#include "world/terrain/terrain_border_params.h"
#include "world/terrain/water_params.h"

#include <cstdint>
#include <string>

namespace qv {

// How the picture's parts are drawn. Each mode's number is the code its setting's word
// table gives.
enum class SunMode : uint8_t { game, none, modern, advanced };
enum class SkyMode : uint8_t { game, none, modern, physical };
enum class TerrainMode : uint8_t { game, none, advanced, modern };
// The HUD's and the objects'.
enum class LayerMode : uint8_t { game, modern, advanced };
enum class WaterMode : uint8_t { game, modern, physical };
// The water's look and the sea it shows.
enum class WaterQuality : uint8_t { low, medium, most };
enum class SeaState : uint8_t { calm, moderate, rough, storm };
// Which ground is drawn in a depth pass of its own first.
enum class DepthFirst : uint8_t { none, near, all };
// A debug view in place of the picture: the depth as distance or as a grid.
enum class DepthView : uint8_t { none, distance, grid };
// How the path tracer picks its lamps, and which of its programs it runs.
enum class LampSampling : uint8_t { automatic, restir, permute, ris, ris8 };
enum class TracePrograms : uint8_t { automatic, plain, full };
// The lamps whose shadows are traced, and the bias correction of their resampling.
enum class LampShadows : uint8_t { strongest, rtxdi, every, none };
enum class ResamplingBias : uint8_t { off, basic, pairwise, raytraced };
// What fills the radiance cache, and the debug view of it.
enum class CacheFill : uint8_t { mean, view, floor };
enum class CacheView : uint8_t { none, light, grid, collisions, ends };
// Which parts of the world the traced sea reflects.
enum class SeaParts : uint8_t { all, ground, buildings };
enum class Upscaler : uint8_t { none, plain, dlss };
// The DLSS model: the one recommended, DLSS 4, DLSS 4.5, or one of the presets J to M.
enum class DlssModel : uint8_t { recommended, dlss4, dlss45, presetJ, presetK, presetL, presetM };
// The filter of the picture's last scaling onto the output.
enum class OutputFilter : uint8_t { automatic, nearest, linear };

struct RendererOptions {
    RendererOptions();

    // The bytes the scene targets of these options take.
    uint64_t sceneTargetBytes() const;
    // The physical sky is drawn: no debug view replaces the picture.
    bool drawsPhysicalSky() const;
    // The modern terrain gets a picture of its own: the tile set without the physical sky,
    // and no debug view replaces the picture.
    bool modernTerrainPicture() const;
    // A wide picture can be drawn: no debug view replaces the picture, and the physical sky
    // or the modern terrain draws the world past the console's edges.
    bool wideDrawable() const;

    // A plain value, compared member by member.
    bool operator==(const RendererOptions&) const = default;

    uint32_t internalScale = 1;
    bool internalScaleAuto = false;
    uint32_t msaa = 1;
    uint32_t anisotropy = 1;
    bool consoleGeometry = false;
    bool vertexFogOff = false;
    bool textureFogOff = false;
    bool fog = false;
    bool fogPlanar = false;
    bool fogShapeGiven = false;
    float fogFar = 0.0f;
    float fogStart = -1.0f;
    float fogEnd = -1.0f;
    float fogCurve = -1.0f;
    int32_t fogColour = -1;
    bool fogColourBlend = false;
    bool colourGradeNatural = false;
    bool drawDistanceExtended = false;
    float extendedDrawDistance = 175.0f;
    SunMode sunMode = SunMode::game;
    bool sunWordKnown = true;
    SkyMode skyMode = SkyMode::game;
    bool skyWordKnown = true;
    TerrainMode terrainMode = TerrainMode::game;
    bool terrainWordKnown = true;
    bool terrainCleanup = true;
    bool terrainPackTextures = true;
    bool terrainTexturesKnown = true;
    bool modernTextures = false;
    bool modernLines = false;
    bool modernMotion = false;
    bool motionWordKnown = true;
    bool linesWordKnown = true;
    bool texturesWordKnown = true;
    bool modernMovies = false;
    bool moviesWordKnown = true;
    LayerMode hudMode = LayerMode::game;
    bool hudWordKnown = true;
    LayerMode objectsMode = LayerMode::game;
    bool objectsWordKnown = true;
    uint32_t hudSamples = 8;
    bool hudSamplesAsked = false; // modern.hud_samples named in the settings
    float hudGlow = 1.0f;
    float exhaustHaze = 8.0f;
    std::string modelView = "lit";
    bool hudSmooth = true;
    bool hudPicturesEnhanced = true;
    bool hudPicturesKnown = true;
    bool hudWide = false;
    bool hudAlone = false;
    float terrainDetail = 1.0f;
    bool terrainShadows = true;
    bool terrainBuildings = true;
    bool terrainPatchPrograms = true;
    bool terrainProgramsB = false;
    DepthFirst terrainDepthFirst = DepthFirst::all;
    bool terrainStructures = true;
    bool terrainCity = false;
    float cityTraffic = 1.0f;
    float cityTrafficRange = 2.4336f;
    float terrainFoliage = 1.0f;
    float terrainRange = 0.0f;
    float terrainExposure = 1.15f;
    int32_t terrainSamples = 16;
    float treeDetail = 1.0f;
    // The side in texels of each of the ground's three sun-shadow cascades; no key names it,
    // and Direct3D 12 on a device that draws on the CPU takes a smaller one (SoftwareDefaults).
    uint32_t groundCascadeSide = 2048;
    // The near ground, the city and the near trees lay their depth in their own colour passes,
    // with no depth passes before them; no key names it, and Direct3D 12 on a device that draws on the
    // CPU takes it (SoftwareDefaults).
    bool worldDepthInColour = false;
    // The two near sun-shadow cascades are kept from the frame they were drawn in while the
    // view's slices stay inside what they were drawn for; no key names it, and Direct3D 12 on
    // a device that draws on the CPU takes it (SoftwareDefaults).
    bool nearCascadesKept = false;
    // A near tree is drawn as its whole mesh only while its height in the world's target
    // reaches this many pixels, as its card below; 0 draws every near tree as its mesh. No key
    // names it, and a device that draws on the CPU takes a floor (SoftwareDefaults).
    float nearTreeMeshFloor = 0.0f;
    bool treeAir = true;
    bool treeCull = true;
    bool treePrepass = true;
    bool buildingsFirst = true;
    bool farHoleless = true;
    bool earlyDepth = true;
    float terrainWind = 6.0f;
    float terrainWindBearing = 35.0f;
    float leafTransmission = 0.45f;
    float treeOcclusion = 0.85f;
    float treeSelfShadow = 0.85f;
    bool canopyCapture = true;
    int32_t treeTopLevel = 0;
    float treeReach = 1.0f;
    // modern.terrain_tree_reach named in the settings: Direct3D 12 on a device that draws on
    // the CPU takes a shorter one when it is not (SoftwareDefaults).
    bool treeReachAsked = false;
    float treeFill = 0.5f;
    float treeWide = 2.6f;
    TerrainBorderParams border;
    ForestDensity forestDensity;
    bool aspectWide = false;
    bool aspectWordKnown = true;
    uint32_t outputWidth = 0;
    uint32_t outputHeight = 0;
    WaterMode waterMode = WaterMode::modern;
    bool waterWordKnown = true;
    WaterShoreParams shore;
    WaterShoalParams shoal;
    int32_t waterShow = 0;
    bool spectrumWaves = true;
    SeaState seaState = SeaState::moderate;
    float windSpeed = 9.0f;
    float steepness = 0.0f;
    float wavelength = 620.0f;
    int32_t octaves = 11;
    float drift = 1.0f;
    float crest = 0.15f;
    float tilePixels = 32.0f;
    float gust = 0.45f;
    float gustScale = 2200.0f;
    float glintRate = 1.0f;
    WaterQuality waterQuality = WaterQuality::most;
    int32_t cascades = 3;
    bool cascadesAsked = false; // modern.water_cascades named in the settings
    // The models' self-shadow: its filter's taps a pixel (a power of two up to 64), the
    // blockers sought at half as many; no key names it, the device's defaults choose it.
    int32_t shadowTaps = 64;
    // The side in texels of each slice of the models' self-shadow map; no key names it, and a
    // device that draws on the CPU takes a smaller one (SoftwareDefaults).
    uint32_t selfShadowSide = 4096;
    // The side of each wave cascade's spectrum, and of the fields transformed from it; no key
    // names it, and a device that draws on the CPU takes a smaller one (SoftwareDefaults).
    uint32_t waveSide = 256;
    bool freeze = true;
    int32_t skyTaps = 3;
    bool jonswap = true;
    float fetch = 100.0f;
    float spread = 4.0f;
    float smallest = 0.62f;
    float waterGeometry = 1.0f;
    float chop = 1.0f;
    float meshDetail = 3.0f;
    float mesh = 4.0f;
    float meshAltitude = 2000.0f;
    float whitecap = 1.0f;
    float whitecapFold = 0.62f;
    float whitecapPersist = 1.0f;
    float subsurface = 1.0f;
    float subsurfaceThickness = 3.0f;
    float subsurfacePhase = 6.0f;
    float waterDetail = 16.0f;
    float waterDetailNear = 2.0f;
    float nyquist = 6.0f;
    float roughness = 0.035f;
    float waterSunSize = 0.00465f;
    float swell = 2.5f;
    float swellLength = 650.0f;
    float swellDir = 55.0f;
    float swellBand = 0.5f;
    float swellSpread = 4.0f;
    float waterWind = 25.0f;
    float glint = 0.9f;
    bool glare = false;
    float surf = 2.6f;
    float surfStrength = 1.0f;
    float breakDepth = 0.42f;
    float waterTuningA = 0.86f;
    float waterTuningB = 0.9f;
    float waterTuningC = 0.92f;
    float treeFloor = 0.236f;
    float forestRange = 10.04f;
    bool foliageStable = false;
    int32_t terrainShow = 0;
    uint32_t skyParts = 0; // bit n for the scene part n; every sky part at first
    std::string skyPartsUnmatched;
    int32_t skyColour = 0; // 0xRRGGBB, or -1 automatic
    bool skyColourUnderstood = true;
    float skyStars = 1.0f;
    float skyBlend = 0.6f;
    float skyHaze = 1.0f;
    float skyMist = 1.0f;
    float skyVeil = 1.0f;
    bool skySun = true;
    bool skyRefit = false;
    float skyFidelity = 0.5f;
    float skyExposure = 1.0f;
    int32_t skyShow = 0;
    std::string badKeys; // the keys whose values were bad and kept their defaults, ", " between
    float sunBloom = 1.0f;
    float sunElevation = 6.0f;
    float sunShafts = 0.4f;
    float sunFlare = 1.0f;
    float sunSize = 1.0f;
    bool bloom = true;
    float bloomThreshold = 0.9f;
    float bloomStrength = 0.15f;
    bool trueColour = true;
    bool perspective = false;
    bool depth = false;
    DepthView depthShow = DepthView::none;
    bool motionVectors = false;
    bool vrs = false;
    float vrsLevels = 4.0f;
    bool rtShadows = false;
    int32_t rtShadowRays = 16;
    bool rtAo = false;
    bool rtGi = false;
    int32_t rtGiRays = 256;
    int32_t rtGiPixelRays = 2;
    bool pathTracing = false;
    bool pathTracingAsked = false;
    bool pathTracingNotAdvanced = false;
    uint32_t msaaAllowed = 1; // after the device's limit, before the path tracer's and the budget's
    bool ptAccumulate = false;
    int32_t ptBounces = 3;
    bool ptMatte = false;
    bool ptMis = true;
    LampSampling ptLamps = LampSampling::automatic;
    bool ptFirefly = true;
    bool ptSubsample = false;
    bool ptDaylightNoSun = false;
    bool ptDaylightNoSky = false;
    bool ptMoverShade = false;
    int32_t ptMoverShadePasses = 4;
    int32_t ptMoverShadeFrames = 24;
    bool ptCones = true;
    bool ptMirrors = true;
    int32_t ptHitView = 0;
    int32_t ptSeed = -1;
    TracePrograms ptPrograms = TracePrograms::automatic;
    bool rtPaint = true;
    bool liveries = true;
    bool ptEmitters = true;
    float ptEmitterLeast = 0.0f;
    bool indirectOff = false;
    bool nrdValidation = false;
    float nrdSplit = 0.0f;
    float modelAlbedo = 0.0f;
    bool normalMapsOff = false;
    bool validReflectionOff = false;
    bool validReflectionNotFace = true;
    LampShadows lampShadows = LampShadows::strongest;
    ResamplingBias rtxdiBias = ResamplingBias::raytraced;
    bool aoHalf = true;
    bool rtAlpha = true;
    bool lampsOff = false;
    int32_t lampOff = -1; // a lamp's index; -1 none, -2 the nearest
    bool rtCache = true;
    bool rtCacheNotFirst = true;
    float rtCacheScale = 25.0f;
    float rtCacheLeastRay = 1.7320508f;
    float rtCacheMoverRay = 8.0f;
    CacheFill rtCacheFill = CacheFill::mean;
    CacheView rtCacheView = CacheView::none;
    float lampReach = 0.0f;
    int32_t rtAoRays = 4;
    int32_t rtGroundStride = 4;
    bool rtReflections = false;
    float rtReflectRoughness = 0.25f;
    bool rtWorld = true;
    bool rtSea = true;
    bool rtAoWorld = true;
    bool rtAoWorldNotGround = true;
    bool rtAoForest = true;
    bool rtMicromaps = true;
    float rtSeaReach = 8112.0f;
    SeaParts rtSeaParts = SeaParts::all;
    int32_t rtMicromapLevel = 6;
    bool dlssEvaluate = true;
    int32_t dlssJitterSign = 1;
    bool rrGuides = true;
    bool rrGlossy = true;
    bool rrPoseIdentity = false;
    float rrGlossyRoughness = 0.6f;
    float rrNoise = 0.0f;
    float rrCeiling = 32.0f;
    bool rrScaleOn = true;
    bool rrBounceHeld = true;
    float rrScale = 0.0f;
    bool rrPreExposure = false;
    int32_t rrShadowRays = 2;
    int32_t rrJitterPhases = 32;
    int32_t motionShow = 0;
    bool motionModels = true;
    bool engineSky = false;
    bool dlssExposureMeter = false;
    float dlssExposureScale = 1.0f;
    bool effectsPlaced = true;
    Upscaler upscaler = Upscaler::none;
    float renderScale = 1.0f;
    bool jitter = false;
    DlssModel dlssModel = DlssModel::dlss45;
    bool rayReconstruction = false;
    Upscaler upscalerAsked = Upscaler::none;
    float upscalerMipBias = 0.0f;
    int32_t reflex = 0; // 0 off, 1 on, 2 boost
    bool extraFlagA = false;
    bool extraFlagB = false;
    bool extraFlagC = false;
    bool lightLinear = false;
    bool weld = false;
    bool textureLinear = false;
    OutputFilter outputFilter = OutputFilter::automatic;
    bool textureFilterKnown = true;
};

} // namespace qv
