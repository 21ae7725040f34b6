// `renderer info` on the Direct3D 11 backend: each topic word reaches its answer, the words
// that name none give the whole report, and the raw dump writes the mirror's bytes whole.
#include "d3d11_ground_probe.h"
#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_info.h"
#include "render/d3d11/renderer_fixture.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qv {
namespace {

namespace gfx = plat::gfx;

class D3D11InfoTest : public D3D11RendererFixture {};

TEST_F(D3D11InfoTest, EachTopicWordGivesItsAnswer)
{
    auto renderer = make();
    start(*renderer);
    const struct {
        const char* words;
        const char* answer; // the whole answer, or with a trailing '*' its start
    } cases[] = {
        // The composite's programs are the device's own: the check draws before any frame.
        {"presentation", "presentation: PASS; actual GPU composite: HUD independent of exposure and curve, finite "
                         "world tone map, exposure response, visible/occluded sun, the three film curves against the "
                         "CPU and painted texels through each and back; failures 0 (0 in the film curves)\n"},
        {"overlay", "*    2D: "},
        {"models", "model pass: not yet asked to draw anything\n  smoke and flames: nothing to draw\n"},
        {"model", "model pass: not yet asked to draw anything\n  smoke and flames: nothing to draw\n"},
        {"modeldump /tmp", "the model pass has not drawn\n"},
        {"terraindump /tmp", "the advanced ground is not on the device\n"},
        {"air", "air validation: FAIL (no transport atlas)\n"},
        {"depth 1", "usage: renderer info depth X Y (a VRAM coordinate)\n"},
        {"depth 10 20", "no resolved depth yet\n"},
        {"dumpdepth /tmp/d.png", "no resolved depth yet: it is made when a frame with a depth buffer draws a world\n"},
        {"streets", "designed streets: 0 segments in all, 0 matching, 0 shown\n"},
        {"streetsXY", "designed streets: 0 segments in all, 0 matching, 0 shown\n"},
        {"canopy 3", "usage: renderer info canopy KIND PATH.bmp\n"},
        {"canopy 3 /tmp/c.bmp", "no captured canopy\n"},
        {"ground 1", "usage: renderer info ground X Z\n"},
        {"ground 1 2", "no ground loaded\n"},
        {"motorway 1 2", "no ground loaded\n"},
        {"cputime", "no cpu timings yet: no frame has been presented\n"},
        {"cputime clear", "cpu timings cleared\n"},
        {"gputime probes on", "gpu probes on, timings cleared\n"},
        {"gputime probes", "gpu probes off, timings cleared\n"},
        {"sky", "0 layer vertices (a quad's six, a triangle's three)\n"},
        {"skyline 5 2", "0 layer vertices (a quad's six, a triangle's three)\n"},
        {"dumplinear /nowhere-at-all",
         "  atmoT: none\n  atmoSky: none\n  atmoSkySurf: none\n  atmoMulti: none\n  atmoAirL: none\n  atmoAirT: "
         "none\n  atmoCorr: none\n"},
        {"", "*d3d11: frames built 0 (last 0, 0 primitives, 0 batches, 0 vertices)  syncs 0\n  adapter: "},
        {"Textures", "*d3d11: frames built"},
        {"textures1", "*d3d11: frames built"},
        {"batches 0 3", "*d3d11: frames built"},
    };
    for (const auto& c : cases) {
        const std::string answer = renderer->info(c.words);
        const std::string expected = c.answer;
        if (expected.back() == '*' || expected.front() == '*')
            EXPECT_TRUE(answer.starts_with(expected.substr(1))) << c.words << ":\n" << answer;
        else
            EXPECT_EQ(answer, expected) << c.words;
    }
    EXPECT_TRUE(D3D11HubProbe::gpuTiming(renderer->impl()).probesOn() == false);
    EXPECT_EQ(renderer->info("shaders").find("d3d11: frames built"), std::string::npos);
    EXPECT_EQ(renderer->info("hud"), D3D11HubProbe::scene(renderer->impl()).hud.report());
}

TEST_F(D3D11InfoTest, TheWholeReportHasItsSectionsInOrder)
{
    auto renderer = make();
    start(*renderer);
    D3D11HubProbe::options(renderer->impl()).terrainMode = TerrainMode::advanced;
    D3D11HubProbe::options(renderer->impl()).sunMode = SunMode::advanced;
    const std::string report = renderer->info("");
    size_t at = 0;
    for (const char* line : {"d3d11: frames built", "  adapter: ", "  world clock: ", "  textures: decoded ",
                             "  display ", "  internal scale 1x (1024x512", "  depth", "  last frame: ", "  seams: ",
                             "  VRAM copies ", "  linked vertices", "  terrain gpu: shaders not compiled",
                             "    the tree meshes: four draw roles sharing two physical meshes:\n",
                             "      the slots drawn by the colour pass, (bucket, level, part): 0:(0,0,0) 1:(0,0,1) "
                             "8:(0,3,0) 9:(0,3,1) 2:(1,2,0) 3:(1,2,1) 4:(2,2,0) 5:(2,2,1) 12:(3,3,0) 13:(3,3,1) \n",
                             "    stages: bloom ", "    ran: composite ", "    drawn with: no light"}) {
        const size_t found = report.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << report;
        at = found;
    }
    EXPECT_EQ(report.find("  tile gpu:"), std::string::npos);
    D3D11HubProbe::options(renderer->impl()).terrainMode = TerrainMode::modern;
    const std::string tiles = renderer->info("");
    EXPECT_NE(tiles.find("  tile gpu: shaders not compiled"), std::string::npos) << tiles;
    EXPECT_EQ(tiles.find("  terrain gpu:"), std::string::npos);
}

TEST_F(D3D11InfoTest, DumpRawWritesTheMirrorsMegabyteWhole)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    ASSERT_TRUE(D3D11HubProbe::rawPlane(impl));
    // A word per texel that tells its place apart: row * 1024 + column, in 16 bits.
    std::vector<uint16_t> words(1024 * 512);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(i * 7 + (i >> 10));
    D3D11HubProbe::context(impl)->updateSubresource(*D3D11HubProbe::rawPlane(impl), 0, nullptr, words.data(), 2048, 0);

