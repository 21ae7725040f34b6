#include "world/ground/ground_projection.h"
#include "world/ground/tile_stage.h"
#include "world/ground/vram_word_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <unordered_map>

namespace qv {
namespace {

// A tile set of 8 x 8 chunks 256 units a side from (-1024, -1024), each of its own height
// span (y down: up to 300 above the ground and 40 below), chunk i holding i + 1 triangles.
std::shared_ptr<TileGround> chunkGrid(std::mt19937& random)
{
    auto ground = std::make_shared<TileGround>();
    std::uniform_real_distribution<float> rise(0, 300), sink(0, 40);
    for (uint32_t row = 0; row < 8; ++row)
        for (uint32_t column = 0; column < 8; ++column) {
            TileChunk chunk;
            chunk.originX = -1024.0 + 256.0 * column;
            chunk.originZ = -1024.0 + 256.0 * row;
            chunk.extentX = chunk.extentZ = 256;
            chunk.lowest = -rise(random);
            chunk.highest = sink(random);
            chunk.indexCount = 3 * uint32_t(ground->chunks.size() + 1);
            ground->chunks.push_back(chunk);
        }
    ground->atlasWidth = 512;
    ground->atlasHeight = 256;
    ground->built = true;
    return ground;
}

// A camera at a random place looking along a random direction, tipped a little downward.
GroundCamera randomCamera(std::mt19937& random)
{
    std::uniform_real_distribution<float> place(-1200, 1200), turn(0, 6.2831853f), tip(-0.6f, 0.3f);
    const float yaw = turn(random), pitch = tip(random);
    const float forward[3] = {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    const float right[3] = {std::cos(yaw), 0, -std::sin(yaw)};
    // down = forward x right, so that screen y grows downward with the world's y.
    const float down[3] = {forward[1] * right[2] - forward[2] * right[1], forward[2] * right[0] - forward[0] * right[2],
                           forward[0] * right[1] - forward[1] * right[0]};
    GroundCamera camera;
    for (int i = 0; i < 3; ++i) {
        camera.rotation[i] = right[i];
        camera.rotation[3 + i] = down[i];
        camera.rotation[6 + i] = forward[i];
    }
    camera.position[0] = place(random);
    camera.position[1] = -std::uniform_real_distribution<float>(20, 400)(random);
    camera.position[2] = place(random);
    return camera;
}

struct View {
    GroundCamera camera;
    float h = 300;
    float centreX = 560, centreY = 320; // video memory: an offset of (400, 200)
    int32_t x0 = 400, y0 = 200, x1 = 719, y1 = 439;
};

double viewDepth(const View& view, const double eye[3], const double p[3])
{
    const float* r = view.camera.rotation;
    return r[6] * (p[0] - eye[0]) + r[7] * (p[1] - eye[1]) + r[8] * (p[2] - eye[2]);
}

// Whether some point of a 9 x 9 x 3 lattice over the chunk's box is seen: in front of the
// near plane and inside the drawing area.
bool seenBySamples(const View& view, const TileChunk& chunk, const double eye[3])
{
    const float* r = view.camera.rotation;
    for (int i = 0; i <= 8; ++i)
        for (int k = 0; k <= 8; ++k)
            for (int j = 0; j <= 2; ++j) {
                const double p[3] = {chunk.originX + chunk.extentX * i / 8.0,
                                     chunk.lowest + (chunk.highest - chunk.lowest) * j / 2.0,
                                     chunk.originZ + chunk.extentZ * k / 8.0};
                const double d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
                const double z = viewDepth(view, eye, p);
                if (z <= 1)
                    continue;
                const double sx = view.h * (r[0] * d[0] + r[1] * d[1] + r[2] * d[2]) / z + view.centreX;
                const double sy = view.h * (r[3] * d[0] + r[4] * d[1] + r[5] * d[2]) / z + view.centreY;
                if (sx >= view.x0 && sx <= view.x1 + 1 && sy >= view.y0 && sy <= view.y1 + 1)
                    return true;
            }
    return false;
}

double leastCornerDepth(const View& view, const TileChunk& chunk, const double eye[3])
{
    double least = 1e300;
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {corner & 1 ? chunk.originX + chunk.extentX : chunk.originX,
                             corner & 2 ? chunk.highest : chunk.lowest,
                             corner & 4 ? chunk.originZ + chunk.extentZ : chunk.originZ};
        least = std::min(least, viewDepth(view, eye, p));
    }
    return std::max(least, 0.0);
}

double distanceToBox(const TileChunk& chunk, const double eye[3])
{
    const double lo[3] = {chunk.originX, chunk.lowest, chunk.originZ};
    const double hi[3] = {chunk.originX + chunk.extentX, chunk.highest, chunk.originZ + chunk.extentZ};
    double squared = 0;
    for (int a = 0; a < 3; ++a) {
        const double e = std::clamp(eye[a], lo[a], hi[a]) - eye[a];
        squared += e * e;
    }
    return std::sqrt(squared);
}

TEST(TileFrameTest, ChunksInViewAgainstSamplesOverRandomCameras)
{
    std::mt19937 random(4711);
    const std::vector<RepeatOffset> repeats = {{2048, 0, 0}, {0, 0, -2048}, {-2048, 10, 2048}};
    struct Fog {
        float full;
        float reach;
        bool radial;
    };
    const Fog fogs[] = {{0, 0, false}, {900, 0, false}, {900, 1500, false}, {900, 0, true}};
    uint32_t seen = 0, fogged = 0;
    for (int trial = 0; trial < 48; ++trial) {
        TileStage tiles;
        tiles.tileGround = chunkGrid(random);
        View view;
        view.camera = randomCamera(random);
        view.h = std::uniform_real_distribution<float>(150, 450)(random);
        const Fog& fog = fogs[trial % 4];
        const bool withRepeats = trial % 3 != 0;
        tiles.cullChunks(view.camera, view.h, view.centreX, view.centreY, view.x0, view.y0, view.x1, view.y1, fog.full,
                         fog.radial, fog.reach, withRepeats ? &repeats : nullptr);
        const TileGround& ground = *tiles.tileGround;
        EXPECT_EQ(tiles.repeats, withRepeats ? 3u : 0u);

        // Each listing by (offset, chunk): its offset is told by the eye it was seen from.
        std::vector<RepeatOffset> offsets{RepeatOffset{}};
        if (withRepeats)
            offsets.insert(offsets.end(), repeats.begin(), repeats.end());
        std::set<std::pair<size_t, uint32_t>> listed;
        uint32_t triangles = 0, repeatChunks = 0;
        for (const VisibleChunk& v : tiles.visibleChunks) {
            const TileChunk& chunk = ground.chunks[v.chunk];
            size_t offset = offsets.size();
            for (size_t o = 0; o < offsets.size(); ++o)
                if (std::fabs(chunk.originX - view.camera.position[0] - offsets[o].x - v.x) < 0.01 &&
                    std::fabs(-view.camera.position[1] - offsets[o].y - v.y) < 0.01 &&
                    std::fabs(chunk.originZ - view.camera.position[2] - offsets[o].z - v.z) < 0.01)
                    offset = o;
            ASSERT_LT(offset, offsets.size());
            EXPECT_TRUE(listed.emplace(offset, v.chunk).second);
            const double eye[3] = {view.camera.position[0] + offsets[offset].x,
                                   view.camera.position[1] + offsets[offset].y,
                                   view.camera.position[2] + offsets[offset].z};
            EXPECT_NEAR(v.depth, leastCornerDepth(view, chunk, eye), 0.05);
            triangles += chunk.indexCount / 3;
            repeatChunks += offset > 0;
        }
        EXPECT_EQ(tiles.chunkTriangles, triangles);
        EXPECT_EQ(tiles.repeatChunks, repeatChunks);
        for (size_t i = 1; i < tiles.visibleChunks.size(); ++i) {
            const VisibleChunk& a = tiles.visibleChunks[i - 1];
            const VisibleChunk& b = tiles.visibleChunks[i];
            EXPECT_TRUE(a.depth < b.depth || (a.depth == b.depth && a.chunk <= b.chunk));
        }

        // Every chunk a sample of which is seen is listed at that offset, unless it lies
        // wholly in the full fog and past the title's ground.
        for (size_t o = 0; o < offsets.size(); ++o)
            for (uint32_t c = 0; c < ground.chunks.size(); ++c) {
                const double eye[3] = {view.camera.position[0] + offsets[o].x, view.camera.position[1] + offsets[o].y,
                                       view.camera.position[2] + offsets[o].z};
                const TileChunk& chunk = ground.chunks[c];
                const double nearest = leastCornerDepth(view, chunk, eye);
                const double n = fog.radial ? distanceToBox(chunk, eye) : nearest;
                const bool inFog = fog.full > 0 && n > fog.full && nearest > fog.reach;
                if (listed.count({o, c}))
                    EXPECT_FALSE(inFog) << trial << " chunk " << c;
                else if (seenBySamples(view, chunk, eye)) {
                    EXPECT_TRUE(inFog) << trial << " chunk " << c << " offset " << o;
                    ++fogged;
                }
                seen += listed.count({o, c}) ? 1 : 0;
            }
    }
    EXPECT_GT(seen, 200u);
    EXPECT_GT(fogged, 10u);
}

TEST(TileFrameTest, TheViewBlockAndItsEdgeCases)
{
    TileStage tiles;
    auto ground = std::make_shared<TileGround>();
    ground->built = true;
    ground->atlasWidth = 512;
    ground->atlasHeight = 0;
    // Chunk 0 wholly behind the near plane, chunk 1 straddling it, chunks 2 and 3 at the same
    // depth side by side ahead.
    for (const auto& [x, z] : std::vector<std::pair<double, double>>{{-50, -100}, {-50, -50}, {-100, 200}, {0, 200}}) {
        TileChunk chunk;
        chunk.originX = x;
        chunk.originZ = z;
        chunk.extentX = chunk.extentZ = 100;
        chunk.lowest = -5;
        chunk.highest = 5;
        chunk.indexCount = 6;
        ground->chunks.push_back(chunk);
    }
    ground->chunks[0].extentZ = 100.5f; // its far side at depth 0.5
    tiles.tileGround = ground;
    GroundCamera camera; // looking along +z from the origin
    tiles.cullChunks(camera, 200, 160, 120, 0, 0, 319, 239, 0, true, -3, nullptr);
    ASSERT_EQ(tiles.visibleChunks.size(), 3u);
    EXPECT_EQ(tiles.visibleChunks[0].chunk, 1u);
    EXPECT_EQ(tiles.visibleChunks[0].depth, 0);
    EXPECT_EQ(tiles.visibleChunks[1].chunk, 2u);
    EXPECT_EQ(tiles.visibleChunks[2].chunk, 3u);
    EXPECT_EQ(tiles.visibleChunks[1].depth, 200);
    EXPECT_EQ(tiles.visibleChunks[1].x, -100);
    EXPECT_EQ(tiles.visibleChunks[1].z, 200);
    EXPECT_EQ(tiles.view.tileProj, (std::array<float, 4>{200, 160, 120, 0}));
    EXPECT_EQ(tiles.view.tileChunk, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(tiles.view.tileAtlas, (std::array<float, 4>{512, 0, 1.0f / 512, 1}));
    EXPECT_EQ(tiles.view.tileReach, (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(tiles.view.tileR2, (std::array<float, 4>{0, 0, 1, 0}));

    // A fog full at 250 drops the chunks ahead, unless the title's ground reaches them.
    tiles.cullChunks(camera, 200, 160, 120, 0, 0, 319, 239, 150, false, 0, nullptr);
    EXPECT_EQ(tiles.visibleChunks.size(), 1u);
    tiles.cullChunks(camera, 200, 160, 120, 0, 0, 319, 239, 150, false, 250, nullptr);
    EXPECT_EQ(tiles.visibleChunks.size(), 3u);
    EXPECT_EQ(tiles.view.tileReach[0], 250);

    // Without a built tile set nothing is listed.
    ground->built = false;
    tiles.cullChunks(camera, 200, 160, 120, 0, 0, 319, 239, 0, false, 0, nullptr);
    EXPECT_TRUE(tiles.visibleChunks.empty());
}

// Video memory words as the scene keeps them, by y x 1024 + x.
struct Words {
    std::unordered_map<uint32_t, uint16_t> at;
    uint64_t changes = 0;

    void put(uint32_t x, uint32_t y, uint16_t word) { at[y * 1024 + x] = word; }
    VramWordMap map() const { return VramWordMap(at, changes); }
};

// The ratio and mask the programs take for a changed word, written out as the law reads.
std::array<float, 4> changedWord(uint16_t old, uint16_t word)
{
    std::array<float, 4> live{};
    for (int c = 0; c < 3; ++c) {
        const double from = ((old >> (5 * c)) & 31) * 8 / 255.0 + 8 / 255.0;
        const double to = ((word >> (5 * c)) & 31) * 8 / 255.0 + 8 / 255.0;
        live[size_t(c)] = float(to / from);
    }
    live[3] = word == 0 ? -1.0f : (word & 0x8000) ? 1.0f : 0.0f;
    return live;
}

TEST(TileFrameTest, PaletteWordsAgainstTheirLaw)
{
    std::mt19937 random(99);
    auto ground = std::make_shared<TileGround>();
    ground->built = true;
    ground->paletteVram = true;
    ground->paletteVramX = 512;
    ground->paletteVramY = 480;
    for (int i = 0; i < 64; ++i)
        ground->paletteWords.push_back(uint16_t(random()));
    ground->paletteWords[3] = 0; // never followed
    TileStage tiles;
    tiles.tileGround = ground;
    Words words;
    words.changes = 1;
    std::vector<std::array<float, 4>> expected(64, {1, 1, 1, 2});
    std::vector<uint16_t> seen(64, 0); // each word as the title's map holds it
    uint32_t changed = 0;
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t x = 512 + i % 16, y = 480 + i / 16;
        const int pick = int(random() % 5);
        const uint16_t old = ground->paletteWords[i];
        const uint16_t word = pick == 0 ? old : pick == 1 ? 0 : uint16_t(random());
        // Pick 4: the title put no word there this frame.
        if (i == 3)
            words.put(x, y, seen[i] = 0x1234);
        else if (pick != 4)
            words.put(x, y, seen[i] = word);
        if (i == 3 || pick == 4 || word == old)
            continue;
        expected[i] = changedWord(old, word);
        ++changed;
    }
    // Words outside the palette's rectangle and a row below it are not the palette's.
    words.put(512 + 16, 480, 7);
    tiles.followPalette(words.map());
    ASSERT_EQ(tiles.livePalette.size(), 256u);
    for (uint32_t i = 0; i < 64; ++i)
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(tiles.livePalette[i * 4 + k], expected[i][k], 1e-5f) << i << " " << k;
    EXPECT_EQ(tiles.liveWords, changed);
    EXPECT_TRUE(tiles.paletteLive);
    EXPECT_EQ(tiles.paletteChanges, 1u);
    const auto writtenAgainst = [&](const std::vector<uint16_t>& before, const std::vector<uint16_t>& now) {
        uint32_t n = 0;
        for (size_t i = 0; i < now.size(); ++i)
            n += now[i] != before[i];
        return n;
    };
    // What the frame topic reports of them: the words changed, those written anew this frame
    // (a word put back as 0 is no new word), the changes and the frames followed.
    LivePalettes counts = tiles.livePalettes();
    EXPECT_EQ(counts.changedWords, changed);
    EXPECT_EQ(counts.writtenLastFrame, writtenAgainst(std::vector<uint16_t>(64, 0), seen));
    EXPECT_EQ(counts.changes, 1u);
    EXPECT_EQ(counts.frames, 1u);

    // Called again on the same words: nothing to do, nothing written, one more frame.
    tiles.followPalette(words.map());
    EXPECT_EQ(tiles.paletteChanges, 1u);
    counts = tiles.livePalettes();
    EXPECT_EQ(counts.writtenLastFrame, 0u);
    EXPECT_EQ(counts.frames, 2u);
    // The title puts every word back: ratios 1, masks 2.
    Words back;
    back.changes = 2;
    for (uint32_t i = 0; i < 64; ++i)
        back.put(512 + i % 16, 480 + i / 16, ground->paletteWords[i]);
    tiles.followPalette(back.map());
    EXPECT_EQ(tiles.liveWords, 0u);
    EXPECT_FALSE(tiles.paletteLive);
    EXPECT_EQ(tiles.paletteChanges, 2u);
    EXPECT_EQ(tiles.livePalettes().writtenLastFrame, writtenAgainst(seen, ground->paletteWords));
    EXPECT_EQ(tiles.livePalettes().frames, 3u);
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(tiles.livePalette[i * 4 + 3], 2);
    // A new tile set generation is followed again even on the same words.
    ++tiles.generation;
    tiles.followPalette(back.map());
    EXPECT_EQ(tiles.paletteChanges, 3u);

    // A tile set that cannot carry a palette drops the live one at once.
    tiles.followPalette(words.map());
    ASSERT_TRUE(tiles.paletteLive);
    ground->paletteVram = false;
    tiles.followPalette(words.map());
    EXPECT_FALSE(tiles.paletteLive);
    EXPECT_EQ(tiles.liveMapCount, -1);
    EXPECT_EQ(tiles.paletteChanges, 5u);
    tiles.followPalette(words.map());
    EXPECT_EQ(tiles.paletteChanges, 5u);
}

TEST(TileFrameTest, AWordSetToZeroIsTransparent)
{
    EXPECT_EQ(changedWord(0x7FFF, 0)[3], -1);
    auto ground = std::make_shared<TileGround>();
    ground->built = true;
    ground->paletteVram = true;
    ground->paletteWords = {0x7C1F};
    TileStage tiles;
    tiles.tileGround = ground;
    Words words;
    words.put(0, 0, 0);
    tiles.followPalette(words.map());
    const float share = 8.0f / 255;
    EXPECT_NEAR(tiles.livePalette[0], share / (31 * 8.0f / 255 + share), 1e-6f);
    EXPECT_NEAR(tiles.livePalette[1], 1, 1e-6f);
    EXPECT_NEAR(tiles.livePalette[2], share / (31 * 8.0f / 255 + share), 1e-6f);
    EXPECT_EQ(tiles.livePalette[3], -1);
}

} // namespace
} // namespace qv
