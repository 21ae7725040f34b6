// The demo disc's race drawn by the modern mode at twice the console's resolution through
// the executor, against the console's own picture scaled up.
#include "core/demo_title.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/frame/demo_race.h"
#include "render/frame/frame_draws.h"
#include "render/frame/scene_resolve.h"
#include "renderer_fixture.h"
#include "world/stage/stage_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

// The demo booted to its race and a started renderer to draw it.
class D3D11DemoPictureTest : public D3D11RendererFixture {
protected:
    void SetUp() override
    {
        D3D11RendererFixture::SetUp();
        std::string reason;
        ASSERT_TRUE(race.boot(reason)) << reason;
        renderer = make();
        start(*renderer);
    }
    void TearDown() override { renderer.reset(); }

    // One frame of the race with the pad's buttons, taken offscreen for a host 640x480 or as
    // large as asked; worldByEngine as the host hands it when the engine draws the race's world.
    void take(uint64_t number, uint16_t buttons, bool worldByEngine = false, int32_t hostWidth = 640)
    {
        ASSERT_TRUE(race.run(buttons)) << race.console.sys.cpu.errorText;
        FrameInput input = race.input(number);
        input.worldByEngine = worldByEngine;
        input.offscreen = true;
        input.hostUiWidth = hostWidth;
        input.hostUiHeight = hostWidth * 3 / 4;
        renderer->takeFrame(input);
    }
    // The frame taken and presented.
    void frame(uint64_t number, uint16_t buttons)
    {
        ASSERT_NO_FATAL_FAILURE(take(number, buttons));
        renderer->present(PresentAsk{});
    }

    test::DemoRace race;
    // The demo's title module, for a renderer given it as the program gives its title's.
    DemoTitle title;
    std::unique_ptr<D3D11Renderer> renderer;
};

TEST_F(D3D11DemoPictureTest, TheRaceAtTwiceTheConsolesResolutionLooksLikeTheConsolesPicture)
{
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::options(impl).internalScale = 2;
    std::string reason;
    ASSERT_TRUE(impl.createPlanes(&reason)) << reason;

    double lowest = 99.0;
    double lowestWithinAPixel = 99.0;
    uint64_t compared = 0;
    for (uint64_t frame = 1; frame <= 80; ++frame) {
        // On the throttle after ten frames. Frames 30 and 40 pass under the start gantry, its
        // board a few metres from the eye, where the GTE's rounding of a near corner moves it
        // by more than a console pixel: those are not compared.
        ASSERT_NO_FATAL_FAILURE(this->frame(frame, frame > 10 ? uint16_t(1 << 14) : 0));
        if (frame % 10 != 0 || frame == 30 || frame == 40)
            continue;
        std::vector<uint32_t> modern;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(renderer->readPicture(modern, width, height));
        ASSERT_EQ(width, 640u);
        ASSERT_EQ(height, 480u);
        std::vector<uint32_t> shown;
        uint32_t shownWidth = 0;
        int32_t shownHeight = 0;
        race.console.sys.gpu.displayToXrgb(shown, shownWidth, shownHeight);
        ASSERT_EQ(shownWidth, 320u);
        ASSERT_EQ(shownHeight, 240);
        const double psnr = test::psnrAgainstConsole(modern, width, height, shown, shownWidth, 2);
        const double atSamples = test::psnrAgainstConsole(modern, width, height, shown, shownWidth, 2, 2);
        const double withinAPixel = test::psnrWithinAConsolePixel(modern, width, height, shown, shownWidth,
                                                                  uint32_t(shownHeight), 2);
        std::printf("frame %llu: %.2f dB, %.2f dB at the console's sample points, %.2f dB within a pixel\n",
                    static_cast<unsigned long long>(frame), psnr, atSamples, withinAPixel);
        lowest = std::min(lowest, psnr);
        lowestWithinAPixel = std::min(lowestWithinAPixel, withinAPixel);
        ++compared;
    }
    EXPECT_EQ(compared, 6u);
    // The world's draws are 3D: each corner sits at the exact projection of its GTE record,
    // which parts from the console's whole pixel by up to a pixel or two (the console cuts the
    // view coordinates and the screen position down), so the slanted edges and the walls'
    // texel rows fall between the console's pixels; within a pixel the pictures agree but for
    // true colour. A 3D corner drawn without its drawing offset (the other buffer's world over
    // the shown one) falls to about 10 dB, and one moved by the 2D corners' half pixel to 31.
    EXPECT_GE(lowest, 19.5);
    EXPECT_GE(lowestWithinAPixel, 32.5);
    EXPECT_GT(D3D11HubProbe::frameRecord(impl).framesBuilt(), 70u)
        << "the frames after the first are built in sequence";
    EXPECT_EQ(D3D11HubProbe::reseeds(impl), 1u);
}

