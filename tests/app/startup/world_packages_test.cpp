#include "app/startup/world_packages.h"

#include "app/startup/model_package_files.h"
#include "model/memory_package.h"
#include "model/model_asset.h"
#include "model/package_fixture.h"
#include "temp_folder.h"
#include "world/stage/archive_cache.h"
#include "world/stage/package_folder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Two nodes: "base" at rest, and "wheel" moved 10 along x, under it; a third node drawn only
// at a coarser level.
ModelAsset twoNodes()
{
    ModelAsset model;
    const std::array<double, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    model.nodes.resize(3);
    model.nodes[0].name = "base";
    model.nodes[0].local = identity;
    model.nodes[1].name = "wheel";
    model.nodes[1].parent = 0;
    model.nodes[1].local = identity;
    model.nodes[1].local[12] = 10;
    model.nodes[2].name = "coarse";
    model.nodes[2].local = identity;
    model.nodes[2].effectiveLevel = 1;
    for (float x : {0.0f, 1.0f, 0.0f, 2.0f}) {
        ModelAsset::Vertex v{};
        v.position[0] = x;
        v.position[2] = x == 0.0f ? 0.0f : 1.0f;
        model.vertices.push_back(v);
    }
    model.indices = {0, 1, 2, 3, 0, 1, 99, 0, 1, 2};
    ModelAsset::Piece base;
    base.node = 0;
    base.firstVertex = 0;
    base.vertexCount = 3;
    base.firstIndex = 0;
    base.indexCount = 3;
    ModelAsset::Piece wheel;
    wheel.node = 1;
    wheel.firstVertex = 3;
    wheel.vertexCount = 1;
    // Seven indices: two triangles and one left over; the second reaches past the vertices.
    wheel.firstIndex = 3;
    wheel.indexCount = 7;
    ModelAsset::Piece coarse = base;
    coarse.node = 2;
    model.pieces = {base, wheel, coarse};
    return model;
}

TEST(WorldPackagesTest, TheModelsGeometryPlacedByItsNodes)
{
    const ModelAsset model = twoNodes();
    const BodyMesh mesh = bodyMeshOf(model);
    ASSERT_EQ(mesh.nodes.size(), 3u);
    EXPECT_EQ(mesh.nodes[0].vertices, (std::vector<Vector3>{{0, 0, 0}, {1, 0, 1}, {0, 0, 0}}));
    EXPECT_EQ(mesh.nodes[1].name, "wheel");
    EXPECT_EQ(mesh.nodes[1].vertices, (std::vector<Vector3>{{12, 0, 1}}));
    EXPECT_TRUE(mesh.nodes[2].vertices.empty()) << "drawn only at a coarser level";

    const std::vector<std::array<Vector3, 3>> triangles = groundTrianglesOf(model);
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_EQ(triangles[0][1], (Vector3{1, 0, 1}));
    EXPECT_EQ(triangles[1][0], (Vector3{12, 0, 1})) << "the wheel's vertex, moved with its node";
    EXPECT_EQ(triangles[1][1], (Vector3{10, 0, 0})) << "vertex 0 placed by the wheel's node";
}

