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

TEST(HostSetupTest, AnOptionWithoutItsValuesIsNotTaken)
{
    const std::vector<std::vector<std::string>> cases{{"--window", "1280"}, {"--settings"}, {"--memcard"}};
    for (const auto& args : cases) {
        HostSetup host;
        EXPECT_EQ(host.takeOption(args, 0), 0) << args[0];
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
