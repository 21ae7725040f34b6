#include "model/structure_model.h"

#include "model/gltf_corpus.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace qv {
namespace {

using test::TempFolder;

MaterialLibrary library()
{
    MaterialLibrary out;
    out.names = {"Concrete", "Steel", "Brick"};
    return out;
}

// The face normal of three vertices by their winding.
void faceNormal(const StructureVertex* v, double out[3])
{
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = v[1].position[k] - v[0].position[k];
        e2[k] = v[2].position[k] - v[0].position[k];
    }
    out[0] = e1[1] * e2[2] - e1[2] * e2[1];
    out[1] = e1[2] * e2[0] - e1[0] * e2[2];
    out[2] = e1[0] * e2[1] - e1[1] * e2[0];
}

TEST(StructureModelTest, FlattensTheHouseIntoLevelsWithMirroredWinding)
{
    const std::string folder = test::corpusFolder("structure") + "/house";
    StructureModel model;
    std::string error;
    ASSERT_TRUE(readStructureModel(folder, library(), model, &error)) << error;
    EXPECT_EQ(model.name, "house");
    EXPECT_EQ(model.folder, folder);
    // Level 0: the LOD0 house and the lamp; level 1: the lod1 house, its chimney and the lamp.
    ASSERT_EQ(model.levels.size(), 2u);
    EXPECT_EQ(model.levels[0].size(), 12u);
    EXPECT_EQ(model.levels[1].size(), 18u);
    EXPECT_EQ(model.missingMaterials, (std::vector<std::string>{"Glass", "(none)"}));
    const float boundsMin[3] = {-1, 0, 0};
    const float boundsMax[3] = {11, 1, 0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(model.boundsMin[k], boundsMin[k]);
        EXPECT_FLOAT_EQ(model.boundsMax[k], boundsMax[k]);
    }

    // The house of level 0 stands under the group, moved 10 along x, in Steel.001 = Steel.
    const StructureVertex& first = model.levels[0][0];
    EXPECT_FLOAT_EQ(first.position[0], 10);
    EXPECT_EQ(first.material, 1);
    EXPECT_EQ(first.colour, 0xFF0080FFu); // (1.2, 0.5, -0.1, 1) clamped and rounded
    EXPECT_FLOAT_EQ(first.uv[0], 0.25f);
    EXPECT_FLOAT_EQ(first.uv[1], -0.25f);
    // The chimney's Glass is not in the library: drawn as material 0.
    EXPECT_EQ(model.levels[1][6].material, 0);
    // The mirrored lamp: x turned round, no colour, its front still facing its normal.
    const StructureVertex& lamp = model.levels[0][6];
    EXPECT_EQ(lamp.colour, 0xFFFFFFFFu);
    EXPECT_EQ(lamp.material, 0);
    EXPECT_FLOAT_EQ(lamp.uv[0], 0);
    for (const auto& level : model.levels)
        for (size_t t = 0; t + 3 <= level.size(); t += 3) {
            double face[3];
            faceNormal(&level[t], face);
            const double facing = face[0] * level[t].normal[0] + face[1] * level[t].normal[1] +
                                  face[2] * level[t].normal[2];
            EXPECT_GT(facing, 0) << "triangle " << t / 3 << " is wound against its normal";
        }
    EXPECT_FLOAT_EQ(model.levels[0][7].position[0], -1); // lamp's second corner is its third: (-1, 1, 0)
    EXPECT_FLOAT_EQ(model.levels[0][7].position[1], 1);
}

// A folder with model.gltf whose nodes have these names (and scales), each drawing the one
// triangle of model.bin.
std::string writeNamedModel(const TempFolder& temp, const std::vector<std::string>& names)
{
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::string bytes(sizeof positions, '\0');
    std::memcpy(bytes.data(), positions, sizeof positions);
    temp.write("m/model.bin", bytes);
    std::string nodes;
    for (const std::string& name : names)
        nodes += std::string(nodes.empty() ? "" : ",") + R"({"mesh":0,"name":")" + name + "\"}";
    temp.write("m/model.gltf", R"({"asset":{"version":"2.0"},"buffers":[{"uri":"model.bin","byteLength":36}],)"
                               R"("bufferViews":[{"buffer":0,"byteLength":36}],)"
                               R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}],)"
                               R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[)" +
                                   nodes + "]}");
    return temp.path("m");
}

TEST(StructureModelTest, LevelsComeFromTheNamesOfNodes)
{
    const struct {
        std::vector<std::string> names;
        std::vector<size_t> triangles; // per level
    } cases[] = {
        {{"LODGE"}, {1}},
        // Levels 0 to 11 stay empty: each copies the empty one below it.
        {{"lod12"}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {{"LOD99"}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {{"lod"}, {1}},
        {{"Tower_LOD0", "Tower_LOD2"}, {1, 1, 1}},
        {{"a_LoD1_b", "Flag"}, {1, 2}},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        StructureModel model;
        std::string error;
        ASSERT_TRUE(readStructureModel(writeNamedModel(temp, c.names), library(), model, &error)) << error;
        std::vector<size_t> triangles;
        for (const auto& level : model.levels)
            triangles.push_back(level.size() / 3);
        EXPECT_EQ(triangles, c.triangles) << c.names[0];
        EXPECT_EQ(model.missingMaterials, (std::vector<std::string>{"(none)"}));
    }
}

TEST(StructureModelTest, AModelThatCannotBeDrawnIsRefused)
{
    TempFolder temp;
    StructureModel model;
    std::string error;
    EXPECT_FALSE(readStructureModel(temp.path("nothing"), library(), model, &error));
    EXPECT_EQ(error, "cannot read " + temp.path("nothing/model.gltf"));
    EXPECT_EQ(model.name, "nothing");

    temp.write("empty/model.gltf", R"({"asset":{"version":"2.0"},"accessors":[{"componentType":5126,"count":0,)"
                                   R"("type":"VEC3"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
                                   R"("nodes":[{"mesh":0}]})");
    EXPECT_FALSE(readStructureModel(temp.path("empty"), library(), model, &error));
    EXPECT_EQ(error, temp.path("empty") + "/model.gltf: no triangles");
    EXPECT_FALSE(readStructureModel(temp.path("empty"), library(), model, nullptr));
}

TEST(MaterialLibraryTest, FindDropsAThreeDigitSuffix)
{
    MaterialLibrary lib;
    lib.names = {"skin", "wing", "skin.01", "wing"};
    const struct {
        const char* name;
        int32_t index;
    } cases[] = {{"skin.001", 0},  {"skin", 0},     {"skin.01", 2},   {"skin.0001", -1},
                 {"skin.00a", -1}, {"wing.999", 1}, {"Skin.001", -1}, {".123", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(lib.find(c.name), c.index) << c.name;
}

} // namespace
} // namespace qv
