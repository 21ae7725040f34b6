#include "app/startup/host_setup.h"

#include "app/display/host_window.h"
#include "console/system.h"
#include "core/mem_predicate.h"
#include "core/operands.h"
#include "platform/window_fake.h"

#include "app/startup/host_fixture.h"

#include <gtest/gtest.h>

using qv::test::HostFixture;

namespace {

struct AspectHost : HostFixture {
    qv::plat::FakeWindow platformWindow;
    qv::HostWindow window;
    std::unique_ptr<qv::System> console = std::make_unique<qv::System>();
    qv::MemPredicate view;
    qv::ProfileOperands operands;

    // The settings' display size keeps the window at the size asked.
    AspectHost(const std::string& settingsText, int32_t width, int32_t height)
        : HostFixture(settingsText + "[display]\nwidth = " + std::to_string(width) +
                      "\nheight = " + std::to_string(height) + "\n")
    {
        std::string reason;
        EXPECT_TRUE(window.create(platformWindow, width, height, "Quillore", reason)) << reason;
        EXPECT_TRUE(view.parse("half[0x80000100] == 1", reason)) << reason;
        host.profile.worldView = &view;
        // Screen widths: one scaled up and one down, rounded, and one scaled up to its ceiling.
        operands.params = {{"width", 320, true, false, false, false, 320},
                           {"half_fov", 240, false, false, true, false, 240},
                           {"edge", 320, true, true, false, false, 320},
                           {"hud_on", 1, false, false, false, true, 1}};
        operands.sites.resize(1);
        host.profile.operands = &operands;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(host.readSettings(reason)) << reason;
        EXPECT_TRUE(host.startRenderers(console.get(), &window, reason)) << reason;
        testing::internal::GetCapturedStdout();
    }

    void worldView(bool on) { console->bus.ram[0x100] = on ? 1 : 0; }
    std::vector<int32_t> values() const
    {
        std::vector<int32_t> out;
        for (const auto& param : operands.params)
            out.push_back(param.now);
        return out;
    }
};

} // namespace

TEST(HostSetupAspectTest, WidescreenTurnsTheConsoleWidthsIntoTheWindowsShape)
{
    AspectHost f("[renderer]\nbackend = d3d11\n[modern]\naspect = Modern\n", 1280, 720);
    f.worldView(true);
    const uint64_t version = f.operands.version;
    f.host.applyAspect();
    EXPECT_TRUE(f.host.wideInForce);
    EXPECT_DOUBLE_EQ(f.host.aspectInForce, 1.3333333333333333);
    EXPECT_DOUBLE_EQ(f.host.windowAspect, 1.3333333333333333);
    EXPECT_EQ(f.values(), (std::vector<int32_t>{427, 180, 427, 1}));
    EXPECT_GT(f.operands.version, version);
    EXPECT_DOUBLE_EQ(f.host.profile.appliedAspect, 1.3333333333333333);

    // Out of the world view the console's values come back.
    f.worldView(false);
    f.host.applyAspect();
    EXPECT_FALSE(f.host.wideInForce);
    EXPECT_DOUBLE_EQ(f.host.aspectInForce, 1.0);
    EXPECT_EQ(f.values(), (std::vector<int32_t>{320, 240, 320, 1}));

    // Unchanged values move no version.
    const uint64_t settled = f.operands.version;
    f.host.applyAspect();
    EXPECT_EQ(f.operands.version, settled);
}

TEST(HostSetupAspectTest, NotWideWhenTheSettingTheBackendOrTheWindowSaySo)
{
    const struct {
        const char* settings;
        int32_t width, height;
        double windowAspect;
    } cases[] = {
        {"[renderer]\nbackend = d3d11\n[modern]\naspect = modern\n", 1024, 768, 1.0},  // 4:3
        {"[renderer]\nbackend = d3d11\n[modern]\naspect = console\n", 1280, 720, 1.0}, // the setting
        {"[renderer]\nbackend = d3d11\n[modern]\naspect =\n", 1280, 720, 1.0},
        {"[renderer]\nbackend = canvas\n[modern]\naspect = advanced\n", 1280, 720, 1.0}, // no "wide"
    };
    for (const auto& c : cases) {
        AspectHost f(c.settings, c.width, c.height);
        f.worldView(true);
        f.host.applyAspect();
        EXPECT_FALSE(f.host.wideInForce) << c.settings;
        EXPECT_DOUBLE_EQ(f.host.aspectInForce, 1.0);
        EXPECT_DOUBLE_EQ(f.host.windowAspect, c.windowAspect);
        EXPECT_EQ(f.values(), (std::vector<int32_t>{320, 240, 320, 1}));
    }
}
