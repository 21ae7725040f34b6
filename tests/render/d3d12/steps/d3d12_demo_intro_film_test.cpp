// The demo's intro with the film pack the build writes, drawn by the Direct3D 12 backend
// through the Vulkan executor as the program draws it: every frame the console's picture
// decoder makes is one the pack names, and the display shows the pack's film in its place,
// filling the target where the console shows its movie on black; the intro's last frames,
// which the title draws as a texture in a framed window, show the film's frame there.
#include "render/d3d12/d3d12_renderer_rig.h"

#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "core/demo_title.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/capture/scene_capture.h"
#include "render/frame_input.h"
#include "test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {
namespace {

struct Tone {
    int r = 0, g = 0, b = 0;
};

Tone toneOf(uint32_t p)
{
    return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
}

class D3D12DemoIntroFilmTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        std::string reason;
        ASSERT_TRUE(gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
        // The title names its folder within the program's own, as the program runs it.
        kept = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(QV_DEMO_TITLE).parent_path().parent_path());
    }
    void TearDown() override
    {
        scope.reset();
        renderer.reset();
        executor.reset();
        std::filesystem::current_path(kept);
    }

    // Boots the demo and runs it, refresh by refresh as the program draws it, until `done`
    // answers yes, the decoder keeping up with each frame as on a fast machine.
    void play(const std::function<bool(const MoviePacks&)>& done);

    std::filesystem::path kept;
    std::unique_ptr<gfx::VulkanD3d12Executor> executor;
    std::unique_ptr<gfx::D3d12ExecutorScope> scope;
    std::unique_ptr<D3D12Renderer> renderer;
    DemoTitle title;
    SceneCapture capture;
    GuestConsole console;
};

void D3D12DemoIntroFilmTest::play(const std::function<bool(const MoviePacks&)>& done)
{
    RendererOptions options;
    options.modernMovies = true;
    renderer = make({}, {}, options, {}, &title);
    start(*renderer);
    scope = std::make_unique<gfx::D3d12ExecutorScope>(
        *static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(renderer->impl()).device()), *executor);
    capture.title = &title;
    console.sys.attachCapture(capture);
    std::string reason;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    MoviePacks& movies = D3D12HubProbe::resolve(renderer->impl()).movies;
    uint64_t frame = 0;
    for (int i = 0; i < 400 && !done(movies); ++i) {
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        FrameInput input;
        input.frame = ++frame;
        input.gpu = &console.sys.gpu;
        input.capture = &capture;
        input.ram = console.sys.bus.ram.data();
        input.scratchpad = console.sys.bus.scratchpad.data();
        renderer->takeFrame(input);
        renderer->present(PresentAsk{});
        // Once a refresh has asked for a film frame, the decoder's thread runs.
        if (movies.framesLate + movies.framesShown + movies.windowAskedEarly > 0)
            movies.decoder.waitUntilIdle();
    }
}

TEST_F(D3D12DemoIntroFilmTest, TheIntroShowsTheFilmInPlaceOfTheConsolesMovie)
{
    ASSERT_NO_FATAL_FAILURE(play([](const MoviePacks& movies) { return movies.framesShown >= 6; }));
    MoviePacks& movies = D3D12HubProbe::resolve(renderer->impl()).movies;
    const std::string status = movies.status();
    ASSERT_EQ(movies.list.packs.size(), 1u) << status;
    EXPECT_GE(movies.framesShown, 6u) << status;
    EXPECT_EQ(movies.framesInNoPack, 0u) << "every frame the console decoded is one the pack names\n" << status;
    EXPECT_GT(movies.lastShownFrame, 0u) << status;
    EXPECT_EQ(D3D12HubProbe::drawFailures(renderer->impl()), 0u) << D3D12HubProbe::drawState(renderer->impl()).failure;

    std::vector<uint32_t> picture;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(picture, width, height));
    ASSERT_GT(width, 8u);
    ASSERT_GT(height, 8u);
    const std::vector<uint32_t> shown = shownPicture(console.sys.gpu);
    const GpuDisplayState& display = console.sys.gpu.publishedDisplay;
    ASSERT_EQ(shown.size(), size_t(display.width) * size_t(display.height));
    // The console shows its movie on black: its corners are black.
    for (const size_t at : {size_t(0), shown.size() - 1})
        ASSERT_EQ(shown[at] & 0xFFFFFFu, 0u) << at;
    // The film fills the target: the sky, blue over red, at its top corners; the grass, green,
    // at its sides below the horizon; the road, grey, across its bottom corners.
    const auto at = [&](uint32_t x, uint32_t y) { return toneOf(picture[size_t(y) * width + x]); };
    for (const uint32_t x : {2u, width - 3}) {
        const Tone sky = at(x, 2), grass = at(x, height * 11 / 20), road = at(x, height - 3);
        EXPECT_GT(sky.b, 150) << x;
        EXPECT_GT(sky.b, sky.r + 80) << x;
        EXPECT_GT(grass.g, 110) << x;
        EXPECT_GT(grass.g, grass.r + 60) << x;
        EXPECT_GT(grass.g, grass.b + 60) << x;
        EXPECT_NEAR(road.r, 96, 12) << x;
        EXPECT_NEAR(road.g, 96, 12) << x;
        EXPECT_NEAR(road.b, 104, 12) << x;
    }
}

