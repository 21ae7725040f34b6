// The paths of `renderer info` over the loopback, on both Direct3D backends of the host's
// renderer set with the demo's race drawn: every topic that writes refuses an absolute
// path, one that climbs out and one through a link out, before the renderer is asked, and
// leaves the file outside as it was; a file or folder there already that this run did not
// make is refused too; a plain name still reaches the renderer and writes beside the
// program. And `scene off` holds, or is refused while the renderer needs the capture.
#include "app/settings/backend_settings_source.h"
#include "app/settings/renderer_settings_source.h"
#include "app/startup/host_d3d11.h"
#include "app/startup/info_debug_host.h"
#include "platform/gfx/d3d12_entry.h"
#include "platform/gfx/dxgi_adapter.h"
#include "render/d3d12/d3d12_renderer.h"
#include "render/display/classic_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace qv {
namespace {

namespace fs = std::filesystem;

// A topic's words before its path, and what the path names.
enum class Names : uint8_t { file, prefix, folder };
struct PathTopic {
    const char* words;
    Names names;
};

// Every topic of either backend that writes.
constexpr PathTopic pathTopics[] = {
    {"dumpdepth", Names::file},     {"dumplinear", Names::folder},      {"modeldump", Names::folder},
    {"terraindump", Names::folder}, {"hazedump", Names::folder},        {"dumpmotion", Names::file},
    {"dumpmask", Names::file},      {"dumpvrs", Names::file},           {"dumpset", Names::file},
    {"dumpguides", Names::prefix},  {"dumpmirror", Names::file},        {"dumpraw", Names::file},
    {"canopy 0", Names::file},      {"textures export", Names::folder},
};

const char* const userBytes = "the user's own bytes, never to be written over";

std::vector<std::unique_ptr<IRenderer>> d3d11Set(HostSetup& setup)
{
    static const plat::gfx::Ref<plat::gfx::DxgiFactory> factory = plat::gfx::DxgiFactory::create();
    std::vector<std::unique_ptr<IRenderer>> made;
    made.push_back(std::make_unique<ClassicRenderer>());
    made.push_back(test::hostD3D11(setup, factory));
    return made;
}

// Asks every topic with the bad paths, then with a name there already and a plain name,
// each twice; gives the plain names' replies by topic.
std::map<std::string, std::string> askEveryTopic(test::InfoDebugHost& info)
{
    const test::TempFolder outside("info_paths_outside");
    const std::string kept = outside.write("kept.bin", userBytes);
    const fs::path program = info.folder.root();
    // "../x" lands beside the program's folder, in a folder other runs share: what stood
    // there before this run is what must stand there after it.
    const fs::path besideProgram = program.parent_path() / "x";
    const bool besideBefore = fs::exists(besideProgram);
    const auto besideWritten = [&] { return besideBefore ? fs::last_write_time(besideProgram) : fs::file_time_type{}; };
    const fs::file_time_type besideTime = besideWritten();
    fs::create_symlink(outside.root(), program / "out");
    fs::create_symlink(kept, program / "kept_link");
    info.folder.write("users.bin", userBytes);
    fs::create_directories(program / "users_folder");
    const std::string climbing = "../" + outside.root().filename().string() + "/kept.bin";

    std::map<std::string, std::string> plain;
    int n = 0;
    for (const PathTopic& topic : pathTopics) {
        const std::string words = std::string("renderer info ") + topic.words + " ";
        std::vector<std::string> refused = {kept, climbing, "out/kept.bin", outside.root().string(), "../x"};
        if (topic.names != Names::prefix)
            refused.push_back("kept_link");
        for (const std::string& path : refused) {
            const std::string reply = info.line(words + path);
            EXPECT_EQ(reply.rfind("err refused to write '", 0), 0u) << topic.words << " " << path << ":\n" << reply;
            EXPECT_EQ(reply.find("\nok\n"), std::string::npos) << topic.words << " " << path << ":\n" << reply;
        }
        if (topic.names == Names::folder) {
            EXPECT_EQ(info.line(words + "users_folder"),
                      "err refused to write into 'users_folder': it is there already and this run did not make it; it "
                      "is left as it is\n")
                << topic.words;
        } else if (topic.names == Names::file) {
            EXPECT_EQ(info.line(words + "users.bin"), "err refused to write 'users.bin': it is there already and this "
                                                      "run did not make it; it is left as it is\n")
                << topic.words;
        }
        // A plain name reaches the renderer, and again once it has written there.
        const std::string name = "plain_" + std::to_string(n++);
        for (int time = 0; time < 2; ++time) {
            const std::string reply = info.line(words + name);
            EXPECT_TRUE(reply.ends_with("ok\n")) << topic.words << " " << name << ":\n" << reply;
            plain[topic.words] = reply;
        }
    }
    // Nothing outside the program's folder was written, nor the files there already.
    EXPECT_EQ(outside.read("kept.bin"), userBytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.root()), fs::directory_iterator()), 1);
    EXPECT_EQ(info.folder.read("users.bin"), userBytes);
    EXPECT_TRUE(fs::is_empty(program / "users_folder"));
    EXPECT_EQ(fs::exists(besideProgram), besideBefore);
    if (besideBefore)
        EXPECT_EQ(besideWritten(), besideTime) << besideProgram << " was written";
    return plain;
}

