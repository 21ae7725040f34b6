#include "render/reports/water_lines.h"

#include "base/format_text.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/ground_water.h"

#include <algorithm>
#include <iterator>

namespace qv {

std::string describeWaterFields(const GroundWater& w)
{
    if (!w.built) {
        switch (w.state) {
        case WaterState::off: return "water fields: off";
        case WaterState::noMap: return "water fields: not built: this stage carries no map";
        case WaterState::noCoverMap: return "water fields: not built: this ground carries no cover map";
        case WaterState::noWater: return "water fields: not built: this map has no water on it";
        default: return "water fields: abandoned";
        }
    }
    return formatCut(1024,
                     "water fields: %ux%u nodes at %.1f m, %.1f%% water (%u sea, %u inland bodies); surface at %.1f "
                     "m%s; depth mean %.1f m of %.0f, %.1f%% of it shallow enough to show a bottom; shore %u rock, %u "
                     "sand; exposure mean %.2f; %u bodies (%u nodes) off the surface's level; the title states a "
                     "bottom on %u nodes (deepest %.1f m); built in %.2f s",
                     w.nodesAcross, w.nodesDown, double(w.nodeMetres), double(w.waterShare * 100.0f), w.seaNodes,
                     w.inlandBodies, double(w.surface), w.unitsGuessed ? " (metres guessed)" : "", double(w.depthMean),
                     double(w.fullDepth), double(w.shallowShare * 100.0f), w.rockShoreNodes, w.sandShoreNodes,
                     double(w.exposureMean), w.bodiesOffLevel, w.nodesOffLevel, w.statedBottomNodes,
                     double(w.deepestStatedBottom), double(w.buildSeconds));
}

SeaSpectrum seaSpectrumState(bool built, const std::string& note, double buildSeconds, const WaveConstants& waves,
                             const std::array<bool, kWaveCascades>& advanced, uint32_t side)
{
    SeaSpectrum sea;
    sea.side = side;
    sea.built = built;
    sea.note = note;
    sea.buildSeconds = buildSeconds;
    for (size_t i = 0; i < kWaveCascades; ++i)
        sea.tiles[i] = waves.cascadeSizes[i];
    sea.cascades = waves.cascadeCount;
    for (uint32_t i = 0; i < waves.cascadeCount && i < kWaveCascades; ++i)
        sea.frozen += advanced[i] ? 0 : 1;
    sea.peakWavelength = waves.peakWavelength;
    sea.significantHeight = waves.significantHeight;
    sea.slopeVariance = waves.resolvedSlope;
    return sea;
}

std::string seaWavesReport(const RendererOptions& o, const SeaSpectrum& sea)
{
    const bool asked = o.waterMode == WaterMode::physical && o.spectrumWaves;
    // A device that draws on the CPU builds fewer cascades of a smaller side than the three
    // of 256: the line tells those the spectrum was built in.
    static constexpr const char* counts[] = {"no cascades", "one cascade", "two cascades", "three cascades"};
    const std::string built = strprintf("a spectrum, %s of %u",
                                        counts[std::min<size_t>(sea.cascades, std::size(counts) - 1)], sea.side);
    const std::string what = !asked      ? "the analytic trains (modern.water_waves)"
                             : sea.built ? built
                                         : "asked for a spectrum and drawing trains";
    std::string text = "    the sea's waves: " + what + (sea.note.empty() ? "" : " - ") + sea.note + "\n";
    if (!asked || !sea.built)
        return text;
    std::string tiles;
    for (uint32_t i = 0; i < sea.cascades && i < std::size(sea.tiles); ++i)
        tiles += strprintf("%s%.0f m", i == 0 ? "" : ", ", double(sea.tiles[i]));
    text += strprintf("      tiles %s; built in %.3f s\n", tiles.empty() ? "none" : tiles.c_str(), sea.buildSeconds);
    const float u = o.windSpeed;
    text += formatCut(1024,
                      "      %s: wind %.1f m/s over %.0f km of fetch, peak %.0f m; significant height %.2f m "
                      "(Pierson-Moskowitz would say %.2f); slope variance %.4f of Cox and Munk's %.4f in the textures "
                      "and the rest in the lobe; %u cascades, %u of them frozen this frame (the nearest water on "
                      "screen is %.2f m a pixel, and a band goes still past %.2f, %.2f, %.2f)\n",
                      o.jonswap ? "JONSWAP, spread by Donelan and Banner" : "Phillips", double(u), double(o.fetch),
                      double(sea.peakWavelength), double(sea.significantHeight), double(0.21f * u * u / 9.80665f),
                      double(sea.slopeVariance), double(0.003f + 0.00512f * u), sea.cascades, sea.frozen,
                      double(sea.metresPerPixel), double(sea.still[0]), double(sea.still[1]), double(sea.still[2]));
    return text;
}

} // namespace qv