// The host's world posed between a race's frame and its present, as the pictures' thread
// poses it: the picture is drawn from what the frame held, the course's walls and road (the
// demo's own 3D, which no stage holds) carried as the frame drew them, so the posed picture
// looks like the console's picture of the same frame once it shows it. A pose drawn from the
// held 2D and the extras alone, as if the title's world were all the stage's, leaves the
// buffer as the title drew it two refreshes before (13.6 dB at frame 50), or, drawn into a
// picture of the frame's own, the course gone.
TEST_F(D3D11DemoPictureTest, APoseOfTheHostsWorldCarriesTheRacesOwnWallsAndRoad)
{
    D3D11Renderer::Impl& impl = renderer->impl();
    StageFrame stage;
    stage.source = StageSource::titleWorld;
    double lowest = 99.0;
    std::vector<uint32_t> posed;
    uint32_t width = 0, height = 0;
    for (uint64_t number = 1; number <= 51; ++number) {
        const uint16_t buttons = number > 10 ? uint16_t(1 << 14) : 0;
        ASSERT_NO_FATAL_FAILURE(take(number, buttons, true, 1280));
        if (!posed.empty()) {
            // The console shows the frame posed before now.
            std::vector<uint32_t> shown;
            uint32_t shownWidth = 0;
            int32_t shownHeight = 0;
            race.console.sys.gpu.displayToXrgb(shown, shownWidth, shownHeight);
            const double psnr = test::psnrAgainstConsole(posed, width, height, shown, shownWidth, 4);
            std::printf("the pose of frame %llu: %.2f dB\n", static_cast<unsigned long long>(number - 1), psnr);
            lowest = std::min(lowest, psnr);
            posed.clear();
        }
        // Frames 30 and 40 pass under the start gantry (see above).
        if (number % 10 == 0 && number != 30 && number != 40) {
            FrameInput pose;
            pose.frame = number;
            pose.inBetween = true;
            pose.stage = &stage;
            renderer->takeFrame(pose);
            renderer->present(PresentAsk{});
            ASSERT_TRUE(renderer->readPicture(posed, width, height));
            ASSERT_EQ(width, 1280u);
        } else {
            renderer->present(PresentAsk{});
        }
    }
    EXPECT_GE(lowest, 19.5);
    const FrameDraws& held = D3D11HubProbe::scene(impl).heldDraws;
    EXPECT_EQ(held.posesFromHeld, 3u);
    EXPECT_GT(held.carried3D, 50u) << "the course's walls and road, and the car";
    EXPECT_FALSE(held.valid) << "the demo's profile marks no 2D over the world";
    const std::string report = renderer->info("");
    EXPECT_NE(report.find("; 3 poses drawn, 3 from what the frame built last held: the title's own world carried as "
                          "it drew it (" +
                          std::to_string(held.carriedDraws) + " batches of its draws, " +
                          std::to_string(held.carried3D) + " of them placed in 3D, and "),
              std::string::npos)
        << report;
}