// A package that loads and one that is missing: the loaded one is handed to the renderers
// once, as the same drawable its view gives; the missing one never.
TEST(WorldPackagesTest, EveryPackageThatLoadedIsTakenOnce)
{
    auto plane = std::make_shared<test::MemoryPackage>("plane");
    plane->files = test::packageFiles(test::pngHeader(2, 2), test::pngHeader(4, 4), test::pngHeader(2, 2));
    PackageServices services;
    services.resolve = [plane](const std::string& name, PackageResolution& out) {
        out = PackageResolution();
        out.missing = name != "plane";
        out.reason = "no folder " + name;
        out.source = out.missing ? nullptr : plane;
        return !out.missing;
    };
    services.decodePng = test::decodeIndices;
    HostWorldPackages packages(services);
    EXPECT_TRUE(packages.takeFinished().empty());
    const std::shared_ptr<WorldPackage> loaded = packages.request("plane");
    const std::shared_ptr<WorldPackage> missing = packages.requestQueued("nowhere");
    ASSERT_EQ(loaded->wait(20'000'000'000), 1) << loaded->reason();
    ASSERT_EQ(missing->wait(20'000'000'000), -1);
    const std::vector<std::shared_ptr<const ModelPackage>> taken = packages.takeFinished();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], loaded->drawable());
    EXPECT_TRUE(packages.takeFinished().empty()) << "taken once";
}

TEST(WorldPackagesTest, APackagesLampsAndTheFolderTheirTablesAreReadFrom)
{
    HostWorldPackages packages(modelPackageServices());
    ModelPackages::Package package;
    package.asset = std::make_shared<ModelAsset>();
    AircraftDescription::Lamp lamp;
    lamp.name = "head";
    lamp.node = "nose";
    lamp.table = "lamps/head.txt";
    lamp.control = "light_head";
    lamp.position[1] = 0.5f;
    lamp.size[0] = 0.2f;
    lamp.size[1] = 0.1f;
    lamp.colour[2] = 0.25f;
    lamp.reach = 30.0f;
    lamp.inputs = {0.0f, 1.0f};
    lamp.candelas = {0.0f, 2000.0f};
    package.description.lamps = {lamp};
    const std::vector<PackageLamp>& lamps = packages.lampsOf(package);
    ASSERT_EQ(lamps.size(), 1u);
    const PackageLamp& l = lamps[0];
    EXPECT_EQ(l.name + " " + l.node + " " + l.table + " " + l.control, "head nose lamps/head.txt light_head");
    EXPECT_EQ(l.at, (std::array<float, 3>{0.0f, 0.5f, 0.0f}));
    EXPECT_EQ(l.width, 0.2f);
    EXPECT_EQ(l.height, 0.1f);
    EXPECT_EQ(l.colour, (std::array<float, 3>{1.0f, 1.0f, 0.25f}));
    EXPECT_EQ(l.reach, 30.0f);
    EXPECT_EQ(l.candelas, lamp.candelas);
    EXPECT_EQ(&packages.lampsOf(package), &lamps) << "made once";

    ModelAsset::StreakSet streak;
    streak.node = 1;
    streak.control = "light_tail";
    streak.steps = 6;
    streak.hasCue = true;
    streak.lag = 2;
    streak.records.resize(1);
    streak.records[0].fins[2][1] = 0.5f;
    ModelAsset::FlareSet flare;
    flare.node = 2;
    flare.rim = {1, 2, 3, 4, 5, 6};
    flare.points = {{0.0f, 1.0f, 0.0f}};
    package.asset->streakSets = {streak};
    package.asset->flareSets = {flare};
    package.asset->serial = 99;
    const auto& [streaks, flares] = packages.streaksOf(package);
    ASSERT_EQ(streaks.size(), 1u);
    EXPECT_EQ(streaks[0].node, 1);
    EXPECT_EQ(streaks[0].steps, 6);
    EXPECT_TRUE(streaks[0].hasCue);
    EXPECT_EQ(streaks[0].lag, 2);
    EXPECT_EQ(streaks[0].records[0].fins[2][1], 0.5f);
    ASSERT_EQ(flares.size(), 1u);
    EXPECT_EQ(flares[0].rim, flare.rim);
    EXPECT_EQ(flares[0].points, flare.points);

    test::TempFolder folder("lamp_package");
    folder.write("kart/aircraft.txt", "version 1\n");
    ArchiveCache archives;
    PackageResolution resolved;
    ASSERT_TRUE(resolveModelPackage(folder.path("kart"), archives, resolved));
    const PackageFolder* from = packageFolderOf(resolved.source.get());
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->base, folder.path("kart"));
    EXPECT_EQ(packageFolderOf(nullptr), nullptr);
}

TEST(WorldPackagesTest, ABodysTexelsAsThePaintSamplesThem)
{
    const std::vector<PaintArea> texels = {
        {64, 256, 16, 480, 4, 1, 2, 31, 30, 0},
        {128, 0, 0, 0, 15, 0, 0, 63, 63, 5}, // direct colour: no palette to sample
        {960, 256, 32, 481, 8, 0, 0, 255, 255, 7},
    };
    const std::vector<PaletteSample> samples = paletteSamples(texels);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].page, 64u | 256u << 16) << "the page's column low, its row high";
    EXPECT_EQ(samples[0].clutX, 16);
    EXPECT_EQ(samples[0].clutY, 480);
    EXPECT_EQ(samples[0].uMin, 1);
    EXPECT_EQ(samples[0].vMin, 2);
    EXPECT_EQ(samples[0].uMax, 31);
    EXPECT_EQ(samples[0].vMax, 30);
    EXPECT_EQ(samples[0].count, 1u) << "a count of 0 reads as 1";
    EXPECT_EQ(samples[1].page, 960u | 256u << 16);
    EXPECT_EQ(samples[1].depth, 8);
    EXPECT_EQ(samples[1].count, 7u);
}

} // namespace
} // namespace qv
