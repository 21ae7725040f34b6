// The defaults a device that draws on the CPU takes for the settings left to the program.
#include "render/present/software_defaults.h"

#include "world/options/renderer_options.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(SoftwareDefaultsTest, ACpuDeviceDrawsOneWaveCascadeUnlessTheSettingsNameTheCount)
{
    const auto taken = [](int32_t from) {
        return "modern.water_cascades 1 on a device that draws on the CPU, in place of " + std::to_string(from) +
               ": each cascade transforms its waves and makes their mip chains every frame (set the key to keep its "
               "own)";
    };
    struct Case {
        bool cpu;
        bool asked;
        int32_t cascades;
        int32_t drawn;
        std::string line;
    };
    const Case cases[] = {
        {true, false, 3, 1, taken(3)}, {true, false, 2, 1, taken(2)}, {true, false, 1, 1, ""},
        {true, true, 3, 3, ""},        {false, false, 3, 3, ""},
    };
    for (const Case& c : cases) {
        SoftwareDefaults defaults;
        RendererOptions options;
        options.cascades = c.cascades;
        options.cascadesAsked = c.asked;
        options.shadowTaps = SoftwareDefaults::kShadowTaps;
        defaults.apply(options, c.cpu);
        EXPECT_EQ(options.cascades, c.drawn) << c.cpu << c.asked << c.cascades;
        EXPECT_EQ(defaults.line(), c.line) << c.cpu << c.asked << c.cascades;
    }
}

TEST(SoftwareDefaultsTest, ACpuDeviceFiltersTheModelsSelfShadowThroughAQuarterOfItsTaps)
{
    const std::string taken = "the models' self-shadow filtered through 16 taps a pixel on a device that draws on the "
                              "CPU, in place of 64: each tap is a read of its map at every shadowed pixel";
    struct Case {
        bool cpu;
        int32_t cascades;
        int32_t taps;
        std::string line;
    };
    const Case cases[] = {
        {true, 1, 64, taken},
        {true, 3, 64,
         "modern.water_cascades 1 on a device that draws on the CPU, in place of 3: each cascade "
         "transforms its waves and makes their mip chains every frame (set the key to keep its own); " +
             taken},
        {true, 1, 16, ""},
        {false, 1, 64, ""},
    };
    for (const Case& c : cases) {
        SoftwareDefaults defaults;
        RendererOptions options;
        options.cascades = c.cascades;
        options.shadowTaps = c.taps;
        defaults.apply(options, c.cpu);
        EXPECT_EQ(options.shadowTaps, c.cpu ? SoftwareDefaults::kShadowTaps : c.taps) << c.cpu << c.taps;
        EXPECT_EQ(defaults.line(), c.line) << c.cpu << c.cascades << c.taps;
    }
}

TEST(SoftwareDefaultsTest, TheLogIsToldOfAChoiceOnceAndOfItsEnd)
{
    SoftwareDefaults defaults;
    RendererOptions options;
    defaults.apply(options, true);
    EXPECT_EQ(defaults.takeNote().substr(0, 46), "modern.water_cascades 1 on a device that draws");
    // Each frame's options are read afresh from the settings.
    options.cascades = 3;
    options.shadowTaps = 64;
    defaults.apply(options, true);
    EXPECT_EQ(defaults.takeNote(), "") << "the same choice again";
    options.cascades = 3;
    options.cascadesAsked = true;
    options.shadowTaps = SoftwareDefaults::kShadowTaps;
    defaults.apply(options, true);
    EXPECT_EQ(defaults.takeNote(), "the settings' own defaults in force");
    EXPECT_EQ(defaults.line(), "");
    EXPECT_EQ(options.cascades, 3);
}

} // namespace
} // namespace qv
