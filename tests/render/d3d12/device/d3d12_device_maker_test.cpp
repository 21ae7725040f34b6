#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_entry.h"
#include "render/d3d12/device/d3d12_device_maker.h"
#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/device/d3d12_streamline.h"
#include "render/present/present_state.h"
#include "world/render_settings/map_settings.h"
#include "world/render_settings/renderer_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qv::test {
namespace {

namespace gfx = plat::gfx;

constexpr uint32_t kNvidiaVendor = 0x10DE;

// The settings' answers on DLSS and Reflex, as the host's store would give them.
class AskedOptions final : public RendererHost {
public:
    RendererOptions readOptions(const TargetAsk&, std::string*) const override { return {}; }
    bool wantsRayReconstruction() const override { return false; }
    DlssWish dlssWish() const override { return wish; }
    int32_t reflexSetting(bool*) const override { return reflex; }

    DlssWish wish = DlssWish::None;
    int32_t reflex = 0;
};

// A vendor link that loads or not as told, and notes what it was asked.
class ScriptedStreamline final : public D3D12Streamline {
public:
    bool load(bool dlss, bool reflex, std::string& reason) override
    {
        calls.push_back(std::string("load") + (dlss ? " dlss" : "") + (reflex ? " reflex" : ""));
        reason = loads ? "" : "sl.interposer.dll is not beside the program";
        return loads;
    }
    ID3D12Device10* queueDevice(ID3D12Device10* device) override
    {
        calls.push_back("queueDevice");
        return device;
    }
    bool startDlss(ID3D12Device10*, std::string&) override
    {
        calls.push_back("startDlss");
        return true;
    }
    bool startReflex(ID3D12Device10*, std::string& reason) override
    {
        calls.push_back("startReflex");
        if (!reflexStarts)
            reason = "Reflex is not supported on this display";
        return reflexStarts;
    }

    bool loads = false;
    bool reflexStarts = true;
    std::vector<std::string> calls;
};

struct Made {
    bool ok = false;
    std::string error;
    std::string printed;
};

// Runs device creation over a fresh software machine set up by `machine`.
class MakerRig {
public:
    // The device records its work: what creation decides is the same either way, and the
    // executor's own test below installs it.
    MakerRig() : maker(seat, gpu, entry, streamline) { settings.values["renderer.executor"] = "false"; }

    Made create()
    {
        Made made;
        maker.settings = &settings;
        maker.options = &options;
        testing::internal::CaptureStdout();
        made.ok = maker.createDevice(&made.error);
        made.printed = testing::internal::GetCapturedStdout();
        return made;
    }