// Across the ring from the start the race drives into its mist, where the fade it programs
// the GTE with reaches one whole: the frame takes that ramp from the capture, the one the
// frame's cues used, and the title's fog band ends where the fade is whole. Along the rest
// of the course the fade stays below one whole and no ramp is taken.
TEST_F(D3D11DemoPictureTest, InTheMistTheFrameTakesTheRacesWholeFadeAsItsRamp)
{
    renderer.reset();
    renderer = make({}, nullptr, &title);
    start(*renderer);
    constexpr uint32_t stretchWord = DemoTitle::stateAddress + 4 * 15;
    const auto driveTo = [&](uint32_t stretch) {
        for (int i = 0; i < 3000 && race.console.word(stretchWord) != stretch; ++i)
            ASSERT_TRUE(race.run(uint16_t(1 << 14))) << race.console.sys.cpu.errorText;
        ASSERT_EQ(race.console.word(stretchWord), stretch) << "the car never reached the stretch";
    };
    uint64_t number = 0;
    ASSERT_NO_FATAL_FAILURE(driveTo(10));
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(frame(++number, uint16_t(1 << 14)));
    std::string report = renderer->info("");
    EXPECT_NE(report.find("  ramp: none - no frame in the capture's history programmed a complete depth cue\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("  fog band: 600.000 to 6000.000, "), std::string::npos) << report;

    ASSERT_NO_FATAL_FAILURE(driveTo(21));
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(frame(++number, uint16_t(1 << 14)));
    report = renderer->info("");
    EXPECT_NE(report.find("  ramp: DQA -450 DQB 25165824 H 256, far 16,12,32; 100% of the frame's cues, 1 distinct\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("  fog band: 300.000 to 900.000, "), std::string::npos) << report;
}

// The race's frames as the report lists their cameras: one per projection the demo used, its
// lens, offsets and vertices as the frame's passes found them; the demo draws no sun,
// so no standing light is told of.
TEST_F(D3D11DemoPictureTest, TheReportListsTheRacesCameraOnePerProjection)
{
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::options(impl).sunMode = SunMode::advanced;
    for (uint64_t number = 1; number <= 20; ++number)
        ASSERT_NO_FATAL_FAILURE(frame(number, uint16_t(1 << 14)));
    const std::string report = renderer->info("");
    const std::string head =
        "    cameras: 1, one per projection, from capture depth 1 - the one this frame's own links "
        "name  (no sun seen yet, so no standing light)\n      lens H 256  offset 160  ,120   ";
    const size_t at = report.find(head);
    ASSERT_NE(at, std::string::npos) << report;
    const size_t end = report.find('\n', at + head.size());
    const std::string line = report.substr(at + head.size(), end - at - head.size());
    unsigned vertices = 0, sharing = 0, transforms = 0;
    float bearing = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%u vertices  bearing %f deg  %u of %u transforms", &vertices, &bearing,
                          &sharing, &transforms),
              4)
        << line;
    EXPECT_GT(vertices, 100u) << "the course and the car drawn through it";
    EXPECT_GT(sharing * 2, transforms) << "most of the frame's transforms share the camera's rotation";
    EXPECT_EQ(report.find("      the light stands at "), std::string::npos);
    EXPECT_FALSE(D3D11HubProbe::scene(impl).standingLight.seen);
    EXPECT_GT(D3D11HubProbe::scene(impl).standingLight.noBody, 10u) << "the frames without a sun body, counted";
}

// The race's HUD on the frames whose world the engine draws is the recreated one: the title
// reads the lap, its time and the speed from the race and marks the race's words, which the
// frame leaves out, and the overlay draws its readout where they stood. Drawn alone
// (debug.hud_alone) the readout lights the lap counter's box; over the picture it stands there,
// and where the race's own letters were and the readout is not, the race's words are gone. At
// the HUD's own eight samples, named in the settings, the planes draw with the four the device
// holds (eight taken but not drawn with left the HUD black); left to the program, this device
// that draws on the CPU draws them with one, and the readout stands the same. The race's own
// words kept stood under the readout, a second HUD.
TEST_F(D3D11DemoPictureTest, TheRacesHudIsTheRecreatedOneAtTheNamedSamplesAndTheDevicesOwn)
{
    renderer.reset();
    renderer = make({}, nullptr, &title);
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    RendererOptions& options = D3D11HubProbe::options(impl);
    options.hudMode = LayerMode::modern;
    options.hudSamples = 8;
    options.hudSamplesAsked = true;
    for (uint64_t number = 1; number <= 40; ++number) {
        ASSERT_NO_FATAL_FAILURE(take(number, number > 10 ? uint16_t(1 << 14) : 0, true));
        renderer->present(PresentAsk{});
    }
    const std::string hud = renderer->info("hud");
    EXPECT_TRUE(hud.starts_with("hud state read at vsync ")) << hud;
    EXPECT_NE(hud.find("\nlap 1, its time 0:00."), std::string::npos) << hud;
    // The read drawn is that of the console frame whose picture is scanned out: the one the
    // display showed when the frame before was drawn, which the race had drawn the frame
    // before that, two reads behind the newest; the drawing then moves toward the next.
    EXPECT_NE(hud.find(", 2 read(s) old, of frame 38 (on display: 0,256, frame "), std::string::npos) << hud;
    EXPECT_EQ(hud.find("drawn by the lag"), std::string::npos) << hud;
    EXPECT_NE(hud.find("; drawn 0.00 of the way to the read at vsync 39\n"), std::string::npos) << hud;

    uint64_t number = 40;
    const std::string kDeviceLine = "  modern.hud_samples 1 on a device that draws on the CPU, in place of 8: ";
    struct Case {
        bool asked;
        const char* drawn;
    };
    for (const Case c : {Case{true, " at 640x480, 4x multisampled, "}, Case{false, " at 640x480, 1x multisampled, "}}) {
        options.hudSamples = 8;
        options.hudSamplesAsked = c.asked;
        options.hudAlone = false;
        // The device's defaults are taken with the frame's options.
        ASSERT_NO_FATAL_FAILURE(take(++number, uint16_t(1 << 14), true));
        renderer->present(PresentAsk{});
        std::vector<uint32_t> picture, alone;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(renderer->readPicture(picture, width, height));
        ASSERT_EQ(width, 640u);
        options.hudAlone = true;
        renderer->present(PresentAsk{});
        ASSERT_TRUE(renderer->readPicture(alone, width, height));
        const std::string report = renderer->info("");
        EXPECT_NE(report.find(c.drawn), std::string::npos) << c.asked << "\n" << report;
        EXPECT_EQ(report.find(kDeviceLine) == std::string::npos, c.asked) << report;

        std::vector<uint32_t> shown;
        uint32_t shownWidth = 0;
        int32_t shownHeight = 0;
        race.console.sys.gpu.displayToXrgb(shown, shownWidth, shownHeight);
        ASSERT_EQ(shownWidth, 320u);
        const auto white = [](uint32_t p) { return std::min({p >> 16 & 255, p >> 8 & 255, p & 255}) > 200; };
        const auto dark = [](uint32_t p) { return std::max({p >> 16 & 255, p >> 8 & 255, p & 255}) < 40; };
        // "LAP 1" in the race's letters 12 units wide and 16 tall from 8,8: at twice the
        // console's pixels.
        uint32_t lit = 0, litOver = 0, letters = 0, lettersShown = 0;
        for (uint32_t y = 16; y < 52; ++y)
            for (uint32_t x = 16; x < 136; ++x) {
                const size_t at = size_t(y) * width + x;
                if (white(alone[at])) {
                    ++lit;
                    litOver += white(picture[at]) ? 1 : 0;
                } else if (dark(alone[at]) && white(shown[size_t(y / 2) * shownWidth + x / 2])) {
                    ++letters;
                    lettersShown += white(picture[at]) ? 1 : 0;
                }
            }
        EXPECT_GT(lit, 400u) << c.asked << ": the readout drawn";
        EXPECT_GT(litOver * 10, lit * 9) << c.asked << ": the readout over the picture";
        EXPECT_GT(letters, 50u) << c.asked << ": the race's letters where the readout is not";
        EXPECT_LT(lettersShown * 10, letters) << c.asked << ": the race's own words left out";
    }
}

} // namespace
} // namespace qv
