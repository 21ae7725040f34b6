#include "render/d3d12/vendor_links/d3d12_streamline_link.h"

#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/upscale/d3d12_dlss.h"
#include "render/d3d12/vendor_links/streamline_rig.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace sl = plat::sl;
using test::FakeInterposer;
using test::LinkRig;

TEST(StreamlineLinkTest, TheRealLoaderFindsNoInterposerHere)
{
    test::TempFolder folder;
    StreamlineLink link(folder.root());
    std::string reason;
    EXPECT_FALSE(link.loadStreamline(reason, true, true));
    EXPECT_EQ(reason, "sl.interposer.dll is not beside the program");
    EXPECT_FALSE(link.loaded());

    // A file of that name is refused unverified: nothing here can verify a Windows signature.
    folder.write("sl.interposer.dll", "MZ");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(link.loadStreamline(reason, true, false));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(reason, "sl.interposer.dll is not signed by NVIDIA");
    EXPECT_NE(printed.find("is NOT correctly signed - Streamline will not load unsecured modules"), std::string::npos);

    std::string dlss;
    EXPECT_FALSE(link.startDlssOn(nullptr, dlss));
    EXPECT_EQ(dlss, "Streamline did not start");
    EXPECT_FALSE(link.startReflexOn(nullptr, dlss));
    EXPECT_EQ(dlss, "Streamline was not started for it");
    EXPECT_EQ(link.describe(), "streamline not started: DLSS not ready; 0 evaluates (0 handed the frame's exposure), 0 "
                               "skipped (debug.dlss_evaluate), the last DLAA with the runtime's own preset; DLSS's "
                               "memory 0.0 MiB; DLSS Ray Reconstruction not ready, 0 evaluates, its memory 0.0 MiB");
    test::D3D12GpuRig rig(true);
    EXPECT_EQ(link.upgradeDeviceForStreamline(rig.device.Get()), rig.device.Get());
    std::string refused;
    DlssInputs request;
    EXPECT_FALSE(link.evaluateDlss(rig.gpu, request, false, refused));
    EXPECT_EQ(refused, "DLSS is not ready");
}

TEST(StreamlineLinkTest, AnInterposerWithoutEveryEntryPointIsLetGo)
{
    LinkRig rig;
    rig.fake.missing.insert("slIsFeatureLoaded");
    rig.install();
    std::string reason;
    EXPECT_FALSE(rig.load(reason));
    EXPECT_EQ(reason, "sl.interposer.dll lacks a function this integration calls");
    EXPECT_FALSE(rig.link->loaded());
}

TEST(StreamlineLinkTest, LoadingStartsStreamlineWithTheAskedFeatures)
{
    LinkRig rig;
    rig.install();
    std::string reason;
    ASSERT_TRUE(rig.load(reason, true, true)) << reason;
    EXPECT_EQ(rig.fake.initFeatures, (std::vector<uint32_t>{0, 1001, 3}));
    EXPECT_EQ(rig.fake.engineVersion, "quav-veldan");
    EXPECT_EQ(rig.fake.sdkVersion, 563010083094236ull);
    EXPECT_EQ(rig.fake.projectId.size(), 36u);
    EXPECT_FALSE(rig.fake.pluginPath.empty());
    // The warning logged during slInit is kept, the information dropped, line ends stripped.
    EXPECT_EQ(rig.link->lastMessages(), (std::vector<std::string>{"warning: plugin path searched"}));
    EXPECT_TRUE(rig.link->loadStreamline(reason, false, false)); // already loaded

    // The device is set once and comes back upgraded.
    EXPECT_EQ(rig.link->upgradeDeviceForStreamline(rig.device.device.Get()), rig.device.device.Get());
    EXPECT_TRUE(rig.link->deviceText().empty());

    for (int i = 0; i < 8; ++i)
        StreamlineLink::streamlineLogMessage(2, ("failure " + std::to_string(i) + "\n").c_str());
    StreamlineLink::streamlineLogMessage(1, "\r\n");
    const std::vector<std::string> kept = rig.link->lastMessages();
    ASSERT_EQ(kept.size(), 6u);
    EXPECT_EQ(kept.front(), "error: failure 2");
    EXPECT_EQ(kept.back(), "error: failure 7");

    rig.link->shutdown();
    EXPECT_FALSE(rig.link->loaded());
    StreamlineLink::streamlineLogMessage(2, "after the end"); // no link: dropped
}

