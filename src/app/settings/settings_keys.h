#pragma once

// The host's settings keys, each with its kind and its default, and the key table: the keys
// a reading fills in when no file names them, with their default texts, in file order. The
// renderers' own keys are in world/render_settings/render_setting_keys.h and the options' keys that a new
// file does not name in app/settings/renderer_setting_keys.h.

#include "base/setting_key.h"
#include "world/render_settings/render_setting_keys.h"

#include <array>

namespace qv {

namespace setting {

// The keys of the key table.
inline constexpr TextKey rendererBackend{"renderer.backend", "classic"};
inline constexpr WholeKey displayWidth{"display.width", "0"};
inline constexpr WholeKey displayHeight{"display.height", "0"};
inline constexpr TextKey displayFullscreen{"display.fullscreen", "off"};
inline constexpr TextKey displayOutput{"display.output", "desktop"};
inline constexpr TextKey displayVrr{"display.vrr", "auto"};
inline constexpr TextKey displayMaxFps{"display.max_fps", "auto"};
inline constexpr TextKey displayOutputFilter{"display.output_filter", "auto"};
inline constexpr TextKey displayScaling{"display.scaling", "integer"};
inline constexpr YesNoKey inputGamepad{"input.gamepad", "true"};
inline constexpr WholeKey inputSensitivity{"input.sensitivity", "133"};
inline constexpr WholeKey inputDeadzone{"input.deadzone", "0"};
inline constexpr WholeKey inputTrigger{"input.trigger", "25"};
inline constexpr WholeKey inputRumble{"input.rumble", "100"};
inline constexpr WholeKey modernInternalScale{"modern.internal_scale", "1"};
inline constexpr TextKey modernGeometry{"modern.geometry", "float"};
inline constexpr YesNoKey modernTrueColour{"modern.true_colour", "true"};
inline constexpr YesNoKey modernPerspective{"modern.perspective", "false"};
inline constexpr YesNoKey modernDepth{"modern.depth", "false"};
inline constexpr YesNoKey modernWeld{"modern.weld", "false"};
inline constexpr TextKey modernTextureFilter{"modern.texture_filter", "nearest"};
inline constexpr WholeKey modernMsaa{"modern.msaa", "1"};
inline constexpr TextKey modernVertexFog{"modern.vertex_fog", "console"};
inline constexpr TextKey modernTextureFog{"modern.texture_fog", "console"};
inline constexpr TextKey modernFog{"modern.fog", "off"};
inline constexpr TextKey modernFogFar{"modern.fog_far", "auto"};
inline constexpr TextKey modernFogStart{"modern.fog_start", "auto"};
inline constexpr TextKey modernFogEnd{"modern.fog_end", "auto"};
inline constexpr TextKey modernFogCurve{"modern.fog_curve", "auto"};
inline constexpr TextKey modernFogShape{"modern.fog_shape", "auto"};
inline constexpr TextKey modernFogColour{"modern.fog_colour", "auto"};
inline constexpr TextKey modernDrawDistance{"modern.draw_distance", "standard"};
inline constexpr NumberKey modernDrawDistanceExtended{"modern.draw_distance_extended", "175"};
inline constexpr TextKey modernSun{"modern.sun", "console"};
inline constexpr NumberKey modernSunBloom{"modern.sun_bloom", "1.0"};
inline constexpr NumberKey modernSunElevation{"modern.sun_elevation", "6.0"};
inline constexpr NumberKey modernSunShafts{"modern.sun_shafts", "0.4"};
inline constexpr NumberKey modernSunFlare{"modern.sun_flare", "1.0"};
inline constexpr NumberKey modernSunSize{"modern.sun_size", "1.0"};
inline constexpr YesNoKey modernBloom{"modern.bloom", "true"};
inline constexpr NumberKey modernBloomThreshold{"modern.bloom_threshold", "0.90"};
inline constexpr NumberKey modernBloomStrength{"modern.bloom_strength", "0.15"};
inline constexpr TextKey modernSky{"modern.sky", "console"};
inline constexpr TextKey modernSkyParts{"modern.sky_parts", "all"};
inline constexpr TextKey modernSkyColour{"modern.sky_colour", "000000"};
inline constexpr TextKey modernSkyHaze{"modern.sky_haze", "true"};
inline constexpr YesNoKey modernSkySun{"modern.sky_sun", "true"};
inline constexpr NumberKey modernSkyFidelity{"modern.sky_fidelity", "0.5"};
inline constexpr NumberKey modernSkyExposure{"modern.sky_exposure", "1.0"};
inline constexpr TextKey modernColourGrade{"modern.colour_grade", "original"};
inline constexpr TextKey modernSkyRefit{"modern.sky_refit", "held"};
inline constexpr WholeKey modernHudSamples{"modern.hud_samples", "8"};
inline constexpr NumberKey modernHudGlow{"modern.hud_glow", "1.0"};
inline constexpr YesNoKey modernHudSmooth{"modern.hud_smooth", "true"};
inline constexpr TextKey modernHudPictures{"modern.hud_pictures", "enhanced"};
inline constexpr TextKey modernTextures{"modern.textures", "console"};
inline constexpr TextKey modernMovies{"modern.movies", "console"};
inline constexpr TextKey modernLines{"modern.lines", "console"};
inline constexpr TextKey modernMotion{"modern.motion", "console"};
inline constexpr TextKey modernCamera{"modern.camera", "console"};
inline constexpr NumberKey modernExhaustHaze{"modern.exhaust_haze", "8.0"};
inline constexpr TextKey modernTerrain{"modern.terrain", "console"};
inline constexpr YesNoKey modernTerrainCleanup{"modern.terrain_cleanup", "true"};
inline constexpr TextKey modernTerrainTextures{"modern.terrain_textures", "pack"};
inline constexpr NumberKey modernTerrainDetail{"modern.terrain_detail", "1.0"};
inline constexpr YesNoKey modernTerrainShadows{"modern.terrain_shadows", "true"};
inline constexpr YesNoKey modernTerrainBuildings{"modern.terrain_buildings", "true"};
inline constexpr YesNoKey modernTerrainCity{"modern.terrain_city", "false"};
inline constexpr NumberKey modernTerrainCityTraffic{"modern.terrain_city_traffic", "1.0"};
inline constexpr NumberKey modernTerrainCityTrafficRange{"modern.terrain_city_traffic_range", "2.4336"};
inline constexpr NumberKey modernTerrainFoliage{"modern.terrain_foliage", "1.0"};
inline constexpr YesNoKey modernTerrainFoliageStable{"modern.terrain_foliage_stable", "false"};
inline constexpr YesNoKey modernTerrainTreeAir{"modern.terrain_tree_air", "true"};
inline constexpr NumberKey modernTerrainWind{"modern.terrain_wind", "6"};
inline constexpr NumberKey modernTerrainWindBearing{"modern.terrain_wind_bearing", "35"};
inline constexpr NumberKey modernTerrainLeafTransmission{"modern.terrain_leaf_transmission", "0.45"};
inline constexpr NumberKey modernTerrainTreeOcclusion{"modern.terrain_tree_occlusion", "0.85"};
inline constexpr NumberKey modernTerrainTreeSelfShadow{"modern.terrain_tree_self_shadow", "0.85"};
inline constexpr YesNoKey modernTerrainCanopyCapture{"modern.terrain_canopy_capture", "true"};
inline constexpr NumberKey modernTerrainDensityVariation{"modern.terrain_density_variation", "0.70"};
inline constexpr NumberKey modernTerrainDensityScale{"modern.terrain_density_scale", "650"};
inline constexpr NumberKey modernTerrainDensityEdge{"modern.terrain_density_edge", "0.25"};
inline constexpr WholeKey modernTerrainDensitySeed{"modern.terrain_density_seed", "137"};
inline constexpr NumberKey modernTerrainForestRange{"modern.terrain_forest_range", "10.04"};
inline constexpr NumberKey modernTerrainRange{"modern.terrain_range", "0.0"};
inline constexpr WholeKey modernTerrainSamples{"modern.terrain_samples", "16"};
inline constexpr NumberKey modernTerrainExposure{"modern.terrain_exposure", "1.15"};
inline constexpr NumberKey modernTerrainTreeDetail{"modern.terrain_tree_detail", "1.0"};
inline constexpr NumberKey modernTerrainTreeFill{"modern.terrain_tree_fill", "0.5"};
inline constexpr NumberKey modernTerrainTreeFloor{"modern.terrain_tree_floor", "0.236"};
inline constexpr NumberKey modernTerrainTreeReach{"modern.terrain_tree_reach", "1.0"};
inline constexpr NumberKey modernTerrainTreeTopLevel{"modern.terrain_tree_top_level", "0.0"};
inline constexpr NumberKey modernTerrainTreeWide{"modern.terrain_tree_wide", "2.6"};
inline constexpr TextKey modernWater{"modern.water", "modern"};
inline constexpr TextKey modernAspect{"modern.aspect", "console"};

// Keys outside the key table: they are never written to a new file.
inline constexpr TextKey mode{"settings.mode", ""};
inline constexpr TextKey build{"settings.build", ""};
inline constexpr TextKey buildDate{"settings.build_date", ""};
inline constexpr TextKey renderSize{"debug.render_size", ""};
inline constexpr YesNoKey composedWindow{"debug.composed_window", "false"};
inline constexpr TextKey audioOutput{"audio.output", "wasapi"};
inline constexpr TextKey audioBuffer{"audio.buffer", "fixed"};
inline constexpr WholeKey audioBufferMs{"audio.buffer_ms", "50"};
inline constexpr TextKey rendererThread{"renderer.thread", "on"};
inline constexpr TextKey debugPoses{"debug.poses", "0"};
inline constexpr TextKey debugPosesLog{"debug.poses_log", ""};
inline constexpr TextKey debugPosesDump{"debug.poses_dump", ""};
inline constexpr YesNoKey debugPosesFault{"debug.poses_fault", "false"};

} // namespace setting

inline constexpr std::array<SettingKey, 100> keyTableRows{{
    setting::rendererBackend,
    setting::rendererAdapter,
    setting::displayWidth,
    setting::displayHeight,
    setting::displayFullscreen,
    setting::displayOutput,
    setting::displayVsync,
    setting::displayVrr,
    setting::displayMaxFps,
    setting::displayOutputFilter,
    setting::displayScaling,
    setting::inputGamepad,
    setting::inputSensitivity,
    setting::inputDeadzone,
    setting::inputTrigger,
    setting::inputRumble,
    setting::modernInternalScale,
    setting::modernGeometry,
    setting::modernTrueColour,
    setting::modernPerspective,
    setting::modernDepth,
    setting::modernWeld,
    setting::modernTextureFilter,
    setting::modernMsaa,
    setting::modernVertexFog,
    setting::modernTextureFog,
    setting::modernFog,
    setting::modernFogFar,
    setting::modernFogStart,
    setting::modernFogEnd,
    setting::modernFogCurve,
    setting::modernFogShape,
    setting::modernFogColour,
    setting::modernDrawDistance,
    setting::modernDrawDistanceExtended,
    setting::modernSun,
    setting::modernSunBloom,
    setting::modernSunElevation,
    setting::modernSunShafts,
    setting::modernSunFlare,
    setting::modernSunSize,
    setting::modernBloom,
    setting::modernBloomThreshold,
    setting::modernBloomStrength,
    setting::modernSky,
    setting::modernSkyParts,
    setting::modernSkyColour,
    setting::modernSkyHaze,
    setting::modernSkySun,
    setting::modernSkyFidelity,
    setting::modernSkyExposure,
    setting::modernColourGrade,
    setting::modernSkyRefit,
    setting::modernHud,
    setting::modernHudSamples,
    setting::modernHudGlow,
    setting::modernHudSmooth,
    setting::modernHudPictures,
    setting::modernObjects,
    setting::modernTextures,
    setting::modernMovies,
    setting::modernLines,
    setting::modernMotion,
    setting::modernWorld,
    setting::modernCamera,
    setting::modernExhaustHaze,
    setting::modernTerrain,
    setting::modernTerrainCleanup,
    setting::modernTerrainTextures,
    setting::modernTerrainDetail,
    setting::modernTerrainShadows,
    setting::modernTerrainBuildings,
    setting::modernTerrainCity,
    setting::modernTerrainCityTraffic,
    setting::modernTerrainCityTrafficRange,
    setting::modernTerrainFoliage,
    setting::modernTerrainFoliageStable,
    setting::modernTerrainTreeAir,
    setting::modernTerrainWind,
    setting::modernTerrainWindBearing,
    setting::modernTerrainLeafTransmission,
    setting::modernTerrainTreeOcclusion,
    setting::modernTerrainTreeSelfShadow,
    setting::modernTerrainCanopyCapture,
    setting::modernTerrainDensityVariation,
    setting::modernTerrainDensityScale,
    setting::modernTerrainDensityEdge,
    setting::modernTerrainDensitySeed,
    setting::modernTerrainForestRange,
    setting::modernTerrainRange,
    setting::modernTerrainSamples,
    setting::modernTerrainExposure,
    setting::modernTerrainTreeDetail,
    setting::modernTerrainTreeFill,
    setting::modernTerrainTreeFloor,
    setting::modernTerrainTreeReach,
    setting::modernTerrainTreeTopLevel,
    setting::modernTerrainTreeWide,
    setting::modernWater,
    setting::modernAspect,
}};

} // namespace qv
