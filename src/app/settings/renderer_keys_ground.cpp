// The keys of the modern and advanced ground: which ground is drawn and how, its shadows,
// buildings, city and traffic, the foliage and the forest, the border that blends the
// ground into coast, river, town, road and the map's edge, and the ground's debug views.

#include "app/settings/renderer_key_rows.h"

namespace qv {

namespace {

using O = RendererOptions;
using B = TerrainBorderParams;
using F = ForestDensity;

const B freshBorder;
const F freshDensity;

constexpr std::array textureWords{WordCode{"pack", 1}, WordCode{"original", 0}};
constexpr WordTable groundTextures{textureWords, 1, true};
constexpr std::array depthFirstWords{WordCode{"all", 2}, WordCode{"true", 2}, WordCode{"near", 1}};
constexpr WordTable depthFirst{depthFirstWords, 0, false};
constexpr std::array terrainShowWords{
    WordCode{"normals", 1}, WordCode{"light", 2},  WordCode{"lighting", 2}, WordCode{"class", 3},
    WordCode{"classes", 3}, WordCode{"shadow", 4}, WordCode{"shadows", 4},  WordCode{"patches", 5},
    WordCode{"lod", 5},     WordCode{"albedo", 6}, WordCode{"density", 7},  WordCode{"foliage", 7},
    WordCode{"bands", 8},   WordCode{"forest", 8}, WordCode{"rings", 9},    WordCode{"lines", 9},
    WordCode{"canopy", 10}, WordCode{"tiles", 10}, WordCode{"crown", 11},   WordCode{"trees", 11},
};
constexpr WordTable terrainShow{terrainShowWords, 0, false};

const std::array groundRows{
    mode(40, "modern.terrain", to<&O::terrainMode>, "console", parseTerrainMode).known(to<&O::terrainWordKnown>),
    noting(41, "modern.terrain_cleanup", to<&O::terrainCleanup>, true),
    words(42, "modern.terrain_textures", to<&O::terrainPackTextures>, "pack", groundTextures)
        .known(to<&O::terrainTexturesKnown>),
    upTo(47, "modern.terrain_detail", to<&O::terrainDetail>, 1, 4),
    noting(48, "modern.terrain_shadows", to<&O::terrainShadows>, true),
    noting(49, "modern.terrain_buildings", to<&O::terrainBuildings>, true),
    yesNo(50, "debug.terrain_patch_programs", to<&O::terrainPatchPrograms>, true),
    yesNo(51, "debug.terrain_programs_b", to<&O::terrainProgramsB>, false),
    words(52, "debug.terrain_depth_first", to<&O::terrainDepthFirst>, "all", depthFirst),
    noting(53, "modern.terrain_structures", to<&O::terrainStructures>, true),
    noting(54, "modern.terrain_city", to<&O::terrainCity>, false),
    upTo(55, "modern.terrain_city_traffic", to<&O::cityTraffic>, 1, 1),
    upTo(56, "modern.terrain_city_traffic_range", to<&O::cityTrafficRange>, 2.4336, 20),
    upTo(57, "modern.terrain_foliage", to<&O::terrainFoliage>, 1, 4),
    noting(58, "modern.terrain_foliage_stable", to<&O::foliageStable>, false),
    noting(59, "modern.terrain_tree_air", to<&O::treeAir>, true),
    noting(60, "debug.terrain_tree_cull", to<&O::treeCull>, true),
    noting(61, "debug.terrain_tree_prepass", to<&O::treePrepass>, true),
    noting(62, "debug.terrain_early_depth", to<&O::earlyDepth>, true),
    noting(63, "debug.terrain_far_holeless", to<&O::farHoleless>, true),
    noting(64, "debug.terrain_buildings_first", to<&O::buildingsFirst>, true),
    upTo(65, "modern.terrain_wind", to<&O::terrainWind>, 6, 30),
    upTo(66, "modern.terrain_wind_bearing", to<&O::terrainWindBearing>, 35, 360),
    upTo(67, "modern.terrain_leaf_transmission", to<&O::leafTransmission>, 0.45, 1),
    upTo(68, "modern.terrain_tree_occlusion", to<&O::treeOcclusion>, 0.85, 1),
    upTo(69, "modern.terrain_tree_self_shadow", to<&O::treeSelfShadow>, 0.85, 1),
    noting(70, "modern.terrain_canopy_capture", to<&O::canopyCapture>, true),
    upTo(71, "modern.terrain_density_variation", in<&O::forestDensity, &F::variation>, freshDensity.variation, 1),
    upTo(72, "modern.terrain_density_scale", in<&O::forestDensity, &F::scale>, freshDensity.scale, 8000)
        .within(150, 8000),
    upTo(73, "modern.terrain_density_edge", in<&O::forestDensity, &F::edge>, freshDensity.edge, 1),
    whole(74, "modern.terrain_density_seed", in<&O::forestDensity, &F::seed>, freshDensity.seed).atLeast(0),
    upTo(75, "modern.terrain_range", to<&O::terrainRange>, 0, 1000),
    upTo(76, "modern.terrain_exposure", to<&O::terrainExposure>, 1.15, 8).atLeast(0.05),
    whole(77, "modern.terrain_samples", to<&O::terrainSamples>, 16).within(4, 32),
    upTo(78, "modern.terrain_forest_range", to<&O::forestRange>, 10.04, 400),
    upTo(79, "modern.terrain_tree_detail", to<&O::treeDetail>, 1, 64).within(0.05, 64),
    upTo(80, "modern.terrain_tree_top_level", to<&O::treeTopLevel>, 0, 3).within(0, 3).rounded(Rounding::truncate),
    upTo(81, "modern.terrain_tree_reach", to<&O::treeReach>, 1, 8).within(0.25, 8),
    upTo(82, "modern.terrain_tree_fill", to<&O::treeFill>, 0.5, 1).atLeast(0.3),
    upTo(83, "modern.terrain_tree_floor", to<&O::treeFloor>, 0.236, 1).within(0.02, 1),
    upTo(84, "modern.terrain_tree_wide", to<&O::treeWide>, 2.6, 16).within(1, 16),
    noting(85, "modern.terrain_border", in<&O::border, &B::enabled>, freshBorder.enabled),
    bounded(86, "modern.terrain_border_coast", in<&O::border, &B::coast>, freshBorder.coast, 4000),
    bounded(87, "modern.terrain_border_river", in<&O::border, &B::river>, freshBorder.river, 4000),
    bounded(88, "modern.terrain_border_town", in<&O::border, &B::town>, freshBorder.town, 4000),
    bounded(89, "modern.terrain_border_road", in<&O::border, &B::road>, freshBorder.road, 4000),
    bounded(90, "modern.terrain_border_map_edge", in<&O::border, &B::mapEdge>, freshBorder.mapEdge, 20000),
    bounded(91, "modern.terrain_border_band", in<&O::border, &B::band>, freshBorder.band, 4000),
    bounded(92, "modern.terrain_border_town_close", in<&O::border, &B::townClose>, freshBorder.townClose, 4000),
    bounded(93, "modern.terrain_border_town_radius", in<&O::border, &B::townRadius>, freshBorder.townRadius, 8000),
    bounded(94, "modern.terrain_border_smooth", in<&O::border, &B::smooth>, freshBorder.smooth, 4000),
    upTo(95, "modern.terrain_border_town_share", in<&O::border, &B::townShare>, freshBorder.townShare, 1)
        .within(0.02, 1),
    upTo(96, "modern.terrain_border_wander", in<&O::border, &B::wander>, freshBorder.wander, 1).within(0, 0.95),
    upTo(97, "modern.terrain_border_wander_scale", in<&O::border, &B::wanderScale>, freshBorder.wanderScale, 40000)
        .within(200, 40000),
    noting(98, "modern.terrain_border_overlay", in<&O::border, &B::overlay>, freshBorder.overlay),
    whole(99, "modern.terrain_border_seed", in<&O::border, &B::seed>, 0).atLeast(0).zeroGives(freshBorder.seed),
    words(165, "debug.terrain_show", to<&O::terrainShow>, "", terrainShow),
};

} // namespace

std::span<const KeyRow> groundKeyRows()
{
    return groundRows;
}

} // namespace qv