    D3D12ExecutorSeat seat;
    D3D12Gpu gpu;
    gfx::D3d12Entry entry;
    ScriptedStreamline streamline;
    MapSettings settings;
    AskedOptions options;
    D3D12DeviceMaker maker;
};

std::string adapterLine(const char* choice, const char* suffix = "")
{
    return std::string("d3d12: the device's work is recorded, not run (renderer.executor is off)\n"
                       "d3d12: adapter Quillore software adapter (0 MB), ") +
           choice + "; feature level 12_1, shader model 6.6, runtime SDK " + std::to_string(D3D12_SDK_VERSION) +
           suffix + "\n";
}

TEST(D3D12DeviceMakerTest, ADeviceBelowTheFloorIsRefusedWithTheMissingFeatures)
{
    struct Case {
        uint32_t shaderModel;
        uint32_t bindingTier;
        bool enhancedBarriers;
        const char* error; // null: made
    };
    const Case cases[] = {
        {0x66, 3, true, nullptr},
        {0x65, 3, true, "below the floor (docs/D3D12.md 3), without: shader model 6.6;"},
        {0x66, 2, true, "below the floor (docs/D3D12.md 3), without: binding tier 3;"},
        {0x66, 3, false, "below the floor (docs/D3D12.md 3), without: enhanced barriers;"},
        {0x60, 1, false,
         "below the floor (docs/D3D12.md 3), without: shader model 6.6; binding tier 3; enhanced barriers;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error ? c.error : "the floor");
        MakerRig rig;
        rig.entry.config().shaderModel = c.shaderModel;
        rig.entry.config().bindingTier = c.bindingTier;
        rig.entry.config().enhancedBarriers = c.enhancedBarriers;
        const Made made = rig.create();
        EXPECT_EQ(made.ok, c.error == nullptr);
        EXPECT_EQ(made.error, c.error ? c.error : "");
        // A refused device gets no queue, list or raw plane; a made one all of them.
        EXPECT_EQ(rig.gpu.queue() != nullptr, c.error == nullptr);
        EXPECT_EQ(rig.maker.rawPlane().resource != nullptr, c.error == nullptr);
        EXPECT_EQ(made.printed, c.error ? "" : adapterLine("asked for by performance"));
    }
}

TEST(D3D12DeviceMakerTest, WithTheExecutorTheDeviceHasNoRayTracingAndItsPassesSayWhy)
{
    struct Case {
        const char* executor;
        uint32_t tier;
        const char* printed;
    };
    const Case cases[] = {
        {"true", 0, "d3d12: the device's work runs on Vulkan (llvmpipe"},
        {"false", D3D12_RAYTRACING_TIER_1_1, "d3d12: the device's work is recorded, not run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executor);
        MakerRig rig;
        rig.settings.values["renderer.executor"] = c.executor;
        rig.entry.config().allOptionalFeatures = true;
        rig.entry.config().raytracingTier = D3D12_RAYTRACING_TIER_1_1;
        const Made made = rig.create();
        ASSERT_TRUE(made.ok) << made.error;
        EXPECT_NE(made.printed.find(c.printed), std::string::npos) << made.printed;
        EXPECT_EQ(rig.maker.executor() != nullptr, c.tier == 0);
        // Ray-query programs cannot run on Vulkan here: the device the passes see has no
        // tier, and the capability says why as on a card without it.
        EXPECT_EQ(rig.gpu.features().raytracingTier, c.tier);
        std::string reason;
        EXPECT_EQ(rig.maker.caps().supports("ray-tracing", &reason), c.tier != 0);
        EXPECT_EQ(reason, c.tier ? "" : "Ray tracing needs a card with DirectX Raytracing 1.1");
    }
}

TEST(D3D12DeviceMakerTest, TheDeviceLayerGetsItsObjectsAndTheRawPlane)
{
    MakerRig rig;
    const Made made = rig.create();
    ASSERT_TRUE(made.ok) << made.error;
    EXPECT_NE(rig.gpu.list(), nullptr);
    EXPECT_NE(rig.gpu.fence(), nullptr);
    EXPECT_NE(rig.gpu.drawSignature(), nullptr);
    EXPECT_NE(rig.gpu.zeroBufferAddress(), 0u);
    const D3D12Texture& raw = rig.maker.rawPlane();
    EXPECT_EQ(raw.format, DXGI_FORMAT_R16_UINT);
    EXPECT_EQ(raw.width, 1024u);
    EXPECT_EQ(raw.height, 512u);
    EXPECT_NE(raw.shaderViewSlot, 0u);
    EXPECT_EQ(raw.targetViewSlot, 0u);
    EXPECT_EQ(raw.unorderedViewSlot, 0u);
    // The software adapter is no NVIDIA RTX card and has no DXR 1.1.
    std::string reason;
    EXPECT_FALSE(rig.maker.caps().supports("dlss", &reason));
    EXPECT_EQ(reason, "DLSS needs an NVIDIA RTX card");
    EXPECT_FALSE(rig.maker.caps().supports("ray-tracing", &reason));
}

TEST(D3D12DeviceMakerTest, TheAdapterChoiceAndItsFallBackToTheDefault)
{
    struct Case {
        const char* word; // null: not set
        bool performanceCard;
        bool performanceMakesDevice;
        const char* adapter;
        const char* choice;
    };
    const Case cases[] = {
        {nullptr, false, true, "Quillore software adapter", "asked for by performance"},
        {"default", false, true, "Quillore software adapter", "the default"},
        {"Default", true, true, "Discrete card", "asked for by performance"},
        {"performance", true, true, "Discrete card", "asked for by performance"},
        {"default", true, true, "Quillore software adapter", "the default"},
        {"performance", true, false, "Quillore software adapter", "the default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word ? c.word : "not set") + (c.performanceCard ? ", two cards" : ""));
        MakerRig rig;
        if (c.word)
            rig.settings.values["renderer.adapter"] = c.word;
        if (c.performanceCard) {
            gfx::DxgiAdapterDesc card;
            card.description = "Discrete card";
            card.dedicatedVideoMemory = uint64_t(8) << 30;
            card.luid = 0x7700000001;
            card.direct3d12 = c.performanceMakesDevice;
            rig.entry.setup().performanceAdapter = card;
        }
        const Made made = rig.create();
        ASSERT_TRUE(made.ok) << made.error;
        EXPECT_EQ(rig.maker.adapter().text, c.adapter);
        EXPECT_EQ(rig.maker.adapter().memoryMb, std::string(c.adapter) == "Discrete card" ? 8192u : 0u);
        EXPECT_NE(made.printed.find(std::string(c.adapter) + " ("), std::string::npos) << made.printed;
        EXPECT_NE(made.printed.find(c.choice), std::string::npos) << made.printed;
    }
}

TEST(D3D12DeviceMakerTest, FailuresOfTheFactoryAndTheDeviceHaveTheirSentences)
{
    {
        // A refused debug factory is asked again without the debug layer.
        MakerRig rig;
        rig.settings.values["renderer.d3d12_debug"] = "on";
        rig.entry.config().script->refuseCall("CreateDXGIFactory2 debug");
        EXPECT_TRUE(rig.create().ok);
        rig.entry.config().script->refuseCall("CreateDXGIFactory2");
        EXPECT_EQ(rig.create().error, "no DXGI factory");
    }
    {
        MakerRig rig;
        rig.entry.setup().adapter.direct3d12 = false;
        EXPECT_EQ(rig.create().error, "no device at feature level 12_0 with ID3D12Device10 (0x887A0004)");
    }
    {
        MakerRig rig;
        rig.entry.config().script->refuseCall("CreateCommandQueue");
        EXPECT_EQ(rig.create().error, "no direct queue");
    }
}

TEST(D3D12DeviceMakerTest, TheDebugWordIsMatchedExactly)
{
    struct Case {
        const char* word;
        bool layer;
        bool validation;
        const char* suffix;
    };
    const Case cases[] = {
        {"off", false, false, ""},
        {"GPU", false, false, ""},
        {"true", true, false, "; debug layer on"},
        {"on", true, false, "; debug layer on"},
        {"gpu", true, true, "; debug layer and GPU-based validation on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        MakerRig rig;
        rig.settings.values["renderer.d3d12_debug"] = c.word;
        const Made made = rig.create();
        ASSERT_TRUE(made.ok) << made.error;
        const gfx::D3d12DebugSettings& asked = *rig.entry.config().debug;
        EXPECT_EQ(asked.debugLayer, c.layer);
        EXPECT_EQ(asked.gpuValidation, c.validation);
        EXPECT_EQ(asked.autoBreadcrumbs && asked.pageFaults && asked.breadcrumbContexts, c.layer);
        EXPECT_EQ(rig.gpu.debugFlag(), c.layer);
        EXPECT_EQ(made.printed, adapterLine("asked for by performance", c.suffix));
    }
}

TEST(D3D12DeviceMakerTest, DlssLoadsTheLinkWhenTheModeInForceOrAnNvidiaCardInAnotherModeAsks)
{
    struct Case {
        DlssWish wish;
        uint32_t vendor;
        bool wanted;
    };
    const Case cases[] = {
        {DlssWish::None, kNvidiaVendor, false},
        {DlssWish::InForce, 0x1414, true},
        {DlssWish::InAnotherMode, kNvidiaVendor, true},
        {DlssWish::InAnotherMode, 0x1002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.wish)) + " on vendor " + std::to_string(c.vendor));
        MakerRig rig;
        rig.entry.setup().adapter.vendorId = c.vendor;
        rig.options.wish = c.wish;
        const Made made = rig.create();
        ASSERT_TRUE(made.ok) << made.error;
        EXPECT_EQ(rig.maker.dlssWanted(), c.wanted);
        EXPECT_EQ(rig.streamline.calls, c.wanted ? std::vector<std::string>{"load dlss"} : std::vector<std::string>{});
        EXPECT_EQ(made.printed.starts_with("d3d12: DLSS cannot be had: sl.interposer.dll is not beside the program\n"),
                  c.wanted);
    }
    {
        // Loaded, the link gives the queue its device and starts DLSS on the real one.
        MakerRig rig;
        rig.options.wish = DlssWish::InForce;
        rig.streamline.loads = true;
        ASSERT_TRUE(rig.create().ok);
        EXPECT_EQ(rig.streamline.calls, (std::vector<std::string>{"load dlss", "queueDevice", "startDlss"}));
    }
}

TEST(D3D12DeviceMakerTest, ReflexStartsOnlyOnAnNvidiaCardPresentingThroughThePacedQueue)
{
    struct Case {
        int32_t mode;
        bool worldDrawn;
        uint32_t vendor;
        bool loads;
        bool starts;
        const char* status;
        std::vector<std::string> calls;
    };
    const std::string neverPaced =
        "this run never presents through the paced queue, the only presents begun under it (a title whose world "
        "the engine does not draw, or a host that paces nothing): not started, so it costs nothing";
    const Case cases[] = {
        {0, true, kNvidiaVendor, true, true, "", {}},
        {1, false, kNvidiaVendor, true, true, neverPaced.c_str(), {}},
        {1, true, 0x8086, true, true, "not an NVIDIA adapter: pictures begun on the chain's room", {}},
        {2, true, kNvidiaVendor, false, true, "sl.interposer.dll is not beside the program", {"load reflex"}},
        {1,
         true,
         kNvidiaVendor,
         true,
         false,
         "Reflex is not supported on this display",
         {"load reflex", "queueDevice", "startReflex"}},
        {1, true, kNvidiaVendor, true, true, "", {"load reflex", "queueDevice", "startReflex"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        MakerRig rig;
        rig.entry.setup().adapter.vendorId = c.vendor;
        rig.options.reflex = c.mode;
        rig.maker.worldDrawn = c.worldDrawn;
        rig.streamline.loads = c.loads;
        rig.streamline.reflexStarts = c.starts;
        const Made made = rig.create();
        ASSERT_TRUE(made.ok) << made.error;
        EXPECT_EQ(rig.maker.reflexStatus(), c.status);
        EXPECT_EQ(rig.streamline.calls, c.calls);
        const bool running = c.mode != 0 && c.status[0] == 0;
        EXPECT_EQ(rig.maker.reflexRunning(), running);
        const std::string line = std::string("d3d12: Reflex cannot be had: ") + c.status + "\n";
        EXPECT_EQ(made.printed.find(line) != std::string::npos, c.mode != 0 && !running) << made.printed;
    }
}

TEST(D3D12DeviceMakerTest, TheVendorIsAskedOfTheAdapterTheChoiceWouldTake)
{
    MakerRig rig;
    gfx::DxgiAdapterDesc card;
    card.vendorId = kNvidiaVendor;
    card.luid = 0x99;
    rig.entry.setup().performanceAdapter = card;
    EXPECT_EQ(rig.maker.adapterVendorId("performance"), kNvidiaVendor);
    EXPECT_EQ(rig.maker.adapterVendorId("default"), 0x1414u);
    rig.entry.config().script->refuseCall("CreateDXGIFactory2");
    EXPECT_EQ(rig.maker.adapterVendorId("performance"), 0u);
}

TEST(D3D12DeviceMakerTest, TheDebugLayersQueueKeepsNoMessage679AndBreaksOnNothing)
{
    MakerRig rig;
    rig.settings.values["renderer.d3d12_debug"] = "on";
    ASSERT_TRUE(rig.create().ok);
    D3D12Held<ID3D12InfoQueue> queue;
    ASSERT_EQ(rig.gpu.device()->QueryInterface(IID_PPV_ARGS(&queue)), S_OK);
    EXPECT_FALSE(queue->GetBreakOnSeverity(D3D12_MESSAGE_SEVERITY_ERROR));
    EXPECT_FALSE(queue->GetBreakOnSeverity(D3D12_MESSAGE_SEVERITY_CORRUPTION));
    auto& device = *static_cast<gfx::D3d12Device*>(rig.gpu.device());
    device.note(D3D12_MESSAGE_SEVERITY_WARNING, D3D12_MESSAGE_ID(679), "a message nobody needs");
    device.note(D3D12_MESSAGE_SEVERITY_WARNING, D3D12_MESSAGE_ID(680), "a message kept");
    EXPECT_EQ(queue->GetNumStoredMessages(), 1u);
    rig.gpu.collectDebugMessages();
    EXPECT_EQ(rig.gpu.debugMessages().recent, std::deque<std::string>{"a message kept"});
}

TEST(D3D12DeviceMakerTest, ThePresentStateAsksTheDeviceAndHearsOfStalledFrames)
{
    MakerRig rig;
    PresentState state;
    rig.maker.presentState = &state;
    ASSERT_TRUE(rig.create().ok);
    ASSERT_TRUE(state.removedReason);
    EXPECT_EQ(state.removedReason(), gfx::Result::Ok);
    rig.gpu.stallReporter()();
    EXPECT_EQ(state.stalls, 1u);
    EXPECT_EQ(state.stallWhat, "the GPU's frames");

    static_cast<gfx::D3d12Device*>(rig.gpu.device())->removeDevice(HRESULT(0x887A0005));
    EXPECT_EQ(state.removedReason(), gfx::Result::DeviceRemoved);
    rig.gpu.stallReporter()();
    EXPECT_EQ(state.stalls, 1u);
    EXPECT_EQ(state.failureWhat, "three seconds of waits for the GPU's frames that ran out");
}

} // namespace
} // namespace qv::test
