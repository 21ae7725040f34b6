// The Direct3D 12 scan-out's movie pass over the Vulkan executor: a whole picture-decoder
// frame on the console's display that a movie pack holds is shown as the pack's film,
// decoded from a written AV1 film, in place of the console's picture, and the game's own
// pixels drawn over the film are kept on top of it.
#include "render/d3d12/d3d12_renderer_rig.h"

#include "console/gpu.h"
#include "console/writer_mark.h"
#include "fixture_files.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/failure_script.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/capture/scene_capture.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/frame_input.h"
#include "render/movie/movie_fixtures.h"
#include "test_paths.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr uint32_t kMovieRam = 0x00050000;
// The fingerprint the console's decode is recognised by, the pack's frame 0.
constexpr uint64_t kFingerprint = 0x5151;

uint32_t channel(uint32_t pixel, int shift)
{
    return pixel >> shift & 0xFF;
}

class D3D12MoviePassTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        std::string reason;
        ASSERT_TRUE(gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    }
    void TearDown() override
    {
        scope.reset();
        executor.reset();
    }

    // A 32 x 16 display at (0, 0) filled whole by one 15-bit decode of two macroblocks.
    void placeDecode()
    {
        console.attachCapture(&capture);
        console.publishedDisplay.enabled = true;
        console.publishedDisplay.width = 32;
        console.publishedDisplay.height = 16;
        const uint32_t words = 32 * 16 / 2;
        for (uint32_t i = 0; i < words; ++i)
            capture.recordStorePc(kMovieRam + 4 * i, writerWord(WriterMark::mdec15));
        capture.recordMdecOutput(kMovieRam, words, 1, kFingerprint, 2, 3);
        console.writeGp0(0xA0000000, 0, 0);
        console.writeGp0(0, 0, 0);
        console.writeGp0(16u << 16 | 32u, 0, 0);
        for (uint32_t i = 0; i < words; ++i)
            console.writeGp0(0x7C1F7C1Fu, 0, kMovieRam + 4 * i); // magenta
    }

    // The game's own pixels over four pixels of row 5, in the next console frame: black,
    // orange, black, orange.
    void drawOver()
    {
        ++capture.captureFrame;
        capture.recordStorePc(0x1000, 0x80012340);
        console.writeGp0(0xA0000000, 0, 0);
        console.writeGp0(5u << 16 | 4u, 0, 0);
        console.writeGp0(1u << 16 | 4u, 0, 0);
        for (uint32_t i = 0; i < 2; ++i)
            console.writeGp0(0x4A7E0000u, 0, 0x1000);
    }

    // One console frame taken and presented; the presented picture read back.
    void presentFrame(D3D12Renderer& renderer, uint64_t frame)
    {
        FrameInput input;
        input.frame = frame;
        input.gpu = &console;
        input.capture = &capture;
        renderer.takeFrame(input);
        renderer.present(PresentAsk{});
        ASSERT_TRUE(renderer.readPicture(pixels, width, height));
    }

    std::unique_ptr<gfx::VulkanD3d12Executor> executor;
    std::unique_ptr<gfx::D3d12ExecutorScope> scope;
    Gpu console;
    SceneCapture capture;
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
};

