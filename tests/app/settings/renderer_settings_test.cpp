#include "app/settings/graphics_settings.h"
#include "app/settings/renderer_key_rows.h"
#include "app/settings/renderer_settings.h"
#include "app/settings/settings_tables.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

using qv::GraphicsSettings;
using qv::LayerMode;
using qv::RendererOptions;
using qv::SettingSource;
using qv::SkyMode;
using qv::SunMode;
using qv::TerrainMode;

namespace {

constexpr uint64_t noLimit = UINT64_MAX;

GraphicsSettings storeWith(std::initializer_list<std::pair<const char*, const char*>> pairs,
                           const char* mode = "advanced")
{
    GraphicsSettings settings;
    settings.modeInForce = mode;
    for (const auto& [key, value] : pairs)
        settings.set(key, value, SettingSource::MainFile);
    return settings;
}

RendererOptions readAll(const GraphicsSettings& settings, std::string* message = nullptr, uint32_t deviceMaxMsaa = 8,
                        uint64_t budget = noLimit)
{
    return qv::readRendererSettings(&settings, 480, 240, deviceMaxMsaa, message, budget, 0, 0);
}

// What an absent key gives where the record's initial value differs: the fetch of the
// moderate sea.
RendererOptions keyDefaults()
{
    RendererOptions options;
    options.fetch = 150.0f;
    return options;
}

} // namespace

TEST(RendererSettingsTest, WithoutAStoreOnlyTheClosingRulesRun)
{
    std::string message = "left from before";
    const RendererOptions options = qv::readRendererSettings(nullptr, 1080, 240, 8, &message, noLimit, 640, 480);
    RendererOptions fresh;
    fresh.outputWidth = 640;
    fresh.outputHeight = 480;
    EXPECT_EQ(options, fresh);
    EXPECT_EQ(message, "");
}

// Each key's default is its text, read while compiling; a file that names every key with
// that text must read as the empty store does, or the compile-time reading and the rows'
// run-time one have parted.
TEST(RendererSettingsTest, AnEmptyStoreAndTheKeyTablesTextsGiveTheSameDefaults)
{
    std::string message;
    EXPECT_EQ(readAll(GraphicsSettings(), &message), keyDefaults());
    EXPECT_EQ(message, "");

    GraphicsSettings table;
    table.modeInForce = "advanced";
    for (const auto& [key, text] : qv::settingsKeyTable())
        table.set(key, text, SettingSource::Default);
    const RendererOptions fromTable = readAll(table);
    EXPECT_EQ(fromTable.badKeys, "");
    EXPECT_EQ(fromTable, keyDefaults());
}