// The window's factory is handed to Streamline as an interface and what comes back is used
// only when it answers as the factory's own face: once a factory, the answer held for the
// chains made again; a refusal, no interface, or another object in its place leaves the plain
// factory, and the report's device text says so.
TEST(StreamlineLinkTest, TheFactoryIsUpgradedOnceAndARefusalLeavesThePlainOne)
{
    struct Case {
        const char* name;
        sl::Result result;
        const char* missing;
        bool wraps;
        const char* text;
    };
    for (const Case& c :
         {Case{"taken", 0, nullptr, false, ""},
          Case{"refused", 7, nullptr, false, "slUpgradeInterface refused the factory"},
          Case{"none handed back", 0, "upgradeFactory", false, "slUpgradeInterface refused the factory"},
          Case{"another object", 0, nullptr, true, "slUpgradeInterface refused the factory"}}) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        rig.fake.results["slUpgradeInterface"] = c.result;
        if (c.missing)
            rig.fake.missing.insert(c.missing);
        rig.fake.wrapsTheFactory = c.wraps;
        rig.install();
        plat::gfx::Ref<plat::gfx::DxgiFactory> factory = plat::gfx::DxgiFactory::create();
        // Not loaded, the factory is the one given and Streamline is not asked.
        EXPECT_EQ(rig.link->upgradeFactoryForStreamline(factory.get()), factory.get());
        std::string reason;
        ASSERT_TRUE(rig.load(reason)) << reason;
        rig.fake.calls.clear();
        EXPECT_EQ(rig.link->upgradeFactoryForStreamline(factory.get()), factory.get());
        EXPECT_EQ(rig.link->upgradeFactoryForStreamline(factory.get()), factory.get());
        EXPECT_EQ(rig.fake.calls, (std::vector<std::string>{"slUpgradeInterface"}));
        EXPECT_EQ(rig.link->deviceText(), c.text);
        // The face and the factory are let go with the link's hold on them.
        rig.link->shutdown();
        EXPECT_EQ(factory->refCount(), 1u);
    }
}

TEST(StreamlineLinkTest, StartFailuresInWords)
{
    {
        LinkRig rig;
        rig.fake.results["slInit"] = 5;
        rig.install();
        std::string reason;
        EXPECT_FALSE(rig.load(reason));
        EXPECT_EQ(reason, "slInit: result 5");
    }
    {
        LinkRig rig;
        rig.fake.support[sl::kDlss] = 3;
        rig.install();
        std::string reason;
        ASSERT_TRUE(rig.load(reason));
        EXPECT_FALSE(rig.link->startDlssOn(rig.device.device.Get(), reason));
        EXPECT_EQ(reason, "DLSS is not supported on this adapter: result 3");
        EXPECT_FALSE(rig.link->dlssReady());
    }
    {
        LinkRig rig;
        rig.fake.support[sl::kRayReconstruction] = 2;
        rig.fake.support[sl::kPcLatency] = 9;
        rig.install();
        std::string reason;
        ASSERT_TRUE(rig.load(reason));
        EXPECT_TRUE(rig.link->startDlssOn(rig.device.device.Get(), reason));
        EXPECT_TRUE(rig.link->dlssReady());
        EXPECT_FALSE(rig.link->rayReconstructionReady());
        EXPECT_EQ(rig.link->rayReconstructionText(), "not supported here: result 2");
        EXPECT_FALSE(rig.link->startReflexOn(rig.device.device.Get(), reason));
        EXPECT_EQ(reason, "PC Latency is not supported here: result 9");
    }
    {
        LinkRig rig;
        rig.fake.missing.insert("slPCLSetMarker");
        rig.fake.results["slSetD3DDevice"] = 4;
        rig.install();
        std::string reason;
        ASSERT_TRUE(rig.load(reason));
        EXPECT_EQ(rig.link->upgradeDeviceForStreamline(rig.device.device.Get()), rig.device.device.Get());
        EXPECT_EQ(rig.link->deviceText(), "slSetD3DDevice: result 4");
        EXPECT_FALSE(rig.link->startReflexOn(rig.device.device.Get(), reason));
        EXPECT_EQ(reason, "Streamline's Reflex or PC Latency plugin lacks a function this integration calls");
        EXPECT_FALSE(rig.link->reflexReady());
    }
}