// From its 33rd frame the intro decodes into the hidden buffer and draws the frame shrunk into
// a window of the display: the window is drawn with the pack's film frame as its texture.
TEST_F(D3D12DemoIntroFilmTest, TheIntrosWindowIsDrawnWithTheFilmsFrame)
{
    ASSERT_NO_FATAL_FAILURE(play([](const MoviePacks& movies) { return movies.windowFramesMade >= 4; }));
    MoviePacks& movies = D3D12HubProbe::resolve(renderer->impl()).movies;
    const std::string status = movies.status();
    ASSERT_GE(movies.windowFramesMade, 4u) << status;
    EXPECT_EQ(movies.windowInNoPack, 0u) << status;
    EXPECT_EQ(D3D12HubProbe::drawFailures(renderer->impl()), 0u) << D3D12HubProbe::drawState(renderer->impl()).failure;

    std::vector<uint32_t> picture;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(picture, width, height));
    const std::vector<uint32_t> shown = shownPicture(console.sys.gpu);
    const GpuDisplayState& display = console.sys.gpu.publishedDisplay;
    ASSERT_EQ(shown.size(), size_t(display.width) * size_t(display.height));
    const auto at = [&](double x, double y) {
        return toneOf(picture[size_t(y * (height - 1)) * width + size_t(x * (width - 1))]);
    };
    const auto onConsole = [&](double x, double y) {
        return toneOf(shown[size_t(y * (display.height - 1)) * display.width + size_t(x * (display.width - 1))]);
    };
    // The window, a framed picture in the middle of the display on black: the film's sky at
    // its top, its grey road either side of the white stripe at its bottom.
    const Tone frameTone = at(0.5, 0.185), outside = at(0.5, 0.05);
    EXPECT_EQ(outside.r + outside.g + outside.b, 0);
    EXPECT_NEAR(frameTone.g, 192, 4);
    for (const double x : {0.25, 0.5, 0.75}) {
        const Tone sky = at(x, 0.22);
        EXPECT_GT(sky.b, 150) << x;
        EXPECT_GT(sky.b, sky.r + 80) << x;
    }
    for (const double x : {0.25, 0.75}) {
        const Tone road = at(x, 0.78);
        EXPECT_NEAR(road.r, 96, 12) << x;
        EXPECT_NEAR(road.g, 96, 12) << x;
        EXPECT_NEAR(road.b, 104, 12) << x;
    }
    // The stripe's white: the console's picture decoder tints it there, the film does not, so
    // the window shows the film's frame and not the console's texels it was drawn from.
    const Tone stripe = at(0.5, 0.78), consoleStripe = onConsole(0.5, 0.78);
    for (const int channel : {stripe.r, stripe.g, stripe.b})
        EXPECT_NEAR(channel, 240, 6);
    ASSERT_GT(std::abs(consoleStripe.g - 240), 4) << "the console's own stripe is tinted";
    EXPECT_LT(std::abs(stripe.g - 240), std::abs(consoleStripe.g - 240));
}

} // namespace
} // namespace qv::test