namespace {

// Every key of the reading, in its order, with a good, bad, out-of-range or older-named value.
const std::vector<std::pair<const char*, const char*>> everyKey{
    {"modern.internal_scale", "0"},
    {"modern.msaa", "8"},
    {"modern.geometry", "integer"},
    {"modern.vertex_fog", "OFF"},
    {"modern.texture_fog", "console"},
    {"modern.fog", "Yes"},
    {"modern.fog_start", "12.5"},
    {"modern.fog_end", "far"},
    {"modern.fog_curve", "100"},
    {"modern.fog_far", "-3"},
    {"modern.fog_shape", "Depth"},
    {"modern.fog_colour", "FF8000"},
    {"modern.colour_grade", "Natural"},
    {"modern.draw_distance", "far"},
    {"modern.draw_distance_extended", "5"},
    {"modern.sun", "Light"},
    {"modern.sky", "physical"},
    {"modern.sky_parts", "Stars+clouds,moon"},
    {"modern.sky_colour", "green"},
    {"modern.sky_stars", "9"},
    {"modern.sky_blend", "-1"},
    {"modern.sky_haze", "No"},
    {"modern.sky_mist", "2"},
    {"modern.sky_veil", "0.5"},
    {"modern.sky_sun", "maybe"},
    {"modern.sky_refit", "Exact"},
    {"modern.sky_fidelity", "0.75"},
    {"modern.sky_exposure", "0.01"},
    {"debug.sky_show", "Azimuth"},
    {"modern.hud", "advanced"},
    {"modern.aircraft", "modern"},
    {"modern.hud_samples", "0x10"},
    {"modern.hud_glow", "2"},
    {"modern.exhaust_haze", "30"},
    {"debug.model_view", "normals"},
    {"modern.hud_smooth", "off"},
    {"modern.hud_pictures", "Original"},
    {"debug.hud_wide", "on"},
    {"debug.hud_alone", "perhaps"},
    {"modern.terrain", "modern"},
    {"modern.terrain_cleanup", "no"},
    {"modern.terrain_textures", "tiles"},
    {"modern.textures", "Modern"},
    {"modern.movies", "console"},
    {"modern.lines", "fancy"},
    {"modern.motion", "modern"},
    {"modern.terrain_detail", "5"},
    {"modern.terrain_shadows", "false"},
    {"modern.terrain_buildings", "1"},
    {"debug.terrain_patch_programs", "0"},
    {"debug.terrain_programs_b", "yes"},
    {"debug.terrain_depth_first", "near"},
    {"modern.terrain_structures", "x"},
    {"modern.terrain_city", "true"},
    {"modern.terrain_city_traffic", "0.5"},
    {"modern.terrain_city_traffic_range", "25"},
    {"modern.terrain_foliage", "2"},
    {"modern.terrain_foliage_stable", "on"},
    {"modern.terrain_tree_air", "off"},
    {"debug.terrain_tree_cull", "off"},
    {"debug.terrain_tree_prepass", "on"},
    {"debug.terrain_early_depth", "no"},
    {"debug.terrain_far_holeless", "yes"},
    {"debug.terrain_buildings_first", "0"},
    {"modern.terrain_wind", "12"},
    {"modern.terrain_wind_bearing", "400"},
    {"modern.terrain_leaf_transmission", "0.3"},
    {"modern.terrain_tree_occlusion", "0.5"},
    {"modern.terrain_tree_self_shadow", "-0.5"},
    {"modern.terrain_canopy_capture", "false"},
    {"modern.terrain_density_variation", "0.4"},
    {"modern.terrain_density_scale", "100"},
    {"modern.terrain_density_edge", "2"},
    {"modern.terrain_density_seed", "-5"},
    {"modern.terrain_range", "250"},
    {"modern.terrain_exposure", "0.01"},
    {"modern.terrain_samples", "64"},
    {"modern.terrain_forest_range", "20"},
    {"modern.terrain_tree_detail", "0.01"},
    {"modern.terrain_tree_top_level", "2.9"},
    {"modern.terrain_tree_reach", "0.1"},
    {"modern.terrain_tree_fill", "0.1"},
    {"modern.terrain_tree_floor", "0.5"},
    {"modern.terrain_tree_wide", "0.5"},
    {"modern.terrain_border", "off"},
    {"modern.terrain_border_coast", "300"},
    {"modern.terrain_border_river", "5000"},
    {"modern.terrain_border_town", "abc"},
    {"modern.terrain_border_road", "100"},
    {"modern.terrain_border_map_edge", "30000"},
    {"modern.terrain_border_band", "-1"},
    {"modern.terrain_border_town_close", "800"},
    {"modern.terrain_border_town_radius", "50"},
    {"modern.terrain_border_smooth", "10"},
    {"modern.terrain_border_town_share", "0.01"},
    {"modern.terrain_border_wander", "1"},
    {"modern.terrain_border_wander_scale", "100"},
    {"modern.terrain_border_overlay", "off"},
    {"modern.terrain_border_seed", "7"},
    {"modern.water", "physical"},
    {"modern.aspect", "Advanced"},
    {"modern.water_deep", "0.5"},
    {"modern.water_shelf_rock", "30000"},
    {"modern.water_shelf_sand", "1000"},
    {"modern.water_cliff_slope", "0.001"},
    {"modern.water_built_share", "0.5"},
    {"modern.water_built_kinds", "yes"},
    {"modern.water_turbidity", "3"},
    {"modern.water_slope_span", "0"},
    {"modern.water_sand_reach", "500"},
    {"modern.water_shoal", "bad"},
    {"modern.water_shoal_scale", "3"},
    {"modern.water_shelter", "1000"},
    {"modern.water_full_fetch", "300000"},
    {"modern.water_nodes_per_cell", "40"},
    {"modern.water_seed", "-1"},
    {"modern.water_quality", "Low"},
    {"modern.water_cascades", "2.5"},
    {"modern.water_sky_taps", "1.4"},
    {"modern.water_freeze", "0"},
    {"modern.water_waves", "Trains"},
    {"modern.water_sea_state", "storm"},
    {"modern.water_wind_speed", "45"},
    {"modern.water_steepness", "0.5"},
    {"modern.water_wavelength", "2"},
    {"modern.water_octaves", "0"},
    {"modern.water_drift", "2"},
    {"modern.water_crest", "0.3"},
    {"modern.water_gust", "2"},
    {"modern.water_gust_scale", "10"},
    {"modern.water_glint_rate", "3"},
    {"modern.water_spread", "0.1"},
    {"modern.water_spectrum", "Phillips"},
    {"modern.water_fetch", "5000"},
    {"modern.water_smallest", "0.01"},
    {"modern.water_geometry", "1.5"},
    {"modern.water_chop", "3"},
    {"modern.water_mesh_detail", "1"},
    {"modern.water_mesh", "0"},
    {"modern.water_mesh_altitude", "3000"},
    {"modern.water_whitecap", "2"},
    {"modern.water_whitecap_fold", "1"},
    {"modern.water_whitecap_persist", "2"},
    {"modern.water_sss", "0.5"},
    {"modern.water_sss_thickness", "50"},
    {"modern.water_sss_phase", "0.5"},
    {"modern.water_detail", "1"},
    {"modern.water_detail_near", "8"},
    {"modern.water_nyquist", "40"},
    {"modern.water_tile_pixels", "2"},
    {"modern.water_roughness", "0.001"},
    {"modern.water_sun_size", "0"},
    {"modern.water_swell", "3"},
    {"modern.water_swell_length", "10"},
    {"modern.water_swell_dir", "90"},
    {"modern.water_swell_band", "0.01"},
    {"modern.water_swell_spread", "0.5"},
    {"modern.water_wind", "45"},
    {"modern.water_glint", "1.5"},
    {"modern.water_glare", "yes"},
    {"modern.water_surf", "0.05"},
    {"modern.water_surf_strength", "2"},
    {"modern.water_break", "0.001"},
    {"debug.water_show", "Depth"},
    {"debug.terrain_show", "Normals"},
    {"modern.sun_bloom", "2"},
    {"modern.sun_elevation", "100"},
    {"modern.sun_shafts", "1"},
    {"modern.sun_flare", "5"},
    {"modern.sun_size", "0.05"},
    {"modern.bloom", "nah"},
    {"modern.bloom_threshold", "0.5"},
    {"modern.bloom_strength", "0.3"},
    {"modern.true_colour", "off"},
    {"modern.perspective", "on"},
    {"modern.depth", "yes"},
    {"debug.depth_show", "grid"},
    {"renderer.motion_vectors", "true"},
    {"renderer.vrs", "maybe"},
    {"renderer.ray_tracing", "on"},
    {"renderer.rt_shadows", "yes"},
    {"debug.rt_shadow_rays", "100"},
    {"renderer.rt_ao", "maybe"},
    {"debug.rt_ao_rays", "0"},
    {"debug.rt_ground_stride", "8"},
    {"renderer.rt_reflections", "false"},
    {"renderer.rt_gi", "true"},
    {"debug.rt_gi_rays", "10"},
    {"debug.rt_gi_pixel_rays", "20"},
    {"renderer.path_tracing", "on"},
    {"debug.pt_accumulate", "On"},
    {"debug.pt_bounces", "20"},
    {"debug.pt_matte", "on"},
    {"debug.pt_mis", "off"},
    {"debug.pt_lamps", "ris8"},
    {"debug.pt_firefly", "OFF"},
    {"debug.pt_subsample", "on"},
    {"debug.pt_daylight", "sun"},
    {"debug.pt_mover_shade", "on"},
    {"debug.pt_mover_shade_passes", "9 passes"},
    {"debug.pt_mover_shade_frames", "0"},
    {"debug.pt_cones", "off"},
    {"debug.pt_mirrors", "off"},
    {"debug.rt_paint", "off"},
    {"debug.liveries", "off"},
    {"debug.pt_hit_view", "depth_gap"},
    {"debug.pt_seed", "42abc"},
    {"debug.pt_programs", "full"},
    {"debug.pt_emitters", "off"},
    {"debug.pt_emitter_least", "-2"},
    {"debug.indirect", "off"},
    {"debug.nrd_validation", "on"},
    {"debug.nrd_split", "2"},
    {"debug.model_albedo", "0.5"},
    {"debug.normal_maps", "off"},
    {"debug.valid_reflection", "face"},
    {"debug.lamp_shadows", "every"},
    {"debug.rtxdi_bias", "pairwise"},
    {"debug.lamps", "off"},
    {"debug.lamp_off", "3x"},
    {"debug.ao_resolution", "full"},
    {"debug.rt_alpha", "off"},
    {"debug.rt_cache", "first"},
    {"debug.rt_cache_scale", "2000"},
    {"debug.rt_cache_least_ray", "1"},
    {"debug.rt_cache_mover_ray", "100"},
    {"debug.rt_cache_fill", "floor"},
    {"debug.rt_cache_view", "ends"},
    {"debug.lamp_reach_m", "30"},
    {"renderer.dlss_rr", "on"},
    {"debug.rt_reflect_roughness", "0.5"},
    {"debug.rt_world", "off"},
    {"debug.rt_sea", "off"},
    {"debug.rt_sea_reach", "-5"},
    {"debug.rt_sea_parts", "buildings"},
    {"debug.rt_ao_world", "ground"},
    {"debug.rt_ao_forest", "off"},
    {"debug.rt_micromaps", "off"},
    {"debug.rt_micromap_level", "12"},
    {"debug.dlss_evaluate", "off"},
    {"debug.dlss_jitter_sign", "-1"},
    {"debug.rr_guides", "constant"},
    {"debug.rr_glossy", "off"},
    {"debug.rr_glossy_roughness", "0.3"},
    {"debug.rr_shadow_rays", "100"},
    {"debug.rr_jitter_phases", "-4"},
    {"debug.rr_pose", "identity"},
    {"debug.rr_noise", "0.25"},
    {"debug.rr_ceiling", "-1"},
    {"debug.rr_scale", "1.5"},
    {"debug.rr_bounce_held", "off"},
    {"debug.rr_pre_exposure", "on"},
    {"debug.vrs_levels", "300"},
    {"debug.motion_show", "on"},
    {"debug.motion_models", "off"},
    {"debug.effects_placed", "off"},
    {"debug.engine_sky", "on"},
    {"debug.dlss_exposure_scale", "2"},
    {"debug.dlss_exposure", "manual"},
    {"renderer.upscaler", "plain"},
    {"renderer.render_scale", "0.5"},
    {"renderer.jitter", "on"},
    {"renderer.reflex", "boost"},
    {"renderer.dlss_model", "K"},
    {"debug.upscaler_mip_bias", "-4.5"},
    {"debug.light", "linear"},
    {"modern.weld", "on"},
    {"modern.texture_filter", "ANISO8"},
    {"display.output_filter", "Nearest"},
};

RendererOptions everyKeyExpected()
{
    RendererOptions o;
    o.internalScale = 5;
    o.internalScaleAuto = true;
    o.msaa = 1;
    o.msaaAllowed = 4;
    o.consoleGeometry = true;
    o.vertexFogOff = true;
    o.fog = true;
    o.fogStart = 12.5f;
    o.fogCurve = 16.0f;
    o.fogShapeGiven = true;
    o.fogPlanar = true;
    o.fogColour = 0xFF8000;
    o.colourGradeNatural = true;
    o.extendedDrawDistance = 10.0f;
    o.sunMode = SunMode::advanced;
    o.skyMode = SkyMode::physical;
    o.skyParts = 160;
    o.skyPartsUnmatched = "moon";
    o.skyColour = 0;
    o.skyColourUnderstood = false;
    o.skyStars = 8.0f;
    o.skyMist = 2.0f;
    o.skyVeil = 0.5f;
    o.skyFidelity = 0.75f;
    o.skyExposure = 0.05f;
    o.hudMode = LayerMode::advanced;
    o.objectsMode = LayerMode::modern;
    o.hudGlow = 2.0f;
    o.hudSamplesAsked = true; // named, though its value is refused
    o.exhaustHaze = 20.0f;
    o.modelView = "normals";
    o.hudSmooth = false;
    o.hudPicturesEnhanced = false;
    o.hudWide = true;
    o.terrainMode = TerrainMode::modern;
    o.terrainCleanup = false;
    o.terrainTexturesKnown = false;
    o.modernTextures = true;
    o.linesWordKnown = false;
    o.modernMotion = true;
    o.terrainDetail = 4.0f;
    o.terrainShadows = false;
    o.terrainPatchPrograms = false;
    o.terrainProgramsB = true;
    o.terrainDepthFirst = qv::DepthFirst::near;
    o.terrainCity = true;
    o.cityTraffic = 0.5f;
    o.cityTrafficRange = 20.0f;
    o.terrainFoliage = 2.0f;
    o.foliageStable = true;
    o.treeAir = false;
    o.treeCull = false;
    o.earlyDepth = false;
    o.buildingsFirst = false;
    o.terrainWind = 12.0f;
    o.terrainWindBearing = 360.0f;
    o.leafTransmission = 0.3f;
    o.treeOcclusion = 0.5f;
    o.canopyCapture = false;
    o.forestDensity.variation = 0.4f;
    o.forestDensity.scale = 150.0f;
    o.forestDensity.edge = 1.0f;
    o.forestDensity.seed = 0;
    o.terrainRange = 250.0f;
    o.terrainExposure = 0.05f;
    o.terrainSamples = 32;
    o.forestRange = 20.0f;
    o.treeDetail = 0.05f;
    o.treeTopLevel = 2;
    o.treeReach = 0.25f;
    o.treeReachAsked = true;
    o.treeFill = 0.3f;
    o.treeFloor = 0.5f;
    o.treeWide = 1.0f;
    o.border.enabled = false;
    o.border.coast = 300.0f;
    o.border.river = 4000.0f;
    o.border.road = 100.0f;
    o.border.mapEdge = 20000.0f;
    o.border.townClose = 800.0f;
    o.border.townRadius = 50.0f;
    o.border.smooth = 10.0f;
    o.border.townShare = 0.02f;
    o.border.wander = 0.95f;
    o.border.wanderScale = 200.0f;
    o.border.overlay = false;
    o.border.seed = 7;
    o.waterMode = qv::WaterMode::physical;
    o.aspectWide = true;
    o.outputWidth = 1920;
    o.outputHeight = 1080;
    o.shore.deep = 1.0f;
    o.shore.shelfRock = 20000.0f;
    o.shore.shelfSand = 1000.0f;
    o.shore.cliffSlope = 0.005f;
    o.shore.builtShare = 0.5f;
    o.shore.builtKinds = true;
    o.shoal.turbidity() = 2.0f;
    o.shore.slopeSpan = 1.0f;
    o.shore.sandReach = 500.0f;
    o.shore.shoalScale = 10.0f;
    o.shore.shelter = 1000.0f;
    o.shore.fullFetch = 200000.0f;
    o.shore.nodesPerCell = 32;
    o.waterQuality = qv::WaterQuality::low;
    o.cascades = 3;
    o.cascadesAsked = true;
    o.skyTaps = 1;
    o.freeze = false;
    o.spectrumWaves = false;
    o.seaState = qv::SeaState::storm;
    o.windSpeed = 40.0f;
    o.steepness = 0.5f;
    o.wavelength = 8.0f;
    o.octaves = 1;
    o.drift = 2.0f;
    o.crest = 0.3f;
    o.gust = 1.0f;
    o.gustScale = 50.0f;
    o.glintRate = 3.0f;
    o.spread = 0.25f;
    o.jonswap = false;
    o.fetch = 1000.0f;
    o.smallest = 0.06f;
    o.waterGeometry = 1.5f;
    o.chop = 2.0f;
    o.meshDetail = 1.5f;
    o.mesh = 1.0f;
    o.meshAltitude = 3000.0f;
    o.whitecap = 2.0f;
    o.whitecapFold = 1.0f;
    o.whitecapPersist = 2.0f;
    o.subsurface = 0.5f;
    o.subsurfaceThickness = 40.0f;
    o.subsurfacePhase = 1.0f;
    o.waterDetail = 2.0f;
    o.waterDetailNear = 8.0f;
    o.nyquist = 32.0f;
    o.tilePixels = 4.0f;
    o.roughness = 0.002f;
    o.waterSunSize = 0.00001f;
    o.swell = 3.0f;
    o.swellLength = 16.0f;
    o.swellDir = 90.0f;
    o.swellBand = 0.02f;
    o.swellSpread = 1.0f;
    o.waterWind = 45.0f;
    o.glint = 1.5f;
    o.glare = true;
    o.surf = 0.1f;
    o.surfStrength = 2.0f;
    o.breakDepth = 0.01f;
    o.sunBloom = 2.0f;
    o.sunElevation = 89.0f;
    o.sunShafts = 1.0f;
    o.sunFlare = 4.0f;
    o.sunSize = 0.1f;
    o.bloomThreshold = 0.5f;
    o.bloomStrength = 0.3f;
    o.trueColour = false;
    o.perspective = true;
    o.depth = true;
    o.depthShow = qv::DepthView::grid;
    o.motionVectors = true;
    o.rtShadows = true;
    o.rtShadowRays = 64;
    o.rtAoRays = 1;
    o.rtGroundStride = 8;
    o.rtGi = true;
    o.rtGiRays = 32;
    o.rtGiPixelRays = 16;
    o.pathTracing = true;
    o.pathTracingAsked = true;
    o.ptBounces = 12;
    o.ptMatte = true;
    o.ptMis = false;
    o.ptLamps = qv::LampSampling::ris8;
    o.ptSubsample = true;
    o.ptDaylightNoSky = true;
    o.ptMoverShade = true;
    o.ptMoverShadePasses = 5;
    o.ptMoverShadeFrames = 1;
    o.ptCones = false;
    o.ptMirrors = false;
    o.rtPaint = false;
    o.liveries = false;
    o.ptHitView = 7;
    o.ptSeed = 42;
    o.ptPrograms = qv::TracePrograms::full;
    o.ptEmitters = false;
    o.indirectOff = true;
    o.nrdValidation = true;
    o.nrdSplit = 1.0f;
    o.modelAlbedo = 0.5f;
    o.normalMapsOff = true;
    o.validReflectionNotFace = false;
    o.lampShadows = qv::LampShadows::every;
    o.rtxdiBias = qv::ResamplingBias::pairwise;
    o.lampsOff = true;
    o.aoHalf = false;
    o.rtAlpha = false;
    o.rtCacheNotFirst = false;
    o.rtCacheScale = 1000.0f;
    o.rtCacheMoverRay = 64.0f;
    o.rtCacheFill = qv::CacheFill::floor;
    o.rtCacheView = qv::CacheView::ends;
    o.lampReach = 30.0f;
    o.rayReconstruction = true;
    o.rtReflectRoughness = 0.5f;
    o.rtWorld = false;
    o.rtSea = false;
    o.rtSeaReach = 0.0f;
    o.rtSeaParts = qv::SeaParts::buildings;
    o.rtAoWorldNotGround = false;
    o.rtAoForest = false;
    o.rtMicromaps = false;
    o.rtMicromapLevel = 9;
    o.dlssEvaluate = false;
    o.dlssJitterSign = -1;
    o.rrGuides = false;
    o.rrGlossy = false;
    o.rrGlossyRoughness = 0.3f;
    o.rrShadowRays = 64;
    o.rrJitterPhases = 0;
    o.rrPoseIdentity = true;
    o.rrNoise = 0.25f;
    o.rrCeiling = 0.0f;
    o.rrScale = 1.5f;
    o.rrBounceHeld = false;
    o.rrPreExposure = true;
    o.vrsLevels = 255.0f;
    o.motionShow = 1;
    o.motionModels = false;
    o.effectsPlaced = false;
    o.engineSky = true;
    o.dlssExposureScale = 2.0f;
    o.upscaler = qv::Upscaler::dlss;
    o.upscalerAsked = qv::Upscaler::plain;
    o.renderScale = 1.0f;
    o.jitter = true;
    o.reflex = 2;
    o.dlssModel = qv::DlssModel::presetK;
    o.lightLinear = true;
    o.weld = true;
    o.textureLinear = true;
    o.anisotropy = 8;
    o.skyHaze = 0.0f;
    o.badKeys = "modern.draw_distance, modern.sky_blend, modern.sky_sun, modern.sky_refit, "
                "modern.terrain_structures, modern.terrain_tree_self_shadow, modern.terrain_border_town, "
                "modern.terrain_border_band, modern.water_shoal, modern.bloom, renderer.vrs, renderer.rt_ao, "
                "debug.dlss_exposure, debug.upscaler_mip_bias";
    return o;
}

} // namespace