TEST(StreamlineLinkTest, ReflexTurnsOnOnlyWithTheDriversLowLatencyMode)
{
    LinkRig rig;
    rig.fake.lowLatency = false;
    rig.install();
    std::string reason;
    ASSERT_TRUE(rig.load(reason));
    ASSERT_TRUE(rig.link->startReflexOn(rig.device.device.Get(), reason)) << reason;
    EXPECT_FALSE(rig.link->turnOnReflex(2, reason));
    EXPECT_EQ(reason, "Reflex's low-latency mode is not available on this adapter or driver");
    EXPECT_EQ(rig.fake.reflexModes, (std::vector<uint32_t>{2, 0}));
    EXPECT_TRUE(rig.link->setReflexMode(7));
    EXPECT_EQ(rig.fake.reflexModes.back(), 0u);
    EXPECT_TRUE(rig.link->setMarker(1u << 30, 4));
    EXPECT_EQ(rig.fake.markers, (std::vector<uint32_t>{4}));
    EXPECT_EQ(rig.fake.frameIndices.back(), 1u << 30);
}

// A frame's request over committed textures of the rig's device.
struct DlssRig : LinkRig {
    D3D12Texture colourIn, depth, motion, colourOut, exposure;
    std::array<D3D12Texture, 4> guides;
    DlssInputs request;

    DlssRig()
    {
        install();
        std::string reason;
        EXPECT_TRUE(load(reason)) << reason;
        EXPECT_TRUE(link->startDlssOn(device.device.Get(), reason)) << reason;
        for (D3D12Texture* t : {&colourIn, &depth, &motion, &exposure})
            *t = device.committed(64, 32);
        colourOut = device.committed(128, 64);
        for (D3D12Texture& g : guides)
            g = device.committed(64, 32);
        device.gpu.openCommandList();
        request.colourIn = &colourIn;
        request.depth = &depth;
        request.motion = &motion;
        request.colourOut = &colourOut;
        request.renderLeft = 2;
        request.renderTop = 1;
        request.renderWidth = 60;
        request.renderHeight = 30;
        request.outputWidth = 128;
        request.outputHeight = 64;
        request.frameIndex = 77;
    }
    std::vector<uint32_t> tagTypes(size_t set) const
    {
        std::vector<uint32_t> types;
        for (const test::FakeTag& tag : fake.tagSets.at(set))
            types.push_back(tag.type);
        return types;
    }
};