TEST_F(D3D12MoviePassTest, AFilmFrameOnDisplayIsDrawnInPlaceOfTheConsolePicture)
{
    TempFolder folder("d3d12_movie");
    const std::vector<uint8_t> ivf = fileBytes(std::string(QV_AV1_FILMS) + "/film8.ivf");
    writeBytes(folder / "intro.movie", moviePackBytes(filmManifest(ivfFrameCount(ivf), kFingerprint), ivf));
    MovieFolderTitle title(folder.root().string());
    RendererOptions options;
    options.modernMovies = true;
    auto renderer = make({}, {}, options);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12HubProbe::resolve(impl).movies.titleModule = &title;
    start(*renderer);
    scope = std::make_unique<gfx::D3d12ExecutorScope>(
        *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device()), *executor);
    placeDecode();

    // The first frame takes video memory whole; the next one's refresh asks the decoder for
    // the film's frame, and it shows once decoded.
    presentFrame(*renderer, 1);
    presentFrame(*renderer, 2);
    EXPECT_EQ(D3D12HubProbe::movieTextures(impl).pictures(), 0u);
    ASSERT_EQ(D3D12HubProbe::resolve(impl).movies.framesLate, 1u) << D3D12HubProbe::resolve(impl).movies.status();
    D3D12HubProbe::resolve(impl).movies.decoder.waitUntilIdle();
    presentFrame(*renderer, 3);
    EXPECT_EQ(D3D12HubProbe::movieTextures(impl).pictures(), 1u);
    EXPECT_EQ(D3D12HubProbe::resolve(impl).movies.vsyncsShown, 1u);
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;

    // The 8 x 8 film fills the output's height, centred; the console's 32 x 16 display is
    // stretched over it.
    ASSERT_EQ(width, D3D12HubProbe::chain(impl).buffers().width());
    const int32_t side = int32_t(std::min(width, height));
    const int32_t left = (int32_t(width) - side) / 2;
    EXPECT_EQ(D3D12HubProbe::shownRect(impl).x, left);
    EXPECT_EQ(D3D12HubProbe::shownRect(impl).width, side);
    const auto at = [&](double x, double y) {
        return size_t(left + (x + 0.5) * side / 32.0) + size_t((y + 0.5) * side / 16.0) * width;
    };
    // Mid-grey film (luma 128 in the limited range: about 130), not the console's magenta;
    // black beside it.
    for (const auto& [x, y] : {std::pair{16.0, 8.0}, std::pair{0.0, 0.0}, std::pair{31.0, 15.0}}) {
        const uint32_t p = pixels[at(x, y)];
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(double(channel(p, shift)), 130.0, 3.0) << x << "," << y;
    }
    if (left > 2) {
        EXPECT_EQ(pixels[size_t(side / 2) * width + 1] & 0xFFFFFFu, 0u);
    }

    // The game's pixels drawn over the film are kept over it.
    drawOver();
    presentFrame(*renderer, 4);
    EXPECT_EQ(D3D12HubProbe::movieTextures(impl).pictures(), 2u);
    EXPECT_EQ(D3D12HubProbe::resolve(impl).movies.vsyncsWithOwnPixels, 1u);
    const uint32_t kept = pixels[at(5, 5)];
    EXPECT_NEAR(double(channel(kept, 16)), 247.0, 6.0); // red 30 of 31
    EXPECT_NEAR(double(channel(kept, 8)), 156.0, 6.0);  // green 19
    EXPECT_NEAR(double(channel(kept, 0)), 148.0, 6.0);  // blue 18
    EXPECT_LT(channel(pixels[at(4, 5)], 16), 8u) << "the kept black pixel";
    EXPECT_NEAR(double(channel(pixels[at(5, 7)], 16)), 130.0, 3.0) << "the film below the kept row";
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
}

// A plan made here, 16 x 8: the film over the left half, its planes sampled straight (red
// the luma, green and blue the chroma), and the kept pixels over the right half.
struct PlanFixture {
    std::vector<uint8_t> luma, chroma;
    KeptPixels kept;
    ScanOutPlan plan;

    PlanFixture(uint32_t lumaSide, uint32_t bytesPerSample, uint8_t y, uint8_t c)
    {
        luma.assign(size_t(lumaSide) * lumaSide * bytesPerSample, y);
        chroma.assign(size_t(4) * 4 * bytesPerSample, c);
        plan.planes[0] = {lumaSide, lumaSide, bytesPerSample, luma.data(), ptrdiff_t(lumaSide * bytesPerSample)};
        for (int i = 1; i < 3; ++i)
            plan.planes[i] = {4, 4, bytesPerSample, chroma.data(), ptrdiff_t(4 * bytesPerSample)};
        ScanOutLayer film;
        film.width = 8;
        film.height = 8;
        film.values[0] = film.values[5] = film.values[10] = 1.0f; // the three rows pick Y, Cb, Cr
        film.values[12] = film.values[13] = float(lumaSide);
        plan.layers.push_back(film);
        kept.width = kept.height = 2;
        kept.image.assign(4, 0xFF2040C0u); // BGRA bytes C0 40 20 FF: red 0x20, green 0x40, blue 0xC0
        ScanOutLayer over;
        over.kind[0] = over.kind[1] = 1;
        over.x = 8;
        over.width = 8;
        over.height = 8;
        const float box[8] = {0, 0, 1, 1, 2, 2, 4, 4};
        std::copy(std::begin(box), std::end(box), over.values);
        plan.layers.push_back(over);
        plan.overlay = &kept;
        plan.overlayChanged = true;
    }
};