TEST(RendererSettingsTest, AFileSettingEveryKeyGivesTheExpectedRecordAndItsBadKeysInReadingOrder)
{
    qv::test::TempFolder folder;
    std::string text;
    for (const auto& [key, value] : everyKey)
        text += std::string(key) + " = " + value + "\r\n";
    const std::string path = folder.write("settings.ini", text);
    GraphicsSettings settings;
    ASSERT_TRUE(settings.readFile(path, SettingSource::MainFile));
    settings.modeInForce = "advanced";

    std::string message;
    const RendererOptions options = qv::readRendererSettings(&settings, 1080, 240, 4, &message, noLimit, 1920, 1080);
    const RendererOptions expected = everyKeyExpected();
    EXPECT_EQ(options.badKeys, expected.badKeys);
    EXPECT_EQ(message, "the device has no 8x MSAA");
    EXPECT_EQ(options, expected);
}

TEST(RendererSettingsTest, TheFixtureNamesEveryKeyTheReadingReads)
{
    std::set<std::string> named;
    for (const auto& [key, value] : everyKey)
        named.insert(qv::canonicalKey(key));
    std::set<std::string> read;
    for (auto rows : {qv::pictureKeyRows(), qv::groundKeyRows(), qv::waterKeyRows(), qv::tracingKeyRows()})
        for (const qv::KeyRow& row : rows)
            read.insert(row.key);
    EXPECT_EQ(named, read);
    EXPECT_EQ(read.size(), 269u);
}

