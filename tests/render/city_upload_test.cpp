// The city's upload lists: what a city, an absent city and a city without buildings give,
// the ground raster's packing, the kinds' and cells' values, the readiness rules and the
// index lists.
#include "render/city_upload.h"

#include "render/city_design/city_design_result.h"
#include "render/city_design/city_set.h"
#include "render/city_structures/city_struct_result.h"
#include "render/terrain/ground_meadow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

CitySet smallCity()
{
    CitySet city;
    city.loaded = true;
    city.ground_res = 2;
    city.kinds.resize(3);
    city.kinds[0].firstBuilding = 0;
    city.kinds[0].buildingCount = 1;
    city.kinds[0].base = -5;
    city.kinds[0].rasterSlice = 1;
    city.kinds[0].firstRoad = 2;
    city.kinds[0].roadCount = 3;
    city.kinds[1].firstBuilding = 1;
    city.kinds[1].rasterSlice = 4;
    city.kinds[1].noRaster = 1;
    city.kinds[1].landmark = 1;
    city.kinds[2] = city.kinds[0]; // the plan's copy of kind 0
    city.kinds[2].landmark = 0;
    CityBuilding building;
    building.x = 1;
    building.z = 2;
    building.halfWidth = 3;
    building.halfDepth = 4;
    building.style = 7;
    building.colour = {0.5f, 0.25f, 0.125f};
    building.height = 9;
    city.buildings = {building, building};
    return city;
}

std::array<float, 4> float4At(const CityUpload::Buffer& buffer, size_t i)
{
    std::array<float, 4> out{};
    std::memcpy(out.data(), buffer.bytes.data() + i * 16, 16);
    return out;
}

const CityUpload::Buffer* bufferIn(const CityUpload& upload, uint32_t slot)
{
    for (const CityUpload::Buffer& b : upload.buffers)
        if (b.slot == slot)
            return &b;
    return nullptr;
}

TEST(CityUploadTest, ACityGivesItsListsInOrderWithTheirMessages)
{
    CitySet city = smallCity();
    city.vehicles.resize(2);
    city.vehicles[1].x = 6;
    city.roads.resize(1);
    city.roads[0].x0 = 1;
    city.roads[0].width = 7;
    city.roads[0].deck = 1;
    city.roads[0].lanes = 2;
    CityDesignResult design;
    design.roadNet.pieces.assign(24, 1.0f);
    design.roadNet.cellRanges = {0, 2};
    CityStructResult structures;
    structures.mesh.vertices.assign(36, 2.0f);
    structures.trench.assign(2, {}); // two float4 are not uploaded
    GroundMeadow meadow;
    meadow.zoneAcross = meadow.zoneDown = 2;
    meadow.urban.assign(8, 3);
    meadow.colourAcross = 4;
    meadow.colourDown = 2;
    meadow.colour.assign(32, 9);
    meadow.mips = {std::vector<uint8_t>(8, 1), std::vector<uint8_t>(4, 2)};
    const std::vector<uint8_t> town(6, 5);
    LoadedGround ground;
    ground.city = &city;
    ground.design = &design;
    ground.structures = &structures;
    ground.meadow = &meadow;
    ground.town = {&town, 3, 2};
    CityUpload upload;
    uploadCity(ground, upload);

    std::vector<std::pair<uint32_t, std::string>> buffers;
    for (const CityUpload::Buffer& b : upload.buffers)
        buffers.emplace_back(b.slot, b.message);
    const std::vector<std::pair<uint32_t, std::string>> wanted = {
        {7, "the traffic's buffer was refused"},          {8, "the roads' buffer was refused"},
        {10, "the designed city's buffers were refused"}, {11, "the designed city's buffers were refused"},
        {12, "the designed city's buffers were refused"}, {13, "the designed city's buffers were refused"},
        {14, "the structures' buffer was refused"},       {0, "the city's buffers were refused"},
        {1, "the city's buffers were refused"},           {2, "the city's buffers were refused"}};
    EXPECT_EQ(buffers, wanted);
    EXPECT_EQ(bufferIn(upload, 7)->bytes.size(), 96u) << "three float4 a vehicle";
    EXPECT_EQ(float4At(*bufferIn(upload, 7), 3)[0], 6.0f);
    EXPECT_EQ(float4At(*bufferIn(upload, 8), 1), (std::array<float, 4>{7, 1, 2, 3.3f}));
    EXPECT_EQ(bufferIn(upload, 11)->stride, 8u);
    EXPECT_EQ(bufferIn(upload, 11)->bytes.size(), 8u);
    EXPECT_EQ(bufferIn(upload, 12)->bytes, std::vector<uint8_t>(4, 0)) << "an empty list gives one zero element";
    EXPECT_EQ(upload.structureVertices, 3u);
    EXPECT_EQ(float4At(*bufferIn(upload, 0), 1), (std::array<float, 4>{1, 0, 0, 7}));
    EXPECT_EQ(float4At(*bufferIn(upload, 0), 2), (std::array<float, 4>{0.5f, 0.25f, 0.125f, 9}));
    EXPECT_EQ(bufferIn(upload, 0)->bytes.size(), 96u);

    std::vector<std::pair<uint32_t, std::string>> textures;
    for (const CityUpload::Texture& t : upload.textures)
        textures.emplace_back(t.slot, t.message);
    const std::vector<std::pair<uint32_t, std::string>> wantedTextures = {
        {4, "the city's ground raster was refused (2 x 2)"},
        {5, "the town's buffer was refused"},
        {9, "the city edge's field was refused"},
        {6, "the meadow was refused"}};
    EXPECT_EQ(textures, wantedTextures);
    const CityUpload::Texture& picture = upload.textures[3];
    EXPECT_EQ(picture.levels.size(), 3u);
    EXPECT_EQ(picture.rowPitches, (std::vector<uint32_t>{16, 8, 4}));
    EXPECT_EQ(upload.textures[2].texelSize, 2);
    EXPECT_EQ(upload.textures[1].rowPitches, std::vector<uint32_t>{3});

    structures.trench.assign(3, {});
    uploadCity(ground, upload);
    EXPECT_NE(bufferIn(upload, 15), nullptr) << "three float4 of cuts are";
}

