#include "world/ground/terrain_stage.h"

#include "world/city/plan/city_set.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace qv {
namespace {

using Row = std::array<float, 4>;

// A cascade that takes in boxes reaching into the square of half side r about (x, z).
ShadowCascade squareCascade(float x, float z, float r)
{
    ShadowCascade cascade;
    cascade.lightX[0] = 1 / r;
    cascade.lightX[3] = -x / r;
    cascade.lightY[2] = 1 / r;
    cascade.lightY[3] = -z / r;
    cascade.enabled = 1;
    return cascade;
}

CityKind cityKind(uint32_t buildings, uint32_t cars, float base, float top, float reach, uint32_t firstCar = 0)
{
    CityKind kind;
    kind.buildingCount = buildings;
    kind.vehicleCount = cars;
    kind.firstVehicle = firstCar;
    kind.base = base;
    kind.top = top;
    kind.reach = reach;
    return kind;
}

// A stage whose ground carries a built and ready city, seen from a camera at the origin
// looking along +z.
class CityFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        options_.terrainCity = true;
        options_.terrainShow = 2;
        stage_.options = &options_;
        stage_.cityAllowed = true;
        stage_.cityReady = true;
        stage_.set = std::make_unique<TerrainSet>();
        stage_.city = std::make_unique<CitySet>();
        stage_.city->built = true;
        stage_.city->units = 0.5f;
    }

    TerrainSet& set() { return *stage_.set; }
    CitySet& city() { return *stage_.city; }

    RendererOptions options_;
    TerrainStage stage_{TerrainStageTasks{}};
};

TEST_F(CityFrameTest, TheBlockOfAKnownCity)
{
    CitySet& c = city();
    c.parapet_m = 1.25f;
    c.cell = 96;
    c.ground_res = 128;
    c.rasterCount = 10;
    for (uint32_t i = 0; i < 9; ++i) {
        CityStyle style;
        style.arch = uint8_t(i % 8);
        style.storeyHeight = 3 + float(i);
        style.lo0 = 1 + float(i);
        style.hi0 = 2 + float(i);
        style.lo1 = 4 + float(i);
        style.hi1 = 8 + float(i);
        c.styles.push_back(style);
    }
    c.kinds = {cityKind(1, 0, 0, 0, 0), cityKind(0, 1, 0, 0, 0), cityKind(0, 0, 0, 0, 0)};
    stage_.sunRaw[0] = 0.25f;
    stage_.sunRaw[1] = -0.5f;
    stage_.sunRaw[2] = 0.75f;
    stage_.meadow.originX = -100;
    stage_.meadow.originZ = 300;
    stage_.meadow.zoneTexelsPerUnit = 0.125f;
    stage_.meadow.colourTexelsPerUnit = 0.5f;
    stage_.meadow.zoneAcross = 64;
    stage_.meadow.zoneDown = 32;
    CityRoadNet& net = stage_.design.roadNet;
    net.minX = -512;
    net.minZ = 256;
    net.cell = 256;
    net.cols = 7;
    net.rows = 5;
    net.pieces.assign(3 * kRoadPieceValues, 0);
    stage_.design.designed = true;
    std::memset(&stage_.cityConstants, 0x5A, sizeof stage_.cityConstants);
    stage_.prepareCityFrame();

    CityConstants expected{};
    expected.cCtl = {1, 0.5f, 1.25f, 2};
    for (size_t i = 0; i < 8; ++i) {
        const float f = float(i);
        expected.cStyleA[i] = {3 + f, 1 + f, 2 + f, f};
        expected.cStyleB[i] = {4 + f, 8 + f, 0, 0};
    }
    expected.cMisc = {128, 3, 96, 4};
    expected.cSun = {0.25f, -0.5f, 0.75f, 0};
    expected.cMeadow[0] = {-100, 300, 0.125f, 0.5f};
    expected.cMeadow[1] = {64, 32, 0, 0};
    expected.cRoadNet[0] = {-512, 256, 256, 0};
    expected.cRoadNet[1] = {7, 5, 3, 1};
    EXPECT_EQ(std::memcmp(&stage_.cityConstants, &expected, sizeof expected), 0);
    EXPECT_EQ(stage_.cityConstants.cStyleA[7], (Row{10, 8, 9, 7}));

    // Slice columns: the least square at or above the slices, held by the widest row.
    struct Case {
        uint32_t res;
        uint32_t slices;
        float columns;
    };
    for (const Case& s : {Case{128, 10, 4}, Case{8192, 10, 2}, Case{128, 0, 1}, Case{128, 16, 4}, Case{128, 17, 5},
                          Case{0, 4, 2}, Case{20000, 50, 1}}) {
        c.ground_res = s.res;
        c.rasterCount = s.slices;
        stage_.prepareCityFrame();
        EXPECT_EQ(stage_.cityConstants.cMisc[3], s.columns) << s.res << " " << s.slices;
    }
    // A network that is off or holds no segment is not drawn.
    stage_.design.designed = false;
    stage_.prepareCityFrame();
    EXPECT_EQ(stage_.cityConstants.cRoadNet[1][3], 0);
}

