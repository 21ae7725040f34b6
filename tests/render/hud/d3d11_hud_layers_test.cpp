// The Direct3D 11 HUD overlay's parts that its owner calls one by one: the HUD targets,
// the shapes' shared state, one layer's draw, and letting go of it all.
#include "render/hud/d3d11_hud_renderer.h"
#include "render/shaders/shader_log.h"

#include "platform/d3d11_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace plat::gfx;

constexpr uint32_t kWidth = 48;
constexpr uint32_t kHeight = 24;

class D3D11HudLayersTest : public plat::gfx::test::D3d11Fixture {
protected:
    void SetUp() override
    {
        D3d11Fixture::SetUp();
        folderPath = folder.root();
        shaders = ShaderLogHandle{&folderPath, std::make_shared<ShaderLog>()};
        target = texture(kWidth, kHeight, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget);
        ASSERT_EQ(device->createRenderTargetView(*target, nullptr, targetView), Result::Ok);
        // Two triangles over 4,2..20,10.
        for (const auto& [x, y] :
             {std::pair{4.0f, 2.0f}, {20.0f, 2.0f}, {4.0f, 10.0f}, {20.0f, 2.0f}, {20.0f, 10.0f}, {4.0f, 10.0f}})
            list.geometry.vertices.push_back(HudVertex{x, y, 0.0f, 0.0f, 0xFFFFFFFFu});
        list.geometry.canvasX1 = int32_t(kWidth);
        list.geometry.canvasY1 = int32_t(kHeight);
        HudBatch batch;
        batch.vertexCount = 6;
        batch.image = true;
        batch.imageRef.sampling = HudImageRef::pixelArt;
        batch.blend = 1;
        batch.glow = 1;
        list.geometry.batches = {batch};
    }

    void TearDown() override { context->takeRecords(); }

    qv::test::TempFolder folder;
    std::filesystem::path folderPath;
    ShaderLogHandle shaders;
    Ref<D3d11Texture2D> target;
    Ref<D3d11RenderTargetView> targetView;
    struct {
        HudGeometry geometry;
        HudLayerCounts counts;
    } list;
};

TEST_F(D3D11HudLayersTest, NothingIsMadeOrDrawnByAnOverlayNotMade)
{
    D3D11HudRenderer made;
    std::string reason;
    ASSERT_TRUE(made.createOverlay(*device, shaders, reason)) << reason;
    made.release();
    D3D11HudRenderer unmade;
    for (D3D11HudRenderer* hud : {&unmade, &made}) {
        const int64_t live = factory->tally()->live();
        EXPECT_FALSE(hud->makeHudTargets(kWidth, kHeight, 4));
        EXPECT_FALSE(hud->bindShapes(*context, list.geometry, kWidth, kHeight));
        hud->drawOverlayLayers(*context, HudLayer::main, *targetView, list.geometry, kWidth, kHeight, list.counts);
        EXPECT_EQ(factory->tally()->live(), live);
        EXPECT_FALSE(hud->hasPlanes());
    }
    EXPECT_TRUE(context->takeRecords().empty());
    EXPECT_EQ(list.counts.batches, 0u);
}

TEST_F(D3D11HudLayersTest, ReleaseLetsGoOfEveryObjectItMade)
{
    const int64_t before = factory->tally()->live();
    D3D11HudRenderer hud;
    hud.imageSource = [](const OverlayImage&, std::vector<uint32_t>& pixels, uint32_t& w, uint32_t& h) {
        w = h = 2;
        pixels.assign(4, 0xFFFFFFFFu);
        return true;
    };
    std::string reason;
    ASSERT_TRUE(hud.createOverlay(*device, shaders, reason)) << reason;
    // The whole draw, glow chain and composite included, then the layers one by one.
    hud.draw(*context, list.geometry, *targetView, kWidth, kHeight, 4, 1.0f);
    ASSERT_TRUE(hud.makeHudTargets(kWidth, kHeight, 2));
    ASSERT_TRUE(hud.bindShapes(*context, list.geometry, kWidth, kHeight));
    hud.drawOverlayLayers(*context, HudLayer::main, *targetView, list.geometry, kWidth, kHeight, list.counts);
    hud.drawOverlayLayers(*context, HudLayer::glow, *targetView, list.geometry, kWidth, kHeight, list.counts);
    // The shapes and their glow, three passes down the chain and two up, the composite; then the
    // two layers.
    EXPECT_EQ(context->takeRecords().size(), 2u + 3u + 2u + 1u + 2u);
    EXPECT_EQ(list.counts.missingImages, 0u);
    EXPECT_EQ(list.counts.batches, 2u);
    EXPECT_EQ(list.counts.triangles, 4u);
    EXPECT_GT(factory->tally()->live(), before);

    hud.release();
    context->clearState();
    EXPECT_EQ(factory->tally()->live(), before);
    EXPECT_FALSE(hud.ready());
    EXPECT_EQ(hud.cachedImages(), 0u);
    EXPECT_EQ(hud.vertexCapacity(), 0u);
    EXPECT_EQ(hud.planeSamples(), 0u);
}

} // namespace
} // namespace qv
