// The Direct3D 11 backend's answers to the host: the read-backs of its pictures and of the
// smoke layer, what it lends (device, context, offscreen picture, resolved stage), what it
// supports, whether it is busy, and the model packages it is handed.
#include "platform/clock_backend.h"
#include "platform/fake_clock.h"
#include "platform/gfx/d3d11_device.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/d3d11_renderer.h"
#include "render/d3d11/package_identity.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/frame/frame_models_objects.h"
#include "render/model_pass/model_package_views.h"
#include "render/model_pass/square_model_asset.h"
#include "render/scene/one_entry_catalogue.h"
#include "world/ground/terrain_stage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace qv {
namespace {

namespace gfx = plat::gfx;

// A word of each pixel that tells where it came from, with a fourth byte the read must clear.
uint32_t mark(uint32_t x, uint32_t y)
{
    return 0xA5000000u | (y << 12) | x;
}

// A clock that moves on by a step each time it is read.
class SteppingClock final : public plat::Clock {
public:
    explicit SteppingClock(int64_t stepNs) : step(stepNs) {}
    int64_t nowNs() override { return now += step; }
    void sleepNs(int64_t durationNs) override { now += durationNs; }
    void sleepUntilNs(int64_t deadlineNs) override { now = std::max(now, deadlineNs); }
    void waitForWake(std::unique_lock<std::mutex>&, int64_t deadlineNs) override { sleepUntilNs(deadlineNs); }

    int64_t step;
    int64_t now = 0;
};

class D3D11OperationsTest : public D3D11RendererFixture {
protected:
    // A started renderer that has presented once, so its back buffer has a size; the copy of
    // that picture is taken, so that the copies a test puts in its place are the ones read.
    std::unique_ptr<D3D11Renderer> started()
    {
        auto renderer = make();
        start(*renderer);
        renderer->present(PresentAsk{});
        renderer->impl().takePictureCopy();
        return renderer;
    }

    // A texture the CPU reads, filled from the words given.
    static gfx::Ref<gfx::D3d11Texture2D> readable(D3D11Renderer& renderer, uint32_t width, uint32_t height,
                                                  gfx::Format format, const void* bytes, uint32_t rowPitch)
    {
        gfx::D3d11Texture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.usage = gfx::D3d11Usage::Staging;
        desc.cpuAccess = gfx::kCpuRead;
        const gfx::D3d11InitialData initial{bytes, rowPitch, 0};
        gfx::Ref<gfx::D3d11Texture2D> texture;
        EXPECT_FALSE(gfx::failed(D3D11HubProbe::device(renderer.impl())->createTexture2D(desc, &initial, texture)));
        return texture;
    }

