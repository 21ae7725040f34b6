#include "world/stage_build/city_build.h"

#include "base/fnv64.h"
#include "render/pass_prep/city_upload.h"
#include "world/city/plan/city_set.h"
#include "world/city/structures/city_struct_result.h"
#include "world/ground/build_step.h"
#include "world/ground/terrain_build_steps.h"
#include "world/stage_build/city_ground_fixture.h"
#include "world/stage_build/city_ground_step.h"
#include "world/terrain/ground_folder.h"
#include "world/terrain/terrain_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace qv {
namespace {

uint64_t digestOf(const void* data, size_t size)
{
    Fnv64 h;
    h.bytes(static_cast<const uint8_t*>(data), size);
    return h.value;
}

const CityUpload::Buffer* bufferAt(const CityUpload& upload, uint32_t slot)
{
    for (const auto& b : upload.buffers)
        if (b.slot == slot)
            return &b;
    return nullptr;
}

TEST(CityBuildDriver, AGroundFolderBuiltEndToEndIntoItsCity)
{
    test::CityFolder folder;
    ASSERT_TRUE(folder.ready);
    const GroundBuild one = test::buildWithCity(folder.root, 1);
    ASSERT_TRUE(one.ground) << one.error;
    ASSERT_TRUE(one.city) << one.cityNote;
    EXPECT_TRUE(one.cityNote.empty()) << one.cityNote;
    const CitySet& city = *one.city;
    EXPECT_TRUE(city.loaded && city.built);
    EXPECT_TRUE(one.design.designed) << one.design.error;

    const CityStructResult& s = one.structures;
    EXPECT_TRUE(s.built);
    const uint32_t triangles = s.mesh.triangleCount();
    // What each step built and counted, pinned for this folder.
    EXPECT_EQ(triangles, 33262u);
    EXPECT_EQ(s.stadiums, (CityStadiumStats{3, 2, 2, 22858, 2422, 208}));
    EXPECT_EQ(s.suspensionBridges, 1u);
    EXPECT_EQ(s.towersBuilt, 2u);
    EXPECT_EQ(s.hangers, 42u);
    EXPECT_EQ(s.saddles + s.hangersLeftOut + s.deckFacesDropped, 0u);
    EXPECT_FLOAT_EQ(s.mainSpan, 450);
    EXPECT_EQ(s.boxesDropped, 3u);
    EXPECT_EQ(s.designedLines, 4u);
    EXPECT_FLOAT_EQ(s.designedKm, 5.12f);
    EXPECT_EQ(s.motorway.roadTriangles, 24036u);
    EXPECT_EQ(s.motorway.slipRoadTriangles, 800u);
    EXPECT_EQ(s.motorway.streetBridgeTriangles, 7362u);
    // The motorway runs on the meadow by the sea: the nodes by its corridor lie on the sea's
    // texels, which are not levelled, and the meadow's texels under it are marked urban. The
    // title's deck stands on no water, so no water is given back under it.
    EXPECT_EQ(s.nodesLevelled, 0u);
    EXPECT_EQ(s.nodesKeptUnder, 435u);
    EXPECT_EQ((std::vector<uint32_t>{s.facesDropped, s.texelsUnder, s.waterTexels, s.vehiclesTakenUp}),
              (std::vector<uint32_t>{0, 304, 0, 0}));
    EXPECT_EQ(one.design.stats.setPieceFacesDropped + one.design.stats.setPieceNodesLevelled, 0u);
    EXPECT_EQ(s.chunks.size(), 5u);
    EXPECT_EQ(s.designedSlipRoads, uint32_t(one.design.slipRoads.size()));
    EXPECT_EQ(s.interchanges, one.design.interchangeCount);
    EXPECT_EQ(s.designedStreetBridges, uint32_t(one.design.streetBridges.size()));
    EXPECT_GT(s.seconds, 0);
    const CityMotorwayStats& m = s.motorway;
    EXPECT_EQ((std::vector<uint32_t>{m.lines, m.piers, m.wallOpenings, m.streetBridges, m.streetBridgePiers,
                                     m.risingSideStreets, m.slipRoads, m.pylons, m.portals}),
              (std::vector<uint32_t>{4, 4, 12, 12, 0, 15, 4, 0, 0}));
    EXPECT_FLOAT_EQ(m.km, 5.12f);
    EXPECT_FLOAT_EQ(m.kmRaised, 0) << "over the meadow, not the sea";
    EXPECT_EQ(m.kmTunnel, 0);
    EXPECT_EQ(s.trench.size(), 2u) << "no cut: two zero elements";
    EXPECT_EQ(s.interchanges, 1u);
    // The triangle sums: the motorway's three steps before the suspension bridges, and the
    // chunks holding every triangle once.
    EXPECT_EQ(s.motorway.triangles, triangles);
    EXPECT_LE(s.motorway.roadTriangles + s.motorway.slipRoadTriangles + s.motorway.streetBridgeTriangles, triangles);
    EXPECT_GE(s.motorway.roadTriangles, s.stadiums.triangles);
    uint64_t chunked = 0;
    for (const StructChunk& c : s.chunks)
        chunked += c.vertexCount;
    EXPECT_EQ(chunked, uint64_t(triangles) * 3);

    CityUpload upload;
    LoadedGround loaded;
    loaded.city = &city;
    loaded.cellKinds = one.ground->cellKinds;
    loaded.roadNet = &one.design.roadNet;
    loaded.structures = &s;
    loaded.meadow = &one.meadow;
    uploadCity(loaded, upload);
    ASSERT_FALSE(upload.textures.empty());
    const CityUpload::Buffer* cellKinds = bufferAt(upload, 13);
    ASSERT_NE(cellKinds, nullptr);
    EXPECT_EQ(upload.textures[0].width, 80u);
    EXPECT_EQ(upload.textures[0].height, 80u);
    EXPECT_EQ(digestOf(upload.raster.data(), upload.raster.size()), 0xbfedcd6a96954d05ull);
    EXPECT_EQ(cellKinds->bytes.size(), 192u);
    EXPECT_EQ(digestOf(cellKinds->bytes.data(), cellKinds->bytes.size()), 0x64f6bb697131d143ull);

    // The same ground at many threads.
    const GroundBuild many = test::buildWithCity(folder.root, 8);
    ASSERT_TRUE(many.city);
    EXPECT_TRUE(*many.city == city);
    EXPECT_EQ(many.structures.mesh.vertices, s.mesh.vertices);
    EXPECT_EQ(many.structures.chunks, s.chunks);
    EXPECT_EQ(many.structures.trench, s.trench);
    EXPECT_EQ(many.structures.motorway, s.motorway);
    EXPECT_EQ(many.structures.stadiums, s.stadiums);
    EXPECT_EQ(many.design.roadNet, one.design.roadNet);
    EXPECT_EQ(many.ground->heights, one.ground->heights);
    EXPECT_EQ(many.ground->cover, one.ground->cover);
    EXPECT_EQ(many.ground->buildingVertices, one.ground->buildingVertices);
    EXPECT_EQ(many.meadow.urban, one.meadow.urban);
}

// Sets the cancel flag at one of the city build's checks.
class CancellingSteps : public DesignerSteps {
public:
    CancellingSteps(std::atomic<bool>& cancel, uint32_t at) : cancel_(cancel), at_(at) { threads = 2; }
    void checkpoint(uint32_t check) override
    {
        if (check == at_)
            cancel_.store(true);
    }

private:
    std::atomic<bool>& cancel_;
    uint32_t at_;
};

TEST(CityBuildDriver, CancelAtEachCheckLeavesNoCity)
{
    test::CityFolder folder;
    ASSERT_TRUE(folder.ready);
    for (uint32_t check = 1; check <= 4; ++check) {
        TerrainSet terrain;
        std::string reason;
        ASSERT_TRUE(readTerrainTxt(terrain, folder.root, &reason)) << reason;
        GroundBuild build;
        GroundBuildParams params;
        params.folder = folder.root;
        params.heightsPerCell = params.texelsPerCell = 8;
        terrainBuildSteps(build, params, nullptr, std::make_unique<TerrainSet>(terrain), nullptr);
        ASSERT_TRUE(build.ground);
        auto held = std::make_unique<CitySet>();
        const CitySet* before = held.get();
        std::atomic<bool> cancel{false};
        CancellingSteps steps(cancel, check);
        std::string error = "untouched";
        CityDesignResult design;
        CityStructResult structures;
        buildCity(folder.root, *build.set, *build.ground, build.border, true, nullptr, held, build.meadow, design,
                  structures, error, false, 1, &cancel, steps);
        EXPECT_EQ(held.get(), before) << "check " << check << ": the held set stays";
        EXPECT_EQ(error, "untouched");
        EXPECT_FALSE(structures.built);
        EXPECT_TRUE(structures.mesh.vertices.empty());
        // What ran before the check stays: the design applied before the last check.
        EXPECT_EQ(design.designed, check == 4) << check;
    }

    // Through the ground build: the whole build is abandoned.
    std::atomic<bool> cancel{false};
    struct Stop : public GroundCityStep {
        std::atomic<bool>* flag;
        void run(GroundBuild&, const std::string&, const std::atomic<bool>*) const override { flag->store(true); }
    } stop;
    stop.flag = &cancel;
    GroundBuild build;
    GroundBuildParams params;
    params.folder = folder.root;
    params.heightsPerCell = params.texelsPerCell = 8;
    terrainBuildSteps(build, params, &cancel, nullptr, nullptr, &stop);
    EXPECT_EQ(build.error, "the build was abandoned");
    EXPECT_FALSE(build.ground);
    EXPECT_FALSE(build.city);
}

TEST(CityBuildDriver, ReadOnlyAndRefusedCities)
{
    test::CityFolder folder;
    ASSERT_TRUE(folder.ready);
    GroundBuildParams params;
    params.folder = folder.root;
    params.heightsPerCell = params.texelsPerCell = 8;
    CityGroundStep readOnly;
    GroundBuild build;
    terrainBuildSteps(build, params, nullptr, nullptr, nullptr, &readOnly);
    ASSERT_TRUE(build.city);
    EXPECT_TRUE(build.city->loaded);
    EXPECT_FALSE(build.city->built);
    EXPECT_FALSE(build.design.designed);
    EXPECT_FALSE(build.structures.built);
    EXPECT_FALSE(build.meadow.hasEdgeField());

    // A second call replaces the set held; a city.txt without `end` leaves it as it was.
    DesignerSteps steps;
    const CitySet* first = build.city.get();
    std::string error;
    CityDesignResult design;
    CityStructResult structures;
    buildCity(folder.root, *build.set, *build.ground, build.border, false, nullptr, build.city, build.meadow, design,
              structures, error, false, 1, nullptr, steps);
    EXPECT_NE(build.city.get(), first);
    EXPECT_TRUE(error.empty());
    std::ofstream(folder.root + "/city.txt", std::ios::binary) << "version 1\nkind 1 cells 1 base 0\n";
    const CitySet* second = build.city.get();
    buildCity(folder.root, *build.set, *build.ground, build.border, true, nullptr, build.city, build.meadow, design,
              structures, error, false, 1, nullptr, steps);
    EXPECT_EQ(build.city.get(), second);
    EXPECT_NE(error.find("no `end`"), std::string::npos) << error;
}

} // namespace
} // namespace qv