TEST(InfoPathsDebugTest, Direct3D12RefusesEveryPathOutAndWritesPlainNamesBesideTheProgram)
{
    test::InfoDebugHost info;
    const fs::path cache = info.folder.root() / "cache";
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
    const std::map<std::string, std::string> plain = askEveryTopic(info);
    // The topics that write on this backend's race wrote beside the program.
    test::expectMirrorDump(plain.at("dumpmirror"), "plain_10", info.folder.path("plain_10"));
    EXPECT_EQ(plain.at("dumpmask").rfind("wrote plain_6: ", 0), 0u) << plain.at("dumpmask");
    EXPECT_TRUE(fs::is_regular_file(info.folder.path("plain_6")));
    EXPECT_TRUE(fs::is_directory(info.folder.path("plain_1"))) << "dumplinear's folder, made new";
    EXPECT_EQ(plain.at("textures export").rfind("exporting the textures ", 0), 0u) << plain.at("textures export");
    EXPECT_TRUE(fs::is_regular_file(info.folder.path("plain_13/manifest.txt")));
}

TEST(InfoPathsDebugTest, Direct3D11RefusesEveryPathOutAndWritesPlainNamesBesideTheProgram)
{
    test::InfoDebugHost info;
    ASSERT_NO_FATAL_FAILURE(info.start("[settings]\nmode = modern\n[renderer]\nbackend = d3d11\n", d3d11Set, "d3d11"));
    const std::map<std::string, std::string> plain = askEveryTopic(info);
    EXPECT_EQ(plain.at("dumpraw"), "wrote plain_11 (1024x512 x 16-bit)\nok\n");
    EXPECT_EQ(fs::file_size(info.folder.path("plain_11")), 1048576u);
    EXPECT_EQ(plain.at("canopy 0"), "no captured canopy\nok\n");
    EXPECT_EQ(plain.at("dumplinear").rfind("  atmoT: none\n", 0), 0u) << plain.at("dumplinear");
    EXPECT_TRUE(fs::is_directory(info.folder.path("plain_1")));
    EXPECT_TRUE(fs::is_regular_file(info.folder.path("plain_13/manifest.txt")));
}

TEST(InfoPathsDebugTest, SceneOffIsRefusedWhileTheRendererNeedsTheCaptureAndHoldsOtherwise)
{
    test::InfoDebugHost info;
    ASSERT_NO_FATAL_FAILURE(info.start("[settings]\nmode = modern\n[renderer]\nbackend = d3d11\n", d3d11Set, "d3d11"));
    EXPECT_EQ(info.line("scene on"), "already on\nok\n");
    EXPECT_EQ(info.line("scene off"), "err the capture stays on: the d3d11 renderer builds its frames from it and "
                                      "attaches it again at each frame (`renderer classic` first)\n");
    ASSERT_NO_FATAL_FAILURE(info.frames(2));
    EXPECT_EQ(info.line("scene").rfind("capture on  frame index ", 0), 0u);

    // Under a renderer that does not draw from it, the switch holds over the frames.
    EXPECT_EQ(info.line("renderer classic").rfind("renderer: classic", 0), 0u);
    EXPECT_EQ(info.line("scene off"), "ok\n");
    ASSERT_NO_FATAL_FAILURE(info.frames(2));
    const std::string summary = info.line("scene");
    EXPECT_EQ(summary.rfind("capture off  frame index ", 0), 0u) << summary;
    EXPECT_EQ(info.line("scene stats"), "err capture is off (`scene on`, or run the host with --scene-cov)\n");
    EXPECT_EQ(info.line("scene on"), "capture attached; records begin with the next transform\nok\n");
    ASSERT_NO_FATAL_FAILURE(info.frames(2));
    EXPECT_EQ(info.line("scene").rfind("capture on  frame index ", 0), 0u);
}

} // namespace
} // namespace qv