    // A copy of the given size whose pixels say where they lie.
    static gfx::Ref<gfx::D3d11Texture2D> markedCopy(D3D11Renderer& renderer, uint32_t width, uint32_t height,
                                                    uint32_t salt = 0)
    {
        std::vector<uint32_t> words(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                words[size_t(y) * width + x] = mark(x, y) ^ salt;
        return readable(renderer, width, height, DXGI_FORMAT_B8G8R8A8_UNORM, words.data(), width * 4);
    }

    // The back buffer's pixels marked as markedCopy marks them, as a drawn picture, and its
    // read-back copy owed as after a scan-out.
    static void markBackBuffer(D3D11Renderer::Impl& impl, uint32_t salt = 0)
    {
        const D3D11BackBuffer& back = D3D11HubProbe::chain(impl).buffer();
        std::vector<uint32_t> words(size_t(back.width) * back.height);
        for (uint32_t y = 0; y < back.height; ++y)
            for (uint32_t x = 0; x < back.width; ++x)
                words[size_t(y) * back.width + x] = mark(x, y) ^ salt;
        D3D11HubProbe::context(impl)->updateSubresource(back.view->resource(), 0, nullptr, words.data(), back.width * 4,
                                                        0);
        impl.keepPictureCopy(false);
    }

    static void expectMarked(const std::vector<uint32_t>& pixels, uint32_t x0, uint32_t y0, uint32_t width,
                             uint32_t height, uint32_t salt = 0)
    {
        ASSERT_EQ(pixels.size(), size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                ASSERT_EQ(pixels[size_t(y) * width + x], (mark(x0 + x, y0 + y) ^ salt) & 0x00FFFFFFu) << x << "," << y;
    }
};

TEST_F(D3D11OperationsTest, ThePictureIsCroppedToThePictureRectangle)
{
    struct Case {
        const char* name;
        int32_t hostWidth, hostHeight;
        int32_t x, y, width, height;
        uint32_t readX, readY, readWidth, readHeight;
    };
    const Case cases[] = {
        {"inside", 320, 240, 10, 20, 100, 50, 10, 20, 100, 50},
        {"negative x", 320, 240, -30, 10, 100, 50, 0, 10, 70, 50},
        {"negative y", 320, 240, 5, -8, 20, 10, 5, 0, 20, 2},
        {"past the right and bottom", 320, 240, 300, 200, 100, 100, 300, 200, 20, 40},
        {"negative x past the right", 320, 240, -10, 0, 400, 240, 0, 0, 320, 240},
        {"entirely right of it", 320, 240, 2000, 0, 10, 10, 0, 0, 320, 240},
        {"entirely left of it", 320, 240, -500, 0, 100, 10, 0, 0, 320, 240},
        {"entirely below it", 320, 240, 0, 240, 10, 10, 0, 0, 320, 240},
        {"no host picture", 0, 240, 10, 20, 100, 50, 0, 0, 320, 240},
        {"no picture rectangle", 320, 240, 10, 20, 0, 50, 0, 0, 320, 240},
    };
    auto renderer = started();
    D3D11Renderer::Impl& impl = renderer->impl();
    // The window's client area made 320x240, which the chain follows.
    window.moveTo(plat::Rect{0, 0, 320 + 16, 240 + 39});
    impl.resizeSwapChain();
    ASSERT_EQ(D3D11HubProbe::chain(impl).buffer().width, 320u);
    ASSERT_EQ(D3D11HubProbe::chain(impl).buffer().height, 240u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D11HubProbe::hostWidth(impl) = c.hostWidth;
        D3D11HubProbe::hostHeight(impl) = c.hostHeight;
        D3D11HubProbe::pictureX(impl) = c.x;
        D3D11HubProbe::pictureY(impl) = c.y;
        D3D11HubProbe::pictureWidth(impl) = c.width;
        D3D11HubProbe::pictureHeight(impl) = c.height;
        markBackBuffer(impl);
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(renderer->readPicture(pixels, width, height));
        EXPECT_EQ(width, c.readWidth);
        EXPECT_EQ(height, c.readHeight);
        expectMarked(pixels, c.readX, c.readY, c.readWidth, c.readHeight);
    }
}

TEST_F(D3D11OperationsTest, TheOffscreenCopyIsReadWhenTheHostAskedForIt)
{
    struct Case {
        const char* name;
        bool asked;
        bool made;
        bool copyRefused;
        bool offscreenRead;
    };
    const Case cases[] = {
        {"asked and made", true, true, false, true},
        {"not asked", false, true, false, false},
        {"its staging copy refused", true, true, true, false},
        {"not made", true, false, false, false},
    };
    auto renderer = started();
    D3D11Renderer::Impl& impl = renderer->impl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D11HubProbe::offscreenOutput(impl).release();
        if (c.made) {
            // Its target, target view and shader view, then the staging copy.
            if (c.copyRefused)
                D3D11HubProbe::device(impl)->script().refuseCallNumber(4);
            ASSERT_TRUE(
                D3D11HubProbe::offscreenOutput(impl).makeOutputTarget(D3D11HubProbe::device(impl).get(), 64, 48));
            D3D11HubProbe::device(impl)->script().clear();
            ASSERT_EQ(D3D11HubProbe::offscreenOutput(impl).copy() == nullptr, c.copyRefused);
            std::vector<uint32_t> words(64 * 48);
            for (uint32_t y = 0; y < 48; ++y)
                for (uint32_t x = 0; x < 64; ++x)
                    words[size_t(y) * 64 + x] = mark(x, y) ^ 0x00FF00FFu;
            D3D11HubProbe::context(impl)->updateSubresource(D3D11HubProbe::offscreenOutput(impl).target()->resource(),
                                                            0, nullptr, words.data(), 64 * 4, 0);
        }
        D3D11HubProbe::offscreen(impl) = c.asked;
        // The back buffer's copy taken, then the offscreen picture's owed as a scan-out into
        // it leaves it.
        markBackBuffer(impl);
        impl.takePictureCopy();
        if (c.asked)
            impl.keepPictureCopy(true);
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(renderer->readPicture(pixels, width, height));
        if (c.offscreenRead) {
            EXPECT_EQ(width, 64u);
            EXPECT_EQ(height, 48u);
            expectMarked(pixels, 0, 0, 64, 48, 0x00FF00FFu);
        } else {
            EXPECT_EQ(width, D3D11HubProbe::chain(impl).buffer().width);
            expectMarked(pixels, 0, 0, D3D11HubProbe::chain(impl).buffer().width,
                         D3D11HubProbe::chain(impl).buffer().height);
        }
    }
}

TEST_F(D3D11OperationsTest, ReadBacksRefuseWithoutACopyAContextOrAMapAndNeverReadPastTheCopy)
{
    std::vector<uint32_t> pixels;
    uint32_t width = 7, height = 7;
    auto unstarted = make();
    EXPECT_FALSE(unstarted->readPicture(pixels, width, height));
    EXPECT_FALSE(unstarted->readSourcePicture(pixels, width, height));

    auto renderer = started();
    D3D11Renderer::Impl& impl = renderer->impl();
    // Mapped already: the read's own map is refused.
    gfx::D3d11Mapped mapped;
    ASSERT_FALSE(gfx::failed(D3D11HubProbe::context(impl)->map(*D3D11HubProbe::chain(impl).buffer().copy, 0,
                                                               gfx::D3d11MapKind::Read, mapped)));
    EXPECT_FALSE(renderer->readPicture(pixels, width, height));
    EXPECT_FALSE(renderer->readSourcePicture(pixels, width, height));
    D3D11HubProbe::context(impl)->unmap(*D3D11HubProbe::chain(impl).buffer().copy, 0);
    EXPECT_TRUE(renderer->readPicture(pixels, width, height));

    // A copy smaller than the rectangle asked is not read past its end.
    const D3D11BackBuffer& back = D3D11HubProbe::chain(impl).buffer();
    EXPECT_FALSE(impl.readBack(*back.copy, back.width + 16, back.height, 0, 0, pixels));
    EXPECT_FALSE(impl.readBack(*back.copy, back.width, back.height, 0, 1, pixels));
}

TEST_F(D3D11OperationsTest, TheSourcePictureIsTheHostInterfacesCopyOnceItWasDrawnAndIsNeverCropped)
{
    struct Case {
        bool drawn;
        bool copy;
        uint32_t salt; // the copy read
    };
    const Case cases[] = {
        {false, false, 0},
        {false, true, 0},
        {true, false, 0},
        {true, true, 0x000F0F0Fu},
    };
    auto renderer = started();
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::hostWidth(impl) = 320;
    D3D11HubProbe::hostHeight(impl) = 240;
    D3D11HubProbe::pictureX(impl) = 10;
    D3D11HubProbe::pictureY(impl) = 10;
    D3D11HubProbe::pictureWidth(impl) = 50;
    D3D11HubProbe::pictureHeight(impl) = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.drawn << c.copy);
        D3D11HubProbe::hostUiDrawn(impl) = c.drawn;
        // The host's interface drawn over the picture is copied (salted), then the picture
        // itself is the one owed to the read-back copy.
        ASSERT_TRUE(impl.makeBackBufferView(nullptr));
        if (c.copy) {
            markBackBuffer(impl, 0x000F0F0Fu);
            ASSERT_TRUE(
                D3D11HubProbe::chain(impl).copyHostUi(*D3D11HubProbe::device(impl), *D3D11HubProbe::context(impl)));
        }
        markBackBuffer(impl);
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(renderer->readSourcePicture(pixels, width, height));
        EXPECT_EQ(width, D3D11HubProbe::chain(impl).buffer().width);
        EXPECT_EQ(height, D3D11HubProbe::chain(impl).buffer().height);
        expectMarked(pixels, 0, 0, width, height, c.salt);
    }
}

