#pragma once

// Every option the settings give the Direct3D backends: the internal scale and samples of
// the console's video memory, fog, colour, sky, sun, HUD, ground, forest, water, ray
// tracing, path tracing, denoising and upscaling, and the views that show one of the
// renderer's inner signals instead of the picture. A backend holds one, filled from the
// settings whenever it sets up its targets. The record also carries the keys whose values
// were bad, the sky-part words that named no part and the output size its caller gave.

#include "render/terrain/forest_density.h"
#include "render/terrain/water_params.h"

#include <cstdint>
#include <string>

namespace qv {

// Where the ground's land meets coast, river, town, road and the map's edge (metres).
struct TerrainBorderParams {
    bool enabled = true;
    float coast = 240.0f;
    float river = 80.0f;
    float town = 900.0f;
    float road = 90.0f;
    float mapEdge = 1400.0f;
    float band = 320.0f;
    float townClose = 700.0f;
    float townRadius = 0.0f;
    float townShare = 0.34f;
    float smooth = 0.0f;
    float wander = 0.8f;
    float wanderScale = 3500.0f;
    uint32_t seed = 2654435769u;
    bool overlay = true;
    int32_t extraCount = 8;
    bool extraFlag = false;

    bool operator==(const TerrainBorderParams&) const = default;
};

struct RendererOptions {
    RendererOptions();

    // The bytes the scene targets of these options take.
    uint64_t sceneTargetBytes() const;
    // The physical sky is drawn: no debug view replaces the picture.
    bool drawsPhysicalSky() const;
    // The modern terrain gets a picture of its own: the tile set without the physical sky,
    // and no debug view replaces the picture.
    bool modernTerrainPicture() const;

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
    uint8_t sunMode = 0; // 0 the game's, 1 none, 2 modern, 3 advanced
    bool sunWordKnown = true;
    uint8_t skyMode = 0; // 0 the game's, 1 none, 2 modern, 3 physical
    bool skyWordKnown = true;
    uint8_t terrainMode = 0; // 0 the game's, 1 none, 2 advanced, 3 modern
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
    uint8_t hudMode = 0; // 0 the game's, 1 modern, 2 advanced
    bool hudWordKnown = true;
    uint8_t objectsMode = 0; // 0 the game's, 1 modern, 2 advanced
    bool objectsWordKnown = true;
    uint32_t hudSamples = 8;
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
    int32_t terrainDepthFirst = 2; // 0 none, 1 near, 2 all
    bool terrainStructures = true;
    bool terrainCity = false;
    float cityTraffic = 1.0f;
    float cityTrafficRange = 2.4336f;
    float terrainFoliage = 1.0f;
    float terrainRange = 0.0f;
    float terrainExposure = 1.15f;
    int32_t terrainSamples = 16;
    float treeDetail = 1.0f;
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
    float treeFill = 0.5f;
    float treeWide = 2.6f;
    TerrainBorderParams border;
    ForestDensity forestDensity;
    bool aspectWide = false;
    bool aspectWordKnown = true;
    uint32_t outputWidth = 0;
    uint32_t outputHeight = 0;
    uint8_t waterMode = 1; // 0 the game's, 1 modern, 2 physical
    bool waterWordKnown = true;
    WaterShoreParams shore;
    WaterShoalParams shoal;
    int32_t waterShow = 0;
    bool spectrumWaves = true;
    int32_t seaState = 1; // 0 calm, 1 moderate, 2 rough, 3 storm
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
    int32_t waterQuality = 2; // 0 low, 1 medium, 2 the most
    int32_t cascades = 3;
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
    int32_t depthShow = 0; // 0 none, 1 distance, 2 grid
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
    int32_t ptLamps = 0; // 0 automatic, 1 restir, 2 permute, 3 ris, 4 ris8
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
    int32_t ptPrograms = 0; // 0 automatic, 1 plain, 2 full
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
    int32_t lampShadows = 0; // 0 strongest, 1 rtxdi, 2 every, 3 none
    int32_t rtxdiBias = 3;   // 0 off, 1 basic, 2 pairwise, 3 raytraced
    bool aoHalf = true;
    bool rtAlpha = true;
    bool lampsOff = false;
    int32_t lampOff = -1; // a lamp's index; -1 none, -2 the nearest
    bool rtCache = true;
    bool rtCacheNotFirst = true;
    float rtCacheScale = 25.0f;
    float rtCacheLeastRay = 1.7320508f;
    float rtCacheMoverRay = 8.0f;
    int32_t rtCacheFill = 0; // 0 mean, 1 view, 2 floor
    int32_t rtCacheView = 0; // 0 none, 1 light, 2 grid, 3 collisions, 4 ends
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
    uint8_t rtSeaParts = 0; // 0 all, 1 ground, 2 buildings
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
    uint8_t upscaler = 0; // 0 none, 1 plain, 2 DLSS
    float renderScale = 1.0f;
    bool jitter = false;
    uint8_t dlssModel = 2; // 0 recommended, 1 dlss4, 2 dlss4.5, 3 to 6 the presets j to m
    bool rayReconstruction = false;
    uint8_t upscalerAsked = 0;
    float upscalerMipBias = 0.0f;
    int32_t reflex = 0; // 0 off, 1 on, 2 boost
    bool extraFlagA = false;
    bool extraFlagB = false;
    bool extraFlagC = false;
    bool lightLinear = false;
    bool weld = false;
    bool textureLinear = false;
    int32_t outputFilter = 0; // 0 automatic, 1 nearest, 2 linear
    bool textureFilterKnown = true;
};

} // namespace qv
