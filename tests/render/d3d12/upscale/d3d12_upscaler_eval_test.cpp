#include "render/d3d12/upscale/d3d12_upscaler_eval.h"

#include "render/d3d12/vendor_links/streamline_rig.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Passes that write down what they were asked.
struct RecordedPasses final : UpscalerPasses {
    std::string calls;
    D3D12Texture* capped = nullptr;
    float ceiling = 0.0f;

    void noise(D3D12Texture&, const D3D12_RECT&, float) override { calls += "noise "; }
    D3D12Texture* cap(D3D12Texture&, const D3D12_RECT&, float c) override
    {
        calls += "cap ";
        ceiling = c;
        return capped;
    }
    void clearCap() override { calls += "clear "; }
    void give(D3D12Texture&, const D3D12_RECT&, const D3D12_RECT&, D3D12Texture&, float) override { calls += "give "; }
    void place(D3D12Texture&, const D3D12_RECT&, D3D12Texture&, bool rr) override
    {
        calls += rr ? "place-rr " : "place ";
    }
    void rebindHeaps() override { calls += "heaps "; }
};

struct EvalRig : test::LinkRig {
    D3D12Texture colour, depth, motion, destination, capTexture;
    std::array<D3D12Texture, 4> guides;
    UpscalerFrame frame;
    UpscalerSettings settings;
    RecordedPasses passes;
    D3D12UpscalerEval eval;
    D3D12_RECT destinationRect{0, 0, 128, 64};
    D3D12_RECT sourceRect{0, 0, 64, 32};

    EvalRig()
    {
        install();
        std::string reason;
        EXPECT_TRUE(load(reason)) << reason;
        EXPECT_TRUE(link->startDlssOn(device.device.Get(), reason)) << reason;
        for (D3D12Texture* t : {&colour, &depth, &motion, &capTexture})
            *t = device.committed(64, 32);
        for (D3D12Texture& g : guides)
            g = device.committed(64, 32);
        destination = device.committed(256, 128);
        device.gpu.openCommandList();
        frame.serial = frame.depthSerial = frame.motionSerial = 9;
        frame.colour = &colour;
        frame.depth = &depth;
        frame.motion = &motion;
        frame.jitter = {0.25f, -0.5f};
    }
    bool run()
    {
        return eval.evaluateUpscaler(device.gpu, *link, passes, settings, frame, destination, destinationRect,
                                     sourceRect);
    }
};

TEST(UpscalerEvalTest, TheChecksInOrder)
{
    EvalRig rig;
    rig.frame.motionSerial = 8;
    EXPECT_FALSE(rig.run());
    EXPECT_EQ(rig.eval.note(), "the frame resolved no depth or drew no motion");
    rig.frame.motionSerial = 9;
    rig.frame.depthKind = 3;
    EXPECT_FALSE(rig.run());
    EXPECT_EQ(rig.eval.note(), "no depth plane or motion target");
    rig.frame.depthKind = 1;
    rig.sourceRect.bottom = 0; // zero height
    EXPECT_FALSE(rig.run());
    EXPECT_EQ(rig.eval.note(), "an empty rectangle");
    EXPECT_TRUE(rig.fake.tagSets.empty());
}

TEST(UpscalerEvalTest, AnEvaluationIsPlacedAndCounted)
{
    EvalRig rig;
    rig.settings.jitterSign = -1;
    rig.settings.model = "M";
    ASSERT_TRUE(rig.run()) << rig.eval.note();
    EXPECT_EQ(rig.eval.evaluations(), 1u);
    EXPECT_TRUE(rig.eval.note().empty());
    EXPECT_EQ(rig.eval.output().width, 128u);
    EXPECT_EQ(rig.eval.output().format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    EXPECT_EQ(rig.fake.constants.jitter, (std::array<float, 2>{-0.25f, 0.5f}));
    EXPECT_TRUE(rig.fake.constants.reset); // no history yet
    // A ratio of exactly one half is Performance, with the M preset in its slot.
    EXPECT_EQ(rig.fake.dlssOptions.mode, plat::sl::DlssMode::MaxPerformance);
    EXPECT_EQ(rig.fake.dlssOptions.presets[3], 'M');
    EXPECT_EQ(rig.passes.calls, "clear heaps place ");

    // The window grows: the output is made again at the new size before the evaluation.
    rig.destinationRect = {0, 0, 256, 128};
    rig.frame.historyValid = true;
    ASSERT_TRUE(rig.run()) << rig.eval.note();
    EXPECT_EQ(rig.eval.output().width, 256u);
    EXPECT_FALSE(rig.fake.constants.reset);
    EXPECT_EQ(rig.fake.dlssOptions.mode, plat::sl::DlssMode::UltraPerformance);
    EXPECT_EQ(rig.fake.dlssOptions.presets[4], 'M');
    EXPECT_EQ(rig.passes.calls, "clear heaps place clear heaps "); // the same size: a plain copy
}

TEST(UpscalerEvalTest, TheMeteredExposureIsHandedOver)
{
    EvalRig rig;
    rig.settings.exposureMeter = true;
    rig.settings.exposureScale = 2.0f;
    rig.frame.exposureInput = true;
    rig.frame.exposure = 0.5f;
    ASSERT_TRUE(rig.run()) << rig.eval.note();
    EXPECT_EQ(rig.fake.tagSets.back().size(), 5u);
    EXPECT_EQ(rig.fake.tagSets.back()[4].native, rig.eval.exposureTexture().resource.Get());
    EXPECT_FALSE(rig.fake.dlssOptions.autoExposure);
}

TEST(UpscalerEvalTest, EvaluationOffTagsButPlacesNothing)
{
    EvalRig rig;
    rig.settings.evaluate = false;
    EXPECT_FALSE(rig.run());
    EXPECT_EQ(rig.eval.note(), "debug.dlss_evaluate is off");
    EXPECT_EQ(rig.link->skipped(), 1u);
    EXPECT_EQ(rig.fake.tagSets.size(), 1u);
    EXPECT_EQ(rig.eval.evaluations(), 0u);

    rig.settings.evaluate = true;
    rig.fake.results["slEvaluateFeature"] = 2;
    EXPECT_FALSE(rig.run());
    EXPECT_EQ(rig.eval.note(), "slEvaluateFeature: result 2");
}

TEST(UpscalerEvalTest, RayReconstructionCapsTheColourAndGivesTheOutput)
{
    EvalRig rig;
    rig.frame.guides = true;
    rig.frame.rayReconstruction = true;
    rig.frame.exposure = 4.0f;
    for (size_t i = 0; i < 4; ++i)
        rig.frame.guideTextures[i] = &rig.guides[i];
    rig.destinationRect = {0, 0, 256, 128};
    rig.settings.rrNoise = 0.1f;
    rig.settings.rrPreExposure = true;
    rig.passes.capped = &rig.capTexture;
    ASSERT_TRUE(rig.run()) << rig.eval.note();
    EXPECT_EQ(rig.passes.calls, "noise cap heaps give ");
    EXPECT_FLOAT_EQ(rig.passes.ceiling, 8.0f); // 32 over the exposure
    EXPECT_FLOAT_EQ(rig.fake.rrOptions.preExposure, 8.0f);
    EXPECT_EQ(rig.fake.tagSets.front()[0].native, rig.capTexture.resource.Get());
    EXPECT_EQ(rig.fake.evaluated.back(), plat::sl::kRayReconstruction);
}

} // namespace
} // namespace qv