// The smoke layer's half floats, and the floats they widen to.
struct HalfCase {
    uint16_t half;
    float widened;
};
const HalfCase kHalves[] = {
    {0x0000, 0.0f},     {0x8000, -0.0f},    {0x3C00, 1.0f},      {0xC000, -2.0f},
    {0x3800, 0.5f},     {0x7BFF, 65504.0f}, {0x0001, 0x1p-24f},  {0x03FF, 1023.0f * 0x1p-24f},
    {0x0400, 0x1p-14f}, {0x7C00, INFINITY}, {0xFC00, -INFINITY}, {0x3555, 0.333251953125f},
};

TEST_F(D3D11OperationsTest, TheSmokeLayerIsReadAsFourFloatsAPixel)
{
    constexpr uint32_t kWidth = 3, kHeight = 1; // twelve channels, one a case
    std::vector<uint16_t> halves;
    for (const HalfCase& c : kHalves)
        halves.push_back(c.half);
    auto renderer = started();
    D3D11Renderer::Impl& impl = renderer->impl();
    gfx::D3d11Texture2DDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    desc.bindFlags = gfx::kBindRenderTarget | gfx::kBindShaderResource;
    const gfx::D3d11InitialData initial{halves.data(), kWidth * 8, 0};
    D3D11ModelPass::Target& layer = D3D11HubProbe::modelPass(impl).smokeLayer;
    ASSERT_FALSE(gfx::failed(D3D11HubProbe::device(impl)->createTexture2D(desc, &initial, layer.texture)));
    layer.width = kWidth;
    layer.height = kHeight;

    std::vector<uint32_t> words;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readLayer("smoke", words, width, height));
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    ASSERT_EQ(words.size(), std::size(kHalves));
    for (size_t i = 0; i < std::size(kHalves); ++i)
        EXPECT_EQ(words[i], std::bit_cast<uint32_t>(kHalves[i].widened)) << std::hex << kHalves[i].half;

    // A NaN stays a NaN.
    const uint16_t nan[4] = {0x7E00, 0x7C01, 0, 0};
    layer.texture.reset();
    const gfx::D3d11InitialData nanData{nan, 8, 0};
    desc.width = 1;
    ASSERT_FALSE(gfx::failed(D3D11HubProbe::device(impl)->createTexture2D(desc, &nanData, layer.texture)));
    ASSERT_TRUE(renderer->readLayer("smoke", words, width, height));
    EXPECT_TRUE(std::isnan(std::bit_cast<float>(words[0])));
    EXPECT_TRUE(std::isnan(std::bit_cast<float>(words[1])));
}