TEST(StreamlineLinkTest, AnHdrFrameWithAutoExposureHasFourTags)
{
    DlssRig rig;
    rig.request.hdrColour = true;
    rig.request.autoExposure = true;
    rig.request.exposure = &rig.exposure;
    rig.request.quality = 2;
    rig.request.preset = 'K';
    std::string reason;
    ASSERT_TRUE(rig.link->evaluateDlss(rig.device.gpu, rig.request, false, reason)) << reason;
    ASSERT_EQ(rig.fake.tagSets.size(), 1u);
    EXPECT_EQ(rig.tagTypes(0), (std::vector<uint32_t>{3, 0, 1, 4}));
    const test::FakeTag& in = rig.fake.tagSets[0][0];
    EXPECT_EQ(in.native, rig.colourIn.resource.Get());
    EXPECT_EQ(in.extent.top, 1u);
    EXPECT_EQ(in.extent.left, 2u);
    EXPECT_EQ(in.extent.width, 60u);
    EXPECT_EQ(rig.fake.tagSets[0][3].extent.width, 128u);
    EXPECT_EQ(rig.fake.evaluated, (std::vector<uint32_t>{0}));
    EXPECT_TRUE(rig.fake.dlssOptions.autoExposure);
    EXPECT_EQ(rig.fake.dlssOptions.mode, sl::DlssMode::Balanced);
    EXPECT_EQ(rig.fake.dlssOptions.presets, (std::array<char, 5>{0, 0, 'K', 0, 0}));
    EXPECT_TRUE(rig.fake.constants.depthInverted);
    EXPECT_FLOAT_EQ(rig.fake.constants.motionScale[0], 1.0f / 60.0f);
    EXPECT_EQ(rig.fake.frameIndices.back(), 77u);
    EXPECT_EQ(rig.link->evaluates(), 1u);
    EXPECT_EQ(rig.link->exposureHanded(), 0u);
    // Streamline leaves them in the common layout.
    EXPECT_EQ(rig.colourOut.layout, D3D12_BARRIER_LAYOUT_COMMON);
    EXPECT_EQ(rig.colourOut.access, D3D12_BARRIER_ACCESS_NO_ACCESS);
}

TEST(StreamlineLinkTest, AnHdrFrameWithItsExposureHasFiveTags)
{
    DlssRig rig;
    rig.request.hdrColour = true;
    rig.request.exposure = &rig.exposure;
    rig.request.preset = 'Q'; // outside J to M: every slot the runtime's own
    std::string reason;
    ASSERT_TRUE(rig.link->evaluateDlss(rig.device.gpu, rig.request, false, reason)) << reason;
    EXPECT_EQ(rig.tagTypes(0), (std::vector<uint32_t>{3, 0, 1, 4, 13}));
    EXPECT_EQ(rig.fake.tagSets[0][4].extent.width, 1u);
    EXPECT_EQ(rig.fake.tagSets[0][4].native, rig.exposure.resource.Get());
    EXPECT_EQ(rig.fake.dlssOptions.presets, (std::array<char, 5>{}));
    EXPECT_EQ(rig.link->exposureHanded(), 1u);
    EXPECT_EQ(rig.exposure.layout, D3D12_BARRIER_LAYOUT_COMMON);
    EXPECT_NE(rig.link->describe().find("1 evaluates (1 handed the frame's exposure)"), std::string::npos);
    EXPECT_NE(rig.link->describe().find("DLSS's memory 3.0 MiB"), std::string::npos);
}