TEST_F(CityFrameTest, ACityNotBuiltOrNotReadyGivesNothing)
{
    set().grid_width = set().grid_height = 1;
    set().cell = 100;
    set().map = {1};
    city().kindMap = {-1, 0};
    city().kinds = {cityKind(2, 2, 0, 10, 0)};
    stage_.camera.position[2] = -1000;
    stage_.meadow.colour = {1, 2, 3, 4};
    stage_.meadow.colourAcross = stage_.meadow.colourDown = 1;
    stage_.meadow.zoneAcross = 5;
    stage_.prepareCityFrame();
    ASSERT_EQ(stage_.cityGroups[kCityNear].records, 1u);
    for (bool built : {false, true}) {
        city().built = built;
        stage_.cityReady = !built;
        stage_.prepareCityFrame();
        const CityConstants zero{};
        EXPECT_EQ(std::memcmp(&stage_.cityConstants, &zero, sizeof zero), 0);
        EXPECT_TRUE(stage_.cityDraws.empty());
        for (const CityDrawGroup& g : stage_.cityGroups)
            EXPECT_EQ(g.records + g.instances + g.first, 0u);
    }
    // Meadows without a city: only their rows, marked.
    stage_.city.reset();
    stage_.cityReady = true;
    stage_.prepareCityFrame();
    EXPECT_EQ(stage_.cityConstants.cCtl, (Row{0, 0, 0, 0}));
    EXPECT_EQ(stage_.cityConstants.cMeadow[1], (Row{5, 0, 1, 0}));
    // Its colour's bytes let go once the device holds its picture: the rows stay.
    stage_.meadow.letGoOfColour();
    stage_.prepareCityFrame();
    EXPECT_EQ(stage_.cityConstants.cMeadow[1], (Row{5, 0, 1, 0}));
    // No colour baked: none.
    stage_.meadow.colourAcross = stage_.meadow.colourDown = 0;
    stage_.prepareCityFrame();
    EXPECT_EQ(stage_.cityConstants.cMeadow[1], (Row{0, 0, 0, 0}));
}

TEST_F(CityFrameTest, BandEdgesAndCarsOnly)
{
    // One cell of 1000 units at z 15000 to 16000, x -1000 to 0; the camera moves along z.
    set().grid_width = set().grid_height = 1;
    set().cell = 1000;
    set().origin_x = -1;
    set().origin_z = 15;
    set().map = {1};
    city().kindMap = {-1, 0};
    city().kinds = {cityKind(3, 0, 0, 10, 0)};
    options_.cityTrafficRange = 100; // 200000 units
    struct Case {
        float cameraZ;
        CityGroup group;
    };
    // Nearest depths 15000 (near), 15001, 65536 (middle) and 65537 (far).
    const Case cases[] = {{0, kCityNear}, {-1, kCityMiddle}, {-50536, kCityMiddle}, {-50537, kCityFar}};
    for (const Case& c : cases) {
        stage_.camera.position[2] = c.cameraZ;
        stage_.prepareCityFrame();
        EXPECT_EQ(stage_.cityGroups[c.group].records, 1u) << c.cameraZ;
        EXPECT_EQ(stage_.cityDraws.size(), 1u) << c.cameraZ;
    }
    // A kind with cars alone: a car record, no building record in any band or cascade.
    city().kinds = {cityKind(0, 4, 0, 10, 0, 17)};
    stage_.cascades[0] = squareCascade(-500, 15500, 2000);
    stage_.camera.position[2] = 0;
    stage_.prepareCityFrame();
    ASSERT_EQ(stage_.cityDraws.size(), 1u);
    EXPECT_EQ(stage_.cityGroups[kCityCars].records, 1u);
    EXPECT_EQ(stage_.cityGroups[kCityCars].instances, 4u);
    EXPECT_EQ(stage_.cityDraws[0].firstCar, 17);
    EXPECT_EQ(stage_.cityDraws[0].instances, 4);
    // Out of traffic reach: nothing at all.
    options_.cityTrafficRange = 1;
    stage_.prepareCityFrame();
    EXPECT_TRUE(stage_.cityDraws.empty());
}