TEST_F(D3D11OperationsTest, OnlyASmokeLayerOfHalfFloatsNamedExactlyIsRead)
{
    struct Case {
        const char* name;
        bool layer;
        gfx::Format format;
        uint32_t width;
        bool refuseStaging;
        bool read;
    };
    const Case cases[] = {
        {"smoke", true, DXGI_FORMAT_R16G16B16A16_FLOAT, 2, false, true},
        {nullptr, true, DXGI_FORMAT_R16G16B16A16_FLOAT, 2, false, false},
        {"Smoke", true, DXGI_FORMAT_R16G16B16A16_FLOAT, 2, false, false},
        {"SMOKE", true, DXGI_FORMAT_R16G16B16A16_FLOAT, 2, false, false},
        {"smoke ", true, DXGI_FORMAT_R16G16B16A16_FLOAT, 2, false, false},
        {"", true, DXGI_FORMAT_R16G16B16A16_FLOAT, 2, false, false},
        {"smoke", false, DXGI_FORMAT_R16G16B16A16_FLOAT, 2, false, false},
        {"smoke", true, DXGI_FORMAT_R16G16B16A16_FLOAT, 0, false, false},
        {"smoke", true, DXGI_FORMAT_R8G8B8A8_UNORM, 2, false, false},
        {"smoke", true, DXGI_FORMAT_R32G32B32A32_FLOAT, 2, false, false},
        {"smoke", true, DXGI_FORMAT_R16G16B16A16_FLOAT, 2, true, false},
    };
    auto renderer = started();
    D3D11Renderer::Impl& impl = renderer->impl();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.name ? c.name : "(null)") << " " << gfx::formatName(c.format)
                                          << " width " << c.width << (c.refuseStaging ? " refused" : ""));
        D3D11ModelPass::Target& layer = D3D11HubProbe::modelPass(impl).smokeLayer;
        layer = D3D11ModelPass::Target{};
        if (c.layer) {
            gfx::D3d11Texture2DDesc desc;
            desc.width = 2;
            desc.height = 2;
            desc.format = c.format;
            desc.bindFlags = gfx::kBindShaderResource;
            ASSERT_FALSE(gfx::failed(D3D11HubProbe::device(impl)->createTexture2D(desc, nullptr, layer.texture)));
            layer.width = c.width;
            layer.height = 2;
        }
        if (c.refuseStaging)
            factory->script().refuseCallNumber(1);
        std::vector<uint32_t> words;
        uint32_t width = 0, height = 0;
        EXPECT_EQ(renderer->readLayer(c.name, words, width, height), c.read);
        EXPECT_EQ(width, c.read ? 2u : 0u);
        factory->script().clear();
    }
    D3D11HubProbe::modelPass(impl).smokeLayer = D3D11ModelPass::Target{};
}

TEST_F(D3D11OperationsTest, TheSmokeLayerNeedsADevice)
{
    auto renderer = make();
    std::vector<uint32_t> words;
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(renderer->readLayer("smoke", words, width, height));
}

TEST_F(D3D11OperationsTest, TheDeviceAndContextAreLentByNameOnceBothExist)
{
    struct Case {
        const char* what;
        bool outGiven;
        int lent; // 0 nothing, 1 the device, 2 the context
    };
    const Case cases[] = {
        {"device", true, 1}, {"context", true, 2}, {"Device", true, 0}, {"queue", true, 0},
        {nullptr, true, 0},  {"device", false, 0}, {"", true, 0},
    };
    auto unstarted = make();
    void* handle = nullptr;
    EXPECT_FALSE(unstarted->nativeHandle("device", &handle));
    EXPECT_FALSE(unstarted->nativeHandle("context", &handle));

    auto renderer = started();
    D3D11Renderer::Impl& impl = renderer->impl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what ? c.what : "(null)");
        void* out = &handle;
        const bool lent = renderer->nativeHandle(c.what, c.outGiven ? &out : nullptr);
        EXPECT_EQ(lent, c.lent != 0);
        const void* expected = c.lent == 1   ? static_cast<const void*>(D3D11HubProbe::device(impl).get())
                               : c.lent == 2 ? static_cast<const void*>(D3D11HubProbe::context(impl).get())
                                             : &handle;
        EXPECT_EQ(out, expected);
    }
    const gfx::Ref<gfx::D3d11Context> context = D3D11HubProbe::context(impl);
    D3D11HubProbe::context(impl).reset();
    void* out = nullptr;
    EXPECT_FALSE(renderer->nativeHandle("device", &out));
    D3D11HubProbe::context(impl) = context;
}

