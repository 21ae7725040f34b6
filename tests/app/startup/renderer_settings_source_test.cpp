#include "app/settings/renderer_settings_source.h"

#include "app/settings/graphics_settings.h"
#include "app/startup/host_fixture.h"

#include <gtest/gtest.h>

namespace {

qv::TargetAsk anyOutput()
{
    qv::TargetAsk ask;
    ask.deviceMaxMsaa = 8;
    ask.budgetBytes = UINT64_MAX;
    return ask;
}

} // namespace

TEST(RendererSettingsSourceTest, ReadsTheSettingsInForceAfterF7AndAChangeOfBackend)
{
    qv::test::HostFixture f("[renderer]\nbackend = d3d12\nrt_shadows = true\nreflex = boost\n[modern]\nmsaa = 4\n");
    f.plans["d3d12"].supports.insert("ray-tracing");
    f.start();
    const qv::RendererSettingsSource source(f.host.settings);
    ASSERT_EQ(f.current(), "d3d12");
    qv::RendererOptions options = source.readOptions(anyOutput(), nullptr);
    EXPECT_TRUE(options.rtShadows);
    EXPECT_EQ(options.msaa, 4u);
    EXPECT_EQ(source.reflexSetting(nullptr), 2);

    f.folder.write("settings.ini", "[renderer]\nbackend = d3d12\nrt_shadows = true\n[modern]\nmsaa = 2\n");
    std::string answer;
    f.printed([&] { EXPECT_TRUE(f.host.reloadSettings(answer)); });
    options = source.readOptions(anyOutput(), nullptr);
    EXPECT_EQ(options.msaa, 2u);
    EXPECT_TRUE(options.rtShadows);

    // Direct3D 11 traces nothing, so the store holds the traced key off under it.
    f.printed([&] { EXPECT_TRUE(f.host.selectRenderer("d3d11", answer)) << answer; });
    EXPECT_FALSE(source.readOptions(anyOutput(), nullptr).rtShadows);
}

TEST(RendererSettingsSourceTest, DlssIsWantedInTheModeInForceOrFirstInAnotherMode)
{
    struct Case {
        const char* mainFile;
        const char* advancedFile; // null: none
        qv::DlssWish wish;
    };
    const Case cases[] = {
        {"[settings]\nmode = console\n", nullptr, qv::DlssWish::None},
        {"[settings]\nmode = console\n[renderer]\nupscaler = dlss\n", nullptr, qv::DlssWish::InForce},
        {"[settings]\nmode = console\n", "[renderer]\nupscaler = dlss\n", qv::DlssWish::InAnotherMode},
        {"[settings]\nmode = console\n", "[renderer]\nupscaler = DLSS\n", qv::DlssWish::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mainFile) + (c.advancedFile ? c.advancedFile : ""));
        qv::test::TempFolder tree;
        const std::string mainPath = tree.write("settings.ini", c.mainFile);
        if (c.advancedFile)
            tree.write("settings.advanced.ini", c.advancedFile);
        qv::GraphicsSettings settings;
        ASSERT_TRUE(settings.read(mainPath, nullptr));
        EXPECT_EQ(qv::RendererSettingsSource(settings).dlssWish(), c.wish);
    }
    // A store read in no mode asks no other mode's settings.
    const qv::GraphicsSettings unread;
    EXPECT_EQ(qv::RendererSettingsSource(unread).dlssWish(), qv::DlssWish::None);
}
