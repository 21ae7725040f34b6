#include "app/startup/host_setup.h"

#include <gtest/gtest.h>

using qv::HostSetup;

TEST(HostSetupTest, TakesItsOptionsAndTheirValues)
{
    const struct {
        std::vector<std::string> args;
        int used;
        std::string fullscreen;
    } fullscreenCases[] = {
        {{"--fullscreen"}, 1, "borderless"},
        {{"--fullscreen", "--mode", "modern"}, 1, "borderless"},
        {{"--fullscreen", "exclusive"}, 2, "exclusive"},
    };
    for (const auto& c : fullscreenCases) {
        HostSetup host;
        EXPECT_EQ(host.takeOption(c.args, 0), c.used);
        EXPECT_EQ(host.display.fullscreenOverride, c.fullscreen);
    }

    HostSetup host;
    const std::vector<std::string> args{"--settings", "my.ini",    "--mode",      "Night",           "--renderer",
                                        "d3d11",      "--memcard", "cards/a.bin", "--window",        "1280",
                                        "720",        "--scale",   "3",           "--input-history", "--image"};
    size_t at = 0;
    std::vector<int> used;
    while (at < args.size()) {
        const int n = host.takeOption(args, at);
        used.push_back(n);
        at += n ? size_t(n) : 1;
    }
    EXPECT_EQ(used, (std::vector<int>{2, 2, 2, 2, 3, 2, 1, 0}));
    EXPECT_EQ(host.settingsPath, "my.ini");
    EXPECT_EQ(host.modeOption, "Night");
    EXPECT_EQ(host.rendererOverride, "d3d11");
    EXPECT_EQ(host.memcardPath, "cards/a.bin");
    EXPECT_TRUE(host.memcardGiven);
    EXPECT_EQ(host.display.commandWidth, 1280);
    EXPECT_EQ(host.display.commandHeight, 720);
    EXPECT_EQ(host.display.scale, 3);
    EXPECT_TRUE(host.inputHistory);
}

TEST(HostSetupTest, AScaleOutOfItsRangeIsRefusedWithTheRange)
{
    const std::string range = " is not a scale this window takes: a whole number from 1 to 16 (the window is 320x240 "
                              "times it, an odd one raised by one, fitted to the screen)";
    const struct {
        const char* value;
        int32_t scale; // in force after it
        bool refused;
    } cases[] = {
        {"1", 1, false}, {"16", 16, false},   {"3", 3, false}, {"0", 4, true},  {"-3", 4, true},
        {"17", 4, true}, {"100000", 4, true}, {"x", 4, true},  {"2x", 4, true},
    };
    for (const auto& c : cases) {
        HostSetup host;
        EXPECT_EQ(host.takeOption({"--scale", c.value}, 0), 2) << c.value;
        EXPECT_EQ(host.display.scale, c.scale) << c.value;
        EXPECT_EQ(host.optionRefusal, c.refused ? "--scale " + std::string(c.value) + range : "") << c.value;
    }
    // The first refusal is the one told.
    HostSetup host;
    EXPECT_EQ(host.takeOption({"--scale", "0", "--scale", "99"}, 0), 2);
    EXPECT_EQ(host.takeOption({"--scale", "0", "--scale", "99"}, 2), 2);
    EXPECT_EQ(host.optionRefusal, "--scale 0" + range);
}

TEST(HostSetupTest, AnOptionWithoutItsValuesIsRefusedAndSetsNothing)
{
    const struct {
        std::vector<std::string> args;
        int used;
        const char* refusal;
    } cases[] = {
        {{"--window", "1280"}, 2, "--window needs a width and a height after it"},
        {{"--settings"}, 1, "--settings needs a value after it"},
        {{"--memcard"}, 1, "--memcard needs a value after it"},
        {{"--scale"}, 1, "--scale needs a value after it"},
    };
    for (const auto& c : cases) {
        HostSetup host;
        EXPECT_EQ(host.takeOption(c.args, 0), c.used) << c.args[0];
        EXPECT_EQ(host.optionRefusal, c.refusal);
        EXPECT_EQ(host.display.commandWidth, 0);
        EXPECT_FALSE(host.memcardGiven);
    }
}

TEST(HostSetupTest, AHostThatNeverStartedItsRenderersEndsQuietly)
{
    HostSetup host;
    EXPECT_TRUE(host.presentation.renderers.empty());
    EXPECT_EQ(host.presentation.current(), nullptr);
}
