// The model pass as the renderer keeps it: its starting values, the packages it is handed,
// the first use of its programs, and what it lets go of.
#include "platform/clock_backend.h"
#include "platform/fake_clock.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/model/d3d11_model_pass.h"
#include "render/d3d11/package_identity.h"
#include "render/d3d11/renderer_fixture.h"

#include <gtest/gtest.h>

#include <array>

namespace qv {
namespace {

namespace gfx = plat::gfx;

// Programs the pass only tells apart by their identity.
const gfx::D3d11Shader* program(const std::array<char, 4>& programs, size_t index)
{
    return reinterpret_cast<const gfx::D3d11Shader*>(&programs[index]);
}

TEST(D3D11ModelPassTest, StartsEmptyWithNothingToDraw)
{
    const D3D11ModelPass pass;
    EXPECT_TRUE(pass.added.waiting.empty());
    EXPECT_TRUE(pass.loaded.waiting.empty());
    EXPECT_EQ(pass.added.taken, 0u);
    EXPECT_EQ(pass.loaded.taken, 0u);
    EXPECT_EQ(pass.added.ms, 0.0);
    EXPECT_EQ(pass.loaded.ms, 0.0);
    EXPECT_TRUE(pass.handed.empty());
    EXPECT_EQ(pass.copiesMade, 0u);
    EXPECT_EQ(pass.storeAdds, 0u);
    EXPECT_EQ(pass.frameCounter, 0u);
    EXPECT_TRUE(pass.programUses.empty());
    EXPECT_EQ(pass.device, nullptr);
    EXPECT_EQ(pass.context, nullptr);
    EXPECT_EQ(pass.smokeLayer.texture.get(), nullptr);
    EXPECT_EQ(pass.smokeLayer.targetView.get(), nullptr);
    EXPECT_EQ(pass.smokeLayer.shaderView.get(), nullptr);
    EXPECT_EQ(pass.smokeLayer.width, 0u);
    EXPECT_EQ(pass.smokeLayer.height, 0u);
    EXPECT_EQ(pass.effectStatus, "nothing to draw");
    for (const D3D11ModelPass::Status* status : {&pass.worldStatus, &pass.insetStatus}) {
        EXPECT_FALSE(status->drawn);
        const int32_t counts[] = {status->modelsDrawn,   status->opaqueDraws,    status->depthDraws,
                                  status->glassDraws,    status->wireframeDraws, status->shadowDraws,
                                  status->exhaustsDrawn, status->totalDraws,     status->streaksDrawn};
        for (const int32_t count : counts)
            EXPECT_EQ(count, 0);
        EXPECT_EQ(status->reason, "");
        EXPECT_EQ(status->selfShadow, "");
        EXPECT_EQ(status->occlusion, "off");
        EXPECT_EQ(status->floor, "off");
        EXPECT_EQ(status->depthOfField, "off");
        EXPECT_EQ(status->backdrop, "none");
    }
}

TEST(D3D11ModelPassTest, PackagesAreHandedOnceByTheirOwnerAndTakenAsOftenAsGiven)
{
    struct Step {
        bool take; // false: handed as new
        int which; // -1 null; 0, 1 the two packages; 2 the first through another pointer
        bool accepted;
        size_t added, loaded;
    };
    const Step steps[] = {
        {false, 0, true, 1, 0},  {false, 0, false, 1, 0}, {false, -1, false, 1, 0},
        {false, 2, false, 1, 0}, {false, 1, true, 2, 0},  {true, 0, true, 2, 1},
        {true, 0, true, 2, 2},   {true, -1, false, 2, 2}, {true, 2, true, 2, 3},
    };
    const auto first = distinctPackage(), second = distinctPackage();
    const std::shared_ptr<const ModelPackage> firstAgain(first, first.get());
    D3D11ModelPass pass;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(i);
        const D3D11ModelPass::Package given = s.which == 0   ? first
                                              : s.which == 1 ? second
                                              : s.which == 2 ? firstAgain
                                                             : nullptr;
        EXPECT_EQ(s.take ? pass.takePackage(given) : pass.addPackage(given), s.accepted);
        EXPECT_EQ(pass.added.waiting.size(), s.added);
        EXPECT_EQ(pass.loaded.waiting.size(), s.loaded);
    }
    EXPECT_EQ(pass.handed.size(), 2u);
    EXPECT_EQ(pass.added.waiting.front(), first);
    EXPECT_EQ(pass.added.waiting.back(), second);
}

TEST(D3D11ModelPassTest, AProgramKeepsItsFirstUse)
{
    plat::FakeClock clock(2'000'000'000);
    plat::ScopedClock installed(clock);
    const std::array<char, 4> programs{};
    D3D11ModelPass pass;
    pass.noteProgramUse(nullptr);
    EXPECT_TRUE(pass.programUses.empty());

    pass.frameCounter = 7;
    pass.noteProgramUse(program(programs, 0));
    clock.advance(500'000'000);
    pass.frameCounter = 9;
    pass.noteProgramUse(program(programs, 0));
    pass.noteProgramUse(program(programs, 1));
    ASSERT_EQ(pass.programUses.size(), 2u);
    EXPECT_EQ(pass.programUses.at(program(programs, 0)).frame, 7u);
    EXPECT_DOUBLE_EQ(pass.programUses.at(program(programs, 0)).seconds, 2.0);
    EXPECT_EQ(pass.programUses.at(program(programs, 1)).frame, 9u);
    EXPECT_DOUBLE_EQ(pass.programUses.at(program(programs, 1)).seconds, 2.5);
}

TEST(D3D11ModelPassTest, ARecentFirstUseIsTheNewestThatIsBothFewFramesAndFewSecondsAgo)
{
    struct Use {
        uint64_t frame;
        double seconds;
    };
    struct Case {
        const char* name;
        std::vector<Use> uses;
        bool recent;
        uint64_t framesAgo;
    };
    // The pass is at frame 1000 and 100 seconds.
    const Case cases[] = {
        {"none", {}, false, 0},
        {"this frame", {{1000, 100.0}}, true, 0},
        {"179 frames, just under 3 s", {{821, 97.0001}}, true, 179},
        {"180 frames", {{820, 99.0}}, false, 0},
        {"3 s", {{999, 97.0}}, false, 0},
        {"an old one and a new one", {{100, 10.0}, {990, 99.5}}, true, 10},
        {"two new ones: the fewer frames", {{950, 99.0}, {980, 98.0}}, true, 20},
        {"old by frames, new by time", {{500, 99.9}}, false, 0},
    };
    const std::array<char, 4> programs{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D11ModelPass pass;
        pass.frameCounter = 1000;
        for (size_t i = 0; i < c.uses.size(); ++i)
            pass.programUses[program(programs, i)] = {c.uses[i].frame, c.uses[i].seconds};
        uint64_t framesAgo = 0;
        EXPECT_EQ(pass.recentFirstUse(100.0, framesAgo), c.recent);
        EXPECT_EQ(framesAgo, c.framesAgo);
    }
}

class D3D11ModelPassRendererTest : public D3D11RendererFixture {};

TEST_F(D3D11ModelPassRendererTest, TheRendererStartsWithAnEmptyPassNoInsetAndNoOffscreenOutput)
{
    auto renderer = make();
    const D3D11Renderer::Impl& impl = renderer->impl();
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).effectStatus, "nothing to draw");
    EXPECT_TRUE(D3D11HubProbe::modelPass(impl).handed.empty());
    EXPECT_EQ(D3D11HubProbe::modelViews(impl).insetLine(), "no inset drawn");
    EXPECT_EQ(D3D11HubProbe::offscreenOutput(impl).target(), nullptr);
    EXPECT_EQ(D3D11HubProbe::offscreenOutput(impl).read(), nullptr);
    EXPECT_EQ(D3D11HubProbe::offscreenOutput(impl).copy(), nullptr);
    EXPECT_EQ(D3D11HubProbe::offscreenOutput(impl).width(), 0u);
    EXPECT_EQ(D3D11HubProbe::offscreenOutput(impl).height(), 0u);
    std::string reason = "left from before";
    EXPECT_FALSE(renderer->busy(&reason));
    EXPECT_EQ(reason, "");
}