// One cell (0 to 4000 each way) seen from 400 units over the ground, 2000 units south of it,
// looking north; a ridge 300 high stands across its east at z 2000. Each building and car is
// drawn in the form its pixels need: whole, short, or not at all, and why.
TEST_F(CityFrameTest, EachBuildingAndCarTakesTheFormItsPixelsNeed)
{
    set().grid_width = set().grid_height = 1;
    set().cell = 4000;
    set().map = {1};
    stage_.ground = std::make_unique<TerrainGround>();
    TerrainGround& ground = *stage_.ground;
    ground.heightsPerCell = 4;
    ground.heightsAcross = ground.heightsDown = 5;
    ground.heights.assign(25, 0);
    for (size_t column : {3, 4})
        ground.heights[2 * 5 + column] = 300;
    stage_.camera.position[0] = 2000;
    stage_.camera.position[1] = -400;
    stage_.camera.position[2] = -2000;
    options_.cityTrafficRange = 100;
    CitySet& c = city();
    c.kindMap = {-1, 0};
    const auto building = [](float x, float z, float half, float height) {
        CityBuilding b;
        b.x = x;
        b.z = z;
        b.halfWidth = b.halfDepth = half;
        b.height = height;
        return b;
    };
    const CityBuilding whole = building(0, -1000, 100, 200), small = building(-1000, 1000, 20, 40);
    c.buildings = {
        building(0, 0, 1, 1),         whole, small, small, building(0, 1900, 2, 4), building(-1900, -1900, 10, 10),
        building(1500, 1000, 20, 40), whole};
    const auto car = [](float x, float z) {
        CityVehicle v;
        v.x = x;
        v.z = z;
        v.dirX = 1;
        v.length = 20;
        v.speed = 1;
        return v;
    };
    // Lanes 1000 units before the eye (2.6 pixels a car), 4000 (0.65), 1000 and out of view.
    c.vehicles = {car(0, 0), car(0, -3000), car(0, 0), car(0, -3000), car(-3000, -1000)};
    c.kinds = {cityKind(7, 4, 0, 200, 3000, 1)};
    c.kinds[0].firstBuilding = 1;
    stage_.prepareCityFrame();

    const auto records = [&](CityGroup group) {
        std::vector<std::array<float, 3>> out;
        const CityDrawGroup& g = stage_.cityGroups[group];
        for (uint32_t r = 0; r < g.records; ++r) {
            const CityCellDraw& d = stage_.cityDraws[g.first + r];
            out.push_back({d.firstInstance, d.instances, d.firstCar});
        }
        return out;
    };
    using Records = std::vector<std::array<float, 3>>;
    EXPECT_EQ(records(kCityNear), (Records{{0, 1, 0}, {1, 1, 6}})) << "the whole buildings, each its own run";
    EXPECT_EQ(records(kCityMiddle), (Records{{0, 2, 1}})) << "the two small ones in one run, short";
    EXPECT_EQ(stage_.cityBuildingsLeft, (std::array<uint32_t, 3>{1, 1, 1}));
    EXPECT_EQ(records(kCityCars), (Records{{0, 1, 1}, {1, 1, 3}})) << "the kind's first car is 1";
    EXPECT_EQ(stage_.cityCarsLeft, (std::array<uint32_t, 3>{1, 1, 0}));
    // A cascade over the whole buildings' square casts them alone, the small ones beyond it
    // not, though their cell reaches into it.
    stage_.cascades[0] = squareCascade(2000, 1000, 300);
    stage_.prepareCityFrame();
    EXPECT_EQ(records(kCityCascade0), (Records{{0, 1, 0}, {1, 1, 6}}));
    // A map whose texels are far wider than it spans no texel's centre: it casts nothing.
    stage_.cascades[0].texel = 1e6f;
    stage_.prepareCityFrame();
    EXPECT_TRUE(records(kCityCascade0).empty());
    EXPECT_EQ(stage_.cascadeBuildingsUnspanned, (std::array<uint32_t, 3>{2, 0, 0}));
    stage_.cascades[0].texel = 0;

    // Without the ridge the building behind it is drawn, short, in a run of its own.
    std::fill(ground.heights.begin(), ground.heights.end(), 0);
    stage_.prepareCityFrame();
    EXPECT_EQ(stage_.cityBuildingsLeft, (std::array<uint32_t, 3>{1, 1, 0}));
    EXPECT_EQ(records(kCityMiddle), (Records{{0, 2, 1}, {2, 1, 5}}));
}