TEST(RendererSettingsTest, KeysAreReadWithTheirOwnParseDefaultAndBounds)
{
    struct Case {
        const char* key;
        const char* value;
        double (*member)(const RendererOptions&);
        double expected;
        bool noted;
    };
    using O = const RendererOptions&;
    const Case cases[] = {
        {"modern.internal_scale", "-3", [](O o) { return double(o.internalScale); }, 2, false},
        {"modern.internal_scale", "40", [](O o) { return double(o.internalScale); }, 16, false},
        {"modern.internal_scale", "3", [](O o) { return double(o.internalScaleAuto); }, 0, false},
        {"modern.msaa", "6", [](O o) { return double(o.msaa); }, 4, false},
        {"modern.msaa", "3", [](O o) { return double(o.msaa); }, 2, false},
        {"modern.msaa", "0", [](O o) { return double(o.msaa); }, 1, false},
        {"modern.geometry", "Console", [](O o) { return double(o.consoleGeometry); }, 0, false},
        {"modern.geometry", "parity", [](O o) { return double(o.consoleGeometry); }, 1, false},
        {"modern.fog_curve", "0.001", [](O o) { return double(o.fogCurve); }, 0.01f, false},
        {"modern.fog_curve", "auto", [](O o) { return double(o.fogCurve); }, -1, false},
        {"modern.fog_curve", "-2", [](O o) { return double(o.fogCurve); }, -1, false},
        {"modern.fog_start", "0", [](O o) { return double(o.fogStart); }, 0, false},
        {"modern.fog_start", " 7", [](O o) { return double(o.fogStart); }, 7, false},
        {"modern.fog_shape", "auto", [](O o) { return double(o.fogShapeGiven); }, 0, false},
        {"modern.fog_shape", "console", [](O o) { return double(o.fogShapeGiven); }, 0, false},
        {"modern.fog_shape", "radial", [](O o) { return double(o.fogShapeGiven + 2 * o.fogPlanar); }, 1, false},
        {"modern.fog_colour", "Background", [](O o) { return double(o.fogColourBlend); }, 1, false},
        {"modern.fog_colour", "#ff8000", [](O o) { return double(o.fogColour); }, 0xFF8000, false},
        {"modern.colour_grade", "warm", [](O o) { return double(o.colourGradeNatural); }, 0, true},
        {"modern.sky_parts", "moon", [](O o) { return double(o.skyParts); }, 240, false},
        {"modern.sky_parts", "gradient every", [](O o) { return double(o.skyParts); }, 240, false},
        {"modern.sky_parts", " ,+\t", [](O o) { return double(o.skyParts); }, 240, false},
        {"modern.sky_parts", "sky_ribbon", [](O o) { return double(o.skyParts); }, 64, false},
        {"modern.sky_colour", "auto", [](O o) { return double(o.skyColour + 10 * o.skyColourUnderstood); }, 9, false},
        {"modern.sky_colour", "#00FF00", [](O o) { return double(o.skyColour); }, 0x00FF00, false},
        {"modern.sky_colour", "", [](O o) { return double(o.skyColour + 10 * o.skyColourUnderstood); }, 0, false},
        {"modern.sky_colour", "ff800", [](O o) { return double(o.skyColourUnderstood); }, 0, false},
        {"modern.sky_haze", "off", [](O o) { return double(o.skyHaze); }, 0, false},
        {"modern.sky_haze", "yes", [](O o) { return double(o.skyHaze); }, 1, false},
        {"modern.sky_haze", "3", [](O o) { return double(o.skyHaze); }, 2, false},
        {"modern.sky_haze", "hazy", [](O o) { return double(o.skyHaze); }, 1, true},
        {"modern.sky_refit", "always", [](O o) { return double(o.skyRefit); }, 1, false},
        {"modern.sky_refit", "held", [](O o) { return double(o.skyRefit); }, 0, false},
        {"debug.sky_show", "layers", [](O o) { return double(o.skyShow); }, 3, false},
        {"modern.sun", "bogus", [](O o) { return double(int(o.sunMode) + 10 * o.sunWordKnown); }, 0, false},
        {"modern.sun", "", [](O o) { return double(int(o.sunMode) + 10 * o.sunWordKnown); }, 10, false},
        {"modern.sky", "ON", [](O o) { return double(int(o.skyMode) + 10 * o.skyWordKnown); }, 10, false},
        {"modern.terrain", "True", [](O o) { return double(o.terrainMode); }, 2, false},
        {"modern.water", "Flat", [](O o) { return double(o.waterMode); }, 0, false},
        {"modern.water", "deep", [](O o) { return double(int(o.waterMode) + 10 * o.waterWordKnown); }, 1, false},
        {"modern.hud", "legacy", [](O o) { return double(int(o.hudMode) + 10 * o.hudWordKnown); }, 10, false},
        {"modern.objects", "original", [](O o) { return double(int(o.objectsMode) + 10 * o.objectsWordKnown); }, 10,
         false},
        {"modern.aspect", "wide", [](O o) { return double(o.aspectWide + 10 * o.aspectWordKnown); }, 0, false},
        {"modern.hud_pictures", "sharp", [](O o) { return double(o.hudPicturesEnhanced + 10 * o.hudPicturesKnown); }, 1,
         false},
        {"modern.texture_filter", "16x", [](O o) { return double(o.anisotropy); }, 16, false},
        {"modern.texture_filter", "aniso", [](O o) { return double(o.anisotropy); }, 16, false},
        {"modern.texture_filter", "4X", [](O o) { return double(o.anisotropy); }, 4, false},
        {"modern.texture_filter", "aniso99", [](O o) { return double(o.anisotropy); }, 16, false},
        {"modern.texture_filter", "Bilinear", [](O o) { return double(o.textureLinear + 10 * o.anisotropy); }, 11,
         false},
        {"modern.texture_filter", "trilinear", [](O o) { return double(o.textureLinear + 10 * o.textureFilterKnown); },
         0, false},
        {"modern.texture_filter", "x", [](O o) { return double(o.textureFilterKnown); }, 0, false},
        {"display.output_filter", "bilinear", [](O o) { return double(o.outputFilter); }, 2, false},
        {"display.output_filter", "Nearest", [](O o) { return double(o.outputFilter); }, 0, false},
        {"modern.terrain_border_seed", "0", [](O o) { return double(o.border.seed); }, 2654435769.0, false},
        {"modern.terrain_border_seed", "-5", [](O o) { return double(o.border.seed); }, 2654435769.0, false},
        {"modern.terrain_density_seed", "0", [](O o) { return double(o.forestDensity.seed); }, 0, false},
        {"modern.terrain_tree_fill", "2", [](O o) { return double(o.treeFill); }, 1, false},
        {"modern.terrain_border_map_edge", "-1", [](O o) { return double(o.border.mapEdge); }, 1400, true},
        {"modern.terrain_border_coast", "nan", [](O o) { return double(o.border.coast); }, 4000, false},
        {"debug.terrain_depth_first", "true", [](O o) { return double(o.terrainDepthFirst); }, 2, false},
        {"debug.terrain_depth_first", "none", [](O o) { return double(o.terrainDepthFirst); }, 0, false},
        {"modern.water_cascades", "1.4", [](O o) { return double(o.cascades); }, 1, false},
        {"modern.water_cascades", "0", [](O o) { return double(o.cascades); }, 1, false},
        // A count named is kept on every device; one left out a device that draws on the CPU may change.
        {"modern.water_cascades", "3", [](O o) { return double(o.cascades + 10 * o.cascadesAsked); }, 13, false},
        {"modern.water_quality", "max", [](O o) { return double(o.cascades + 10 * o.cascadesAsked); }, 3, false},
        {"modern.terrain_tree_reach", "1", [](O o) { return double(o.treeReach + 10 * o.treeReachAsked); }, 11, false},
        {"modern.terrain_tree_fill", "0.5", [](O o) { return double(o.treeReach + 10 * o.treeReachAsked); }, 1, false},
        {"modern.hud_samples", "4", [](O o) { return double(o.hudSamples + 10 * o.hudSamplesAsked); }, 14, false},
        {"modern.hud_glow", "2", [](O o) { return double(o.hudSamples + 10 * o.hudSamplesAsked); }, 8, false},
        {"modern.water_fetch", "0", [](O o) { return double(o.fetch); }, 1, false},
        {"modern.water_seed", "0", [](O o) { return double(o.shore.seed); }, 1587879397, false},
        {"modern.water_seed", "12", [](O o) { return double(o.shore.seed); }, 12, false},
        {"modern.water_nodes_per_cell", "0", [](O o) { return double(o.shore.nodesPerCell); }, 1, false},
        {"modern.water_quality", "High", [](O o) { return double(o.waterQuality); }, 2, false},
        {"modern.water_quality", "MID", [](O o) { return double(o.waterQuality); }, 1, false},
        {"modern.water_sea_state", "Calm", [](O o) { return double(o.seaState); }, 0, false},
        {"modern.water_sea_state", "choppy", [](O o) { return double(o.seaState); }, 1, false},
        {"modern.water_freeze", "2", [](O o) { return double(o.freeze); }, 1, false},
        {"modern.water_waves", "analytic", [](O o) { return double(o.spectrumWaves); }, 0, false},
        {"debug.water_show", "jacobian", [](O o) { return double(o.waterShow); }, 15, false},
        {"debug.terrain_show", "trees", [](O o) { return double(o.terrainShow); }, 11, false},
        {"renderer.render_scale", "0.2", [](O o) { return double(o.renderScale); }, 1.0f / 3.0f, false},
        {"renderer.render_scale", "3", [](O o) { return double(o.renderScale); }, 1, false},
        {"renderer.upscaler", "DLSS", [](O o) { return double(o.upscaler); }, 0, true},
        {"renderer.upscaler", "dlss", [](O o) { return double(int(o.upscaler) + 10 * int(o.upscalerAsked)); }, 22,
         false},
        {"renderer.dlss_model", "dlss5", [](O o) { return double(o.dlssModel); }, 2, true},
        {"renderer.dlss_model", "Recommended", [](O o) { return double(o.dlssModel); }, 0, false},
        {"renderer.reflex", "On", [](O o) { return double(o.reflex); }, 0, false},
        {"renderer.reflex", "on", [](O o) { return double(o.reflex); }, 1, false},
        {"debug.lamp_off", "3", [](O o) { return double(o.lampOff); }, 3, false},
        {"debug.lamp_off", "-2", [](O o) { return double(o.lampOff); }, -1, false},
        {"debug.lamp_off", "nearest", [](O o) { return double(o.lampOff); }, -2, false},
        {"debug.rr_scale", "off", [](O o) { return double(o.rrScaleOn + 10 * o.rrScale); }, 0, false},
        {"debug.rr_scale", "on", [](O o) { return double(o.rrScaleOn + 10 * o.rrScale); }, 1, false},
        {"debug.upscaler_mip_bias", "-4", [](O o) { return double(o.upscalerMipBias); }, -4, false},
        {"debug.upscaler_mip_bias", "1e9", [](O o) { return double(o.upscalerMipBias); }, 0, true},
        {"debug.pt_daylight", "none", [](O o) { return double(o.ptDaylightNoSun + 10 * o.ptDaylightNoSky); }, 11,
         false},
        {"debug.pt_daylight", "sky", [](O o) { return double(o.ptDaylightNoSun + 10 * o.ptDaylightNoSky); }, 1, false},
        {"debug.rt_sea_reach", "900m", [](O o) { return double(o.rtSeaReach); }, 900, false},
        {"debug.rtxdi_bias", "other", [](O o) { return double(o.rtxdiBias); }, 3, false},
        {"debug.light", "Linear", [](O o) { return double(o.lightLinear); }, 0, true},
        {"debug.dlss_exposure", "meter", [](O o) { return double(o.dlssExposureMeter); }, 1, false},
        {"debug.model_view", "", [](O o) { return double(o.modelView.size()); }, 0, false},
    };
    for (const Case& c : cases) {
        const RendererOptions options = readAll(storeWith({{c.key, c.value}}));
        EXPECT_FLOAT_EQ(float(c.member(options)), float(c.expected)) << c.key << " = " << c.value;
        EXPECT_EQ(options.badKeys, c.noted ? c.key : "") << c.key << " = " << c.value;
    }
}

