#include "render/pass_prep/city_upload.h"

#include "world/city/plan/city_set.h"
#include "world/city/plan/road_net.h"
#include "world/city/structures/city_struct_result.h"
#include "world/terrain/ground_meadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace qv {
namespace {

CitySet smallCity()
{
    CitySet city;
    city.loaded = true;
    city.ground_res = 2;
    CityKind a;
    a.firstBuilding = 0;
    a.buildingCount = 1;
    a.rasterSlice = 0;
    a.firstRoad = 0;
    a.roadCount = 1;
    CityKind b = a;
    b.rasterSlice = 1; // another slice
    CityKind c = a;    // the same building and slice as a
    c.noRaster = 1;
    city.kinds = {a, b, c};
    CityBuilding building;
    building.style = 3;
    building.height = 12;
    city.buildings = {building};
    city.kindMap = {-1, 0, 1, 2};
    city.replaced = {0, 0, 2};
    city.kindMaterial = {0, 3, 4};
    city.kinds[2].landmark = 1;
    city.cellKind = {-1, 0, 0, 1};
    city.rasterCount = 2;
    city.rasters.assign(2 * 2 * 4, 0);
    for (size_t i = 0; i < city.rasters.size(); ++i)
        city.rasters[i] = uint8_t(i + 1);
    return city;
}

std::vector<uint32_t> slotsOf(const CityUpload& upload)
{
    std::vector<uint32_t> slots;
    for (const auto& b : upload.buffers)
        slots.push_back(b.slot);
    for (const auto& t : upload.textures)
        slots.push_back(100 + t.slot);
    return slots;
}

TEST(CityUpload, ResourcesInTheirOrderWithTheirLayouts)
{
    CitySet city = smallCity();
    city.vehicles.resize(2);
    city.vehicles[1].mode = 2;
    CityRoad road;
    road.width = 7;
    road.deck = 1;
    road.lanes = 2;
    city.roads = {road};
    CityStructResult structures;
    structures.mesh.vertices.assign(36, 1.5f);
    structures.trench.assign(3, {1, 2, 3, 4});
    CityRoadNet net;
    GroundMeadow meadow;
    meadow.colourAcross = 4;
    meadow.colourDown = 2;
    meadow.colour.assign(32, 9);
    meadow.mips = {std::vector<uint8_t>(8, 1), std::vector<uint8_t>(4, 2)};
    const std::vector<uint16_t> titleKinds = {0, 3, 1, 0};
    const std::vector<uint8_t> town(6, 5);
    LoadedGround ground;
    ground.city = &city;
    ground.cellKinds = titleKinds;
    ground.roadNet = &net;
    ground.structures = &structures;
    ground.town = town;
    ground.townWidth = 3;
    ground.townHeight = 2;
    ground.meadow = &meadow;

    CityUpload upload;
    uploadCity(ground, upload);
    EXPECT_EQ(slotsOf(upload), (std::vector<uint32_t>{7, 8, 10, 11, 12, 13, 14, 15, 0, 1, 2, 104, 105, 106}));
    // Three vertices alike, kept once: three indices of the one vertex slot 14 holds.
    EXPECT_EQ(upload.structureIndices, (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(upload.buffers[6].bytes.size(), 48u);
    const auto& cars = upload.buffers[0];
    ASSERT_EQ(cars.bytes.size(), 96u);
    EXPECT_EQ(cars.stride, 16u) << "three float4 a vehicle";
    float mode = 0;
    std::memcpy(&mode, cars.bytes.data() + 48 + 44, 4);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(cars.message, "the traffic's buffer was refused");
    // An empty net still gives one zeroed element of each.
    EXPECT_EQ(upload.buffers[2].bytes, std::vector<uint8_t>(16, 0));
    EXPECT_EQ(upload.buffers[3].bytes.size(), 8u);
    EXPECT_EQ(upload.buffers[4].bytes.size(), 4u);
    EXPECT_EQ(upload.buffers[2].message, "the designed city's buffers were refused");
    EXPECT_EQ(upload.buffers[6].message, "the structures' buffer was refused");
    EXPECT_EQ(upload.buffers[7].bytes.size(), 48u);
    EXPECT_EQ(upload.buffers[8].message, "the city's buffers were refused");

    const std::vector<float> roads = {0, 0, 0, 0, 7, 1, 2, 3.3f};
    const auto roadList = cityRoadList(city);
    ASSERT_EQ(roadList.size(), 2u);
    EXPECT_EQ(std::vector<float>(&roadList[0][0], &roadList[0][0] + 8), roads);
    float style = 0;
    std::memcpy(&style, upload.buffers[8].bytes.data() + 16 + 12, 4);
    EXPECT_EQ(style, 3.0f);
    // A kind whose raster byte is off reads -1 whatever its slice.
    const auto kinds = cityKindList(city);
    EXPECT_EQ(kinds[1][3], 1);
    EXPECT_EQ(kinds[2][3], -1);
    // Kind map codes: none, material + 1, replace + 8, landmark.
    const auto map = cityKindMapList(city);
    EXPECT_EQ(map[0], (std::array<float, 4>{-1, 0, 0, 0}));
    EXPECT_EQ(map[1], (std::array<float, 4>{0, 4, 0, 1}));
    EXPECT_EQ(map[2], (std::array<float, 4>{1, 10, 0, 1}));
    EXPECT_EQ(map[3], (std::array<float, 4>{2, 1, 0, 1}));
    // Cell 1 (title kind 3, kind 2) has a's building but no raster slice: it keeps its kind;
    // cell 2 (title kind 1, kind 0) is its own title kind and draws as it.
    EXPECT_EQ(cityCellKindList(city, titleKinds), (std::vector<float>{0, 1, 0, 2}));

    const auto& raster = upload.textures[0];
    EXPECT_EQ(raster.width, 4u);
    EXPECT_EQ(raster.height, 2u);
    EXPECT_EQ(raster.texelSize, 2);
    EXPECT_EQ(raster.rowPitches, std::vector<uint32_t>{8});
    EXPECT_EQ(raster.message, "the city's ground raster was refused (4 x 2)");
    // Slice 0: classes 1..4, second plane 5..8; slice 1 beside it: 9..12 and 13..16.
    EXPECT_EQ(upload.raster, (std::vector<uint8_t>{1, 5, 2, 6, 9, 13, 10, 14, 3, 7, 4, 8, 11, 15, 12, 16}));
    EXPECT_EQ(upload.textures[1].message, "the town's buffer was refused");
    const auto& picture = upload.textures[2];
    EXPECT_EQ(picture.levels.size(), 3u);
    EXPECT_EQ(picture.rowPitches, (std::vector<uint32_t>{16, 8, 4}));
}

TEST(CityUpload, GroundRasterSizes)
{
    struct Case {
        uint32_t res, slices, width, height;
    } cases[] = {{128, 300, 2304, 2176}, {1024, 40, 7168, 6144}, {4, 0, 4, 4}};
    for (const Case& c : cases) {
        CitySet city = smallCity();
        city.ground_res = c.res;
        city.rasterCount = c.slices;
        city.rasters.clear(); // no slice written: all zero
        CityUpload upload;
        LoadedGround ground;
        ground.city = &city;
        uploadCity(ground, upload);
        ASSERT_FALSE(upload.textures.empty());
        EXPECT_EQ(upload.textures[0].width, c.width) << c.res << " " << c.slices;
        EXPECT_EQ(upload.textures[0].height, c.height);
        EXPECT_EQ(upload.raster.size(), size_t(c.width) * c.height * 2);
        if (c.slices == 0) {
            EXPECT_EQ(upload.raster, std::vector<uint8_t>(32, 0));
        }
    }
}

TEST(CityUpload, WhatIsLeftOut)
{
    GroundMeadow meadow;
    meadow.colourAcross = meadow.colourDown = 2;
    meadow.colour.assign(16, 1);
    meadow.zoneAcross = meadow.zoneDown = 1;
    meadow.urban = {1, 2};
    const std::vector<uint8_t> town = {1};
    LoadedGround ground;
    ground.meadow = &meadow;
    ground.town = town;
    ground.townWidth = ground.townHeight = 1;
    CityUpload upload;
    uploadCity(ground, upload);
    EXPECT_EQ(slotsOf(upload), (std::vector<uint32_t>{105, 109, 106})) << "no city: the ground's own textures";

    CitySet city = smallCity();
    city.buildings.clear();
    ground.city = &city;
    uploadCity(ground, upload);
    EXPECT_TRUE(upload.buffers.empty() && upload.textures.empty()) << "a city without buildings uploads nothing";

    city = smallCity();
    CityStructResult structures;
    structures.trench.assign(2, {0, 0, 0, 0});
    ground.structures = &structures;
    uploadCity(ground, upload);
    for (const auto& b : upload.buffers) {
        EXPECT_NE(b.slot, 15u) << "a trench of 32 bytes is not uploaded";
        EXPECT_NE(b.slot, 14u) << "no structure vertices";
        EXPECT_NE(b.slot, 7u);
    }
    EXPECT_TRUE(upload.structureIndices.empty());
}

TEST(CityUpload, DrawReadiness)
{
    CityReadiness r;
    r.reason = "old";
    cityDrawReadiness(r, false, false, false, false, false, "broken", "");
    EXPECT_FALSE(r.ready);
    EXPECT_EQ(r.reason, "the ground is not uploaded yet");
    EXPECT_FALSE(r.problemSaid);

    cityDrawReadiness(r, true, false, true, false, true, "", "");
    EXPECT_EQ(r.reason, "the city's shaders are missing");
    EXPECT_TRUE(r.problemSaid);
    EXPECT_EQ(r.saidProblem, "the city's shaders are missing");
    cityDrawReadiness(r, true, true, false, true, true, "no structs", "");
    EXPECT_EQ(r.reason, "no structs");
    EXPECT_EQ(r.saidProblem, "the city's shaders are missing") << "said once a record";

    CityReadiness quiet;
    cityDrawReadiness(quiet, true, true, false, false, false, "", "");
    EXPECT_EQ(quiet.reason, "the folder's city has no buildings to upload");
    EXPECT_FALSE(quiet.problemSaid) << "no upload problem text, nothing said";
    cityDrawReadiness(quiet, true, true, true, true, false, "", "the roads' buffer was refused");
    EXPECT_EQ(quiet.saidProblem, "the roads' buffer was refused");
    cityDrawReadiness(quiet, true, true, true, true, true, "", "");
    EXPECT_TRUE(quiet.ready);
    EXPECT_EQ(quiet.reason, "the roads' buffer was refused") << "an empty reason leaves the old text";
}

// Each list indexes its mesh's corners, each shaded once for all the faces it bounds; a face's
// two triangles lead with the corner whose normal the face takes, so the faces' leading corners
// are those the programs give each face's normal: the walls' feet, the parapets' outer tops,
// their inner tops (facing into the roof), the roof's first corner, each box's feet and first
// top; the short list's top leads with the first wall's top.
TEST(CityUpload, EachFaceLeadsWithTheCornerWhoseNormalItTakes)
{
    const CityQuadIndices q = cityQuadIndices();
    struct Case {
        const char* list;
        const std::vector<uint16_t>& indices;
        std::vector<uint16_t> leading;
        uint16_t corners;
        std::vector<uint16_t> unused;
    };
    const Case cases[] = {
        {"building",
         q.building,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19, 20, 24, 25, 26, 27, 28},
         32,
         {}},
        {"short building", q.shortBuilding, {0, 1, 2, 3, 4}, 8, {}},
        {"vehicle", q.vehicle, {0, 1, 2, 3, 4, 8, 9, 10, 11, 12}, 16, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.indices.size(), c.leading.size() * 6) << c.list;
        std::vector<bool> used(c.corners, false);
        for (size_t f = 0; f < c.leading.size(); ++f) {
            const uint16_t* face = &c.indices[f * 6];
            EXPECT_EQ(face[0], c.leading[f]) << c.list << " face " << f;
            EXPECT_EQ(face[3], face[0]) << c.list << " face " << f << ": its second triangle leads otherwise";
            // Two triangles over four corners: the shared edge runs from the leading corner.
            EXPECT_EQ(face[2], face[4]) << c.list << " face " << f;
            EXPECT_EQ(std::set<uint16_t>(face, face + 6).size(), 4u) << c.list << " face " << f;
            for (size_t i = 0; i < 6; ++i) {
                ASSERT_LT(face[i], c.corners) << c.list;
                used[face[i]] = true;
            }
        }
        for (const uint16_t corner : c.unused)
            EXPECT_FALSE(used[corner]) << c.list << " corner " << corner;
        EXPECT_EQ(size_t(std::count(used.begin(), used.end(), true)) + c.unused.size(), c.corners)
            << c.list << ": every other corner shaded";
    }
    // The first wall over the first two feet and their tops, wound as the walls were.
    EXPECT_EQ(std::vector<uint16_t>(q.building.begin(), q.building.begin() + 6),
              (std::vector<uint16_t>{0, 1, 5, 0, 5, 4}));
}

} // namespace
} // namespace qv
