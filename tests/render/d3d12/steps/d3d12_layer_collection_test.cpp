// The layer plane and the sun's chain on this backend: made for the shown picture and kept
// while it stays the same, and collected by the frames that want it, the console's draws
// marking it beside the picture without a draw refused.
#include "render/d3d12/d3d12_renderer_rig.h"
#include "render/frame/console_rect_fixture.h"

namespace qv::test {
namespace {

using D3D12LayerPlanesTest = D3D12RendererRig;

TEST_F(D3D12LayerPlanesTest, ThePlanesAreMadeForTheShownPictureAndKeptWhileItStays)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    ASSERT_TRUE(impl.makeLayerPlanes()) << D3D12HubProbe::sunPost(impl).planes.note;
    const D3D12LayerPlanes& made = D3D12HubProbe::sunPost(impl).planes;
    EXPECT_EQ(made.layer.width, 1024u);
    EXPECT_EQ(made.layer.height, 512u);
    EXPECT_EQ(made.layer.format, DXGI_FORMAT_R8_UNORM);
    EXPECT_EQ(made.multisampled.resource, nullptr) << "one sample: no twin";
    // The display's 320 by 240 halved, then halved while above 5.
    const std::array<BloomSize, kBloomLevels> levels = {{{160, 120}, {80, 60}, {40, 30}, {20, 15}, {10, 7}, {5, 3}}};
    for (size_t i = 0; i < kBloomLevels; ++i) {
        EXPECT_EQ(made.bloom[i].width, levels[i].width) << i;
        EXPECT_EQ(made.bloom[i].height, levels[i].height) << i;
        EXPECT_EQ(made.bloom[i].format, DXGI_FORMAT_R11G11B10_FLOAT) << i;
    }
    EXPECT_EQ(made.shafts.width, 160u);
    EXPECT_EQ(made.shafts.height, 120u);
    EXPECT_EQ(made.note, "");

    const auto* plane = made.layer.resource.Get();
    ASSERT_TRUE(impl.makeLayerPlanes());
    EXPECT_EQ(made.layer.resource.Get(), plane) << "kept while the shown size stays";

    // A display 8 wide: the chain's base is 4 wide, then 2 all the way down.
    D3D12HubProbe::display(impl).width = 8;
    ASSERT_TRUE(impl.makeLayerPlanes());
    EXPECT_EQ(made.bloom[0].width, 4u);
    for (size_t i = 1; i < kBloomLevels; ++i)
        EXPECT_EQ(made.bloom[i].width, 2u) << i;

    impl.dropLayerPlanes();
    EXPECT_EQ(made.layer.resource, nullptr);
}

TEST_F(D3D12LayerPlanesTest, AFrameCollectsThePlaneOnlyWhenItsStagesWantTheLayer)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    addRectangle(D3D12HubProbe::builder(impl), BatchKind::fill, 16, 16, 64, 64, 0x000000FF);
    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    EXPECT_FALSE(D3D12HubProbe::sunPost(impl).collected);
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).collection, "not at all - the plane was not collected");
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).planes.layer.resource, nullptr) << "not made before a frame wants it";

    D3D12HubProbe::sunPost(impl).stages.layer = true;
    ++D3D12HubProbe::framesHooked(impl);
    const uint64_t failures = D3D12HubProbe::drawFailures(impl);
    impl.drawFrame();
    EXPECT_TRUE(D3D12HubProbe::sunPost(impl).collected);
    EXPECT_TRUE(D3D12HubProbe::sunPost(impl).collectedLast);
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).collection, "");
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).wholeClears, 1u) << "whole: not collected the frame before";
    EXPECT_FALSE(D3D12HubProbe::sunPost(impl).collecting) << "the console's draws mark it during the frame only";
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), failures) << D3D12HubProbe::drawState(impl).failure;

    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).wholeClears, 1u) << "over the display area after a collected frame";

    D3D12HubProbe::builder(impl).batches.clear();
    D3D12HubProbe::builder(impl).vertices.clear();
    ++D3D12HubProbe::framesHooked(impl);
    impl.drawFrame();
    EXPECT_FALSE(D3D12HubProbe::sunPost(impl).collected);
    EXPECT_EQ(D3D12HubProbe::sunPost(impl).collection, "nothing to collect");
}

} // namespace
} // namespace qv::test