TEST(RendererSettingsTest, TheWaterQualitySetsTheDefaultsOfTheCostlierFeatures)
{
    struct Case {
        const char* quality;
        int32_t cascades, skyTaps;
        float gust, geometry, mesh, whitecap, subsurface, glint;
    };
    const Case cases[] = {
        {"low", 1, 1, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
        {"Medium", 2, 1, 0.45f, 1.0f, 2.0f, 1.0f, 0.0f, 0.9f},
        {"max", 3, 3, 0.45f, 1.0f, 4.0f, 1.0f, 1.0f, 0.9f},
    };
    for (const Case& c : cases) {
        const RendererOptions o = readAll(storeWith({{"modern.water_quality", c.quality}}));
        EXPECT_EQ(o.cascades, c.cascades) << c.quality;
        EXPECT_EQ(o.skyTaps, c.skyTaps) << c.quality;
        EXPECT_FLOAT_EQ(o.gust, c.gust) << c.quality;
        EXPECT_FLOAT_EQ(o.waterGeometry, c.geometry) << c.quality;
        EXPECT_FLOAT_EQ(o.mesh, c.mesh) << c.quality;
        EXPECT_FLOAT_EQ(o.whitecap, c.whitecap) << c.quality;
        EXPECT_FLOAT_EQ(o.subsurface, c.subsurface) << c.quality;
        EXPECT_FLOAT_EQ(o.glint, c.glint) << c.quality;
    }
    // A key that is given is not replaced by the preset.
    const RendererOptions given = readAll(
        storeWith({{"modern.water_quality", "low"}, {"modern.water_sss", "2"}, {"modern.water_mesh", "6"}}));
    EXPECT_FLOAT_EQ(given.subsurface, 2.0f);
    EXPECT_FLOAT_EQ(given.mesh, 6.0f);
}

TEST(RendererSettingsTest, TheSeaStateSetsTheDefaultWindAndFetch)
{
    struct Case {
        const char* state;
        float windSpeed, fetch;
    };
    const Case cases[] = {
        {"calm", 6, 100}, {"moderate", 9, 150}, {"ROUGH", 13, 200}, {"storm", 18, 400}, {"gale", 9, 150},
    };
    for (const Case& c : cases) {
        const RendererOptions o = readAll(storeWith({{"modern.water_sea_state", c.state}}));
        EXPECT_FLOAT_EQ(o.windSpeed, c.windSpeed) << c.state;
        EXPECT_FLOAT_EQ(o.fetch, c.fetch) << c.state;
    }
    const RendererOptions given = readAll(
        storeWith({{"modern.water_sea_state", "storm"}, {"modern.water_fetch", "30"}}));
    EXPECT_FLOAT_EQ(given.fetch, 30.0f);
    EXPECT_FLOAT_EQ(given.windSpeed, 18.0f);
}

TEST(RendererSettingsTest, WithRayTracingOffTheTracedFeaturesAreNeitherReadNorOn)
{
    const std::initializer_list<std::pair<const char*, const char*>> traced{
        {"renderer.rt_shadows", "maybe"}, {"renderer.rt_ao", "yes"},       {"renderer.rt_reflections", "on"},
        {"renderer.rt_gi", "true"},       {"renderer.path_tracing", "on"},
    };
    GraphicsSettings off = storeWith(traced);
    off.set("renderer.ray_tracing", "off", SettingSource::MainFile);
    const RendererOptions untraced = readAll(off);
    EXPECT_FALSE(untraced.rtShadows || untraced.rtAo || untraced.rtReflections || untraced.rtGi);
    EXPECT_FALSE(untraced.pathTracing);
    EXPECT_TRUE(untraced.pathTracingAsked);
    EXPECT_FALSE(untraced.pathTracingNotAdvanced);
    EXPECT_EQ(untraced.badKeys, "");

    const RendererOptions withTracing = readAll(storeWith(traced));
    EXPECT_FALSE(withTracing.rtShadows);
    EXPECT_TRUE(withTracing.rtAo && withTracing.rtReflections && withTracing.rtGi && withTracing.pathTracing);
    EXPECT_EQ(withTracing.badKeys, "renderer.rt_shadows");
}

TEST(RendererSettingsTest, PathTracingIsRefusedOutsideTheAdvancedModeAndTakesTheSamplesInIt)
{
    struct Case {
        const char* mode;
        bool inForce, notAdvanced;
        uint32_t msaa;
    };
    const Case cases[] = {
        {"modern", false, true, 4},
        {"console", false, true, 4},
        {"advanced", true, false, 1},
    };
    for (const Case& c : cases) {
        const RendererOptions o = readAll(storeWith({{"renderer.path_tracing", "true"}, {"modern.msaa", "4"}}, c.mode));
        EXPECT_TRUE(o.pathTracingAsked) << c.mode;
        EXPECT_EQ(o.pathTracing, c.inForce) << c.mode;
        EXPECT_EQ(o.pathTracingNotAdvanced, c.notAdvanced) << c.mode;
        EXPECT_EQ(o.msaa, c.msaa) << c.mode;
        EXPECT_EQ(o.msaaAllowed, 4u) << c.mode;
    }
}

TEST(RendererSettingsTest, RayReconstructionTakesTheUpscalerAtFullScale)
{
    const RendererOptions taken = readAll(storeWith({{"renderer.dlss_rr", "true"},
                                                     {"renderer.rt_gi", "true"},
                                                     {"renderer.upscaler", "plain"},
                                                     {"renderer.render_scale", "0.5"}}));
    EXPECT_TRUE(taken.rayReconstruction);
    EXPECT_EQ(taken.upscaler, qv::Upscaler::dlss);
    EXPECT_EQ(taken.upscalerAsked, qv::Upscaler::plain);
    EXPECT_FLOAT_EQ(taken.renderScale, 1.0f);

    const RendererOptions nothingTraced = readAll(
        storeWith({{"renderer.dlss_rr", "true"}, {"renderer.upscaler", "plain"}, {"renderer.render_scale", "0.5"}}));
    EXPECT_FALSE(nothingTraced.rayReconstruction);
    EXPECT_EQ(nothingTraced.upscaler, qv::Upscaler::plain);
    EXPECT_FLOAT_EQ(nothingTraced.renderScale, 0.5f);
}

TEST(RendererSettingsTest, RayReconstructionIsWantedOnlyWithSomethingTraced)
{
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> keys;
        const char* mode;
        bool wanted;
    };
    const Case cases[] = {
        {{{"renderer.dlss_rr", "on"}}, "advanced", false},
        {{{"renderer.dlss_rr", "on"}, {"renderer.rt_ao", "on"}}, "modern", true},
        {{{"renderer.dlss_rr", "on"}, {"renderer.rt_ao", "on"}, {"renderer.ray_tracing", "no"}}, "advanced", false},
        {{{"renderer.dlss_rr", "on"}, {"renderer.path_tracing", "on"}}, "advanced", true},
        {{{"renderer.dlss_rr", "on"}, {"renderer.path_tracing", "on"}}, "modern", false},
        {{{"renderer.dlss_rr", "maybe"}, {"renderer.rt_gi", "on"}}, "advanced", false},
    };
    for (const Case& c : cases) {
        const GraphicsSettings settings = storeWith(c.keys, c.mode);
        EXPECT_EQ(qv::wantsRayReconstruction(&settings), c.wanted);
    }
    EXPECT_FALSE(qv::wantsRayReconstruction(nullptr));
}

