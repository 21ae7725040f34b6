// The water's keys: which water is drawn, its shore and shelves, the quality that sets
// the defaults of the costlier features, the sea state that sets wind and fetch, the wave
// spectrum, mesh, whitecaps, subsurface light, detail, swell, glint and surf, and the
// water's debug view.

#include "app/settings/renderer_key_rows.h"

namespace qv {

namespace {

using O = RendererOptions;
using S = WaterShoreParams;

const S freshShore;
const WaterShoalParams freshShoal;

void toTurbidity(RendererOptions& options, double value)
{
    options.shoal.turbidity() = float(value);
}

constexpr std::array qualityWords{WordCode{"low", 0}, WordCode{"medium", 1}, WordCode{"mid", 1}};
constexpr WordTable quality{qualityWords, 2, true};
constexpr std::array waveWords{WordCode{"trains", 0}, WordCode{"analytic", 0}};
constexpr WordTable waves{waveWords, 1, true};
constexpr std::array seaStateWords{WordCode{"calm", 0}, WordCode{"rough", 2}, WordCode{"storm", 3}};
constexpr WordTable seaState{seaStateWords, 1, true};
constexpr std::array spectrumWords{WordCode{"phillips", 0}};
constexpr WordTable spectrum{spectrumWords, 1, true};
constexpr std::array waterShowWords{
    WordCode{"depth", 1},       WordCode{"bottom", 2},    WordCode{"shore", 3},         WordCode{"exposure", 4},
    WordCode{"fetch", 4},       WordCode{"roughness", 5}, WordCode{"waves", 5},         WordCode{"foam", 6},
    WordCode{"surf", 6},        WordCode{"sun", 7},       WordCode{"transmittance", 7}, WordCode{"spec", 8},
    WordCode{"specular", 8},    WordCode{"air", 9},       WordCode{"transmission", 9},  WordCode{"sky", 10},
    WordCode{"reflection", 10}, WordCode{"glitter", 11},  WordCode{"body", 12},         WordCode{"cascades", 13},
    WordCode{"spectrum", 13},   WordCode{"height", 14},   WordCode{"shape", 14},        WordCode{"fold", 15},
    WordCode{"jacobian", 15},   WordCode{"sss", 16},      WordCode{"glow", 16},
};
constexpr WordTable waterShow{waterShowWords, 0, false};

const std::array waterRows{
    mode(100, "modern.water", to<&O::waterMode>, "modern", parseWaterMode).known(to<&O::waterWordKnown>),
    bounded(102, "modern.water_deep", in<&O::shore, &S::deep>, freshShore.deep, 400).atLeast(1),
    bounded(103, "modern.water_shelf_rock", in<&O::shore, &S::shelfRock>, freshShore.shelfRock, 20000).atLeast(1),
    bounded(104, "modern.water_shelf_sand", in<&O::shore, &S::shelfSand>, freshShore.shelfSand, 20000).atLeast(1),
    upTo(105, "modern.water_cliff_slope", in<&O::shore, &S::cliffSlope>, freshShore.cliffSlope, 4).within(0.005, 4),
    upTo(106, "modern.water_built_share", in<&O::shore, &S::builtShare>, freshShore.builtShare, 1),
    noting(107, "modern.water_built_kinds", in<&O::shore, &S::builtKinds>, freshShore.builtKinds),
    upTo(108, "modern.water_turbidity", toTurbidity, freshShoal.turbidity(), 2),
    bounded(109, "modern.water_slope_span", in<&O::shore, &S::slopeSpan>, freshShore.slopeSpan, 4000).atLeast(1),
    bounded(110, "modern.water_sand_reach", in<&O::shore, &S::sandReach>, freshShore.sandReach, 20000),
    upTo(111, "modern.water_shoal", in<&O::shore, &S::shoal>, freshShore.shoal, 1),
    bounded(112, "modern.water_shoal_scale", in<&O::shore, &S::shoalScale>, freshShore.shoalScale, 40000).atLeast(10),
    bounded(113, "modern.water_shelter", in<&O::shore, &S::shelter>, freshShore.shelter, 40000).atLeast(1),
    bounded(114, "modern.water_full_fetch", in<&O::shore, &S::fullFetch>, freshShore.fullFetch, 200000).atLeast(1),
    whole(115, "modern.water_nodes_per_cell", in<&O::shore, &S::nodesPerCell>, freshShore.nodesPerCell).within(1, 32),
    whole(116, "modern.water_seed", in<&O::shore, &S::seed>, 0).atLeast(0).zeroGives(freshShore.seed),
    words(117, "modern.water_quality", to<&O::waterQuality>, "max", quality),
    upTo(118, "modern.water_cascades", to<&O::cascades>, 0, 3)
        .byWaterQuality(1, 2, 3)
        .within(1, 3)
        .rounded(Rounding::nearest),
    upTo(119, "modern.water_sky_taps", to<&O::skyTaps>, 0, 3)
        .byWaterQuality(1, 1, 3)
        .within(1, 3)
        .rounded(Rounding::nearest),
    whole(120, "modern.water_freeze", to<&O::freeze>, 1),
    words(121, "modern.water_waves", to<&O::spectrumWaves>, "spectrum", waves),
    words(122, "modern.water_sea_state", to<&O::seaState>, "moderate", seaState),
    upTo(123, "modern.water_wind_speed", to<&O::windSpeed>, 0, 40).bySeaState(6, 9, 13, 18),
    upTo(124, "modern.water_steepness", to<&O::steepness>, 0, 1),
    upTo(125, "modern.water_wavelength", to<&O::wavelength>, 620, 20000).atLeast(8),
    whole(126, "modern.water_octaves", to<&O::octaves>, 11).within(1, 16),
    upTo(127, "modern.water_drift", to<&O::drift>, 1, 8),
    upTo(128, "modern.water_crest", to<&O::crest>, 0.15, 1),
    upTo(129, "modern.water_gust", to<&O::gust>, 0, 1).byWaterQuality(0, 0.45f, 0.45f),
    upTo(130, "modern.water_gust_scale", to<&O::gustScale>, 2200, 20000).atLeast(50),
    upTo(131, "modern.water_glint_rate", to<&O::glintRate>, 1, 8),
    upTo(132, "modern.water_spread", to<&O::spread>, 4, 16).atLeast(0.25),
    words(133, "modern.water_spectrum", to<&O::jonswap>, "jonswap", spectrum),
    upTo(134, "modern.water_fetch", to<&O::fetch>, 0, 1000).bySeaState(100, 150, 200, 400).atLeast(1),
    upTo(135, "modern.water_smallest", to<&O::smallest>, 0.62, 20).atLeast(0.06),
    upTo(136, "modern.water_geometry", to<&O::waterGeometry>, 0, 2).byWaterQuality(0, 1, 1),
    upTo(137, "modern.water_chop", to<&O::chop>, 1, 2),
    upTo(138, "modern.water_mesh_detail", to<&O::meshDetail>, 3, 16).atLeast(1.5),
    upTo(139, "modern.water_mesh", to<&O::mesh>, 0, 8).byWaterQuality(1, 2, 4).atLeast(1),
    upTo(140, "modern.water_mesh_altitude", to<&O::meshAltitude>, 2000, 20000),
    upTo(141, "modern.water_whitecap", to<&O::whitecap>, 0, 8).byWaterQuality(0, 1, 1),
    upTo(142, "modern.water_whitecap_fold", to<&O::whitecapFold>, 0.62, 2),
    upTo(143, "modern.water_whitecap_persist", to<&O::whitecapPersist>, 1, 8),
    upTo(144, "modern.water_sss", to<&O::subsurface>, 0, 8).byWaterQuality(0, 0, 1),
    upTo(145, "modern.water_sss_thickness", to<&O::subsurfaceThickness>, 3, 40),
    upTo(146, "modern.water_sss_phase", to<&O::subsurfacePhase>, 6, 64).atLeast(1),
    upTo(147, "modern.water_detail", to<&O::waterDetail>, 16, 64).atLeast(2),
    upTo(148, "modern.water_detail_near", to<&O::waterDetailNear>, 2, 64).atLeast(2),
    upTo(149, "modern.water_nyquist", to<&O::nyquist>, 6, 32).atLeast(2),
    upTo(150, "modern.water_tile_pixels", to<&O::tilePixels>, 32, 512).atLeast(4),
    upTo(151, "modern.water_roughness", to<&O::roughness>, 0.035, 1).atLeast(0.002),
    upTo(152, "modern.water_sun_size", to<&O::waterSunSize>, 0.00465, 1).atLeast(0.00001),
    upTo(153, "modern.water_swell", to<&O::swell>, 2.5, 20),
    upTo(154, "modern.water_swell_length", to<&O::swellLength>, 650, 4000).atLeast(16),
    upTo(155, "modern.water_swell_dir", to<&O::swellDir>, 55, 360),
    upTo(156, "modern.water_swell_band", to<&O::swellBand>, 0.5, 2).atLeast(0.02),
    upTo(157, "modern.water_swell_spread", to<&O::swellSpread>, 4, 64).atLeast(1),
    upTo(158, "modern.water_wind", to<&O::waterWind>, 25, 360),
    upTo(159, "modern.water_glint", to<&O::glint>, 0, 4).byWaterQuality(0, 0.9f, 0.9f),
    noting(160, "modern.water_glare", to<&O::glare>, false),
    upTo(161, "modern.water_surf", to<&O::surf>, 2.6, 60).atLeast(0.1),
    upTo(162, "modern.water_surf_strength", to<&O::surfStrength>, 1, 4),
    upTo(163, "modern.water_break", to<&O::breakDepth>, 0.42, 2).atLeast(0.01),
    words(164, "debug.water_show", to<&O::waterShow>, "", waterShow),
};

} // namespace

std::span<const KeyRow> waterKeyRows()
{
    return waterRows;
}

} // namespace qv