// A building large on the screen is drawn in its short form when its whole form would draw
// nothing more: the city's programs stand no parapet on a building with no height of its own
// whose style has an arch, nor on any when the city's parapet is 0, and the roof boxes only over
// 28 m. A house's style, a height of its own under a parapet, or a tower stays whole.
TEST_F(CityFrameTest, ABuildingWhoseWholeFormDrawsNothingMoreIsDrawnShort)
{
    set().grid_width = set().grid_height = 1;
    set().cell = 4000;
    set().map = {1};
    stage_.camera.position[0] = 2000;
    stage_.camera.position[1] = -400;
    stage_.camera.position[2] = -2000;
    CitySet& c = city();
    c.kindMap = {-1, 0};
    c.kinds = {cityKind(1, 0, 0, 200, 3000)};
    const auto style = [](uint8_t arch, float storeys) {
        CityStyle s;
        s.arch = arch;
        s.storeyHeight = 4;
        s.lo0 = s.hi0 = s.lo1 = s.hi1 = storeys;
        return s;
    };
    c.styles = {style(kArchHouse, 5), style(1, 5), style(kArchTower, 20)};
    struct Case {
        const char* what;
        float parapet, height;
        uint32_t style;
        bool whole;
    };
    const Case cases[] = {
        {"20 m of its own under a parapet", 1.1f, 40, 0, true},
        {"20 m of its own, the city's parapet 0", 0, 40, 0, false},
        {"30 m of its own, the city's parapet 0: its roof boxes", 0, 60, 0, true},
        {"a styled 20 m building with an arch", 1.1f, 0, 1, false},
        {"a styled 20 m house", 1.1f, 0, 0, true},
        {"a styled 80 m tower: its roof boxes", 1.1f, 0, 2, true},
        {"a style the City block does not pass", 1.1f, 0, uint32_t(kCityStyles), true},
    };
    for (const Case& k : cases) {
        c.parapet_m = k.parapet;
        CityBuilding b;
        b.z = -1000;
        b.halfWidth = b.halfDepth = 100;
        b.height = k.height;
        b.style = k.style;
        c.buildings = {b};
        stage_.prepareCityFrame();
        EXPECT_EQ(stage_.cityGroups[kCityNear].instances, k.whole ? 1u : 0u) << k.what;
        EXPECT_EQ(stage_.cityGroups[kCityMiddle].instances, k.whole ? 0u : 1u) << k.what;
    }
}