    test::TempFolder folder("dumpraw");
    const std::string path = folder / "vram.bin";
    EXPECT_EQ(renderer->info("dumpraw " + path), "wrote " + path + " (1024x512 x 16-bit)\n");
    ASSERT_EQ(std::filesystem::file_size(path), 1048576u);
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 1048576u);
    EXPECT_EQ(std::memcmp(bytes.data(), words.data(), bytes.size()), 0);

    const std::string missing = folder / "no/such/folder/vram.bin";
    EXPECT_EQ(renderer->info("dumpraw " + missing), "cannot write " + missing + "\n");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(D3D11InfoTest, TheGroundDumpWritesWhatTheGroundHasOnTheDevice)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    test::TempFolder folder("terraindump");
    EXPECT_EQ(renderer->info("terraindump " + folder.root().string()), "the advanced ground is not on the device\n");

    test::groundState(D3D11HubProbe::ground(impl)).groundUploaded = true;
    gfx::D3d11Texture2DDesc heights;
    heights.width = heights.height = 4;
    heights.mipLevels = 2;
    heights.format = DXGI_FORMAT_R16_UNORM;
    heights.bindFlags = gfx::kBindShaderResource;
    ASSERT_EQ(D3D11HubProbe::device(impl)->createTexture2D(
                  heights, nullptr, test::groundState(D3D11HubProbe::ground(impl)).heights.texture),
              gfx::Result::Ok);
    const auto buffer = [&](const std::vector<uint32_t>& words, gfx::Ref<gfx::D3d11Buffer>& out) {
        const gfx::D3d11BufferDesc desc{
            uint32_t(words.size() * 4), gfx::D3d11Usage::Default, gfx::kBindShaderResource, 0, 0, 0};
        const gfx::D3d11InitialData initial{words.data(), 0, 0};
        ASSERT_EQ(D3D11HubProbe::device(impl)->createBuffer(desc, &initial, out), gfx::Result::Ok);
    };
    // Two trees in the first band, none in the others; the bands beyond the buffer are empty.
    std::vector<uint32_t> counts(32, 0);
    counts[0] = 2;
    buffer(counts, test::groundState(D3D11HubProbe::ground(impl)).cullCounts);
    buffer(std::vector<uint32_t>(48, 7), test::groundState(D3D11HubProbe::ground(impl)).culled);
    const std::string report = renderer->info("terraindump " + folder.root().string());
    std::string names;
    for (size_t at = 0; at < report.size(); at = report.find('\n', at) + 1)
        names += report.substr(at + 2, report.find(' ', at + 2) - at - 2) + " ";
    EXPECT_EQ(names, "height_l0 height_l1 fCount fTrees_b0 fTrees_b1 fTrees_b2 fTrees_b3 ") << report;
    EXPECT_EQ(std::filesystem::file_size(folder / "height_l1.bin"), 8u);
    EXPECT_EQ(std::filesystem::file_size(folder / "fTrees_b0.bin"), 128u);
    EXPECT_EQ(std::filesystem::file_size(folder / "fTrees_b1.bin"), 0u);
}

} // namespace
} // namespace qv
