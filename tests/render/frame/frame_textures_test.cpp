#include "core/title_module.h"
#include "render/frame/frame_textures.h"
#include "render/frame/sprite_shapes.h"
#include "render/movie/movie_fixtures.h"
#include "render/movie/movie_packs.h"
#include "render/pictures/vram_texels.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

class FrameTexturesTest : public ::testing::Test {
protected:
    FrameTexturesTest()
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

    void hook(const DrawCmd& cmd, uint64_t frame = 1) { FrameTextures::noteDraw(cache_, gpu_, cmd, in_, frame); }

    Gpu gpu_;
    SceneCapture capture_;
    ConsoleTextureCache<FakeTexture> cache_;
    RendererOptions options_;
    MoviePacks movies_{std::make_unique<test::SilentCodec>()};
    FrameTextureInputs in_;
};

TEST_F(FrameTexturesTest, TextureWindowsQueueOnceByContent)
{
    const DrawCmd cmd = texturedTriangle(1, 3);
    hook(cmd);
    hook(cmd);
    ASSERT_EQ(cache_.pendingByContent.size(), 1u);
    const TextureImage& texels = cache_.pendingByContent.begin()->second;
    EXPECT_EQ(texels.width, 16u);
    EXPECT_EQ(texels.height, 16u);
    EXPECT_EQ(texels.x, 256u);
    EXPECT_EQ(cache_.asked, 1u);
    EXPECT_EQ(cache_.unownedPaletteDraws, 2u) << "both draws read a palette no upload wrote";
    EXPECT_EQ(cache_.drawIds[0].at(3), texels.contentKey);
    const uint16_t palette[16] = {0x8000, 0x8001, 0x8002, 0x8003, 0x8004, 0x8005, 0x8006, 0x8007,
                                  0x8008, 0x8009, 0x800A, 0x800B, 0x800C, 0x800D, 0x800E, 0x800F};
    EXPECT_EQ(texels.contentKey, decodeFrameTexture(gpu_.vram, 1, 64, 67, 0, 15, palette).contentKey);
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

    EXPECT_EQ(cache_.unownedPaletteDraws, 3u);

    // A paletted draw of an upload's texels through a palette an upload wrote is not counted,
    // and is still known by its content.
    addUpload(0x77, 16, 16);
    DrawCmd uploaded = cmd;
    uploaded.textureUpload = 1;
    uploaded.paletteUpload = 1;
    hook(uploaded, 8);
    EXPECT_EQ(cache_.unownedPaletteDraws, 3u);
    EXPECT_TRUE(cache_.pendingByKey.empty());
    EXPECT_TRUE(cache_.pendingByContent.empty());
}

TEST_F(FrameTexturesTest, AStagedPaletteIsTheOneTexelsAreReadThrough)
{
    const std::vector<uint16_t> staged(16, 0x001F);
    in_.stagedPalette = [&](const Gpu&, const DrawCmd&, uint64_t& hash) -> std::optional<std::vector<uint16_t>> {
        hash = 0x5EED;
        return staged;
    };
    hook(texturedTriangle(1, 1));
    ASSERT_EQ(cache_.pendingByContent.size(), 1u);
    const TextureImage& texels = cache_.pendingByContent.begin()->second;
    EXPECT_EQ(texels.pixels[0], consolePixel(0x001F));
    EXPECT_EQ(texels.contentKey, decodeFrameTexture(gpu_.vram, 1, 64, 67, 0, 15, staged.data()).contentKey);
}

TEST_F(FrameTexturesTest, BlendedFilteringWidensTrianglesOnly)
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

TEST_F(FrameTexturesTest, DirectTexturesOfAnUploadAreLookedUpByKey)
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
    EXPECT_EQ(cache_.unownedPaletteDraws, 0u) << "a direct-colour draw reads no palette";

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

TEST_F(FrameTexturesTest, ARunningExportGrabsKeyedTexturesItLacks)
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
    const uint64_t decoded = cache_.asked;
    hook(cmd, 2);
    EXPECT_EQ(cache_.asked, decoded + 2) << "decoded for the export and for the cache";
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