TEST_F(CityFrameTest, AGeneratedCityAgainstABruteForceBanding)
{
    std::mt19937 random(2718);
    set().grid_width = set().grid_height = 16;
    set().cell = 5000;
    set().origin_x = -8;
    set().origin_z = 0;
    CitySet& c = city();
    c.kinds = {cityKind(3, 0, 0, 800, 100), cityKind(0, 2, -50, 30, 0, 5),      cityKind(5, 4, 0, 3000, 400, 9),
               cityKind(0, 0, 0, 100, 0),   cityKind(1, 1, -400, 200, 3000, 2), cityKind(2, 0, 0, 500, 0)};
    c.kindMap = {-1, 0, 1, 2, 3, 4, 5}; // title kind 7 lies past it
    std::uniform_int_distribution<int> titleKind(0, 7), pick(0, 9);
    set().map.resize(256);
    for (uint16_t& word : set().map)
        word = uint16_t(titleKind(random) | 0x0600);
    c.cellKind.assign(256, -1);
    for (int32_t& k : c.cellKind)
        if (pick(random) == 0)
            k = int32_t(random() % 6);
    c.suburbHouses = {{3, 4, 2}, {40, 2, 0}, {5, 5, 99}};
    c.zoneWidth = c.zoneHeight = 16;
    c.zones.resize(256);
    for (uint8_t& z : c.zones)
        z = uint8_t(random());
    options_.cityTrafficRange = 10; // 20000 units
    stage_.camera.position[0] = 1000;
    stage_.camera.position[1] = -2000;
    stage_.camera.position[2] = -3000;
    stage_.cascades[0] = squareCascade(0, 10000, 6000);
    stage_.cascades[2] = squareCascade(-3000, 40000, 20000);
    stage_.prepareCityFrame();

    // The cells, as the map, the city's own kinds and its extra cells give them.
    struct Cell {
        int32_t column, row;
        uint32_t kind;
    };
    std::vector<Cell> cells;
    const auto carries = [&](int64_t k) {
        return k >= 0 && k < 6 && (c.kinds[size_t(k)].buildingCount + c.kinds[size_t(k)].vehicleCount) > 0;
    };
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t column = 0; column < 16; ++column) {
            const size_t at = size_t(row) * 16 + size_t(column);
            const uint32_t title = set().map[at] & 0x1FF;
            const int64_t k = c.cellKind[at] >= 0 ? c.cellKind[at] : title >= 1 && title < 7 ? c.kindMap[title] : -1;
            if (carries(k))
                cells.push_back({column, row, uint32_t(k)});
        }
    cells.push_back({3, 4, 2});
    cells.push_back({40, 2, 0});

    std::array<std::vector<CityCellDraw>, kCityGroups> expected;
    uint32_t culled = 0;
    const auto draw = [&](CityGroup group, const Cell& cell, bool cars) {
        const CityKind& kind = c.kinds[cell.kind];
        CityCellDraw d;
        d.centreX = (float(cell.column) - 8 + 0.5f) * 5000;
        d.centreZ = (float(cell.row) + 0.5f) * 5000;
        d.zone = cell.column < 16 ? float(c.zones[size_t(cell.row) * 16 + size_t(cell.column)]) / 255 : 0;
        d.cityKind = float(cell.kind);
        float before = 0;
        for (const CityCellDraw& e : expected[group])
            before += e.instances;
        d.firstInstance = before;
        d.instances = float(cars ? kind.vehicleCount : kind.buildingCount);
        d.base = kind.base;
        d.firstCar = cars ? float(kind.firstVehicle) : 0;
        if (d.instances > 0)
            expected[group].push_back(d);
    };
    const auto box = [&](const Cell& cell, float b[6]) {
        const CityKind& kind = c.kinds[cell.kind];
        const float cx = (float(cell.column) - 8 + 0.5f) * 5000, cz = (float(cell.row) + 0.5f) * 5000;
        const float r = 2500 + kind.reach;
        const float values[6] = {cx - r, cx + r, kind.base - kind.top, kind.base, cz - r, cz + r};
        std::copy(values, values + 6, b);
    };
    for (const Cell& cell : cells) {
        float b[6], nearest = 0;
        box(cell, b);
        if (stage_.boxOutsideView(b[0], b[1], b[2], b[3], b[4], b[5], &nearest)) {
            ++culled;
            continue;
        }
        if (nearest <= 20000)
            draw(kCityCars, cell, true);
        draw(nearest > 65536 ? kCityFar : nearest > 15000 ? kCityMiddle : kCityNear, cell, false);
    }
    for (size_t cascade : {0u, 2u})
        for (const Cell& cell : cells) {
            float b[6];
            box(cell, b);
            if (stage_.cascades[cascade].overlapsBox(b[0], b[1], b[2], b[3], b[4], b[5]))
                draw(CityGroup(kCityCascade0 + cascade), cell, false);
        }

    EXPECT_EQ(stage_.cityCellsCulled, culled);
    uint32_t first = 0;
    for (size_t g = 0; g < kCityGroups; ++g) {
        const CityDrawGroup& group = stage_.cityGroups[g];
        EXPECT_EQ(group.first, first) << g;
        ASSERT_EQ(group.records, expected[g].size()) << g;
        uint32_t instances = 0;
        for (size_t r = 0; r < expected[g].size(); ++r) {
            const CityCellDraw& got = stage_.cityDraws[group.first + r];
            EXPECT_EQ(std::memcmp(&got, &expected[g][r], sizeof got), 0) << g << " " << r;
            instances += uint32_t(got.instances);
        }
        EXPECT_EQ(group.instances, instances);
        first += group.records;
        if (g != 2) {
            EXPECT_GT(group.records, 0u) << g; // the generated city fills every enabled group
        }
    }
    EXPECT_EQ(stage_.cityDraws.size(), first);
    EXPECT_GT(culled, 0u);
}