TEST_F(D3D11OperationsTest, TheOverlayTargetIsTheOffscreenViewOnceItIsMade)
{
    auto renderer = started();
    D3D11Renderer::Impl& impl = renderer->impl();
    void* view = nullptr;
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(renderer->overlayTarget(&view, &width, &height));
    EXPECT_EQ(view, nullptr);

    EXPECT_FALSE(D3D11HubProbe::offscreenOutput(impl).makeOutputTarget(D3D11HubProbe::device(impl).get(), 40, 0))
        << "no size, no output";
    EXPECT_FALSE(renderer->overlayTarget(&view, &width, &height));
    ASSERT_TRUE(D3D11HubProbe::offscreenOutput(impl).makeOutputTarget(D3D11HubProbe::device(impl).get(), 40, 30));
    EXPECT_TRUE(renderer->overlayTarget(nullptr, nullptr, nullptr));
    EXPECT_TRUE(renderer->overlayTarget(nullptr, &width, nullptr));
    EXPECT_EQ(width, 40u);
    EXPECT_EQ(height, 0u);
    EXPECT_TRUE(renderer->overlayTarget(&view, &width, &height));
    EXPECT_NE(view, nullptr);
    EXPECT_EQ(view, D3D11HubProbe::offscreenOutput(impl).read());
    EXPECT_EQ(height, 30u);

    // A stop lets the offscreen output go with the rest.
    renderer->stop();
    EXPECT_EQ(D3D11HubProbe::offscreenOutput(impl).read(), nullptr);
    EXPECT_EQ(D3D11HubProbe::offscreenOutput(impl).width(), 0u);
    EXPECT_FALSE(renderer->overlayTarget(&view, &width, &height));
}

TEST_F(D3D11OperationsTest, TheResolvedStageIsCopiedOnceAFrameWasBuilt)
{
    auto renderer = make();
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::scene(impl).stage.cameras.resize(2);
    StageFrame stage;
    stage.scenery.resize(1);
    EXPECT_FALSE(renderer->resolvedStage(stage));
    EXPECT_EQ(stage.scenery.size(), 1u); // left as it was
    D3D11HubProbe::frameRecord(impl).built(0.0);
    EXPECT_TRUE(renderer->resolvedStage(stage));
    EXPECT_EQ(stage.cameras.size(), 2u);
    EXPECT_TRUE(stage.scenery.empty());
}

TEST_F(D3D11OperationsTest, WideFollowsTheOptionsNotTheDevice)
{
    struct Case {
        TerrainMode terrain;
        SkyMode sky;
        int32_t skyShow, terrainShow, waterShow;
        bool wide;
    };
    const Case cases[] = {
        {TerrainMode::modern, SkyMode::game, 0, 0, 0, true},      {TerrainMode::modern, SkyMode::modern, 0, 0, 0, true},
        {TerrainMode::advanced, SkyMode::game, 0, 0, 0, false},   {TerrainMode::game, SkyMode::game, 0, 0, 0, false},
        {TerrainMode::modern, SkyMode::physical, 0, 0, 0, false}, {TerrainMode::modern, SkyMode::game, 1, 0, 0, false},
        {TerrainMode::modern, SkyMode::game, 0, 2, 0, false},     {TerrainMode::modern, SkyMode::game, 0, 0, 1, false},
    };
    auto renderer = make(); // no device
    RendererOptions& options = D3D11HubProbe::options(renderer->impl());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.terrain) << int(c.sky) << c.skyShow << c.terrainShow << c.waterShow);
        options.terrainMode = c.terrain;
        options.skyMode = c.sky;
        options.skyShow = c.skyShow;
        options.terrainShow = c.terrainShow;
        options.waterShow = c.waterShow;
        EXPECT_EQ(renderer->supports("wide"), c.wide);
        EXPECT_FALSE(renderer->supports("Wide"));
        EXPECT_TRUE(renderer->supports("stage"));
    }
}