TEST(CityUploadTest, AnAbsentCityGivesOnlyTheGroundsFieldsAndOneWithoutBuildingsNothing)
{
    GroundMeadow meadow;
    meadow.colourAcross = meadow.colourDown = 1;
    meadow.colour.assign(4, 1);
    meadow.zoneAcross = meadow.zoneDown = 1;
    meadow.urban.assign(2, 1);
    LoadedGround ground;
    ground.meadow = &meadow;
    CityUpload upload;
    uploadCity(ground, upload);
    EXPECT_TRUE(upload.buffers.empty());
    ASSERT_EQ(upload.textures.size(), 2u);
    EXPECT_EQ(upload.textures[0].slot, 9u);
    EXPECT_EQ(upload.textures[1].slot, 6u);

    CitySet city = smallCity();
    city.buildings.clear();
    ground.city = &city;
    uploadCity(ground, upload);
    EXPECT_TRUE(upload.buffers.empty());
    EXPECT_TRUE(upload.textures.empty()) << "not even the meadow";

    city = smallCity();
    city.loaded = false;
    meadow.colour.clear();
    uploadCity(ground, upload);
    EXPECT_TRUE(upload.textures.empty()) << "an unloaded city without a meadow picture gives nothing";
}

TEST(CityUploadTest, TheGroundRastersArePackedInSquares)
{
    struct Case {
        uint32_t res, slices, width, height;
    };
    for (const Case& c : {Case{128, 0, 128, 128}, Case{128, 300, 2304, 2176}, Case{1024, 40, 7168, 6144}}) {
        CitySet city = smallCity();
        city.ground_res = c.res;
        city.rasterCount = c.slices;
        LoadedGround ground;
        ground.city = &city;
        CityUpload upload;
        uploadCity(ground, upload);
        const CityUpload::Texture& raster = upload.textures.at(0);
        EXPECT_EQ(raster.width, c.width) << c.res << " " << c.slices;
        EXPECT_EQ(raster.height, c.height) << c.res << " " << c.slices;
        EXPECT_EQ(upload.raster.size(), size_t(c.width) * c.height * 2);
    }
    // Three slices of 2 x 2 in two columns; the third slice is short and ends the packing.
    CitySet city = smallCity();
    city.rasterCount = 3;
    for (uint8_t s = 0; s < 2; ++s)
        for (uint8_t plane = 0; plane < 2; ++plane)
            for (uint8_t i = 0; i < 4; ++i)
                city.rasters.push_back(uint8_t(s * 100 + plane * 10 + i));
    city.rasters.resize(city.rasters.size() + 7, 0xEE);
    LoadedGround ground;
    ground.city = &city;
    CityUpload upload;
    uploadCity(ground, upload);
    ASSERT_EQ(upload.textures[0].width, 4u);
    ASSERT_EQ(upload.textures[0].height, 4u);
    const auto texel = [&](uint32_t x, uint32_t y) {
        return std::pair<int, int>(upload.raster[(y * 4 + x) * 2], upload.raster[(y * 4 + x) * 2 + 1]);
    };
    EXPECT_EQ(texel(1, 1), std::make_pair(3, 13));
    EXPECT_EQ(texel(2, 0), std::make_pair(100, 110));
    EXPECT_EQ(texel(3, 1), std::make_pair(103, 113));
    EXPECT_EQ(texel(0, 2), std::make_pair(0, 0)) << "the short third slice is left zero";
    EXPECT_EQ(upload.textures[0].levels[0], upload.raster.data());
}

