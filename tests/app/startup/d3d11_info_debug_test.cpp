// `renderer info` through the debug server on the Direct3D 11 backend of the host's renderer
// set, with the demo's race drawn: every topic word reaches its report over the socket, and
// dumpraw writes the console's video memory whole.
#include "app/startup/host_d3d11.h"
#include "app/startup/info_debug_host.h"
#include "platform/gfx/dxgi_adapter.h"
#include "render/display/classic_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {
namespace {

TEST(D3D11InfoDebugTest, EveryReportAnswersThroughTheDebugServer)
{
    const plat::gfx::Ref<plat::gfx::DxgiFactory> factory = plat::gfx::DxgiFactory::create();
    test::InfoDebugHost info;
    ASSERT_NO_FATAL_FAILURE(info.start(
        "[settings]\nmode = modern\n[renderer]\nbackend = d3d11\n[modern]\ntextures = modern\n",
        [&factory](HostSetup& setup) {
            std::vector<std::unique_ptr<IRenderer>> made;
            made.push_back(std::make_unique<ClassicRenderer>());
            made.push_back(test::hostD3D11(setup, factory));
            return made;
        },
        "d3d11"));
    const test::TempFolder& folder = info.folder;
    const auto ask = [&info](const std::string& words) { return info.ask(words); };

    // Plain names, which land beside the program: here in the test's folder.
    const std::string vram = "vram.bin";
    const struct {
        std::string words;
        std::string start; // the reply begins with it
    } topics[] = {
        // The composite's programs are made with the device, so the check draws in the modern
        // mode too.
        {"presentation", "presentation: PASS; actual GPU composite: "},
        {"hud", "hud: "},
        {"overlay", "    2D: "},
        // The backend takes the title's pack when the setting asks for it: its first textured
        // world frame opens it.
        {"textures", "  texture pack: not asked for yet - the title's own texels\n"},
        {"models", "model pass: "},
        {"modeldump models", "the model pass has not drawn\n"},
        {"terraindump ground", "the advanced ground is not on the device\n"},
        {"shaders", ""},
        {"air", "air validation: FAIL (no transport atlas)\n"},
        {"depth 100 100", "no resolved depth yet\n"},
        {"ground 10 10", "no ground loaded\n"},
        {"streets", "designed streets: 0 segments in all, 0 matching, 0 shown\n"},
        {"motorway 10 10", "no ground loaded\n"},
        {"canopy 0 c.bmp", "no captured canopy\n"},
        {"cputime", "cpu, ms per frame over "},
        {"cputime worst 3", "the 3 costliest of "},
        {"gputime", ""},
        {"dumplinear linear", "  atmoT: none\n"},
        {"dumpraw " + vram, "wrote " + vram + " (1024x512 x 16-bit)\n"},
        {"dumpdepth d.png", "no resolved depth yet"},
        {"sky", "0 layer vertices (a quad's six, a triangle's three)\n"},
        {"", "d3d11: frames built "},
        {"batches 0 5", "d3d11: frames built "},
        {"cputime clear", "cpu timings cleared\n"},
        {"cputime", "no cpu timings yet: no frame has been presented\n"},
    };
    for (const auto& topic : topics)
        EXPECT_TRUE(ask(topic.words).starts_with(topic.start)) << topic.words << ":\n" << ask(topic.words);
    EXPECT_EQ(std::filesystem::file_size(folder.path(vram)), 1048576u);

    // The race drew: the report counts its frames and the batch list follows the report.
    const std::string report = ask("");
    EXPECT_EQ(report.find("d3d11: frames built 0 "), std::string::npos) << report;
    const std::string batches = ask("batches 0 5");
    EXPECT_NE(batches.find("\n     0 "), std::string::npos) << batches;
    EXPECT_NE(batches.find("\n     4 "), std::string::npos) << batches;
    EXPECT_EQ(batches.find("\n     5 "), std::string::npos) << batches;
}

} // namespace
} // namespace qv