TEST_F(D3D11OperationsTest, NothingQueuedToTellAndNothingToSettle)
{
    auto renderer = started();
    EXPECT_EQ(renderer->queuedPresents(), -1);
    EXPECT_EQ(renderer->settleFrames(), 0);
    renderer->settle();
    EXPECT_EQ(renderer->settleFrames(), 0);
}

TEST_F(D3D11OperationsTest, BusyWhileAModelProgramIsNewToTheDriver)
{
    struct Case {
        uint64_t framesLater;
        int64_t msLater;
        bool busy;
    };
    const Case cases[] = {
        {0, 0, true}, {5, 100, true}, {179, 2999, true}, {180, 0, false}, {0, 3000, false}, {400, 9000, false},
    };
    plat::FakeClock clock(1'000'000'000);
    plat::ScopedClock installed(clock);
    auto renderer = make();
    D3D11ModelPass& pass = D3D11HubProbe::modelPass(renderer->impl());
    const auto* program = reinterpret_cast<const gfx::D3d11Shader*>(&pass);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.framesLater << " frames, " << c.msLater << " ms");
        pass.programUses.clear();
        pass.frameCounter = 10;
        pass.noteProgramUse(program);
        pass.frameCounter += c.framesLater;
        clock.advance(c.msLater * 1'000'000);
        std::string reason = "left from before";
        EXPECT_EQ(renderer->busy(&reason), c.busy);
        EXPECT_EQ(reason, c.busy ? "a model program first used " + std::to_string(c.framesLater) +
                                       " frames ago: the driver may still be rebuilding it"
                                 : "");
        EXPECT_EQ(renderer->busy(nullptr), c.busy);
    }
}