TEST_F(FrameTexturesTest, FilmFramesDrawnAsTexturesAreAskedFor)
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
                  [&](int pack, int frame, const TextureImage& console, std::vector<uint32_t>& pixels, int& scale) {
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

// A title that counts every draw as the sun's body.
class SunTitle : public TitleModule {
public:
    int partOfDraw(const DrawCmd&) override { return 1; }
};

TEST_F(FrameTexturesTest, TheSunsSpritesAreAnalysedOnceAContent)
{
    // A 16 x 16 glow at the texture page's corner, bright in the middle, black at its edge.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const double fall = std::max(0.0, 1 - std::hypot(x + 0.5 - 8, y + 0.5 - 8) / 8);
            const uint16_t level = uint16_t(std::lround(31 * fall));
            gpu_.vram.at(64 + x, y) = level == 0 ? 0 : uint16_t(0x8000 | level | level << 5 | level << 10);
        }
    SunTitle title;
    SpriteShapes sprites;
    in_.title = &title;
    in_.sprites = &sprites;
    options_.sunMode = SunMode::modern;

    // A sprite, or with no width a polygon of no vertices, which reads no texels.
    const auto sprite = [](uint32_t sequence, uint8_t blend, uint32_t window, uint16_t width) {
        DrawCmd cmd{};
        cmd.kind = width != 0 ? DrawCmd::rectangle : DrawCmd::triangle;
        cmd.vertexCount = 0;
        cmd.depth = 3;
        cmd.blend = blend;
        cmd.sequence = sequence;
        cmd.pageX = 64;
        cmd.width = width;
        cmd.height = 16;
        cmd.textureWindow = window;
        return cmd;
    };
    struct Case {
        const char* name;
        DrawCmd cmd;
        bool shaped;
        uint8_t status;
    };
    const Case cases[] = {
        {"additive", sprite(1, 2, 0, 16), true, 0},
        {"the same texels again", sprite(2, 4, 0, 16), true, 0},
        {"half and half", sprite(3, 1, 0, 16), false, SpriteShapes::kNotAdditive},
        {"opaque", sprite(4, 0, 0, 16), false, SpriteShapes::kNotAdditive},
        {"through a texture window", sprite(5, 3, 0x21, 16), false, SpriteShapes::kTextureWindow},
        {"no texels", sprite(6, 2, 0, 0), false, SpriteShapes::kNoTexels},
    };
    for (const Case& c : cases)
        hook(c.cmd);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpriteShapes::Answer* answer = sprites.answerFor(c.cmd.sequence);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->shape != nullptr, c.shaped);
        EXPECT_EQ(answer->status, c.status);
        const SpriteShapes::Answer found = sprites.find(c.cmd);
        EXPECT_EQ(found.shape, answer->shape);
        EXPECT_EQ(found.status, c.status);
    }
    EXPECT_EQ(sprites.answerFor(1)->shape, sprites.answerFor(2)->shape);
    EXPECT_EQ(sprites.answerFor(1)->shape->where[0], 64);
    EXPECT_EQ(sprites.texelsAnalysed, 256u);
    EXPECT_EQ(sprites.largestWidth, 16u);
    EXPECT_EQ(sprites.largestHeight, 16u);

    // With the sun and the sky drawn as the console drew them nothing is analysed.
    options_.sunMode = SunMode::game;
    hook(sprite(7, 2, 0, 16));
    EXPECT_EQ(sprites.answerFor(7), nullptr);
    // A draw never noted is told apart by whether it reads a texture.
    DrawCmd plain = sprite(8, 2, 0, 16);
    EXPECT_EQ(sprites.find(sprite(7, 2, 0, 16)).status, SpriteShapes::kNotNotedTextured);
    plain.depth = 0;
    EXPECT_EQ(sprites.find(plain).status, SpriteShapes::kNotNotedPlain);
    EXPECT_EQ(sprites.find(plain).shape, nullptr);
}

} // namespace
} // namespace qv
