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
    mode(100, setting::modernWater, to<&O::waterMode>, parseWaterMode).known(to<&O::waterWordKnown>),
    bounded(102, setting::modernWaterDeep, in<&O::shore, &S::deep>, 400).atLeast(1),
    bounded(103, setting::modernWaterShelfRock, in<&O::shore, &S::shelfRock>, 20000).atLeast(1),
    bounded(104, setting::modernWaterShelfSand, in<&O::shore, &S::shelfSand>, 20000).atLeast(1),
    upTo(105, setting::modernWaterCliffSlope, in<&O::shore, &S::cliffSlope>, 4).within(0.005, 4),
    upTo(106, setting::modernWaterBuiltShare, in<&O::shore, &S::builtShare>, 1),
    noting(107, setting::modernWaterBuiltKinds, in<&O::shore, &S::builtKinds>),
    upTo(108, setting::modernWaterTurbidity, toTurbidity, 2),
    bounded(109, setting::modernWaterSlopeSpan, in<&O::shore, &S::slopeSpan>, 4000).atLeast(1),
    bounded(110, setting::modernWaterSandReach, in<&O::shore, &S::sandReach>, 20000),
    upTo(111, setting::modernWaterShoal, in<&O::shore, &S::shoal>, 1),
    bounded(112, setting::modernWaterShoalScale, in<&O::shore, &S::shoalScale>, 40000).atLeast(10),
    bounded(113, setting::modernWaterShelter, in<&O::shore, &S::shelter>, 40000).atLeast(1),
    bounded(114, setting::modernWaterFullFetch, in<&O::shore, &S::fullFetch>, 200000).atLeast(1),
    whole(115, setting::modernWaterNodesPerCell, in<&O::shore, &S::nodesPerCell>).within(1, 32),
    whole(116, setting::modernWaterSeed, in<&O::shore, &S::seed>).atLeast(0).zeroGives(freshShore.seed),
    words(117, setting::modernWaterQuality, to<&O::waterQuality>, quality),
    upTo(118, setting::modernWaterCascades, to<&O::cascades>, 3)
        .byWaterQuality(1, 2, 3)
        .within(1, 3)
        .rounded(Rounding::nearest),
    upTo(119, setting::modernWaterSkyTaps, to<&O::skyTaps>, 3)
        .byWaterQuality(1, 1, 3)
        .within(1, 3)
        .rounded(Rounding::nearest),
    whole(120, setting::modernWaterFreeze, to<&O::freeze>),
    words(121, setting::modernWaterWaves, to<&O::spectrumWaves>, waves),
    words(122, setting::modernWaterSeaState, to<&O::seaState>, seaState),
    upTo(123, setting::modernWaterWindSpeed, to<&O::windSpeed>, 40).bySeaState(6, 9, 13, 18),
    upTo(124, setting::modernWaterSteepness, to<&O::steepness>, 1),
    upTo(125, setting::modernWaterWavelength, to<&O::wavelength>, 20000).atLeast(8),
    whole(126, setting::modernWaterOctaves, to<&O::octaves>).within(1, 16),
    upTo(127, setting::modernWaterDrift, to<&O::drift>, 8),
    upTo(128, setting::modernWaterCrest, to<&O::crest>, 1),
    upTo(129, setting::modernWaterGust, to<&O::gust>, 1).byWaterQuality(0, 0.45f, 0.45f),
    upTo(130, setting::modernWaterGustScale, to<&O::gustScale>, 20000).atLeast(50),
    upTo(131, setting::modernWaterGlintRate, to<&O::glintRate>, 8),
    upTo(132, setting::modernWaterSpread, to<&O::spread>, 16).atLeast(0.25),
    words(133, setting::modernWaterSpectrum, to<&O::jonswap>, spectrum),
    upTo(134, setting::modernWaterFetch, to<&O::fetch>, 1000).bySeaState(100, 150, 200, 400).atLeast(1),
    upTo(135, setting::modernWaterSmallest, to<&O::smallest>, 20).atLeast(0.06),
    upTo(136, setting::modernWaterGeometry, to<&O::waterGeometry>, 2).byWaterQuality(0, 1, 1),
    upTo(137, setting::modernWaterChop, to<&O::chop>, 2),
    upTo(138, setting::modernWaterMeshDetail, to<&O::meshDetail>, 16).atLeast(1.5),
    upTo(139, setting::modernWaterMesh, to<&O::mesh>, 8).byWaterQuality(1, 2, 4).atLeast(1),
    upTo(140, setting::modernWaterMeshAltitude, to<&O::meshAltitude>, 20000),
    upTo(141, setting::modernWaterWhitecap, to<&O::whitecap>, 8).byWaterQuality(0, 1, 1),
    upTo(142, setting::modernWaterWhitecapFold, to<&O::whitecapFold>, 2),
    upTo(143, setting::modernWaterWhitecapPersist, to<&O::whitecapPersist>, 8),
    upTo(144, setting::modernWaterSss, to<&O::subsurface>, 8).byWaterQuality(0, 0, 1),
    upTo(145, setting::modernWaterSssThickness, to<&O::subsurfaceThickness>, 40),
    upTo(146, setting::modernWaterSssPhase, to<&O::subsurfacePhase>, 64).atLeast(1),
    upTo(147, setting::modernWaterDetail, to<&O::waterDetail>, 64).atLeast(2),
    upTo(148, setting::modernWaterDetailNear, to<&O::waterDetailNear>, 64).atLeast(2),
    upTo(149, setting::modernWaterNyquist, to<&O::nyquist>, 32).atLeast(2),
    upTo(150, setting::modernWaterTilePixels, to<&O::tilePixels>, 512).atLeast(4),
    upTo(151, setting::modernWaterRoughness, to<&O::roughness>, 1).atLeast(0.002),
    upTo(152, setting::modernWaterSunSize, to<&O::waterSunSize>, 1).atLeast(0.00001),
    upTo(153, setting::modernWaterSwell, to<&O::swell>, 20),
    upTo(154, setting::modernWaterSwellLength, to<&O::swellLength>, 4000).atLeast(16),
    upTo(155, setting::modernWaterSwellDir, to<&O::swellDir>, 360),
    upTo(156, setting::modernWaterSwellBand, to<&O::swellBand>, 2).atLeast(0.02),
    upTo(157, setting::modernWaterSwellSpread, to<&O::swellSpread>, 64).atLeast(1),
    upTo(158, setting::modernWaterWind, to<&O::waterWind>, 360),
    upTo(159, setting::modernWaterGlint, to<&O::glint>, 4).byWaterQuality(0, 0.9f, 0.9f),
    noting(160, setting::modernWaterGlare, to<&O::glare>),
    upTo(161, setting::modernWaterSurf, to<&O::surf>, 60).atLeast(0.1),
    upTo(162, setting::modernWaterSurfStrength, to<&O::surfStrength>, 4),
    upTo(163, setting::modernWaterBreak, to<&O::breakDepth>, 2).atLeast(0.01),
    words(164, setting::debugWaterShow, to<&O::waterShow>, waterShow),
};

} // namespace

std::span<const KeyRow> waterKeyRows()
{
    return waterRows;
}

} // namespace qv
