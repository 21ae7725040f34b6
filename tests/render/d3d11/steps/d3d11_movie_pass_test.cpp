// The movie pass of the scan-out over the executor: a whole picture-decoder frame on the
// console's display that a movie pack holds is shown as the pack's film, decoded by dav1d
// from a written AV1 film, in place of the console's picture, with the game's own pixels
// drawn over the film kept on top of it.
#include "console/gpu.h"
#include "console/writer_mark.h"
#include "fixture_files.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/movie/movie_fixtures.h"
#include "temp_folder.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace gfx = plat::gfx;

constexpr uint32_t kMovieRam = 0x00050000;
// The fingerprint the console's decode is recognised by, the pack's frame 0.
constexpr uint64_t kFingerprint = 0x5151;

class D3D11MoviePassTest : public D3D11RendererFixture {
protected:
    // A 32 x 16 display at (0, 0) filled whole by one 15-bit decode of two macroblocks.
    void placeDecode()
    {
        gpu->attachCapture(capture.get());
        gpu->publishedDisplay.startX = 0;
        gpu->publishedDisplay.startY = 0;
        gpu->publishedDisplay.width = 32;
        gpu->publishedDisplay.height = 16;
        const uint32_t words = 32 * 16 / 2;
        for (uint32_t i = 0; i < words; ++i)
            capture->recordStorePc(kMovieRam + 4 * i, writerWord(WriterMark::mdec15));
        capture->recordMdecOutput(kMovieRam, words, 1, kFingerprint, 2, 3);
        gpu->writeGp0(0xA0000000, 0, 0);
        gpu->writeGp0(0, 0, 0);
        gpu->writeGp0(16u << 16 | 32u, 0, 0);
        for (uint32_t i = 0; i < words; ++i)
            gpu->writeGp0(0x7C1F7C1Fu, 0, kMovieRam + 4 * i); // magenta
    }

    // The game's own pixels over four pixels of row 5, in the next console frame: black,
    // orange, black, orange.
    void drawOver()
    {
        ++capture->captureFrame;
        capture->recordStorePc(0x1000, 0x80012340);
        gpu->writeGp0(0xA0000000, 0, 0);
        gpu->writeGp0(5u << 16 | 4u, 0, 0);
        gpu->writeGp0(1u << 16 | 4u, 0, 0);
        for (uint32_t i = 0; i < 2; ++i)
            gpu->writeGp0(0x4A7E0000u, 0, 0x1000);
    }

    std::unique_ptr<Gpu> gpu = std::make_unique<Gpu>();
    std::unique_ptr<SceneCapture> capture = std::make_unique<SceneCapture>();
};

uint32_t channel(uint32_t pixel, int shift)
{
    return pixel >> shift & 0xFF;
}

TEST_F(D3D11MoviePassTest, AFilmFrameOnDisplayIsDrawnInPlaceOfTheConsolePicture)
{
    test::TempFolder folder("d3d11_movie");
    const std::vector<uint8_t> ivf = test::fileBytes(std::string(QV_AV1_FILMS) + "/film8.ivf");
    test::writeBytes(folder / "intro.movie",
                     test::moviePackBytes(test::filmManifest(test::ivfFrameCount(ivf), kFingerprint), ivf));
    test::MovieFolderTitle title(folder.root().string());
    plat::gfx::Ref<plat::gfx::DxgiFactory> given = factory;
    D3D11Renderer renderer(std::make_unique<MapSettings>(std::map<std::string, std::string>{}), nullptr, &title,
                           shaders, [given] { return given; });
    start(renderer);
    D3D11Renderer::Impl& impl = renderer.impl();
    impl.setupTargets();
    D3D11HubProbe::options(impl).modernMovies = true;
    placeDecode();
    D3D11HubProbe::frameGpu(impl) = gpu.get();
    D3D11HubProbe::frameCapture(impl) = capture.get();

    // The first refresh asks the decoder for the frame; it shows once decoded.
    impl.scanOut();
    EXPECT_EQ(D3D11HubProbe::movie(impl).pictures(), 0u);
    EXPECT_EQ(D3D11HubProbe::scene(impl).movies.framesLate, 1u);
    D3D11HubProbe::scene(impl).movies.decoder.waitUntilIdle();

    const auto programsDrawn = [&] {
        std::vector<std::string> programs;
        for (const gfx::D3d11Record& record : D3D11HubProbe::context(impl)->takeRecords())
            if (record.args.kind == gfx::WorkKind::Draw)
                programs.push_back(record.state.stage(gfx::ShaderStage::Pixel).shader->program().entryPoint);
        return programs;
    };
    D3D11HubProbe::context(impl)->takeRecords();
    impl.scanOut();
    EXPECT_EQ(programsDrawn(), std::vector<std::string>{"psMovie"}) << "no console picture, no depth view";
    EXPECT_EQ(D3D11HubProbe::movie(impl).pictures(), 1u);
    EXPECT_EQ(D3D11HubProbe::scene(impl).movies.vsyncsShown, 1u);
    // The 8 x 8 film fills the output's height, centred; the console's 32 x 16 display is
    // stretched over it.
    const int32_t side = int32_t(
        std::min(D3D11HubProbe::chain(impl).buffer().width, D3D11HubProbe::chain(impl).buffer().height));
    const int32_t left = (int32_t(D3D11HubProbe::chain(impl).buffer().width) - side) / 2;
    EXPECT_EQ(D3D11HubProbe::pictureX(impl), left);
    EXPECT_EQ(D3D11HubProbe::pictureWidth(impl), side);
    EXPECT_EQ(D3D11HubProbe::pictureHeight(impl), side);
    // The target pixel at the middle of console pixel (x, y).
    const auto at = [&](double x, double y) {
        return size_t(left + (x + 0.5) * side / 32.0) +
               size_t((y + 0.5) * side / 16.0) * D3D11HubProbe::chain(impl).buffer().width;
    };

    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(impl.readPicture(pixels, width, height));
    ASSERT_EQ(width, D3D11HubProbe::chain(impl).buffer().width);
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
    D3D11HubProbe::context(impl)->takeRecords();
    impl.scanOut();
    EXPECT_EQ(programsDrawn(), (std::vector<std::string>{"psMovie", "psMovieOverlay"}));
    EXPECT_EQ(D3D11HubProbe::scene(impl).movies.vsyncsWithOwnPixels, 1u);
    ASSERT_TRUE(impl.readPicture(pixels, width, height));
    const uint32_t kept = pixels[at(5, 5)];
    EXPECT_NEAR(double(channel(kept, 16)), 247.0, 6.0); // red 30 of 31
    EXPECT_NEAR(double(channel(kept, 8)), 156.0, 6.0);  // green 19
    EXPECT_NEAR(double(channel(kept, 0)), 148.0, 6.0);  // blue 18
    EXPECT_LT(channel(pixels[at(4, 5)], 16), 8u) << "the kept black pixel";
    EXPECT_NEAR(double(channel(pixels[at(5, 7)], 16)), 130.0, 3.0) << "the film below the kept row";
}

} // namespace
} // namespace qv