TEST(StreamlineLinkTest, RayReconstructionTagsItsGuidesAndEvaluatesItsFeature)
{
    DlssRig rig;
    rig.request.hdrColour = true;
    rig.request.exposure = &rig.exposure;
    rig.request.rayReconstructionWanted = true;
    rig.request.camera.right = {1, 0, 0};
    rig.request.camera.up = {0, 1, 0};
    rig.request.camera.forward = {0, 0, 1};
    rig.request.camera.position = {5, 6, 7};
    for (size_t i = 0; i < 4; ++i)
        rig.request.guides[i] = &rig.guides[i];
    std::string reason;
    ASSERT_TRUE(rig.link->evaluateDlss(rig.device.gpu, rig.request, false, reason)) << reason;
    ASSERT_EQ(rig.fake.tagSets.size(), 2u);
    EXPECT_EQ(rig.tagTypes(0), (std::vector<uint32_t>{3, 0, 1, 4})); // no exposure with Ray Reconstruction
    EXPECT_EQ(rig.tagTypes(1), (std::vector<uint32_t>{7, 8, 14, 42}));
    EXPECT_EQ(rig.fake.evaluated, (std::vector<uint32_t>{1001}));
    // view-to-world: right, the negated up, forward and the position; world-to-view its inverse.
    EXPECT_EQ(rig.fake.rrOptions.viewToWorld, (sl::Matrix{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
    EXPECT_EQ(rig.fake.rrOptions.worldToView, (sl::Matrix{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, -5, 6, -7, 1}));
    EXPECT_EQ(rig.link->rayReconstructionEvaluates(), 1u);
    EXPECT_EQ(rig.guides[3].layout, D3D12_BARRIER_LAYOUT_COMMON);

    // One guide missing: plain DLSS.
    rig.request.guides[2] = nullptr;
    rig.fake.tagSets.clear();
    ASSERT_TRUE(rig.link->evaluateDlss(rig.device.gpu, rig.request, false, reason)) << reason;
    EXPECT_EQ(rig.fake.tagSets.size(), 1u);
    EXPECT_EQ(rig.fake.evaluated.back(), 0u);
    EXPECT_FALSE(rig.link->rayReconstructionLast());
}

TEST(StreamlineLinkTest, SkippedAndFailedEvaluations)
{
    DlssRig rig;
    std::string reason;
    ASSERT_TRUE(rig.link->evaluateDlss(rig.device.gpu, rig.request, true, reason));
    EXPECT_EQ(rig.link->skipped(), 1u);
    EXPECT_EQ(rig.link->evaluates(), 0u);
    EXPECT_TRUE(rig.fake.evaluated.empty());
    EXPECT_EQ(rig.fake.tagSets.size(), 1u); // the tags are still set

    rig.fake.results["slEvaluateFeature"] = 7;
    EXPECT_FALSE(rig.link->evaluateDlss(rig.device.gpu, rig.request, false, reason));
    EXPECT_EQ(reason, "slEvaluateFeature: result 7");
    EXPECT_EQ(rig.depth.layout, D3D12_BARRIER_LAYOUT_COMMON);

    rig.fake.results["slSetTagForFrame"] = 6;
    rig.fake.tagSets.clear();
    EXPECT_FALSE(rig.link->evaluateDlss(rig.device.gpu, rig.request, false, reason));
    EXPECT_EQ(reason, "slSetTagForFrame: result 6");

    rig.fake.results["slGetNewFrameToken"] = 8;
    EXPECT_FALSE(rig.link->evaluateDlss(rig.device.gpu, rig.request, false, reason));
    EXPECT_EQ(reason, "slGetNewFrameToken: result 8");
}

TEST(DlssChoicesTest, QualityAndPreset)
{
    EXPECT_EQ(dlssQualityOf(1.0), 0);
    EXPECT_EQ(dlssQualityOf(0.83), 0);
    EXPECT_EQ(dlssQualityOf(0.667), 1);
    EXPECT_EQ(dlssQualityOf(0.58), 2);
    EXPECT_EQ(dlssQualityOf(0.5), 3);
    EXPECT_EQ(dlssQualityOf(0.33), 4);
    bool known = false;
    EXPECT_EQ(dlssPresetOf("recommended", 1, &known), 0);
    EXPECT_EQ(dlssPresetOf("dlss4", 1), 'K');
    EXPECT_EQ(dlssPresetOf("dlss4.5", 1), 'M');
    EXPECT_EQ(dlssPresetOf("dlss4.5", 4), 'L');
    EXPECT_EQ(dlssPresetOf("M", 1, &known), 'M');
    EXPECT_TRUE(known);
    EXPECT_EQ(dlssPresetOf("j", 0), 'J');
    EXPECT_EQ(dlssPresetOf("fastest", 1, &known), 'M');
    EXPECT_FALSE(known);
}

} // namespace
} // namespace qv
