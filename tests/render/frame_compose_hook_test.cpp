#include "render/frame_compose_hook.h"
#include "render/movie/movie_fixtures.h"
#include "render/movie/movie_packs.h"
#include "render/options/renderer_options.h"
#include "render/pictures/vram_texels.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

using FakeTexture = std::shared_ptr<std::vector<uint32_t>>;

FakeTexture makeFake(const uint32_t* pixels, int width, int height)
{
    return std::make_shared<std::vector<uint32_t>>(pixels, pixels + size_t(width) * height);
}

DrawCmd texturedTriangle(uint8_t depth, uint32_t sequence)
{
    DrawCmd cmd{};
    cmd.kind = DrawCmd::triangle;
    cmd.depth = depth;
    cmd.sequence = sequence;
    cmd.pageX = 64;
    cmd.pageY = 0;
    cmd.clutX = 0;
    cmd.clutY = 480;
    cmd.vertices[0].u = 0;
    cmd.vertices[0].v = 0;
    cmd.vertices[1].u = 15;
    cmd.vertices[1].v = 0;
    cmd.vertices[2].u = 0;
    cmd.vertices[2].v = 15;
    return cmd;
}

class FrameComposeHookTest : public ::testing::Test {
protected:
    FrameComposeHookTest()
    {
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                gpu_.vram.at(64 + x, y) = uint16_t(0x4210 + x);
        for (uint32_t i = 0; i < 16; ++i)
            gpu_.vram.at(i, 480) = uint16_t(0x8000 | i);
        cache_.capture = &capture_;
        in_.options = &options_;
        in_.movies = &movies_;
    }

    // An upload of the given size at the texture page's corner.
    void addUpload(uint64_t hash, uint16_t width, uint16_t height)
    {
        CaptureUpload upload;
        upload.hash = hash;
        upload.x = 64;
        upload.width = width;
        upload.height = height;
        capture_.uploads.push_back(upload);
    }

    void hook(const DrawCmd& cmd, uint64_t frame = 1) { FrameCompose::hookScene(cache_, gpu_, cmd, in_, frame); }

    Gpu gpu_;
    SceneCapture capture_;
    ConsoleTextureCache<FakeTexture> cache_;
    RendererOptions options_;
    MoviePacks movies_{std::make_unique<test::SilentCodec>()};
    FrameComposeInputs in_;
};

TEST_F(FrameComposeHookTest, TextureWindowsQueueOnceByContent)
{
    const DrawCmd cmd = texturedTriangle(1, 3);
    hook(cmd);
    hook(cmd);
    ASSERT_EQ(cache_.pendingByContent.size(), 1u);
    const ConsoleTexels& texels = cache_.pendingByContent.begin()->second;
    EXPECT_EQ(texels.width, 16u);
    EXPECT_EQ(texels.height, 16u);
    EXPECT_EQ(texels.x, 256u);
    EXPECT_EQ(cache_.asked, 1u);
    EXPECT_EQ(cache_.texturedDraws, 2u);
    EXPECT_EQ(cache_.drawIds[0].at(3), texels.contentKey);
    const uint16_t palette[16] = {0x8000, 0x8001, 0x8002, 0x8003, 0x8004, 0x8005, 0x8006, 0x8007,
                                  0x8008, 0x8009, 0x800A, 0x800B, 0x800C, 0x800D, 0x800E, 0x800F};
    EXPECT_EQ(texels.contentKey, decodeVramImage(gpu_.vram, 1, 64, 67, 0, 15, palette).contentKey);
    const uint64_t contentKey = texels.contentKey;
    cache_.swapDrawIds();
    EXPECT_TRUE(cache_.drawIds[0].empty());
    EXPECT_EQ(cache_.drawIds[1].at(3), contentKey);

    // Made by the update, the next draw only stamps it.
    ReplacementSource source;
    cache_.update(source, 1, makeFake, nullptr);
    ASSERT_EQ(cache_.byContent.size(), 1u);
    hook(cmd, 7);
    EXPECT_TRUE(cache_.pendingByContent.empty());
    EXPECT_EQ(cache_.byContent.begin()->second.lastUsed, 7u);
}

TEST_F(FrameComposeHookTest, AStagedPaletteIsTheOneTexelsAreReadThrough)
{
    const std::vector<uint16_t> staged(16, 0x001F);
    in_.stagedPalette = [&](const Gpu&, const DrawCmd&, uint64_t& hash) -> std::optional<std::vector<uint16_t>> {
        hash = 0x5EED;
        return staged;
    };
    hook(texturedTriangle(1, 1));
    ASSERT_EQ(cache_.pendingByContent.size(), 1u);
    const ConsoleTexels& texels = cache_.pendingByContent.begin()->second;
    EXPECT_EQ(texels.pixels[0], consolePixel(0x001F));
    EXPECT_EQ(texels.contentKey, decodeVramImage(gpu_.vram, 1, 64, 67, 0, 15, staged.data()).contentKey);
}

TEST_F(FrameComposeHookTest, BlendedFilteringWidensTrianglesOnly)
{
    options_.textureLinear = true;
    struct Case {
        uint8_t kind;
        uint32_t textureWindow;
        uint32_t width;
        uint64_t widened;
    };
    const Case cases[] = {
        {DrawCmd::triangle, 0, 17, 1},   // texels 0..15 grow to 0..16
        {DrawCmd::triangle, 0x1F, 8, 0}, // a texture window (texels 0..7 here) is not widened
    };
    uint32_t sequence = 0;
    for (const Case& c : cases) {
        DrawCmd cmd = texturedTriangle(3, ++sequence);
        cmd.kind = c.kind;
        cmd.textureWindow = c.textureWindow;
        cache_.pendingByContent.clear();
        cache_.widened = 0;
        hook(cmd);
        ASSERT_EQ(cache_.pendingByContent.size(), 1u);
        EXPECT_EQ(cache_.pendingByContent.begin()->second.width, c.width);
        EXPECT_EQ(cache_.widened, c.widened);
    }
}