TEST(RendererSettingsTest, ReflexIsReadByItsExactWords)
{
    struct Case {
        const char* value;
        int32_t reflex;
        bool known;
    };
    const Case cases[] = {{"off", 0, true}, {"on", 1, true}, {"boost", 2, true}, {"On", 0, false}, {"", 0, false}};
    for (const Case& c : cases) {
        const GraphicsSettings settings = storeWith({{"renderer.reflex", c.value}});
        bool known = !c.known;
        EXPECT_EQ(qv::readReflexSetting(&settings, &known), c.reflex) << c.value;
        EXPECT_EQ(known, c.known) << c.value;
    }
    bool known = false;
    EXPECT_EQ(qv::readReflexSetting(nullptr, &known), 0);
    EXPECT_TRUE(known);
}

TEST(RendererSettingsTest, TheSamplesAndScaleAreFittedToTheBudget)
{
    struct Case {
        const char* what;
        uint32_t deviceMaxMsaa;
        uint64_t budget;
        uint32_t msaa, scale;
        const char* message;
    };
    constexpr uint64_t P = 524288;
    const Case cases[] = {
        {"nothing to fit", 8, noLimit, 8, 3, ""},
        {"a budget of nothing", 8, 0, 1, 1, "over the scene target budget even at one sample and the console's scale"},
        {"halved to four samples", 8, (12 * 4 + 4) * 9 * P, 4, 3, "clamped to fit the scene target budget"},
        {"one sample and scale 2", 8, 12 * 4 * P, 1, 2, "clamped to fit the scene target budget"},
        {"the device's limit", 4, noLimit, 4, 3, "the device has no 8x MSAA"},
        {"the budget's sentence replaces the device's", 2, 12 * 9 * P, 1, 3, "clamped to fit the scene target budget"},
    };
    for (const Case& c : cases) {
        std::string message = "left from before";
        const RendererOptions o = readAll(storeWith({{"modern.msaa", "8"}, {"modern.internal_scale", "3"}}), &message,
                                          c.deviceMaxMsaa, c.budget);
        EXPECT_EQ(o.msaa, c.msaa) << c.what;
        EXPECT_EQ(o.internalScale, c.scale) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

TEST(RendererSettingsTest, WordsAndColoursOfTheKeys)
{
    EXPECT_TRUE(qv::isAuto("   "));
    EXPECT_TRUE(qv::isAuto("hardware"));
    EXPECT_FALSE(qv::isAuto("Auto"));
    EXPECT_FALSE(qv::isAuto(" auto"));
    EXPECT_EQ(qv::parseHexColour("#FF8000"), 0xFF8000);
    EXPECT_EQ(qv::parseHexColour("0a0B0c"), 0x0A0B0C);
    EXPECT_EQ(qv::parseHexColour("ff800"), -1);
    EXPECT_EQ(qv::parseHexColour("##ff8000"), -1);
    EXPECT_EQ(qv::parseHexColour("auto"), -1);
    EXPECT_EQ(qv::parseHexColour("gg0000"), -1);
    std::string unmatched = "sun";
    EXPECT_EQ(qv::parsePartList("STARS,moon+comet", qv::PartGroup::sky, unmatched), 32u);
    EXPECT_EQ(unmatched, "sun, moon, comet");
}

TEST(RendererSettingsTest, TheRenderersKeysAreNotListedAsUnread)
{
    const GraphicsSettings settings = storeWith({{"modern.water_deep", "40"},
                                                 {"renderer.upscaler", "plain"},
                                                 {"modern.mystery", "3"},
                                                 {"display.output_filter", "linear"}});
    EXPECT_EQ(settings.unreadKeys(), std::vector<std::string>{"modern.mystery"});
}
