// The frame's targets set up from the options read each frame, on the software device.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/renderer_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace gfx = plat::gfx;

// Hands back the options a test sets, with the sentence it sets, and keeps what was asked.
class SetOptions final : public RendererHost {
public:
    RendererOptions readOptions(const TargetAsk& ask, std::string* message) const override
    {
        asks.push_back(ask);
        if (message)
            *message = sentence;
        return options;
    }
    bool wantsRayReconstruction() const override { return false; }
    DlssWish dlssWish() const override { return DlssWish::None; }
    int32_t reflexSetting(bool* known) const override
    {
        if (known)
            *known = true;
        return 0;
    }

    RendererOptions options;
    std::string sentence;
    mutable std::vector<TargetAsk> asks;
};

class D3D11TargetsTest : public D3D11RendererFixture {
protected:
    // A started renderer whose options come from source; settings holds the stored words.
    D3D11Renderer::Impl& startWith(std::map<std::string, std::string> settings = {})
    {
        auto owned = std::make_unique<SetOptions>();
        source = owned.get();
        renderer = make(std::move(settings), std::move(owned));
        start(*renderer);
        return renderer->impl();
    }
    // What one setupTargets printed.
    std::string setUp(D3D11Renderer::Impl& impl)
    {
        ::testing::internal::CaptureStdout();
        impl.setupTargets();
        return ::testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<D3D11Renderer> renderer;
    SetOptions* source = nullptr;
};

TEST_F(D3D11TargetsTest, PlanesFollowTheScaleAndSamplesRead)
{
    D3D11Renderer::Impl& impl = startWith();
    source->options.internalScale = 2;
    source->options.msaa = 4;
    // The first setup says too what the device, lavapipe, which draws on the CPU, takes of its own.
    const std::string printed = setUp(impl);
    const std::vector<std::string>& lines = D3D11HubProbe::softwareDefaults(impl).lines();
    // Direct3D 11 makes its waves' spectrum at its own side, so no wave cascades are spared it;
    // it places the folder's trees, so their reach is the device's, and it spares its HUD's samples.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(printed, "d3d11: " + lines[0] + "; " + lines[1] + "; " + lines[2] + "; " + lines[3] +
                           "\nd3d11: internal scale 2x (2048x1024), MSAA 4x, 104 MB\n");
    EXPECT_NE(lines[0].find("the models' self-shadow slices 1024 texels"), std::string::npos);
    EXPECT_NE(lines[1].find("the models' self-shadow filtered through 16 taps"), std::string::npos);
    EXPECT_EQ(lines[2].find("modern.terrain_tree_reach 0.25 on a device that draws on the CPU"), 0u);
    EXPECT_EQ(lines[3].find("modern.hud_samples 1 on a device that draws on the CPU, in place of 8"), 0u);
    EXPECT_EQ(D3D11HubProbe::planes(impl).made().mirror->desc().width, 2048u);
    EXPECT_EQ(D3D11HubProbe::planes(impl).made().multisampled->desc().sampleCount, 4u);
    EXPECT_EQ(D3D11HubProbe::targetStatus(impl), "");

    // The same scale and samples again: nothing remade, nothing printed, the rest taken.
    const gfx::D3d11Texture2D* mirror = D3D11HubProbe::planes(impl).made().mirror.get();
    D3D11HubProbe::planes(impl).reseeded();
    source->options.textureLinear = true;
    EXPECT_EQ(setUp(impl), "");
    EXPECT_EQ(D3D11HubProbe::planes(impl).made().mirror.get(), mirror);
    EXPECT_FALSE(D3D11HubProbe::planes(impl).reseedOwed());
    EXPECT_TRUE(D3D11HubProbe::options(impl).textureLinear);

    // A limit the reader applied is printed and kept as the status.
    source->options.internalScale = 1;
    source->options.msaa = 1;
    source->sentence = "the scene targets would not fit at 4x";
    EXPECT_EQ(setUp(impl), "d3d11: internal scale 1x (1024x512), MSAA 1x, 6 MB - the scene targets would not fit "
                           "at 4x\n");
    EXPECT_EQ(D3D11HubProbe::targetStatus(impl), "the scene targets would not fit at 4x");
    EXPECT_TRUE(D3D11HubProbe::planes(impl).reseedOwed());
}

TEST_F(D3D11TargetsTest, PlanesThatCannotBeMadeStayAtTheFormerScale)
{
    D3D11Renderer::Impl& impl = startWith();
    setUp(impl);
    source->options.internalScale = 8;
    D3D11HubProbe::device(impl)->script().refuseCallNumber(1);
    // The device says which call it refused before the status line.
    const std::string printed = setUp(impl);
    EXPECT_EQ(printed.substr(printed.find("d3d11: ")), "d3d11: internal scale 1x (1024x512), MSAA 1x, 6 MB - cannot "
                                                       "build it that large (cannot create the VRAM mirror), staying "
                                                       "at 1x\n");
    EXPECT_EQ(D3D11HubProbe::options(impl).internalScale, 1u);
    ASSERT_TRUE(D3D11HubProbe::planes(impl).made().mirror);
    EXPECT_EQ(D3D11HubProbe::planes(impl).made().mirror->desc().width, 1024u);
    EXPECT_EQ(D3D11HubProbe::targetStatus(impl),
              "cannot build it that large (cannot create the VRAM mirror), staying at 1x");
}