TEST_F(D3D11OperationsTest, BusyWhileTheAtmosphereIsFittedBeforeAnyModelProgram)
{
    plat::FakeClock clock(1'000'000'000);
    plat::ScopedClock installed(clock);
    auto renderer = make();
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::modelPass(impl).noteProgramUse(
        reinterpret_cast<const gfx::D3d11Shader*>(&D3D11HubProbe::modelPass(impl)));
    D3D11HubProbe::scene(impl).atmosphere.fitting = true;
    D3D11HubProbe::scene(impl).atmosphere.reason = "a new sky record";
    std::string reason;
    EXPECT_TRUE(renderer->busy(&reason));
    EXPECT_EQ(reason, "the atmosphere is being fitted on a worker thread (a new sky record)");
    D3D11HubProbe::scene(impl).atmosphere.fitting = false;
    EXPECT_TRUE(renderer->busy(&reason));
    EXPECT_EQ(reason, "a model program first used 0 frames ago: the driver may still be rebuilding it");
}

// The ground's stage is asked before the atmosphere, with this backend's own terms: both
// grounds drawn, structures left to the title.
TEST_F(D3D11OperationsTest, BusyWhileTheGroundIsPreparedBeforeTheAtmosphere)
{
    auto renderer = make();
    D3D11Renderer::Impl& impl = renderer->impl();
    TerrainStage& terrain = *D3D11HubProbe::scene(impl).terrain;
    EXPECT_EQ(terrain.options, &D3D11HubProbe::options(impl));
    EXPECT_TRUE(terrain.drawsBuiltGround);
    EXPECT_TRUE(terrain.drawsTileGround);
    EXPECT_EQ(terrain.sideLimit, 16384u);
    EXPECT_TRUE(terrain.cityAllowed);
    EXPECT_FALSE(terrain.backendDrawsStructures);

    D3D11HubProbe::options(impl).terrainMode = TerrainMode::modern;
    terrain.tiles.running = true;
    D3D11HubProbe::scene(impl).atmosphere.fitting = true;
    std::string reason;
    EXPECT_TRUE(renderer->busy(&reason));
    EXPECT_EQ(reason, "the tile set is being built on a worker thread");
    terrain.tiles.running = false;
    D3D11HubProbe::options(impl).terrainMode = TerrainMode::game;
    D3D11HubProbe::scene(impl).atmosphere.fitting = false;
    EXPECT_FALSE(renderer->busy(&reason));
}

TEST_F(D3D11OperationsTest, BusyWhileTheCamerasExposureIsStillAdapting)
{
    struct Case {
        const char* what;
        bool advancedSky;
        bool meters;
        uint32_t settled;
        float exposure, target;
        const char* reason; // null: not busy
    };
    const Case cases[] = {
        {"two stops to go", true, true, 0, 0.5f, 2.0f,
         "the camera's exposure is still adapting to the frame (2.00 EV to go, 0 of 2 steady readings)"},
        {"one steady reading", true, true, 1, 2.0f, 1.0f,
         "the camera's exposure is still adapting to the frame (-1.00 EV to go, 1 of 2 steady readings)"},
        {"no exposure yet", true, true, 0, -1.0f, 2.0f,
         "the camera's exposure is still adapting to the frame (0.00 EV to go, 0 of 2 steady readings)"},
        {"settled", true, true, 2, 0.5f, 2.0f, nullptr},
        {"not metered this frame", true, false, 0, 0.5f, 2.0f, nullptr},
        {"the game's sky", false, true, 0, 0.5f, 2.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto renderer = make();
        D3D11Renderer::Impl& impl = renderer->impl();
        D3D11HubProbe::options(impl).skyMode = c.advancedSky ? SkyMode::physical : SkyMode::game;
        AtmoStage& sky = D3D11HubProbe::scene(impl).atmosphere;
        sky.medium.present = true;
        sky.medium.metering = 1.0f;
        sky.metering.hasMeter = c.meters;
        sky.metering.settledInRow = c.settled;
        sky.metering.exposure = c.exposure;
        sky.metering.target = c.target;
        std::string reason = "left from before";
        EXPECT_EQ(renderer->busy(&reason), c.reason != nullptr);
        EXPECT_EQ(reason, c.reason ? c.reason : "");
    }
}

TEST_F(D3D11OperationsTest, APackageHandedTwiceIsUploadedOnce)
{
    plat::FakeClock clock;
    plat::ScopedClock installed(clock);
    auto renderer = make();
    D3D11ModelPass& pass = D3D11HubProbe::modelPass(renderer->impl());
    const auto first = distinctPackage(), second = distinctPackage();
    const std::shared_ptr<const ModelPackage> sameOwner(first, first.get());
    renderer->addModels({first, nullptr, first, sameOwner});
    renderer->addModels({first, second});
    renderer->takeModels({first, nullptr, first});
    EXPECT_EQ(pass.added.waiting.size(), 2u);
    EXPECT_EQ(pass.loaded.waiting.size(), 2u);
    EXPECT_EQ(pass.handed.size(), 2u);

    renderer->impl().workOffModels();
    EXPECT_EQ(pass.copiesMade, 2u);
    EXPECT_EQ(pass.storeAdds, 2u);
    EXPECT_EQ(pass.added.taken, 2u);
    EXPECT_EQ(pass.loaded.taken, 2u);

    renderer->addModels({first});
    renderer->impl().workOffModels();
    EXPECT_EQ(pass.copiesMade, 2u);
    EXPECT_TRUE(pass.added.waiting.empty());
}

// Packages whose models are lent: the one package named, lending the square.
class SquarePackageViews : public ModelPackageViews {
public:
    const ModelAssetView* assetOf(const ModelPackage& package) const override
    {
        return &package == lent ? &square.asset : nullptr;
    }
    const ModelPackage* lent = nullptr;
    test::SquareModelAsset square;
};

TEST_F(D3D11OperationsTest, APackageWhoseModelIsLentHasItsCopyMadeAsItIsWorkedOff)
{
    auto renderer = started();
    D3D11Renderer::Impl& impl = renderer->impl();
    SquarePackageViews views;
    const auto lent = distinctPackage(), unlent = distinctPackage();
    views.lent = lent.get();
    renderer->lendPackageViews(&views);
    renderer->addModels({unlent});
    impl.workOffModels();
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).copiesMade, 1u);
    EXPECT_TRUE(D3D11HubProbe::modelPass(impl).modelCopies.empty()) << "no model lent: copied on first need";

    renderer->addModels({lent});
    impl.workOffModels();
    ASSERT_EQ(D3D11HubProbe::modelPass(impl).modelCopies.count(views.square.asset.serial), 1u);
    const D3D11ModelCopy& copy = D3D11HubProbe::modelPass(impl).modelCopies.at(views.square.asset.serial).copy;
    EXPECT_TRUE(copy.vertices && copy.indices);
    EXPECT_EQ(copy.primitives.size(), 1u);
    EXPECT_EQ(copy.name, "square");

    // A loaded package goes into the same store: its copy is kept, not made twice.
    renderer->takeModels({lent});
    impl.workOffModels();
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).storeAdds, 1u);
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).modelCopies.size(), 1u);
    EXPECT_EQ(&D3D11HubProbe::modelPass(impl).modelCopies.at(views.square.asset.serial).copy, &copy);
    renderer->lendPackageViews(nullptr);
    renderer->stop();
}

TEST_F(D3D11OperationsTest, TheEndOfTheFrameLendsTheDeviceAndWorksOffThePackages)
{
    auto renderer = started();
    D3D11Renderer::Impl& impl = renderer->impl();
    renderer->addModels({distinctPackage()});
    renderer->takeModels({distinctPackage()});
    renderer->present(PresentAsk{});
    // The front package of each list is taken whatever the clock says.
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).copiesMade, 1u);
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).storeAdds, 1u);
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).device, D3D11HubProbe::device(impl).get());
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).context, D3D11HubProbe::context(impl).get());
    // They are the model assets the present statistics count as made on the frame's thread.
    const PresentStats stats = renderer->presentStats();
    EXPECT_EQ(stats.work[1].count, 2u);
    EXPECT_DOUBLE_EQ(stats.work[1].ms,
                     D3D11HubProbe::modelPass(impl).added.ms + D3D11HubProbe::modelPass(impl).loaded.ms);
    renderer->stop();
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).device, nullptr);
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).context, nullptr);
}

