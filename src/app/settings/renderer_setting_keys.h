#pragma once

// The keys of the renderer's options that a new settings file does not name, each with its
// kind and default. Where the renderer's parameters already hold a default, the key takes
// that value and a new file never writes it.

#include "base/setting_key.h"
#include "world/render_settings/render_setting_keys.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/water_params.h"

namespace qv::setting {

inline constexpr NumberKey modernSkyStars{"modern.sky_stars", "1"};
inline constexpr NumberKey modernSkyBlend{"modern.sky_blend", "0.6"};
inline constexpr NumberKey modernSkyMist{"modern.sky_mist", "1"};
inline constexpr NumberKey modernSkyVeil{"modern.sky_veil", "1"};
inline constexpr TextKey debugSkyShow{"debug.sky_show", ""};
inline constexpr TextKey debugModelView{"debug.model_view", "lit"};
inline constexpr YesNoKey debugHudWide{"debug.hud_wide", "false"};
inline constexpr YesNoKey debugHudAlone{"debug.hud_alone", "false"};
inline constexpr TextKey debugDepthShow{"debug.depth_show", "off"};
inline constexpr TextKey debugEffectsPlaced{"debug.effects_placed", "on"};
inline constexpr TextKey debugEngineSky{"debug.engine_sky", "off"};
inline constexpr TextKey debugLight{"debug.light", "display"};
inline constexpr YesNoKey debugTerrainPatchPrograms{"debug.terrain_patch_programs", "true"};
inline constexpr YesNoKey debugTerrainProgramsB{"debug.terrain_programs_b", "false"};
inline constexpr TextKey debugTerrainDepthFirst{"debug.terrain_depth_first", "all"};
inline constexpr YesNoKey modernTerrainStructures{"modern.terrain_structures", "true"};
inline constexpr YesNoKey debugTerrainTreeCull{"debug.terrain_tree_cull", "true"};
inline constexpr YesNoKey debugTerrainTreePrepass{"debug.terrain_tree_prepass", "true"};
inline constexpr YesNoKey debugTerrainEarlyDepth{"debug.terrain_early_depth", "true"};
inline constexpr YesNoKey debugTerrainFarHoleless{"debug.terrain_far_holeless", "true"};
inline constexpr YesNoKey debugTerrainBuildingsFirst{"debug.terrain_buildings_first", "true"};
inline constexpr YesNoKey modernTerrainBorder = YesNoKey::ofValue("modern.terrain_border",
                                                                  TerrainBorderParams{}.enabled);
inline constexpr NumberKey modernTerrainBorderCoast = NumberKey::ofValue("modern.terrain_border_coast",
                                                                         TerrainBorderParams{}.coast);
inline constexpr NumberKey modernTerrainBorderRiver = NumberKey::ofValue("modern.terrain_border_river",
                                                                         TerrainBorderParams{}.river);
inline constexpr NumberKey modernTerrainBorderTown = NumberKey::ofValue("modern.terrain_border_town",
                                                                        TerrainBorderParams{}.town);
inline constexpr NumberKey modernTerrainBorderRoad = NumberKey::ofValue("modern.terrain_border_road",
                                                                        TerrainBorderParams{}.road);
inline constexpr NumberKey modernTerrainBorderMapEdge = NumberKey::ofValue("modern.terrain_border_map_edge",
                                                                           TerrainBorderParams{}.mapEdge);
inline constexpr NumberKey modernTerrainBorderBand = NumberKey::ofValue("modern.terrain_border_band",
                                                                        TerrainBorderParams{}.band);
inline constexpr NumberKey modernTerrainBorderTownClose = NumberKey::ofValue("modern.terrain_border_town_close",
                                                                             TerrainBorderParams{}.townClose);
inline constexpr NumberKey modernTerrainBorderTownRadius = NumberKey::ofValue("modern.terrain_border_town_radius",
                                                                              TerrainBorderParams{}.townRadius);
inline constexpr NumberKey modernTerrainBorderSmooth = NumberKey::ofValue("modern.terrain_border_smooth",
                                                                          TerrainBorderParams{}.smooth);
inline constexpr NumberKey modernTerrainBorderTownShare = NumberKey::ofValue("modern.terrain_border_town_share",
                                                                             TerrainBorderParams{}.townShare);
inline constexpr NumberKey modernTerrainBorderWander = NumberKey::ofValue("modern.terrain_border_wander",
                                                                          TerrainBorderParams{}.wander);
inline constexpr NumberKey modernTerrainBorderWanderScale = NumberKey::ofValue("modern.terrain_border_wander_scale",
                                                                               TerrainBorderParams{}.wanderScale);
inline constexpr YesNoKey modernTerrainBorderOverlay = YesNoKey::ofValue("modern.terrain_border_overlay",
                                                                         TerrainBorderParams{}.overlay);
inline constexpr WholeKey modernTerrainBorderSeed{"modern.terrain_border_seed", "0"};
inline constexpr TextKey debugTerrainShow{"debug.terrain_show", ""};
inline constexpr NumberKey modernWaterDeep = NumberKey::ofValue("modern.water_deep", WaterShoreParams{}.deep);
inline constexpr NumberKey modernWaterShelfRock = NumberKey::ofValue("modern.water_shelf_rock",
                                                                     WaterShoreParams{}.shelfRock);
inline constexpr NumberKey modernWaterShelfSand = NumberKey::ofValue("modern.water_shelf_sand",
                                                                     WaterShoreParams{}.shelfSand);
inline constexpr NumberKey modernWaterCliffSlope = NumberKey::ofValue("modern.water_cliff_slope",
                                                                      WaterShoreParams{}.cliffSlope);
inline constexpr NumberKey modernWaterBuiltShare = NumberKey::ofValue("modern.water_built_share",
                                                                      WaterShoreParams{}.builtShare);
inline constexpr YesNoKey modernWaterBuiltKinds = YesNoKey::ofValue("modern.water_built_kinds",
                                                                    WaterShoreParams{}.builtKinds);
inline constexpr NumberKey modernWaterTurbidity = NumberKey::ofValue(
    "modern.water_turbidity", WaterShoalParams{}.values[WaterShoalParams::turbidityIndex]);
inline constexpr NumberKey modernWaterSlopeSpan = NumberKey::ofValue("modern.water_slope_span",
                                                                     WaterShoreParams{}.slopeSpan);
inline constexpr NumberKey modernWaterSandReach = NumberKey::ofValue("modern.water_sand_reach",
                                                                     WaterShoreParams{}.sandReach);
inline constexpr NumberKey modernWaterShoal = NumberKey::ofValue("modern.water_shoal", WaterShoreParams{}.shoal);
inline constexpr NumberKey modernWaterShoalScale = NumberKey::ofValue("modern.water_shoal_scale",
                                                                      WaterShoreParams{}.shoalScale);
inline constexpr NumberKey modernWaterShelter = NumberKey::ofValue("modern.water_shelter", WaterShoreParams{}.shelter);
inline constexpr NumberKey modernWaterFullFetch = NumberKey::ofValue("modern.water_full_fetch",
                                                                     WaterShoreParams{}.fullFetch);
inline constexpr WholeKey modernWaterNodesPerCell = WholeKey::ofValue("modern.water_nodes_per_cell",
                                                                      WaterShoreParams{}.nodesPerCell);
inline constexpr WholeKey modernWaterSeed{"modern.water_seed", "0"};
inline constexpr TextKey modernWaterQuality{"modern.water_quality", "max"};
inline constexpr NumberKey modernWaterCascades{"modern.water_cascades", "0"};
inline constexpr NumberKey modernWaterSkyTaps{"modern.water_sky_taps", "0"};
inline constexpr WholeKey modernWaterFreeze{"modern.water_freeze", "1"};
inline constexpr TextKey modernWaterWaves{"modern.water_waves", "spectrum"};
inline constexpr TextKey modernWaterSeaState{"modern.water_sea_state", "moderate"};
inline constexpr NumberKey modernWaterWindSpeed{"modern.water_wind_speed", "0"};
inline constexpr NumberKey modernWaterSteepness{"modern.water_steepness", "0"};
inline constexpr NumberKey modernWaterWavelength{"modern.water_wavelength", "620"};
inline constexpr WholeKey modernWaterOctaves{"modern.water_octaves", "11"};
inline constexpr NumberKey modernWaterDrift{"modern.water_drift", "1"};
inline constexpr NumberKey modernWaterCrest{"modern.water_crest", "0.15"};
inline constexpr NumberKey modernWaterGust{"modern.water_gust", "0"};
inline constexpr NumberKey modernWaterGustScale{"modern.water_gust_scale", "2200"};
inline constexpr NumberKey modernWaterGlintRate{"modern.water_glint_rate", "1"};
inline constexpr NumberKey modernWaterSpread{"modern.water_spread", "4"};
inline constexpr TextKey modernWaterSpectrum{"modern.water_spectrum", "jonswap"};
inline constexpr NumberKey modernWaterFetch{"modern.water_fetch", "0"};
inline constexpr NumberKey modernWaterSmallest{"modern.water_smallest", "0.62"};
inline constexpr NumberKey modernWaterGeometry{"modern.water_geometry", "0"};
inline constexpr NumberKey modernWaterChop{"modern.water_chop", "1"};
inline constexpr NumberKey modernWaterMeshDetail{"modern.water_mesh_detail", "3"};
inline constexpr NumberKey modernWaterMesh{"modern.water_mesh", "0"};
inline constexpr NumberKey modernWaterMeshAltitude{"modern.water_mesh_altitude", "2000"};
inline constexpr NumberKey modernWaterWhitecap{"modern.water_whitecap", "0"};
inline constexpr NumberKey modernWaterWhitecapFold{"modern.water_whitecap_fold", "0.62"};
inline constexpr NumberKey modernWaterWhitecapPersist{"modern.water_whitecap_persist", "1"};
inline constexpr NumberKey modernWaterSss{"modern.water_sss", "0"};
inline constexpr NumberKey modernWaterSssThickness{"modern.water_sss_thickness", "3"};
inline constexpr NumberKey modernWaterSssPhase{"modern.water_sss_phase", "6"};
inline constexpr NumberKey modernWaterDetail{"modern.water_detail", "16"};
inline constexpr NumberKey modernWaterDetailNear{"modern.water_detail_near", "2"};
inline constexpr NumberKey modernWaterNyquist{"modern.water_nyquist", "6"};
inline constexpr NumberKey modernWaterTilePixels{"modern.water_tile_pixels", "32"};
inline constexpr NumberKey modernWaterRoughness{"modern.water_roughness", "0.035"};
inline constexpr NumberKey modernWaterSunSize{"modern.water_sun_size", "0.00465"};
inline constexpr NumberKey modernWaterSwell{"modern.water_swell", "2.5"};
inline constexpr NumberKey modernWaterSwellLength{"modern.water_swell_length", "650"};
inline constexpr NumberKey modernWaterSwellDir{"modern.water_swell_dir", "55"};
inline constexpr NumberKey modernWaterSwellBand{"modern.water_swell_band", "0.5"};
inline constexpr NumberKey modernWaterSwellSpread{"modern.water_swell_spread", "4"};
inline constexpr NumberKey modernWaterWind{"modern.water_wind", "25"};
inline constexpr NumberKey modernWaterGlint{"modern.water_glint", "0"};
inline constexpr YesNoKey modernWaterGlare{"modern.water_glare", "false"};
inline constexpr NumberKey modernWaterSurf{"modern.water_surf", "2.6"};
inline constexpr NumberKey modernWaterSurfStrength{"modern.water_surf_strength", "1"};
inline constexpr NumberKey modernWaterBreak{"modern.water_break", "0.42"};
inline constexpr TextKey debugWaterShow{"debug.water_show", ""};
inline constexpr YesNoKey rendererMotionVectors{"renderer.motion_vectors", "false"};
inline constexpr YesNoKey rendererVrs{"renderer.vrs", "false"};
inline constexpr YesNoKey rendererRayTracing{"renderer.ray_tracing", "true"};
inline constexpr YesNoKey rendererRtShadows{"renderer.rt_shadows", "false"};
inline constexpr WholeKey debugRtShadowRays{"debug.rt_shadow_rays", "16"};
inline constexpr YesNoKey rendererRtAo{"renderer.rt_ao", "false"};
inline constexpr WholeKey debugRtAoRays{"debug.rt_ao_rays", "4"};
inline constexpr WholeKey debugRtGroundStride{"debug.rt_ground_stride", "4"};
inline constexpr YesNoKey rendererRtReflections{"renderer.rt_reflections", "false"};
inline constexpr YesNoKey rendererRtGi{"renderer.rt_gi", "false"};
inline constexpr WholeKey debugRtGiRays{"debug.rt_gi_rays", "256"};
inline constexpr WholeKey debugRtGiPixelRays{"debug.rt_gi_pixel_rays", "2"};
inline constexpr YesNoKey rendererPathTracing{"renderer.path_tracing", "false"};
inline constexpr TextKey debugPtAccumulate{"debug.pt_accumulate", "off"};
inline constexpr WholeKey debugPtBounces{"debug.pt_bounces", "3"};
inline constexpr TextKey debugPtMatte{"debug.pt_matte", "off"};
inline constexpr TextKey debugPtMis{"debug.pt_mis", "on"};
inline constexpr TextKey debugPtLamps{"debug.pt_lamps", "auto"};
inline constexpr TextKey debugPtFirefly{"debug.pt_firefly", "on"};
inline constexpr TextKey debugPtSubsample{"debug.pt_subsample", "off"};
inline constexpr TextKey debugPtDaylight{"debug.pt_daylight", "all"};
inline constexpr TextKey debugPtMoverShade{"debug.pt_mover_shade", "off"};
inline constexpr TextKey debugPtMoverShadePasses{"debug.pt_mover_shade_passes", "4"};
inline constexpr TextKey debugPtMoverShadeFrames{"debug.pt_mover_shade_frames", "24"};
inline constexpr TextKey debugPtCones{"debug.pt_cones", "on"};
inline constexpr TextKey debugPtMirrors{"debug.pt_mirrors", "on"};
inline constexpr TextKey debugRtPaint{"debug.rt_paint", "on"};
inline constexpr TextKey debugPtHitView{"debug.pt_hit_view", "off"};
inline constexpr TextKey debugPtSeed{"debug.pt_seed", "-1"};
inline constexpr TextKey debugPtPrograms{"debug.pt_programs", "auto"};
inline constexpr TextKey debugPtEmitters{"debug.pt_emitters", "on"};
inline constexpr NumberKey debugPtEmitterLeast{"debug.pt_emitter_least", "0"};
inline constexpr TextKey debugIndirect{"debug.indirect", "on"};
inline constexpr YesNoKey debugNrdValidation{"debug.nrd_validation", "false"};
inline constexpr NumberKey debugNrdSplit{"debug.nrd_split", "0"};
inline constexpr NumberKey debugModelAlbedo{"debug.model_albedo", "0"};
inline constexpr TextKey debugNormalMaps{"debug.normal_maps", "on"};
inline constexpr TextKey debugValidReflection{"debug.valid_reflection", "on"};
inline constexpr TextKey debugLampShadows{"debug.lamp_shadows", "strongest"};
inline constexpr TextKey debugRtxdiBias{"debug.rtxdi_bias", "raytraced"};
inline constexpr TextKey debugLamps{"debug.lamps", "on"};
inline constexpr TextKey debugLampOff{"debug.lamp_off", ""};
inline constexpr TextKey debugAoResolution{"debug.ao_resolution", "half"};
inline constexpr TextKey debugRtAlpha{"debug.rt_alpha", "on"};
inline constexpr TextKey debugRtCache{"debug.rt_cache", "on"};
inline constexpr NumberKey debugRtCacheScale{"debug.rt_cache_scale", "25"};
inline constexpr NumberKey debugRtCacheLeastRay{"debug.rt_cache_least_ray", "1.7320508"};
inline constexpr NumberKey debugRtCacheMoverRay{"debug.rt_cache_mover_ray", "8"};
inline constexpr TextKey debugRtCacheFill{"debug.rt_cache_fill", ""};
inline constexpr TextKey debugRtCacheView{"debug.rt_cache_view", "off"};
inline constexpr NumberKey debugLampReachM{"debug.lamp_reach_m", "0"};
inline constexpr YesNoKey rendererDlssRr{"renderer.dlss_rr", "false"};
inline constexpr NumberKey debugRtReflectRoughness{"debug.rt_reflect_roughness", "0.25"};
inline constexpr TextKey debugRtWorld{"debug.rt_world", "on"};
inline constexpr TextKey debugRtSea{"debug.rt_sea", "on"};
inline constexpr TextKey debugRtSeaReach{"debug.rt_sea_reach", ""};
inline constexpr TextKey debugRtSeaParts{"debug.rt_sea_parts", "all"};
inline constexpr TextKey debugRtAoWorld{"debug.rt_ao_world", "on"};
inline constexpr TextKey debugRtAoForest{"debug.rt_ao_forest", "on"};
inline constexpr TextKey debugRtMicromaps{"debug.rt_micromaps", "on"};
inline constexpr TextKey debugRtMicromapLevel{"debug.rt_micromap_level", "6"};
inline constexpr TextKey debugDlssEvaluate{"debug.dlss_evaluate", "on"};
inline constexpr WholeKey debugDlssJitterSign{"debug.dlss_jitter_sign", "1"};
inline constexpr TextKey debugRrGuides{"debug.rr_guides", "passes"};
inline constexpr TextKey debugRrGlossy{"debug.rr_glossy", "on"};
inline constexpr TextKey debugRrGlossyRoughness{"debug.rr_glossy_roughness", "0.6"};
inline constexpr TextKey debugRrShadowRays{"debug.rr_shadow_rays", "2"};
inline constexpr WholeKey debugRrJitterPhases{"debug.rr_jitter_phases", "32"};
inline constexpr TextKey debugRrPose{"debug.rr_pose", "world"};
inline constexpr TextKey debugRrNoise{"debug.rr_noise", "0"};
inline constexpr TextKey debugRrCeiling{"debug.rr_ceiling", "32"};
inline constexpr TextKey debugRrScale{"debug.rr_scale", "on"};
inline constexpr TextKey debugRrBounceHeld{"debug.rr_bounce_held", "on"};
inline constexpr TextKey debugRrPreExposure{"debug.rr_pre_exposure", "off"};
inline constexpr NumberKey debugVrsLevels{"debug.vrs_levels", "4"};
inline constexpr TextKey debugMotionShow{"debug.motion_show", "off"};
inline constexpr TextKey debugMotionModels{"debug.motion_models", "on"};
inline constexpr NumberKey debugDlssExposureScale{"debug.dlss_exposure_scale", "1"};
inline constexpr TextKey debugDlssExposure{"debug.dlss_exposure", "auto"};
inline constexpr TextKey rendererUpscaler{"renderer.upscaler", "off"};
inline constexpr NumberKey rendererRenderScale{"renderer.render_scale", "1"};
inline constexpr YesNoKey rendererJitter{"renderer.jitter", "false"};
inline constexpr TextKey rendererReflex{"renderer.reflex", "off"};
inline constexpr TextKey rendererDlssModel{"renderer.dlss_model", "dlss4.5"};
inline constexpr TextKey debugUpscalerMipBias{"debug.upscaler_mip_bias", ""};

} // namespace qv::setting
