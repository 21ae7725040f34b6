#include "app/startup/structure_models.h"
#include "fixture_files.h"

#include "temp_folder.h"
#include "test_paths.h"
#include "world/terrain/structure_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace qv {
namespace {

// A model of one triangle (0, 0, 0), (2, 0, 0), (0, 4, 0) under each named node, in `material`.
void writeModel(const test::TempFolder& temp, const std::string& folder, const std::vector<std::string>& nodes,
                const std::string& material)
{
    const float positions[9] = {0, 0, 0, 2, 0, 0, 0, 4, 0};
    std::string bytes(sizeof positions, '\0');
    std::memcpy(bytes.data(), positions, sizeof positions);
    temp.write(folder + "/model.bin", bytes);
    std::string list;
    for (const std::string& name : nodes)
        list += std::string(list.empty() ? "" : ",") + R"({"mesh":0,"name":")" + name + "\"}";
    temp.write(folder + "/model.gltf",
               R"({"asset":{"version":"2.0"},"buffers":[{"uri":"model.bin","byteLength":36}],)"
               R"("bufferViews":[{"buffer":0,"byteLength":36}],)"
               R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}],)"
               R"("materials":[{"name":")" +
                   material +
                   R"("}],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"material":0}]}],"nodes":[)" + list +
                   "]}");
}

TEST(StructureModelsTest, AStructuresFolderOfGltfModels)
{
    test::TempFolder temp;
    const std::vector<uint8_t> px(4 * 4 * 4, 7);
    std::filesystem::create_directories(temp.path("ground/structures/library"));
    ASSERT_TRUE(test::writePngFile(temp.path("ground/structures/library/c.png"), px.data(), 4, 4, 4));
    temp.write("ground/structures/library/library.txt",
               "side 4\nmaterial concrete 4 c.png c.png\nmaterial steel 1 c.png c.png mirror\n");
    writeModel(temp, "ground/structures/models/hall", {"Hall_LOD0", "Hall_LOD1"}, "steel.001");
    writeModel(temp, "ground/structures/models/kiosk", {"Kiosk"}, "Glass");
    temp.write("ground/structures/structures.txt", "metres_per_unit 0.25\n"
                                                   "library library\n"
                                                   "model hall models/hall lod 300\n"
                                                   "model kiosk models/kiosk dust\n"
                                                   "model shed models/shed\n"
                                                   "place hall 1000 2000 0 1 0 box -40 -40 40 40 cells 3,4,7 4,4,7\n"
                                                   "place kiosk 1200 2000 8 0 1 box -8 -8 8 8 cut 12 cells 4,4,7\n");
    GltfStructureModels models;
    StructureSet set;
    readStructuresTxt(temp.path("ground"), set, models);
    ASSERT_TRUE(set.loaded) << set.status;
    EXPECT_EQ(set.status, "3 models (2 triangles at their finest), 2 placements, 2 materials at 4 square");
    ASSERT_EQ(set.notes.size(), 2u);
    EXPECT_EQ(set.notes[0], "model kiosk: materials the library has not, drawn as `concrete`: Glass");
    EXPECT_EQ(set.notes[1].rfind("model shed: ", 0), 0u) << set.notes[1];
    ASSERT_EQ(set.meshes.size(), 3u);
    EXPECT_EQ(set.meshes[0].name, "hall");
    EXPECT_EQ(set.meshes[0].levels.size(), 2u);
    EXPECT_TRUE(set.meshes[2].levels.empty());

    // The hall in steel (material 1), turned a quarter, at 4 units a metre; the kiosk mirrored.
    ASSERT_EQ(set.placements.size(), 2u);
    const StructurePlacement& hall = set.placements[0];
    EXPECT_EQ(hall.turn, 1u);
    ASSERT_EQ(hall.cells.size(), 2u);
    EXPECT_EQ(hall.cells[0].column, 3u);
    EXPECT_EQ(hall.cells[0].row, 4u);
    EXPECT_EQ(hall.cells[0].kind, 7u);
    ASSERT_EQ(set.ranges.size(), 3u); // the hall's two levels, the kiosk's one
    EXPECT_EQ(set.placements[1].firstRange, 2u);
    const StructureDrawVertex& corner = set.vertices[set.ranges[0].first + 1];
    EXPECT_EQ(corner.material, -2.0f);
    EXPECT_EQ(corner.x, 0.0f); // (2, 0, 0) turned a quarter: (0, 0, 2) scaled by 4
    EXPECT_EQ(corner.z, 8.0f);
    const StructureDrawVertex& top = set.vertices[set.ranges[0].first + 2];
    EXPECT_EQ(top.y, -16.0f); // y 4 up is -16 units down
    EXPECT_EQ(set.vertices[set.ranges[2].first].dust, 1.0f);
    EXPECT_EQ(set.vertices[set.ranges[2].first].material, -1.0f); // the library's first in its stead
}

// The demo stage's footbridge crosses the race's course clear of the start line, over which
// the start gantry stands across the road, and its deck is higher than the race's camera, so
// that the camera does not pass over it and look down on it over the car.
TEST(StructureModelsTest, TheDemosFootbridgeStandsClearOfTheStartAndOverTheRacesCamera)
{
    const auto defined = [](const std::string& file, const std::string& name) {
        std::ifstream source(std::string(QV_SOURCE_DIR) + "/tests/guest/demo/" + file);
        const std::string wanted = "#define " + name + " ";
        for (std::string line; std::getline(source, line);)
            if (line.starts_with(wanted))
                return std::stod(line.substr(wanted.size()));
        ADD_FAILURE() << file << " defines no " << name;
        return 0.0;
    };
    const double inner = defined("demo.h", "COURSE_INNER"), outer = defined("demo.h", "COURSE_OUTER");
    const double camera = defined("scene.c", "CAMERA_HEIGHT");
    StructureSet set;
    readGroundStructures(std::string(QV_DEMO_TITLE) + "/stage/ground", set);
    ASSERT_TRUE(set.loaded) << set.status;
    ASSERT_FALSE(set.placements.empty());
    const StructurePlacement& bridge = set.placements.front();
    const float* box = bridge.bounds;
    EXPECT_FALSE(box[0] < outer && box[3] > inner && box[2] < 0.0f && box[5] > 0.0f)
        << "the footbridge over the start line, at " << box[2] << ".." << box[5];
    // Across the road from wall to wall where it stands.
    const double z = bridge.z;
    EXPECT_LT(box[0], std::sqrt(inner * inner - z * z));
    EXPECT_GT(box[3], std::sqrt(outer * outer - z * z));
    // Its piers' tops and its deck, every corner off the ground, over the camera.
    ASSERT_LT(bridge.firstRange, set.ranges.size());
    const StructureRange& finest = set.ranges[bridge.firstRange];
    uint32_t raised = 0;
    for (uint32_t i = finest.first; i < finest.first + finest.count; ++i) {
        const double height = -(set.vertices[i].y - bridge.alt);
        if (height > 1.0) {
            ++raised;
            EXPECT_GT(height, camera) << "a corner of the footbridge " << height << " units up";
        }
    }
    EXPECT_GT(raised, 0u);
}

} // namespace
} // namespace qv