TEST_F(FrameComposeHookTest, DirectTexturesOfAnUploadAreLookedUpByKey)
{
    addUpload(0xABCD, 32, 8);
    DrawCmd cmd = texturedTriangle(3, 1);
    cmd.textureUpload = 1;
    hook(cmd);
    hook(cmd);
    ASSERT_EQ(cache_.pendingByKey.size(), 1u);
    const auto& [key, texels] = *cache_.pendingByKey.begin();
    EXPECT_EQ(key.key, 0xABCDu);
    EXPECT_EQ(key.depth, 15);
    EXPECT_EQ(texels.width, 32u);
    EXPECT_EQ(texels.height, 8u);
    EXPECT_EQ(cache_.asked, 1u);
    EXPECT_EQ(cache_.texturedDraws, 0u);

    // Made without the pack; the setting turned to the pack makes it again.
    ReplacementSource source;
    in_.source = &source;
    cache_.update(source, 1, makeFake, nullptr);
    hook(cmd, 2);
    EXPECT_TRUE(cache_.pendingByKey.empty());
    EXPECT_EQ(cache_.byKey.begin()->second.lastUsed, 2u);
    options_.modernTextures = true;
    source.options = &options_;
    source.titleTextures = true;
    hook(cmd, 3);
    EXPECT_EQ(cache_.pendingByKey.size(), 1u);
}

TEST_F(FrameComposeHookTest, ARunningExportGrabsKeyedTexturesItLacks)
{
    addUpload(0x5150, 16, 4);
    DrawCmd cmd = texturedTriangle(3, 1);
    cmd.textureUpload = 1;
    ReplacementSource source;
    in_.source = &source;
    hook(cmd); // idle: nothing grabbed
    EXPECT_TRUE(source.textureExport.captured.empty());

    source.textureExport.framesLeft = 1;
    source.textureExport.store.path = "unused";
    cache_.pendingByKey.clear();
    hook(cmd, 2);
    ASSERT_EQ(source.textureExport.captured.size(), 1u);
    const auto [key, texels] = *source.textureExport.captured.begin(); // a copy: the map is cleared below
    EXPECT_EQ(key.key, 0x5150u);
    EXPECT_EQ(texels.width, 16u);
    EXPECT_EQ(texels.pixels, cache_.pendingByKey.at(key).pixels);

    // A key the export store already holds is not grabbed.
    source.textureExport.captured.clear();
    source.textureExport.store.textures[key].file = "there.png";
    hook(cmd, 3);
    EXPECT_TRUE(source.textureExport.captured.empty());
}

TEST_F(FrameComposeHookTest, FilmFramesDrawnAsTexturesAreAskedFor)
{
    options_.modernMovies = true;
    movies_.drawsMovies = true;
    movies_.refreshed = true;
    MoviePack film;
    for (uint32_t n = 0; n < 3; ++n) {
        film.fingerprints.push_back(0xF00 + n);
        film.byFingerprint.emplace(0xF00 + n, n);
    }
    movies_.list.packs.push_back(film);
    MovieDecode decode;
    decode.id = 9;
    decode.fingerprint = 0xF01;
    decode.depth = 3;
    decode.x = 64;
    decode.y = 0;
    decode.width = 16;
    decode.height = 16;
    decode.placed = 256;
    capture_.decodes.push_back(decode);
    movies_.idleVsyncs = 20;

    DrawCmd cmd = texturedTriangle(3, 5);
    cmd.movieFrame = 9;
    hook(cmd);
    hook(cmd);
    ASSERT_EQ(cache_.pendingMovies.size(), 1u);
    const auto& [key, asked] = *cache_.pendingMovies.begin();
    EXPECT_EQ(asked.pack, 0);
    EXPECT_EQ(asked.frame, 1);
    EXPECT_EQ(asked.texels.width, 16u);
    EXPECT_EQ(asked.texels.pixels[0], consolePixel(0x4210));
    EXPECT_EQ(cache_.drawIds[0].at(5), key);
    EXPECT_EQ(cache_.asked, 1u);
    EXPECT_EQ(movies_.idleVsyncs.load(), 0u);

    // Not decoded yet: made from the console's texels, pending, and not queued again
    // until the decoder holds the frame.
    ReplacementSource noPack;
    cache_.update(noPack, 1, makeFake,
                  [&](int pack, int frame, const ConsoleTexels& console, std::vector<uint32_t>& pixels, int& scale) {
                      return movies_.makeMovieTexture(pack, frame, console, pixels, scale);
                  });
    ASSERT_EQ(cache_.byContent.size(), 1u);
    EXPECT_TRUE(cache_.byContent.begin()->second.pending);
    EXPECT_EQ(movies_.windowAskedEarly, 1u);
    hook(cmd, 2);
    EXPECT_TRUE(cache_.pendingMovies.empty());

    // An upload no pack holds is counted once, then drawn as an ordinary texture.
    capture_.decodes.back().fingerprint = 0xBAD;
    capture_.decodes.back().id = 10;
    cmd.movieFrame = 10;
    hook(cmd, 3);
    hook(cmd, 3);
    EXPECT_EQ(movies_.windowInNoPack, 1u);
    EXPECT_EQ(cache_.pendingByContent.size(), 1u);

    // With the setting on console no film is asked for.
    options_.modernMovies = false;
    cmd.movieFrame = 9;
    cache_.byContent.clear();
    hook(cmd, 4);
    EXPECT_TRUE(cache_.pendingMovies.empty());
}

} // namespace
} // namespace qv