TEST_F(D3D12MoviePassTest, ThePlansPlanesAndKeptPixelsAreDrawnEachItemWithItsOwnTextures)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    gfx::D3d12Device& device = *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device());
    scope = std::make_unique<gfx::D3d12ExecutorScope>(device, *executor);
    D3D12TextureDesc desc;
    desc.width = 16;
    desc.height = 8;
    desc.format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.renderTarget = true;
    desc.shaderView = true;
    D3D12Texture target;
    ASSERT_TRUE(D3D12HubProbe::gpu(impl).createCommittedTexture(desc, target, nullptr));
    // Each half's pixel as R, G, B bytes.
    // The refusal, when given, holds while the plan is drawn.
    const auto drawn = [&](ScanOutPlan& plan, bool& result, void (*refusal)(gfx::FailureScript&) = nullptr) {
        const float black[4] = {0, 0, 0, 1};
        D3D12HubProbe::gpu(impl).openCommandList();
        clearColourTarget(D3D12HubProbe::gpu(impl), target, black);
        if (refusal)
            refusal(device.script());
        result = impl.drawScanOutPlan(target, plan);
        device.script().clear();
        D3D12HubProbe::gpu(impl).finish();
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(target, 0, 0, 16, 8, bytes, pitch));
        std::array<std::array<int, 3>, 2> halves{};
        for (int half = 0; half < 2 && !bytes.empty(); ++half) {
            const uint8_t* p = &bytes[size_t(4) * pitch + size_t(half * 8 + 4) * 4];
            halves[size_t(half)] = {p[2], p[1], p[0]};
        }
        return halves;
    };
    const auto near = [](const std::array<int, 3>& got, const std::array<int, 3>& want) {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(got[c] - want[c]) > 2)
                return false;
        return true;
    };

    // Two bytes a sample: R16 planes; the samples' high bytes 0x80 and 0x40.
    PlanFixture wide(8, 2, 0x80, 0x40);
    bool result = false;
    auto halves = drawn(wide.plan, result);
    EXPECT_TRUE(result);
    for (const D3D12Texture& plane : D3D12HubProbe::moviePlanes(impl))
        EXPECT_EQ(plane.format, DXGI_FORMAT_R16_UNORM);
    EXPECT_TRUE(near(halves[0], {128, 64, 64})) << halves[0][0] << " " << halves[0][1] << " " << halves[0][2];
    EXPECT_TRUE(near(halves[1], {0x20, 0x40, 0xC0})) << "the kept pixels over the right half";
    EXPECT_EQ(D3D12HubProbe::movieTextures(impl).pictures(), 1u);

    // One byte a sample makes them again as R8; the kept pixels, unchanged, are not
    // uploaded again: only the three planes' bytes go up.
    PlanFixture narrow(8, 1, 0xFF, 0x00);
    narrow.plan.overlayChanged = false;
    const uint64_t texelBytes = D3D12HubProbe::gpu(impl).counters().texelBytes;
    halves = drawn(narrow.plan, result);
    EXPECT_TRUE(result);
    for (const D3D12Texture& plane : D3D12HubProbe::moviePlanes(impl))
        EXPECT_EQ(plane.format, DXGI_FORMAT_R8_UNORM);
    EXPECT_EQ(D3D12HubProbe::gpu(impl).counters().texelBytes - texelBytes, 8u * 8 + 2 * 4 * 4);
    EXPECT_TRUE(near(halves[0], {255, 0, 0}));
    EXPECT_TRUE(near(halves[1], {0x20, 0x40, 0xC0}));

    // A refused texture for the kept pixels leaves them out of this refresh: the film alone.
    PlanFixture larger(8, 1, 0xFF, 0x00);
    larger.kept.width = 4;
    larger.kept.image.assign(4 * 2, 0xFF2040C0u);
    halves = drawn(larger.plan, result,
                   [](gfx::FailureScript& script) { script.refuseFormat(DXGI_FORMAT_B8G8R8A8_UNORM); });
    EXPECT_TRUE(result);
    EXPECT_TRUE(near(halves[0], {255, 0, 0}));
    EXPECT_TRUE(near(halves[1], {0, 0, 0})) << "no kept pixels drawn";

    // A plane whose upload the device refuses drops the film: a luma plane past one ring
    // page is staged on a page of its own, and that page is refused.
    PlanFixture big(3000, 1, 0x80, 0x80);
    halves = drawn(big.plan, result);
    ASSERT_TRUE(result) << "the large plane uploads while its page is made";
    D3D12HubProbe::movieScanOut(impl).held = std::make_shared<MoviePicture>();
    const uint64_t pictures = D3D12HubProbe::movieTextures(impl).pictures();
    halves = drawn(big.plan, result, [](gfx::FailureScript& script) { script.refuseCall("CreateCommittedResource3"); });
    EXPECT_FALSE(result);
    EXPECT_EQ(D3D12HubProbe::movieScanOut(impl).held, nullptr) << "the film is dropped";
    EXPECT_EQ(D3D12HubProbe::movieTextures(impl).pictures(), pictures);
    EXPECT_TRUE(near(halves[0], {0, 0, 0})) << "nothing drawn";
    EXPECT_TRUE(near(halves[1], {0, 0, 0}));
    EXPECT_EQ(D3D12HubProbe::drawFailures(impl), 0u) << D3D12HubProbe::drawState(impl).failure;
}

} // namespace
} // namespace qv::test