TEST_F(D3D11OperationsTest, EachListIsWorkedOffWithinItsBudgetAndNotAtAllUnderAMovie)
{
    struct Case {
        int64_t stepUs; // how far the clock moves each time it is read
        bool movie;
        uint64_t taken; // of four waiting on each list
        double ms;
    };
    const Case cases[] = {
        {0, false, 4, 0.0},                           // no time passes: everything in one frame
        {1000, false, 3, 3.0},                        // 1, 2 ms below the budget; 3 ms is not
        {2000, false, 2, 4.0}, {5000, false, 1, 5.0}, // the front package is taken whatever it costs
        {0, true, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stepUs << " us" << (c.movie ? ", movie" : ""));
        SteppingClock clock(c.stepUs * 1000);
        plat::ScopedClock installed(clock);
        auto renderer = make();
        D3D11Renderer::Impl& impl = renderer->impl();
        for (int i = 0; i < 4; ++i) {
            renderer->addModels({distinctPackage()});
            renderer->takeModels({distinctPackage()});
        }
        D3D11HubProbe::frameRecord(impl).askMovie(c.movie);
        impl.workOffModels();
        for (const D3D11ModelPass::UploadList* list :
             {&D3D11HubProbe::modelPass(impl).added, &D3D11HubProbe::modelPass(impl).loaded}) {
            EXPECT_EQ(list->taken, c.taken);
            EXPECT_EQ(list->waiting.size(), 4 - c.taken);
            EXPECT_DOUBLE_EQ(list->ms, c.ms);
        }
        EXPECT_EQ(D3D11HubProbe::modelPass(impl).copiesMade, c.taken);
        EXPECT_EQ(D3D11HubProbe::modelPass(impl).storeAdds, c.taken);
    }
}

// The paints the frame's placed models wear are queued as the models are taken, each once,
// and made at the frame's end within the budget, after the packages: each taking 2 ms by the
// frame's clock, two of three in one frame and the third in the next; none under a movie. A
// paint made is not queued again, one not painted yet not at all.
TEST_F(D3D11OperationsTest, ThePaintsTheModelsWearAreMadeAtTheFramesEndWithinTheBudget)
{
    auto renderer = started();
    D3D11Renderer::Impl& impl = renderer->impl();
    test::OneEntryCatalogue catalogue("kart", 1, "kart");
    D3D11HubProbe::scene(impl).objectModels = std::make_unique<SceneModels>();
    D3D11HubProbe::scene(impl).objectModels->catalogue = &catalogue;
    const std::vector<uint8_t> texels(4, 0x40);
    for (int i = 0; i < 4; ++i) {
        auto paint = std::make_shared<ModelPaintView>();
        paint->painted = i != 3;
        paint->pictures.push_back({0, true, 1, 1, {texels}});
        FramePlacedModel placed;
        placed.view.paint = paint;
        D3D11HubProbe::scene(impl).objectModels->placed.push_back(placed);
        // The second placed model wears the first's paint: queued once.
        if (i == 0)
            D3D11HubProbe::scene(impl).objectModels->placed.push_back(placed);
    }
    impl.takeObjectModels();
    D3D11ModelPass& pass = D3D11HubProbe::modelPass(impl);
    EXPECT_EQ(pass.paintQueue.size(), 3u);

    SteppingClock clock(2'000'000);
    plat::ScopedClock installed(clock);
    D3D11HubProbe::frameRecord(impl).askMovie(true);
    impl.workOffModels();
    EXPECT_EQ(pass.paintCache.entries.size(), 0u) << "a movie takes the frame";
    D3D11HubProbe::frameRecord(impl).askMovie(false);
    impl.workOffModels();
    EXPECT_EQ(pass.paintQueue.handled(), 2u);
    EXPECT_EQ(pass.paintCache.entries.size(), 2u);
    impl.workOffModels();
    EXPECT_EQ(pass.paintQueue.handled(), 3u);
    EXPECT_EQ(pass.paintCache.paintsMade, 3u);
    impl.takeObjectModels();
    EXPECT_EQ(pass.paintQueue.size(), 0u) << "made paints are not queued again";
    EXPECT_DOUBLE_EQ(pass.paintQueue.timeMs(), 6.0);
    renderer->stop();
}

} // namespace
} // namespace qv
