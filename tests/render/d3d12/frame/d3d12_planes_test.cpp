#include "render/d3d12/device/d3d12_gpu_rig.h"

#include "render/d3d12/frame/d3d12_planes.h"
#include "world/render_settings/map_settings.h"
#include "world/render_settings/renderer_host.h"

namespace qv::test {
namespace {

// Options as the settings would give them for an output, with the last ask kept.
class FixedOptions final : public RendererHost {
public:
    RendererOptions readOptions(const TargetAsk& a, std::string* message) const override
    {
        ask = a;
        if (message)
            message->clear();
        return options;
    }
    bool wantsRayReconstruction() const override { return false; }
    DlssWish dlssWish() const override { return DlssWish::None; }
    int32_t reflexSetting(bool*) const override { return 0; }

    RendererOptions options;
    mutable TargetAsk ask;
};

RendererOptions scaled(uint32_t scale, uint32_t msaa)
{
    RendererOptions options;
    options.internalScale = scale;
    options.msaa = msaa;
    return options;
}

std::string update(D3D12Planes& planes, const FixedOptions& source, const BackendSettings* settings,
                   const D3D12PlaneTarget& target, uint64_t memoryMb = 1024)
{
    testing::internal::CaptureStdout();
    planes.updatePlanes(source, settings, target, memoryMb, false);
    return testing::internal::GetCapturedStdout();
}

TEST(D3D12PlanesTest, TheEstimateCountsTheMirrorTheDepthPlaneAndTheSamples)
{
    EXPECT_EQ(D3D12Planes::estimateBytes(1, 1), uint64_t(6) << 20);
    EXPECT_EQ(D3D12Planes::estimateBytes(4, 4), uint64_t(416) << 20);
    EXPECT_EQ(D3D12Planes::estimateBytes(2, 2), uint64_t(4 + 16 + 8) * 524288 * 4);
}

TEST(D3D12PlanesTest, TheTargetAndTheBudgetAskedForTheOptions)
{
    struct Case {
        D3D12PlaneTarget target;
        uint64_t memoryMb;
        uint32_t fitHeight;
        uint64_t budget;
        uint32_t outputWidth;
    };
    const Case cases[] = {
        {{0, 0, false, 1920, 1080, 240, false}, 4096, 1080, uint64_t(2) << 30, 0},
        {{3840, 2160, false, 1920, 1080, 240, true}, 8192, 1080, uint64_t(4) << 30, 1920},
        {{3840, 2160, true, 1920, 1080, 240, true}, 8192, 2160, uint64_t(4) << 30, 3840},
        {{1280, 720, false, 1920, 1080, 240, false}, 0, 720, uint64_t(2) << 30, 0},
        {{0, 0, false, 1000, 1080, 240, false}, 0, 750, uint64_t(2) << 30, 0}, // a tall window: 4:3 inside
    };
    for (const Case& c : cases) {
        D3D12GpuRig rig(false);
        D3D12Planes planes(rig.gpu);
        FixedOptions source;
        update(planes, source, nullptr, c.target, c.memoryMb);
        EXPECT_EQ(source.ask.fitHeight, c.fitHeight);
        EXPECT_EQ(source.ask.consoleHeight, 240u);
        EXPECT_EQ(source.ask.budgetBytes, c.budget);
        EXPECT_EQ(source.ask.outputWidth, c.outputWidth);
        EXPECT_EQ(source.ask.deviceMaxMsaa, 8u);
    }
}

TEST(D3D12PlanesTest, TheLargestSampleCountTakesEitherDepthFormat)
{
    struct Case {
        const char* name;
        std::function<void(plat::gfx::FailureScript&)> refuse;
        uint32_t largest;
    };
    const Case cases[] = {
        {"everything", [](plat::gfx::FailureScript&) {}, 8},
        {"no D32 depth", [](plat::gfx::FailureScript& s) { s.refuseFormat(DXGI_FORMAT_D32_FLOAT_S8X24_UINT); }, 8},
        {"no 8 samples", [](plat::gfx::FailureScript& s) { s.refuseSampleCount(8); }, 4},
        {"no depth format",
         [](plat::gfx::FailureScript& s) {
             s.refuseFormat(DXGI_FORMAT_D32_FLOAT_S8X24_UINT);
             s.refuseFormat(DXGI_FORMAT_D24_UNORM_S8_UINT);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D12GpuRig rig(false);
        c.refuse(rig.softDevice().script());
        D3D12Planes planes(rig.gpu);
        EXPECT_EQ(planes.largestMsaa(), c.largest);
        rig.softDevice().script().clear();
        EXPECT_EQ(planes.largestMsaa(), c.largest) << "asked once";
    }
}

TEST(D3D12PlanesTest, PlanesAreMadeAgainOnlyWhenTheScaleOrSamplesChange)
{
    D3D12GpuRig rig(false);
    D3D12Planes planes(rig.gpu);
    int released = 0;
    planes.releaseSized = [&] { ++released; };
    FixedOptions source;
    source.options = scaled(2, 4);
    const D3D12PlaneTarget target{0, 0, false, 1920, 1080, 240, false};
    EXPECT_EQ(update(planes, source, nullptr, target), "d3d12: internal scale 2x (2048x1024), MSAA 4x, 104 MB\n");
    EXPECT_EQ(planes.vramMirror.width, 2048u);
    EXPECT_EQ(planes.vramMirror.format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(planes.msaaMirror.samples, 4u);
    EXPECT_EQ(planes.depthPlane.samples, 4u);
    EXPECT_EQ(planes.depthViewFormat(), DXGI_FORMAT_D32_FLOAT_S8X24_UINT);
    EXPECT_EQ(planes.depthShaderFormat(), DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS);
    EXPECT_TRUE(planes.rebuilt);
    EXPECT_EQ(released, 1);

    planes.rebuilt = false;
    source.options.anisotropy = 8;
    EXPECT_EQ(update(planes, source, nullptr, target), "");
    EXPECT_FALSE(planes.rebuilt);
    EXPECT_EQ(planes.options().anisotropy, 8u) << "the new options are taken all the same";

    source.options = scaled(1, 1);
    EXPECT_EQ(update(planes, source, nullptr, target), "d3d12: internal scale 1x (1024x512), MSAA 1x, 6 MB\n");
    EXPECT_FALSE(planes.msaaMirror.resource);
    EXPECT_EQ(released, 2);
}

TEST(D3D12PlanesTest, ADepthFormatTheDeviceRefusesGivesWayToTheNext)
{
    D3D12GpuRig rig(false);
    rig.softDevice().script().refuseFormat(DXGI_FORMAT_R32G8X24_TYPELESS);
    D3D12Planes planes(rig.gpu);
    ASSERT_TRUE(planes.createPlanes(nullptr));
    EXPECT_EQ(planes.depthViewFormat(), DXGI_FORMAT_D24_UNORM_S8_UINT);
    EXPECT_EQ(planes.depthShaderFormat(), DXGI_FORMAT_R24_UNORM_X8_TYPELESS);

    rig.softDevice().script().refuseFormat(DXGI_FORMAT_R24G8_TYPELESS);
    std::string error;
    EXPECT_FALSE(planes.createPlanes(&error));
    EXPECT_EQ(error, "cannot create the depth and mask plane");
}

TEST(D3D12PlanesTest, ASizeTheDeviceRefusesStaysAtTheOldScale)
{
    D3D12GpuRig rig(false);
    D3D12Planes planes(rig.gpu);
    FixedOptions source;
    source.options = scaled(2, 1);
    const D3D12PlaneTarget target{0, 0, false, 1920, 1080, 240, false};
    update(planes, source, nullptr, target);
    rig.gpu.setRefusalThreshold(uint64_t(20) << 20);
    source.options = scaled(4, 1);
    EXPECT_EQ(update(planes, source, nullptr, target),
              "d3d12: internal scale 2x (2048x1024), MSAA 1x, 24 MB - cannot build it that large (cannot create the "
              "VRAM mirror: refused by `renderer info d3d12 refuse` (32 MB)), staying at 2x\n");
    EXPECT_EQ(planes.options().internalScale, 2u);
    EXPECT_EQ(planes.vramMirror.width, 2048u);
    EXPECT_EQ(planes.message().substr(0, 27), "cannot build it that large ");
}

TEST(D3D12PlanesTest, AnUnknownTextureFilterIsWarnedOfOncePerWord)
{
    D3D12GpuRig rig(false);
    D3D12Planes planes(rig.gpu);
    FixedOptions source;
    MapSettings settings;
    const D3D12PlaneTarget target{0, 0, false, 1920, 1080, 240, false};
    update(planes, source, &settings, target);
    const std::string warning =
        "d3d12: modern.texture_filter 'sharp' is not nearest, bilinear or anisotropicN; using nearest\n";
    struct Step {
        const char* word;
        bool known;
        const char* printed;
    };
    const Step steps[] = {
        {"sharp", false, warning.c_str()},
        {"sharp", false, ""},
        {"blurry", false,
         "d3d12: modern.texture_filter 'blurry' is not nearest, bilinear or anisotropicN; using nearest\n"},
        {"bilinear", true, ""},
        {"sharp", false, warning.c_str()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.word);
        settings.values["modern.texture_filter"] = s.word;
        source.options.textureFilterKnown = s.known;
        EXPECT_EQ(update(planes, source, &settings, target), s.printed);
    }
}

} // namespace
} // namespace qv::test
