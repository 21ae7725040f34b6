// The water fields' line by its state and measures, and the sea waves' paragraph by what
// was asked for and built.
#include "render/reports/water_lines.h"

#include "world/render_settings/renderer_options.h"
#include "world/terrain/ground_water.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(WaterLinesTest, TheWaterFieldsLine)
{
    GroundWater water;
    const struct {
        WaterState state;
        const char* line;
    } notBuilt[] = {
        {WaterState::off, "water fields: off"},
        {WaterState::noMap, "water fields: not built: this stage carries no map"},
        {WaterState::noCoverMap, "water fields: not built: this ground carries no cover map"},
        {WaterState::noWater, "water fields: not built: this map has no water on it"},
        {WaterState::abandoned, "water fields: abandoned"},
        {WaterState(9), "water fields: abandoned"},
    };
    for (const auto& c : notBuilt) {
        water.state = c.state;
        EXPECT_EQ(describeWaterFields(water), c.line);
    }
    water.built = true;
    water.nodesAcross = 130;
    water.nodesDown = 66;
    water.nodeMetres = 12.5f;
    water.waterShare = 0.25f;
    water.seaNodes = 900;
    water.inlandBodies = 3;
    water.surface = 1.5f;
    water.unitsGuessed = true;
    water.depthMean = 4.25f;
    water.fullDepth = 30;
    water.shallowShare = 0.5f;
    water.rockShoreNodes = 12;
    water.sandShoreNodes = 40;
    water.exposureMean = 0.625f;
    water.bodiesOffLevel = 1;
    water.nodesOffLevel = 17;
    water.statedBottomNodes = 5;
    water.deepestStatedBottom = 8.5f;
    water.buildSeconds = 0.125f;
    EXPECT_EQ(describeWaterFields(water),
              "water fields: 130x66 nodes at 12.5 m, 25.0% water (900 sea, 3 inland bodies); surface at 1.5 m (metres "
              "guessed); depth mean 4.2 m of 30, 50.0% of it shallow enough to show a bottom; shore 12 rock, 40 sand; "
              "exposure mean 0.62; 1 bodies (17 nodes) off the surface's level; the title states a bottom on 5 nodes "
              "(deepest 8.5 m); built in 0.12 s");
}

TEST(WaterLinesTest, TheSeaWavesByWhatWasAskedAndBuilt)
{
    RendererOptions options;
    SeaSpectrum sea;
    options.waterMode = WaterMode::modern;
    EXPECT_EQ(seaWavesReport(options, sea), "    the sea's waves: the analytic trains (modern.water_waves)\n");
    options.waterMode = WaterMode::physical;
    options.spectrumWaves = true;
    sea.note = "the device gave no compute";
    EXPECT_EQ(seaWavesReport(options, sea),
              "    the sea's waves: asked for a spectrum and drawing trains - the device gave no compute\n");
    sea = SeaSpectrum{};
    sea.built = true;
    sea.buildSeconds = 0.0125;
    sea.tiles[0] = 250, sea.tiles[1] = 37, sea.tiles[2] = 5;
    sea.cascades = 3;
    sea.side = 256;
    sea.frozen = 1;
    sea.metresPerPixel = 0.5f;
    sea.still[0] = 100, sea.still[1] = 400, sea.still[2] = 1600;
    sea.peakWavelength = 80;
    sea.significantHeight = 1.75f;
    sea.slopeVariance = 0.025f;
    options.windSpeed = 10;
    options.fetch = 100;
    options.jonswap = true;
    EXPECT_EQ(seaWavesReport(options, sea),
              "    the sea's waves: a spectrum, three cascades of 256\n"
              "      tiles 250 m, 37 m, 5 m; built in 0.013 s\n"
              "      JONSWAP, spread by Donelan and Banner: wind 10.0 m/s over 100 km of fetch, peak 80 m; significant "
              "height 1.75 m (Pierson-Moskowitz would say 2.14); slope variance 0.0250 of Cox and Munk's 0.0542 in "
              "the textures and the rest in the lobe; 3 cascades, 1 of them frozen this frame (the nearest water on "
              "screen is 0.50 m a pixel, and a band goes still past 100.00, 400.00, 1600.00)\n");

    // A device that draws on the CPU builds one cascade of 128: the lines tell that spectrum,
    // and only its one tile.
    sea.cascades = 1;
    sea.side = 128;
    sea.tiles[1] = sea.tiles[2] = 0;
    const std::string one = seaWavesReport(options, sea);
    EXPECT_EQ(one.substr(0, one.find("      JONSWAP")), "    the sea's waves: a spectrum, one cascade of 128\n"
                                                        "      tiles 250 m; built in 0.013 s\n");
    EXPECT_NE(one.find("; 1 cascades, 1 of them frozen this frame"), std::string::npos) << one;
}

} // namespace
} // namespace qv
