// `renderer info` through the debug server on the Direct3D 12 backend of the host's renderer
// set, with the demo's race drawn: every topic of the table reaches its report over the
// socket, and the device layer's report counts the frames presented.
#include "app/settings/backend_settings_source.h"
#include "app/settings/renderer_settings_source.h"
#include "platform/gfx/d3d12_entry.h"
#include "render/d3d12/d3d12_renderer.h"
#include "render/display/classic_renderer.h"

#include "app/startup/info_debug_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace qv {
namespace {

TEST(D3D12InfoDebugTest, EveryReportAnswersThroughTheDebugServer)
{
    test::InfoDebugHost info;
    const std::filesystem::path cache = info.folder.root() / "cache";
    ASSERT_NO_FATAL_FAILURE(info.start(
        "[settings]\nmode = modern\n[renderer]\nbackend = d3d12\n",
        [&cache](HostSetup& setup) {
            std::vector<std::unique_ptr<IRenderer>> made;
            made.push_back(std::make_unique<ClassicRenderer>());
            made.push_back(std::make_unique<D3D12Renderer>(
                std::make_unique<BackendSettingsSource>(setup.settings),
                std::make_unique<RendererSettingsSource>(setup.settings), setup.titleModule,
                std::make_unique<plat::gfx::D3d12Entry>(plat::gfx::DxgiSetup{}, plat::gfx::D3d12Config{}), cache));
            return made;
        },
        "d3d12"));
    const test::TempFolder& folder = info.folder;
    const auto ask = [&info](const std::string& words) { return info.ask(words); };

    // Plain names, which land beside the program: here in the test's folder.
    const std::string mask = "mask.pgm";
    const std::string mirror = "mirror.ppm";
    const struct {
        std::string words;
        std::string start; // the reply begins with it
    } topics[] = {
        {"depth 12", "usage: renderer info depth X Y (a VRAM coordinate)\n"},
        {"depth 100 100", "no resolved depth yet\n"},
        {"dumpdepth d.png", "no resolved depth yet: it is made when a frame with a depth buffer"},
        {"dumplinear linear", "no linear targets made yet\n"},
        {"hud", "hud: "},
        {"overlay", "    2D: "},
        {"frames", "  frame "},
        {"batches 0 3", "  16 batches; the world ends after order "},
        {"models", "  models: no model pass on this backend\n"},
        {"ground 10 10", "no ground loaded\n"},
        {"streets", "designed streets: 0 segments in all, 0 matching, 0 shown\n"},
        {"motorway 10 10", "no ground loaded\n"},
        {"rtdepth", "  ray-traced depth of the models (phase 6): asked: "},
        {"modeldump models", "the model pass has not drawn\n"},
        {"forestrt", "the near forest's instances are not made\n"},
        {"terraindump ground", "the advanced ground is not on the device\n"},
        {"hazedump haze", "the advanced ground is not on the device\n"},
        {"pipeline", "armed: the next frame's ground is counted; ask again\n"},
        {"dumpmotion motion", "no motion has been drawn: renderer.motion_vectors (with modern.depth)\n"},
        {"dumpmask " + mask, "wrote " + mask + ": "},
        {"dumpvrs vrs.pgm", "no shading rates measured (renderer.vrs, an advanced world drawn)"},
        {"dumpset set.ppm", "no set (renderer.upscaler)\n"},
        {"dumpguides guides", "no guides (renderer.dlss_rr)\n"},
        {"textures", "  texture pack: "},
        {"shaders", "d3d12 shaders: dxbc; the store "},
        {"cputime", "cpu, ms per frame over 30 frames: "},
        {"cputime worst 3", "the 3 costliest of "},
        {"gputime", "gpu, ms per frame over 30 frames: scene "},
        {"d3d12 refuse 0", "d3d12: no limit\n"},
        {"d3d12 pipelines", "  pipelines ahead: "},
        {"d3d12 timing on", "d3d12: each draw's CPU time by part, from now (renderer info d3d12)\n"},
        {"d3d12 timing off", "d3d12: draws not timed\n"},
        {"reflex", "reflex: not available\n"},
        {"cache", "  the radiance cache (docs/PT_MODE.md 32): "},
        {"jumps", "object list: 0 models put somewhere else in all; the last 0:\n"},
        {"d3d12", "d3d12: 3 pipelines "},
        {"", "d3d12: adapter "},
        {"d3d12x", "d3d12: adapter "},
        {"cputime clear", "cpu timings cleared\n"},
        {"cputime", "no cpu timings yet: no frame has been presented\n"},
    };
    for (const auto& topic : topics) {
        const std::string reply = ask(topic.words);
        EXPECT_TRUE(reply.starts_with(topic.start)) << topic.words << ":\n" << reply;
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path(mask)));
    test::expectMirrorDump(ask("dumpmirror " + mirror), mirror, folder.path(mirror));

    // The race was presented: the device layer's report and the main report count its frames.
    EXPECT_NE(ask("d3d12").find("; presents 30\n"), std::string::npos);
    const std::string report = ask("");
    EXPECT_NE(report.find("\n  frames 29  batches "), std::string::npos) << report;
    // The race's last sixteen frames in the ring, oldest first, then the presents' line.
    const std::string frames = ask("frames");
    size_t lines = 0;
    for (size_t at = frames.find("  frame "); at != std::string::npos; at = frames.find("\n  frame ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 16u) << frames;
    EXPECT_NE(frames.find("\n  frame 30: 16 batches, world not drawn, the picture's targets, rectangle 0,0..0,0, 29 "
                          "presents before, submission "),
              std::string::npos)
        << frames;
    // Each of the 29 frames built is drawn once, after the picture on display went out when it
    // drew nothing on the display, else before it.
    std::smatch drew;
    ASSERT_TRUE(std::regex_search(frames, drew,
                                  std::regex("\n  presents that drew a frame: ([0-9]+) after the picture on display "
                                             "went out, ([0-9]+) before it \\(the frame wrote under it\\)\n")))
        << frames;
    EXPECT_EQ(std::stoi(drew[1]) + std::stoi(drew[2]), 29) << frames;
    EXPECT_GT(std::stoi(drew[1]), 0) << "the quiet frames are put off";
    const std::string batches = ask("batches 0 3");
    EXPECT_NE(batches.find("\n     2 order "), std::string::npos) << batches;
    EXPECT_EQ(batches.find("\n     3 order "), std::string::npos) << batches;
}

} // namespace
} // namespace qv
