// The debug view of the scene's depth: drawn over the output rectangle from the depth the
// world on display was resolved into, only when the depth and the view are asked for.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/renderer_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using D3D11DepthViewTest = D3D11RendererFixture;

TEST_F(D3D11DepthViewTest, TheDepthOfTheWorldOnDisplayIsShownOverTheOutput)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    impl.setupTargets();
    ASSERT_TRUE(D3D11HubProbe::planes(impl).makeResolvedPlane(D3D11HubProbe::device(impl).get(),
                                                              *D3D11HubProbe::context(impl)));
    D3D11HubProbe::scene(impl).ledger.open({0, 0, 320, 240}, false, true, 1);
    ViewRows rows{};
    rows[7] = {0.0f, 0.0f, 1.0f, 1.0f};
    D3D11HubProbe::insetView(impl).set(rows, "the camera", 0);
    const DisplayFit::Rect out{10, 20, 640, 480};

    struct Case {
        const char* name;
        bool depth;
        DepthView show;
        bool drawn;
        const char* program;
    };
    const Case cases[] = {
        {"distance", true, DepthView::distance, true, "psShowDistance"},
        {"grid", true, DepthView::grid, true, "psShowGrid"},
        {"no view asked", true, DepthView::none, false, nullptr},
        {"no scene depth", false, DepthView::distance, false, nullptr},
    };
    for (const Case& c : cases) {
        D3D11HubProbe::options(impl).depth = c.depth;
        D3D11HubProbe::options(impl).depthShow = c.show;
        D3D11HubProbe::context(impl)->takeRecords();
        EXPECT_EQ(impl.drawDepthView(out, false), c.drawn) << c.name;
        const std::vector<gfx::D3d11Record> records = D3D11HubProbe::context(impl)->takeRecords();
        const auto draw = std::find_if(records.begin(), records.end(),
                                       [](const gfx::D3d11Record& r) { return r.args.kind == gfx::WorkKind::Draw; });
        ASSERT_EQ(draw != records.end(), c.drawn) << c.name;
        if (!c.drawn)
            continue;
        const gfx::D3d11StageState& pixel = draw->state.stage(gfx::ShaderStage::Pixel);
        EXPECT_EQ(pixel.shader->program().entryPoint, c.program) << c.name;
        EXPECT_EQ(pixel.resources[80].get(), D3D11HubProbe::planes(impl).made().resolvedRead.get()) << c.name;
        EXPECT_EQ(draw->state.viewports.at(0).x, 10.0f) << c.name;
        EXPECT_EQ(draw->state.viewports.at(0).width, 640.0f) << c.name;
    }

    // A world on display that kept no view shows nothing.
    D3D11HubProbe::options(impl).depthShow = DepthView::distance;
    D3D11HubProbe::scene(impl).ledger.open({0, 0, 320, 240}, false, true, 2);
    EXPECT_FALSE(impl.drawDepthView(out, false));
}

} // namespace
} // namespace qv
