// Whether the window's output offers overlay planes.
#include "platform/gfx/dxgi_adapter.h"
#include "platform/window_fake.h"
#include "render/reports/overlay_planes.h"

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

} // namespace
} // namespace qv