TEST_F(D3D11TargetsTest, LargestSampleCountIsProbedOnce)
{
    D3D11Renderer::Impl& impl = startWith();
    // Eight samples refused for the colour: four is the most, and it stays so.
    D3D11HubProbe::device(impl)->script().refuseSampleCount(8);
    source->options.msaa = 4;
    setUp(impl);
    D3D11HubProbe::device(impl)->script().clear();
    setUp(impl);
    ASSERT_EQ(source->asks.size(), 2u);
    EXPECT_EQ(source->asks[0].deviceMaxMsaa, 4u);
    EXPECT_EQ(source->asks[1].deviceMaxMsaa, 4u);
    EXPECT_EQ(D3D11HubProbe::planes(impl).made().depth->desc().sampleCount, 4u);

    // No multisampled depth of either kind: one sample.
    D3D11Renderer::Impl& next = startWith();
    gfx::FailureScript& script = D3D11HubProbe::device(next)->script();
    for (const uint32_t count : {2u, 4u, 8u})
        script.refuseSampleCount(count);
    EXPECT_EQ(next.largestSampleCount(), 1u);
}

TEST_F(D3D11TargetsTest, ANewDeviceGetsTargetsOfItsOwn)
{
    // The device that records its work takes eight samples (lavapipe, which runs it, draws with
    // four at most).
    D3D11Renderer::Impl& impl = startWith({{"renderer.executor", "off"}});
    source->options.msaa = 8;
    setUp(impl);
    ASSERT_TRUE(D3D11HubProbe::planes(impl).made().mirror);
    ASSERT_TRUE(impl.ensureTarget({64, 48}, nullptr));
    EXPECT_EQ(D3D11HubProbe::largestSamples(impl), 8u);
    renderer->stop();
    start(*renderer);
    EXPECT_FALSE(D3D11HubProbe::planes(impl).made().mirror);
    EXPECT_FALSE(D3D11HubProbe::pictureTargets(impl).set().depth);

    // The new device offers four samples at most: probed again, and the planes made anew.
    D3D11HubProbe::device(impl)->script().refuseSampleCount(8);
    source->options.msaa = 4;
    setUp(impl);
    EXPECT_EQ(source->asks.back().deviceMaxMsaa, 4u);
    ASSERT_TRUE(D3D11HubProbe::planes(impl).made().mirror);
    EXPECT_EQ(D3D11HubProbe::planes(impl).made().depth->desc().sampleCount, 4u);
}

TEST_F(D3D11TargetsTest, AskFollowsTheOutput)
{
    struct Case {
        const char* name;
        int32_t hostWidth, hostHeight;
        bool offscreen;
        uint32_t width, height;
    };
    D3D11Renderer::Impl& impl = startWith();
    const uint32_t backWidth = D3D11HubProbe::chain(impl).buffer().width,
                   backHeight = D3D11HubProbe::chain(impl).buffer().height;
    ASSERT_GT(backWidth, 100u);
    const Case cases[] = {
        {"no size asked", 0, 0, false, backWidth, backHeight},
        {"one side asked", 100, 0, false, backWidth, backHeight},
        {"fits the back buffer", 100, 50, false, 100, 50},
        {"larger than the back buffer", 4000, 3000, false, backWidth, backHeight},
        {"larger, drawn offscreen", 4000, 3000, true, 4000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D11HubProbe::hostWidth(impl) = c.hostWidth;
        D3D11HubProbe::hostHeight(impl) = c.hostHeight;
        D3D11HubProbe::offscreen(impl) = c.offscreen;
        EXPECT_EQ(impl.outputSize(), std::make_pair(c.width, c.height));
    }

    // The reference height is that of the tallest 4:3 picture in the output.
    D3D11HubProbe::hostWidth(impl) = 100;
    D3D11HubProbe::hostHeight(impl) = 50;
    D3D11HubProbe::offscreen(impl) = false;
    D3D11HubProbe::adapterMb(impl) = 16384;
    D3D11HubProbe::displayHeight(impl) = 224;
    setUp(impl);
    D3D11HubProbe::hostWidth(impl) = 100;
    D3D11HubProbe::hostHeight(impl) = 90;
    D3D11HubProbe::adapterMb(impl) = 0;
    setUp(impl);
    ASSERT_EQ(source->asks.size(), 2u);
    EXPECT_EQ(source->asks[0].fitHeight, 50u);
    EXPECT_EQ(source->asks[1].fitHeight, 75u);
    EXPECT_EQ(source->asks[0].consoleHeight, 224u);
    EXPECT_EQ(source->asks[0].budgetBytes, uint64_t(8) << 30);
    EXPECT_EQ(source->asks[1].budgetBytes, uint64_t(2) << 30);
    EXPECT_EQ(source->asks[0].outputWidth, 0u);
}

TEST_F(D3D11TargetsTest, RefusedTextureFilterIsReportedOncePerWord)
{
    struct Step {
        const char* word;
        bool known;
        bool reported;
    };
    const Step steps[] = {
        {"blurry", false, true}, {"blurry", false, false}, {"smeared", false, true},
        {"linear", true, false}, {"blurry", false, true},
    };
    D3D11Renderer::Impl& impl = startWith();
    setUp(impl);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.word);
        auto* settings = static_cast<MapSettings*>(D3D11HubProbe::settings(impl).get());
        settings->values["modern.texture_filter"] = step.word;
        source->options.textureFilterKnown = step.known;
        const std::string printed = setUp(impl);
        EXPECT_EQ(printed, step.reported ? "d3d11: modern.texture_filter '" + std::string(step.word) +
                                               "' is not nearest, bilinear or anisotropicN; using nearest\n"
                                         : "");
    }
}

} // namespace
} // namespace qv