TEST(CityUploadTest, KindsKindMapAndCellsTakeTheirValues)
{
    CitySet city = smallCity();
    EXPECT_EQ(cityKindList(city)[1], (std::array<float, 4>{1, 0, 0, -1})) << "no raster reads -1";
    EXPECT_EQ(cityKindList(city)[0], (std::array<float, 4>{0, 1, -5, 1}));
    city.kindMap = {-1, 0, 1, 2, 2, 9};
    city.replaced = {0, 0, 0, 2};
    city.kindMaterial = {0, 0, 0, 3, 3};
    const std::vector<std::array<float, 4>> map = cityKindMapList(city);
    ASSERT_EQ(map.size(), 6u);
    EXPECT_EQ(map[0], (std::array<float, 4>{-1, 0, 0, 0}));
    EXPECT_EQ(map[1], (std::array<float, 4>{0, 0, 2, 3}));
    EXPECT_EQ(map[2], (std::array<float, 4>{1, 1, 0, 0})) << "a landmark";
    EXPECT_EQ(map[3], (std::array<float, 4>{2, 10, 2, 3})) << "replaced comes before the material";
    EXPECT_EQ(map[4], (std::array<float, 4>{2, 4, 2, 3}));
    EXPECT_EQ(map[5], (std::array<float, 4>{9, 0, 0, 0})) << "past the kinds: no kind";

    // Cells: none; kind 0 without a title kind; kind 2 on title kind 1 (kind 0, the same
    // buildings and raster) draws as its title kind; kind 1 on title kind 1 does not; a title
    // kind past the map compares with kind 0; a map entry below 0 keeps the plan's kind.
    city.cellKind = {-1, 0, 2, 1, 2, 2};
    const std::vector<uint16_t> titles = {3, 0, 1, 1, 40, 0};
    EXPECT_EQ(cityCellKindList(city, &titles), (std::vector<float>{0, 1, 0, 2, 0, 3}));
    EXPECT_EQ(cityCellKindList(city, nullptr), (std::vector<float>{0, 1, 3, 2, 3, 3}));
    city.kindMap[1] = -1;
    EXPECT_EQ(cityCellKindList(city, &titles), (std::vector<float>{0, 1, 3, 2, 0, 3}));
}

TEST(CityUploadTest, ReadinessTakesTheFirstRuleAndSaysAProblemOnce)
{
    struct Case {
        bool ground, city, structs;
        uint32_t vertices;
        bool uploaded;
        const char *shader, *upload, *reason;
        bool ready, said;
    };
    const Case cases[] = {
        {false, false, false, 0, false, "", "", "the ground is not uploaded yet", false, false},
        {true, false, true, 0, true, "", "", "the city's shaders are missing", false, true},
        {true, false, true, 0, true, "bad city", "", "bad city", false, true},
        {true, true, false, 4, true, "", "", "the structures' shaders are missing", false, true},
        {true, true, false, 0, true, "", "", "", true, false},
        {true, true, true, 4, false, "", "", "the folder's city has no buildings to upload", false, false},
        {true, true, true, 4, false, "", "the roads' buffer was refused", "the roads' buffer was refused", false, true},
        {true, true, true, 4, true, "", "", "", true, false},
    };
    for (const Case& c : cases) {
        CityReadiness record;
        cityDrawReadiness(record, c.ground, c.city, c.structs, c.vertices, c.uploaded, c.shader, c.upload);
        EXPECT_EQ(record.reason, c.reason);
        EXPECT_EQ(record.ready, c.ready) << c.reason;
        EXPECT_EQ(record.said, c.said) << c.reason;
        EXPECT_EQ(record.saidProblem, c.said ? c.reason : "");
    }
    CityReadiness record;
    cityDrawReadiness(record, true, false, true, 0, true, "first", "");
    cityDrawReadiness(record, true, false, true, 0, true, "second", "");
    EXPECT_EQ(record.saidProblem, "first") << "once per record";
    EXPECT_EQ(record.reason, "second");
    cityDrawReadiness(record, true, true, true, 0, true, "", "");
    EXPECT_TRUE(record.ready);
    EXPECT_EQ(record.reason, "second") << "an empty reason leaves the old text";
    CityReadiness quiet;
    quiet.sayProblems = false;
    cityDrawReadiness(quiet, false, false, false, 0, false, "", "");
    cityDrawReadiness(quiet, true, false, false, 0, false, "x", "");
    EXPECT_FALSE(quiet.said);
    EXPECT_TRUE(quiet.saidProblem.empty());
}

TEST(CityUploadTest, QuadListsNumberEachQuadsCorners)
{
    const std::array<std::vector<uint16_t>, 3> lists = cityQuadIndices();
    EXPECT_EQ(lists[0].size(), 138u);
    EXPECT_EQ(lists[1].size(), 36u);
    EXPECT_EQ(lists[2].size(), 60u);
    EXPECT_EQ(std::vector<uint16_t>(lists[0].begin() + 6, lists[0].begin() + 12),
              (std::vector<uint16_t>{4, 5, 6, 6, 5, 7}));
    EXPECT_EQ(std::vector<uint16_t>(lists[1].end() - 6, lists[1].end()),
              (std::vector<uint16_t>{92, 93, 94, 94, 93, 95}));
    EXPECT_EQ(lists[1][24], 48);
    EXPECT_EQ(lists[2].back(), 39);
}

} // namespace
} // namespace qv