// A chunk's run joins the run before it in each list it is put on; the picture's lists leave
// out a chunk covering less than a pixel, which a cascade still casts.
TEST_F(CityFrameTest, StructureRangesJoinWhereTheyMeet)
{
    const auto boxAt = [](uint32_t first, uint32_t count, float z, float half = 300) {
        StructChunk b;
        b.firstVertex = first;
        b.vertexCount = count;
        b.minX = -half;
        b.maxX = half;
        b.minY = -10;
        b.maxY = 0;
        b.minZ = z;
        b.maxZ = z + 20;
        return b;
    };
    stage_.cascades[1] = squareCascade(0, 70000, 100);
    struct Case {
        std::vector<StructChunk> boxes;
        std::vector<IndexRange> nearList, farList, cascadeList;
    };
    const Case cases[] = {
        {{boxAt(0, 30, 100), boxAt(30, 12, 200)}, {{0, 42}}, {}, {}},
        {{boxAt(0, 30, 70000), boxAt(30, 12, 200)}, {{30, 12}}, {{0, 30}}, {{0, 30}}},
        {{boxAt(0, 30, 65516), boxAt(30, 12, -500), boxAt(42, 8, 300)}, {{0, 30}, {42, 8}}, {}, {}},
        {{boxAt(5, 5, 69990), boxAt(10, 5, 70000), boxAt(20, 1, 70010)}, {}, {{5, 10}, {20, 1}}, {{5, 10}, {20, 1}}},
        {{boxAt(0, 30, 300), boxAt(30, 6, 30000, 1), boxAt(36, 6, 70000, 1), boxAt(42, 3, 70000)},
         {{0, 30}},
         {{42, 3}},
         {{36, 9}}},
    };
    for (const Case& c : cases) {
        stage_.cityStructures.chunks = c.boxes;
        stage_.prepareCityFrame();
        EXPECT_EQ(stage_.structureRanges[kStructuresNear], c.nearList);
        EXPECT_EQ(stage_.structureRanges[kStructuresFar], c.farList);
        EXPECT_EQ(stage_.structureRanges[kStructuresCascade0 + 1], c.cascadeList);
        EXPECT_TRUE(stage_.structureRanges[kStructuresCascade0].empty());
    }
    // With texels of a fifth of a unit (the map 1024 across, a centre at x 0.098), a chunk a
    // tenth of a unit wide between two texels' centres is left out of the cascade's list, and
    // counted; moved over the centre it is cast.
    stage_.cascades[1].texel = 200.0f / 1024;
    stage_.cityStructures.chunks = {boxAt(0, 6, 70000, 1), boxAt(6, 6, 70000, 0.05f), boxAt(12, 3, 70000, 0.05f)};
    stage_.cityStructures.chunks[2].minX += 0.1f;
    stage_.cityStructures.chunks[2].maxX += 0.1f;
    stage_.prepareCityFrame();
    EXPECT_EQ(stage_.structureRanges[kStructuresCascade0 + 1], (std::vector<IndexRange>{{0, 6}, {12, 3}}));
    EXPECT_EQ(stage_.cascadeChunksUnspanned, (std::array<uint32_t, 3>{0, 1, 0}));
}

} // namespace
} // namespace qv
