#include "world/trees/tree_assets.h"

#include "world/trees/tree_caches.h"
#include "world/trees/tree_ray_mesh.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

namespace qv {
namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const TreeAssets& models()
{
    static const TreeAssets assets = [] {
        TreeAssets a;
        buildTreeModels(a);
        return a;
    }();
    return assets;
}

TEST(TreeModelsTest, LevelsCountsAndIndexLists)
{
    const TreeAssets& a = models();
    EXPECT_EQ(a.models, 9u);
    EXPECT_EQ(a.modelVertices, (std::array<uint32_t, 4>{5352, 5352, 3, 3}));
    EXPECT_EQ(a.baseVertex, (std::array<uint32_t, 4>{0, 0, 9 * 5352, 9 * 5352}));
    EXPECT_EQ(a.vertices.size(), 9u * 5352 + 9 * 3);
    EXPECT_EQ(a.modelCards, (std::array<uint32_t, 4>{768, 768, 1, 1}));
    // Trunk 12 rings of 8 sides, 64 branches of 3 rings of 4, two twigs of 2 rings of 3 on
    // each, then 768 cards: two triangles a side and ring, two a card.
    EXPECT_EQ(a.twigsFrom[0], 576u + 4608u);
    EXPECT_EQ(a.barkIndices[0], 576u + 4608u + 4608u);
    EXPECT_EQ(a.leafIndices[0], 768u * 6);
    EXPECT_EQ(a.levelIndices[0].size(), a.barkIndices[0] + a.leafIndices[0]);
    EXPECT_EQ(a.levelIndices[1], a.levelIndices[0]);
    EXPECT_EQ(a.levelIndices[2], (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(a.levelIndices[3], a.levelIndices[2]);
    EXPECT_EQ(a.barkIndices[2], 0u);
    EXPECT_EQ(a.leafIndices[2], 3u);
    for (uint16_t index : a.levelIndices[0])
        ASSERT_LT(index, 5352u);
    // Wood first, then the cards, in the vertex order the index list assumes.
    for (uint32_t t = 0; t < a.levelIndices[0].size(); t += 3) {
        const TreeVertex& v = a.vertices[a.levelIndices[0][t]];
        ASSERT_EQ(v.leaf, t < a.barkIndices[0] ? 0.0f : 1.0f) << t;
        if (t >= a.twigsFrom[0] && t < a.barkIndices[0]) {
            ASSERT_EQ(v.part, 1.0f) << t;
        }
    }
}

TEST(TreeModelsTest, EveryModelIsNormalisedAndDiffersFromItsNeighbours)
{
    const TreeAssets& a = models();
    for (uint32_t m = 0; m < 9; ++m) {
        SCOPED_TRACE(m);
        const TreeVertex* v = &a.vertices[m * 5352];
        float wide = 0, tall = 0;
        for (uint32_t i = 0; i < 5352; ++i) {
            wide = std::max({wide, std::abs(v[i].position[0]), std::abs(v[i].position[2])});
            tall = std::max(tall, v[i].position[1]);
            const float n = std::sqrt(v[i].normal[0] * v[i].normal[0] + v[i].normal[1] * v[i].normal[1] +
                                      v[i].normal[2] * v[i].normal[2]);
            ASSERT_NEAR(n, 1.0f, 1e-4f) << i;
            ASSERT_TRUE(std::isfinite(v[i].position[0] + v[i].position[1] + v[i].position[2])) << i;
        }
        EXPECT_FLOAT_EQ(wide, 1.0f);
        EXPECT_FLOAT_EQ(tall, 1.0f);
        // Cards carry their numbers, wood -1.
        EXPECT_EQ(v[0].card, -1.0f);
        EXPECT_EQ(v[5352 - 1].card, 767.0f);
        if (m >= 3) {
            const TreeVertex* same = &a.vertices[(m - 3) * 5352];
            EXPECT_NE(v[200].position[0], same[200].position[0]) << "the variants' seeds differ";
        }
    }
    // The far level is one upright card, x -1 ... 1 and y 0 ... 1, drawn as one triangle
    // that holds it whole, its u and v following x and y as the card's own.
    const TreeVertex* far = &a.vertices[a.baseVertex[2]];
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(far[c].position[2], 0.0f) << c;
        EXPECT_EQ(far[c].uv[0], (far[c].position[0] + 1) / 2) << c;
        EXPECT_EQ(far[c].uv[1], 1 - far[c].position[1]) << c;
    }
    const auto inside = [&](float x, float y) {
        const auto side = [&](int i, int j) {
            const float* p = far[i].position;
            const float* q = far[j].position;
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
        };
        const float s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
        return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    };
    for (const auto& [x, y] : {std::pair{-1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
        EXPECT_TRUE(inside(x, y)) << x << "," << y;
    // The same seeds make the same models.
    TreeAssets again;
    buildTreeModels(again);
    EXPECT_EQ(std::memcmp(again.vertices.data(), a.vertices.data(), a.vertices.size() * sizeof(TreeVertex)), 0);
}

TEST(TreePicturesTest, RawFilesOfExactlyTheirSizeAreReadElseTheDefaultsAreMade)
{
    test::TempFolder temp;
    const fs::path first = temp.root() / "first", second = temp.root() / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    std::vector<uint8_t> branches(size_t(1024) * 1024 * 4, 0x11);
    branches[0] = 0x01;
    branches[1] = 0x02;
    branches[2] = 0x03;
    branches[3] = 0x04;
    writeBytes(first / "forest_branches.rgba", std::vector<uint8_t>(branches.size() - 1, 0x22));
    writeBytes(second / "forest_branches.rgba", branches);

    std::vector<uint32_t> texels;
    EXPECT_FALSE(readRawTexels(first / "forest_branches.rgba", 1024, texels));
    EXPECT_TRUE(texels.empty());
    ASSERT_TRUE(readRawTexels(second / "forest_branches.rgba", 1024, texels));
    EXPECT_EQ(texels[0], 0x04030201u);
    EXPECT_EQ(texels[1], 0x11111111u);
    EXPECT_FALSE(readRawTexels(temp.root() / "nowhere.rgba", 1024, texels));

    std::vector<uint32_t> made, again;
    makeDefaultBranches(1024, made);
    makeDefaultBranches(1024, again);
    EXPECT_EQ(made, again);
    // Leaves in every quadrant, the top corners clear, and the solid texels' mean green near
    // one half.
    double green = 0;
    size_t solid = 0;
    for (uint32_t d = 0; d < 4; ++d) {
        size_t covered = 0;
        for (uint32_t y = 0; y < 512; ++y) {
            for (uint32_t x = 0; x < 512; ++x) {
                const uint32_t t = made[size_t((d >> 1) * 512 + y) * 1024 + (d & 1) * 512 + x];
                covered += (t >> 24) != 0;
                if ((t >> 24) > 128) {
                    green += ((t >> 8) & 0xFF) / 255.0;
                    ++solid;
                }
            }
        }
        EXPECT_GT(covered, 10000u) << d;
        EXPECT_EQ(made[size_t((d >> 1) * 512) * 1024 + (d & 1) * 512], 0u) << d;
    }
    EXPECT_NEAR(green / double(solid), 0.5, 0.01);
}

// A full record of either bake, filled with a pattern, for the cache files' tests.
TreeImpostors patternImpostors()
{
    TreeImpostors i;
    i.frames = kImpostorFrames;
    i.colourTexels.resize(kImpostorWords);
    i.normalTexels.resize(kImpostorWords);
    for (size_t k = 0; k < kImpostorWords; ++k) {
        i.colourTexels[k] = uint32_t(k * 2654435761u);
        i.normalTexels[k] = uint32_t(k);
    }
    return i;
}

TreeLighting patternLighting()
{
    TreeLighting l;
    l.models = 9;
    l.planeA.resize(kLightWords);
    l.planeB.resize(kLightWords);
    for (size_t k = 0; k < kLightWords; ++k) {
        l.planeA[k] = uint32_t(k * 40503u);
        l.planeB[k] = ~uint32_t(k);
    }
    return l;
}

TEST(TreeCachesTest, FilesRoundTripAndRefuseAnotherKeyOrLayout)
{
    test::TempFolder temp;
    const uint64_t key = 0x0123456789abcdefull;
    EXPECT_EQ(impostorCacheName(key), "impostors-0123456789abcdef-r2.cache");
    EXPECT_EQ(lightingCacheName(key), "lighting-0123456789abcdef-r1.cache");

    TreeImpostors impostors = patternImpostors();
    const fs::path ipath = temp.root() / impostorCacheName(key);
    ASSERT_TRUE(impostorCacheFile(ipath, key, impostors, true));
    EXPECT_EQ(fs::file_size(ipath), 37748760u);
    TreeImpostors read;
    ASSERT_TRUE(impostorCacheFile(ipath, key, read, false));
    EXPECT_EQ(read.frames, 288u);
    EXPECT_EQ(read.colourTexels, impostors.colourTexels);
    EXPECT_EQ(read.normalTexels, impostors.normalTexels);
    EXPECT_FALSE(impostorCacheFile(ipath, key + 1, read, false));
    EXPECT_EQ(read.frames, 0u);
    EXPECT_TRUE(read.colourTexels.empty());

    TreeLighting lighting = patternLighting();
    const fs::path lpath = temp.root() / lightingCacheName(key);
    ASSERT_TRUE(lightingCacheFile(lpath, key, lighting, true));
    EXPECT_EQ(fs::file_size(lpath), 3538984u);
    TreeLighting lread;
    ASSERT_TRUE(lightingCacheFile(lpath, key, lread, false));
    EXPECT_EQ(lread.models, 9u);
    EXPECT_EQ(lread.planeA, lighting.planeA);
    EXPECT_EQ(lread.planeB, lighting.planeB);

    // Headers that differ in one field, and files cut short.
    std::vector<uint8_t> bytes = readBytes(ipath);
    bytes[20] = 31; // 287 frames
    bytes[21] = 1;
    writeBytes(ipath, bytes);
    EXPECT_FALSE(impostorCacheFile(ipath, key, read, false));
    bytes = readBytes(lpath);
    bytes[36] = 1; // the last header word is not 0
    writeBytes(lpath, bytes);
    EXPECT_FALSE(lightingCacheFile(lpath, key, lread, false));
    EXPECT_EQ(lread.models, 0u);
    bytes[36] = 0;
    bytes.pop_back();
    writeBytes(lpath, bytes);
    EXPECT_FALSE(lightingCacheFile(lpath, key, lread, false));

    // A record that is not whole is never written.
    const fs::path none = temp.root() / "none.cache";
    impostors.normalTexels.pop_back();
    EXPECT_FALSE(impostorCacheFile(none, key, impostors, true));
    lighting.models = 8;
    EXPECT_FALSE(lightingCacheFile(none, key, lighting, true));
    EXPECT_FALSE(fs::exists(none));
}

TEST(TreeCachesTest, TwoWritersOfOneCacheLeaveOneSoundFileAndNoTemporaries)
{
    test::TempFolder temp;
    const uint64_t key = 77;
    const fs::path path = temp.root() / "cache" / "deeper" / lightingCacheName(key);
    TreeLighting first = patternLighting(), second = patternLighting();
    bool ok[2] = {false, false};
    std::thread a([&] { ok[0] = writeThroughTemp(path, key, first, lightingCacheFile); });
    std::thread b([&] { ok[1] = writeThroughTemp(path, key, second, lightingCacheFile); });
    a.join();
    b.join();
    EXPECT_TRUE(ok[0]);
    EXPECT_TRUE(ok[1]);
    TreeLighting read;
    EXPECT_TRUE(lightingCacheFile(path, key, read, false));
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        ++files;
        EXPECT_EQ(entry.path().filename(), path.filename());
    }
    EXPECT_EQ(files, 1u);

    // A folder that cannot be made: nothing is written.
    writeBytes(temp.root() / "file", {1});
    EXPECT_FALSE(writeThroughTemp(temp.root() / "file" / "x.cache", key, first, lightingCacheFile));
}

// A hand-made model of two leaf triangles sharing an edge, and a wood triangle behind.
TreeAssets twoTriangles(bool wood)
{
    TreeAssets a;
    a.models = 9;
    a.modelVertices[0] = 7;
    const float r = kTreeSpecies[0].crownRadius;
    // Corners at (R x, y - 0.5, R z): a unit square in the plane z = 0.5, split on its diagonal.
    const float corners[7][3] = {{-1 / r, 0, 0.5f / r}, {1 / r, 0, 0.5f / r},  {1 / r, 1, 0.5f / r},
                                 {-1 / r, 1, 0.5f / r}, {-1 / r, 0, 0.9f / r}, {1 / r, 0, 0.9f / r},
                                 {0, 1, 0.9f / r}};
    for (int i = 0; i < 7; ++i) {
        TreeVertex v{};
        std::copy(corners[i], corners[i] + 3, v.position);
        v.leaf = i < 4 ? 1.0f : 0.0f;
        a.vertices.push_back(v);
    }
    a.levelIndices[0] = {0, 1, 2, 0, 2, 3};
    if (wood)
        a.levelIndices[0].insert(a.levelIndices[0].end(), {4, 5, 6});
    a.vertices.resize(9 * 7);
    return a;
}

TEST(TreeRayMeshTest, LeavesAttenuateOnceOnTheirSharedEdgeAndWoodStopsTheLight)
{
    const std::vector<uint32_t> opaque(16, 0xFF000000u); // full coverage: a leaf lets through 0.22
    TreeRayMesh mesh;
    const TreeAssets leaves = twoTriangles(false);
    mesh.build(leaves, 0, opaque, 4);
    ASSERT_EQ(mesh.triangles().size(), 2u);
    EXPECT_NEAR(mesh.transmittance({0.3f, -0.2f, 0}, {0, 0, 1}), 0.22f, 1e-6);
    // Exactly through the diagonal both triangles share: counted once.
    EXPECT_NEAR(mesh.transmittance({0, 0, 0}, {0, 0, 1}), 0.22f, 1e-6);
    // Too near or too far.
    EXPECT_EQ(mesh.transmittance({0, 0, 0.497f}, {0, 0, 1}), 1.0f);
    EXPECT_EQ(mesh.transmittance({0, 0, -1.4f}, {0, 0, 1}), 1.0f);
    EXPECT_EQ(mesh.transmittance({0.3f, -0.2f, 0}, {0, 0, -1}), 1.0f);

    const TreeAssets wood = twoTriangles(true);
    mesh.build(wood, 0, opaque, 4);
    EXPECT_EQ(mesh.transmittance({0, -0.4f, 0}, {0, 0, 1}), 0.0f);
    // A leaf picture with little coverage lets more through.
    const std::vector<uint32_t> faint(16, 0x50000000u); // alpha 0.31
    mesh.build(leaves, 0, faint, 4);
    EXPECT_NEAR(mesh.transmittance({0.3f, -0.2f, 0}, {0, 0, 1}), 1 - 0.78f * ((80 / 255.0f) - 0.24f) / 0.4f, 1e-5);
}

TEST(TreeRayMeshTest, TheHierarchyHoldsEveryTriangleOnceInLeavesOfAtMostEight)
{
    TreeRayMesh mesh;
    std::vector<uint32_t> branches;
    makeDefaultBranches(1024, branches);
    mesh.build(models(), 4, branches, 1024);
    ASSERT_GT(mesh.triangles().size(), 4000u);
    std::vector<int> seen(mesh.triangles().size());
    for (const TreeRayMesh::Node& node : mesh.nodes()) {
        EXPECT_LE(node.count, 8u);
        for (uint32_t k = node.first; k < node.first + node.count; ++k) {
            const TreeRayMesh::Triangle& t = mesh.triangles()[mesh.order()[k]];
            ++seen[mesh.order()[k]];
            EXPECT_TRUE(t.low.x >= node.low.x && t.high.y <= node.high.y);
        }
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
    // Straight up the trunk meets wood; far outside the crown nothing.
    EXPECT_EQ(mesh.transmittance({-0.5f, -0.45f, 0}, {1, 0, 0}), 0.0f);
    EXPECT_EQ(mesh.transmittance({0.9f, 0.45f, 0.9f}, {1, 0, 0}), 1.0f);
}

TEST(TreeImpostorsTest, EveryFrameShowsItsTreeWithWoodLeavesAndAnUpwardBackground)
{
    std::vector<uint32_t> branches;
    makeDefaultBranches(1024, branches);
    TreeImpostors impostors;
    bakeImpostors(models(), branches, 1024, impostors, kImpostorSide);
    ASSERT_EQ(impostors.frames, 288u);
    ASSERT_EQ(impostors.colourTexels.size(), kImpostorWords);
    const size_t frame = 128 * 128;
    size_t wood = 0;
    for (size_t f = 0; f < 288; f += 37) {
        SCOPED_TRACE(f);
        size_t covered = 0;
        for (size_t i = 0; i < frame; ++i) {
            const uint32_t c = impostors.colourTexels[f * frame + i];
            covered += (c >> 24) != 0;
            wood += (c >> 24) != 0 && ((c >> 8) & 0xFF) == 0xFF;
            EXPECT_EQ(c & 0xFF, 0u);
        }
        EXPECT_GT(covered, 150u);
        EXPECT_EQ(impostors.normalTexels[f * frame], 0x807FFF7Fu) << "a corner is left uncovered";
    }
    EXPECT_GT(wood, 0u);
}

// The views are shaded as the full model's programs shade it: a leaf card's grey is its
// picture's times its shade, the wood's its grey times four fifths and a fifth of its shade.
TEST(TreeImpostorsTest, AViewShadesItsLeavesByTheirShadeAndItsWoodByAFifthOfIt)
{
    struct Case {
        float leaf, shade;
        uint32_t grey, wood;
    };
    // The wood is seen in a grey of one half.
    const Case cases[] = {{1, 0.5f, 128, 0}, {1, 1, 255, 0}, {0, 0.5f, 115, 0xFF}};
    const std::vector<uint32_t> white(4 * 4, 0xFFFFFFFFu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf);
        SCOPED_TRACE(c.shade);
        // Every model one triangle across the view's middle, facing every bearing's eye alike.
        TreeAssets assets;
        assets.modelVertices[0] = 3;
        assets.levelIndices[0] = {0, 1, 2};
        for (uint32_t model = 0; model < kTreeModels; ++model)
            for (const auto& corner : {std::array<float, 2>{-0.5f, 0.1f}, {0.5f, 0.1f}, {0, 0.9f}})
                assets.vertices.push_back(
                    {{corner[0], corner[1], 0}, {0, 0, 1}, {0.5f, 0.5f}, c.leaf, c.shade, {}, 2, 0});
        TreeImpostors impostors;
        bakeImpostors(assets, white, 4, impostors, kImpostorSide);
        const uint32_t middle = impostors.colourTexels[(kImpostorSide / 2) * kImpostorSide + kImpostorSide / 2];
        EXPECT_EQ(middle >> 24, 0xFFu) << "covered";
        EXPECT_EQ((middle >> 8) & 0xFF, c.wood);
        EXPECT_NEAR(double((middle >> 16) & 0xFF), double(c.grey), 1.0);
    }
}

TEST(TreeLightingTest, EachDirectionSeesWhatItsFiveRaysLetThrough)
{
    const TreeAssets a = twoTriangles(true);
    const std::vector<uint32_t> opaque(16, 0xFF000000u);
    TreeLighting lighting;
    a.bakeLighting(opaque, 4, lighting);
    ASSERT_EQ(lighting.models, 9u);
    ASSERT_EQ(lighting.planeA.size(), kLightWords);
    // The sample nearest the model's centre: every ray towards +z meets the leaves and then
    // the wood behind them; nothing lies the other ways.
    const size_t word = (size_t(0) * 32 + 15) * 1536 + 23 * 32 + 15;
    EXPECT_EQ(lighting.planeA[word], 0xFFFFFFFFu);
    EXPECT_EQ(lighting.planeB[word] & 0xFF, 0u);
    EXPECT_EQ((lighting.planeB[word] >> 8) & 0xFF, 0xFFu);
    EXPECT_EQ((lighting.planeB[word] >> 16) & 0xFF, uint32_t(5.0f / 6.0f * 255 + 0.5f)) << "the mean of six";
    EXPECT_EQ(lighting.planeB[word] >> 24, uint32_t(0.875f * 255 + 0.5f))
        << "the sky: the sides by an eighth, up by a half";
    // A model with no triangles sees everything.
    const size_t empty = (size_t(5) * 32 + 15) * 1536 + 23 * 32 + 15;
    EXPECT_EQ(lighting.planeA[empty], 0xFFFFFFFFu);
    EXPECT_EQ(lighting.planeB[empty], 0xFFFFFFFFu);
}

// Gives a lighting cache for the assets' key, so that a test bakes only the impostors.
void placeLighting(const fs::path& folder, uint64_t key)
{
    TreeLighting lighting = patternLighting();
    fs::create_directories(folder);
    ASSERT_TRUE(lightingCacheFile(folder / lightingCacheName(key), key, lighting, true));
}

TEST(TreeAssetsTest, BakedOnceThenReadFromTheCacheAndBakedAgainWhenDamaged)
{
    test::TempFolder temp;
    const fs::path cache = temp.root() / "cache";
    const uint64_t key = models().cacheKey([] {
        std::vector<uint32_t> b;
        makeDefaultBranches(1024, b);
        return b;
    }());
    placeLighting(cache, key);

    const TreeAssets first = makeTreeAssets(cache, {temp.root() / "assets"}, false);
    EXPECT_EQ(first.key, key);
    EXPECT_EQ(first.status, "impostors baked, lighting loaded");
    EXPECT_TRUE(first.impostorsBaked);
    EXPECT_FALSE(first.lightingBaked);
    EXPECT_TRUE(first.branchesPath.empty());
    EXPECT_EQ(first.barkTexels, std::vector<uint32_t>(512 * 512, 0xFF686058u));
    const fs::path impostors = cache / impostorCacheName(key);
    ASSERT_TRUE(fs::exists(impostors));

    const TreeAssets second = makeTreeAssets(cache, {temp.root() / "assets"}, false);
    EXPECT_EQ(second.status, "impostors loaded, lighting loaded");
    EXPECT_EQ(second.impostors.colourTexels, first.impostors.colourTexels);

    fs::resize_file(impostors, 1000);
    const TreeAssets third = makeTreeAssets(cache, {temp.root() / "assets"}, false);
    EXPECT_EQ(third.status, "impostors baked, lighting loaded");
    EXPECT_EQ(fs::file_size(impostors), 37748760u);

    // Another picture of branches is another key: its caches get names of their own.
    fs::create_directories(temp.root() / "assets");
    writeBytes(temp.root() / "assets" / "forest_branches.rgba", std::vector<uint8_t>(size_t(1024) * 1024 * 4, 0xFF));
    const fs::path moved = temp.root() / "assets" / "forest-light.cache";
    TreeAssets probe;
    buildTreeModels(probe);
    const uint64_t otherKey = probe.cacheKey(std::vector<uint32_t>(1024 * 1024, 0xFFFFFFFFu));
    TreeLighting lighting = patternLighting();
    ASSERT_TRUE(lightingCacheFile(moved, otherKey, lighting, true)); // found as a fallback beside the assets
    const TreeAssets other = makeTreeAssets(cache, {temp.root() / "assets"}, false);
    EXPECT_EQ(other.key, otherKey);
    EXPECT_EQ(other.branchesPath, (temp.root() / "assets" / "forest_branches.rgba").string());
    EXPECT_EQ(other.status, "impostors baked, lighting loaded");
    EXPECT_TRUE(fs::exists(cache / impostorCacheName(otherKey)));
    EXPECT_TRUE(fs::exists(impostors));
}

} // namespace
} // namespace qv