TEST_F(D3D11ModelPassRendererTest, AStopLetsGoOfTheSmokeLayerAndTheOffscreenOutput)
{
    {
        auto renderer = make();
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        gfx::D3d11Texture2DDesc desc;
        desc.width = 8;
        desc.height = 8;
        desc.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
        desc.bindFlags = gfx::kBindRenderTarget | gfx::kBindShaderResource;
        D3D11ModelPass::Target& smoke = D3D11HubProbe::modelPass(impl).smokeLayer;
        ASSERT_FALSE(gfx::failed(D3D11HubProbe::device(impl)->createTexture2D(desc, nullptr, smoke.texture)));
        ASSERT_FALSE(gfx::failed(
            D3D11HubProbe::device(impl)->createRenderTargetView(*smoke.texture, nullptr, smoke.targetView)));
        ASSERT_FALSE(gfx::failed(
            D3D11HubProbe::device(impl)->createShaderResourceView(*smoke.texture, nullptr, smoke.shaderView)));
        smoke.width = smoke.height = 8;
        ASSERT_TRUE(D3D11HubProbe::offscreenOutput(impl).makeOutputTarget(D3D11HubProbe::device(impl).get(), 8, 8));
        ASSERT_NE(D3D11HubProbe::offscreenOutput(impl).copy(), nullptr);

        renderer->stop();
        EXPECT_EQ(smoke.texture.get(), nullptr);
        EXPECT_EQ(smoke.targetView.get(), nullptr);
        EXPECT_EQ(smoke.shaderView.get(), nullptr);
        EXPECT_EQ(smoke.width, 0u);
        EXPECT_EQ(D3D11HubProbe::offscreenOutput(impl).target(), nullptr);
        EXPECT_EQ(D3D11HubProbe::offscreenOutput(impl).copy(), nullptr);
        EXPECT_EQ(D3D11HubProbe::offscreenOutput(impl).height(), 0u);
        EXPECT_EQ(D3D11HubProbe::modelPass(impl).effectStatus, "nothing to draw");
    }
    EXPECT_EQ(factory->tally()->live(), liveBefore);
}

} // namespace
} // namespace qv
