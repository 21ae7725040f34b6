// The display output the backend's window is on: its overlay planes, colours and luminance.
#include "platform/gfx/dxgi_adapter.h"
#include "platform/window_fake.h"
#include "render/reports/window_output.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(OverlayPlanesTest, TheOutputOnTheWindowsMonitorOrWhyUnknown)
{
    plat::FakeWindow window; // on the one monitor "fake-1"
    EXPECT_EQ(overlayPlanesReport(window, nullptr), "overlay planes: unknown (no DXGI factory)");

    plat::gfx::DxgiSetup setup;
    setup.outputs = {plat::gfx::DxgiOutputDesc{}, plat::gfx::DxgiOutputDesc{}};
    setup.outputs[1].deviceName = "fake-1";
    auto factory = plat::gfx::DxgiFactory::create(setup);
    EXPECT_EQ(overlayPlanesReport(window, factory.get()),
              "overlay planes: not supported on the output this window is on (fake-1, on Quillore software adapter)");

    setup.outputs.pop_back();
    auto elsewhere = plat::gfx::DxgiFactory::create(setup);
    EXPECT_EQ(overlayPlanesReport(window, elsewhere.get()),
              "overlay planes: unknown (no adapter lists an output on this window's monitor)");
}

using plat::gfx::DxgiColourSpace;

TEST(OutputReportTest, TheOutputOfTheWindowsMonitorInItsColourSpace)
{
    plat::FakeWindow window; // on the one monitor "fake-1"
    plat::gfx::DxgiSetup setup;
    setup.outputs = {plat::gfx::DxgiOutputDesc{}, plat::gfx::DxgiOutputDesc{}};
    setup.outputs[1].deviceName = "fake-1";
    setup.outputs[1].desktop = {1920, 0, 5760, 2160};
    EXPECT_EQ(outputReport(nullptr, plat::gfx::DxgiFactory::create(setup).get()), "  output: no window\n");
    EXPECT_EQ(outputReport(&window, nullptr), "  output: no window\n");

    struct Case {
        DxgiColourSpace space;
        uint32_t bits;
        float luminance[3];
        const char* line;
    };
    const Case cases[] = {
        {DxgiColourSpace::Hdr10,
         10,
         {0.05f, 1015.4f, 650.0f},
         "  output: fake-1, 3840x2160; colour space HDR10 (G2084, P2020): the desktop is in HDR; 10 bits a colour; "
         "luminance 0.1 to 1015 nits, 650 full-frame\n"},
        {DxgiColourSpace::Srgb,
         8,
         {0.5f, 270.0f, 270.0f},
         "  output: fake-1, 3840x2160; colour space sRGB (G22, P709): the desktop is not in HDR; 8 bits a colour; "
         "luminance 0.5 to 270 nits, 270 full-frame\n"},
        {DxgiColourSpace::Other,
         10,
         {0.2f, 400.0f, 350.0f},
         "  output: fake-1, 3840x2160; colour space another; 10 bits a colour; luminance 0.2 to 400 nits, 350 "
         "full-frame\n"},
    };
    for (const Case& c : cases) {
        setup.outputs[1].colourSpace = c.space;
        setup.outputs[1].bitsPerColour = c.bits;
        setup.outputs[1].minLuminance = c.luminance[0];
        setup.outputs[1].maxLuminance = c.luminance[1];
        setup.outputs[1].maxFullFrameLuminance = c.luminance[2];
        EXPECT_EQ(outputReport(&window, plat::gfx::DxgiFactory::create(setup).get()), c.line);
    }

    setup.outputs.pop_back();
    EXPECT_EQ(outputReport(&window, plat::gfx::DxgiFactory::create(setup).get()),
              "  output: the window's monitor is on no output DXGI names\n");
}

} // namespace
} // namespace qv
