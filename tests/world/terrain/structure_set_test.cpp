#include "world/terrain/structure_set.h"

#include "fixture_files.h"
#include "temp_folder.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

namespace qv {
namespace {

// Models by their folder's name: "house" two levels (a triangle, then one of another size),
// "lamp" a level naming a material the library lacks; any other folder cannot be read.
class FakeModels : public StructureModelSource {
public:
    bool readModel(const std::string& folder, const std::vector<std::string>& materials, StructureMesh& mesh,
                   std::string& reason) override
    {
        asked.push_back(folder);
        libraryNames = materials;
        const std::string name = std::filesystem::path(folder).filename().string();
        StructureMeshVertex p;
        p.position[0] = 1, p.position[1] = 2, p.position[2] = 3;
        p.normal[0] = 1, p.normal[1] = 0, p.normal[2] = 0;
        p.uv[0] = 0.25f, p.uv[1] = 0.5f;
        p.colour = 0x11223344;
        p.material = 0;
        StructureMeshVertex q = p, r = p;
        q.position[0] = 5;
        r.position[2] = 7;
        if (name == "house") {
            mesh.levels = {{p, q, r}, {p, q, q}};
        } else if (name == "lamp") {
            mesh.levels = {{p, q, r}};
            mesh.missingMaterials = {"Glass"};
        } else {
            reason = folder + "/model.gltf cannot be read";
            return false;
        }
        mesh.folder = folder;
        return true;
    }
    std::vector<std::string> asked;
    std::vector<std::string> libraryNames;
};

void writeLibrary(const test::TempFolder& folder)
{
    const std::vector<uint8_t> px(4 * 4 * 4, 9);
    ASSERT_TRUE(test::writePngFile(folder.path("ground/structures/materials/c.png"), px.data(), 4, 4, 4));
    folder.write("ground/structures/materials/library.txt", "side 4\nmaterial brick 2 c.png c.png\n");
}

const char* kCells = " box -10 -10 10 10 cells 1,2,3";

TEST(StructureSetTest, ReadsModelsPlacementsAndRanges)
{
    test::TempFolder folder;
    std::filesystem::create_directories(folder.path("ground/structures/materials"));
    writeLibrary(folder);
    folder.write("ground/structures/structures.txt",
                 std::string("# the town's structures\n"
                             "place house 100 200 4 0 0 box -10 -10 10 10 cut 6 cells 1,2,3 2,2,3\n"
                             "place house 300 200 0 4 0") +
                     kCells +
                     "\n"
                     "place house 100 200 0 0 1" +
                     kCells +
                     "\n"
                     "place house 0 0 0 -1 0" +
                     kCells +
                     "\n"
                     "place house 0 0 0 5 0" +
                     kCells +
                     "\n"
                     "metres_per_unit 0.5\n"
                     "library materials\n"
                     "model house house lod 100 250.5 dust\n"
                     "model lamp lamp\n"
                     "model tower broken dust\n");
    FakeModels models;
    StructureSet set;
    readStructuresTxt(folder.path("ground"), set, models);
    ASSERT_TRUE(set.loaded) << set.status;
    EXPECT_EQ(set.folder, folder.path("ground") + "/structures");
    EXPECT_EQ(set.status, "3 models (2 triangles at their finest), 5 placements, 1 materials at 4 square");
    EXPECT_EQ(set.library.side, 4u);
    EXPECT_EQ(models.libraryNames, std::vector<std::string>{"brick"});
    EXPECT_EQ(models.asked[0], set.folder + "/house");
    EXPECT_EQ(set.notes,
              (std::vector<std::string>{"model lamp: materials the library has not, drawn as `brick`: Glass",
                                        "model tower: " + set.folder + "/broken/model.gltf cannot be read"}));
    ASSERT_EQ(set.meshes.size(), 3u);
    EXPECT_EQ(set.meshes[0].name, "house");
    EXPECT_EQ(set.meshes[2].name, "tower");
    EXPECT_TRUE(set.meshes[2].levels.empty());
    EXPECT_EQ(set.lodDistances[0], (std::vector<float>{100, 250.5f}));
    EXPECT_EQ(set.dust, (std::vector<uint32_t>{1, 0, 1}));

    // Turns 0, 0 (4), 0 mirrored, 3 (-1) and 1 (5): four sets of two ranges, the first shared.
    ASSERT_EQ(set.placements.size(), 5u);
    const std::vector<uint32_t> turns = {0, 0, 0, 3, 1};
    const std::vector<uint32_t> firsts = {0, 0, 2, 4, 6};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(set.placements[i].turn, turns[i]) << i;
        EXPECT_EQ(set.placements[i].firstRange, firsts[i]) << i;
    }
    EXPECT_TRUE(set.placements[2].mirror);
    EXPECT_TRUE(set.placements[0].hasCut);
    EXPECT_EQ(set.placements[0].cutDepth, 6.0f);
    EXPECT_EQ(set.placements[0].cells.size(), 2u);
    EXPECT_EQ(set.placements[0].cells[1].column, 2u);
    EXPECT_EQ(set.placements[0].line, 2u);
    ASSERT_EQ(set.ranges.size(), 8u);
    EXPECT_EQ(set.vertices.size(), 8u * 3);

    // (1, 2, 3) at 2 units a metre: x, -z turned, y down.
    struct Place {
        uint32_t range;
        float x, y, z;
    };
    for (const Place& p : {Place{0, 2, -4, -6}, Place{2, -2, -4, -6}, Place{4, -6, -4, -2}, Place{6, 6, -4, 2}}) {
        SCOPED_TRACE(p.range);
        const StructureDrawVertex& v = set.vertices[set.ranges[p.range].first];
        EXPECT_EQ(v.x, p.x);
        EXPECT_EQ(v.y, p.y);
        EXPECT_EQ(v.z, p.z);
    }
    const StructureDrawVertex& first = set.vertices[0];
    EXPECT_EQ(first.u, 0.25f);
    EXPECT_EQ(first.material, -1.0f);
    EXPECT_EQ(first.dust, 1.0f);
    EXPECT_EQ(first.colour, 0x11223344u);
    EXPECT_EQ(first.nx, 1.0f);
    // The mirrored range's triangle is wound back: its second and third corners swapped.
    EXPECT_EQ(set.vertices[set.ranges[2].first + 1].z, -14.0f);
    EXPECT_EQ(set.vertices[set.ranges[0].first + 2].z, -14.0f);
    // The first range's box, and the placement's bounds over both levels, lifted by its alt.
    const StructureRange& range = set.ranges[0];
    EXPECT_EQ(range.lod, 0u);
    EXPECT_EQ(set.ranges[1].lod, 1u);
    EXPECT_EQ(range.count, 3u);
    EXPECT_EQ(range.box[0], 2.0f);
    EXPECT_EQ(range.box[3], 10.0f);
    EXPECT_EQ(range.box[2], -14.0f);
    EXPECT_EQ(set.placements[0].bounds[0], 102.0f);
    EXPECT_EQ(set.placements[0].bounds[1], -8.0f);
    EXPECT_EQ(set.placements[0].bounds[5], 194.0f);
}

TEST(StructureSetTest, AFaultLeavesNoneAndItsReason)
{
    test::TempFolder folder;
    std::filesystem::create_directories(folder.path("ground/structures/materials"));
    writeLibrary(folder);
    const std::string head = "metres_per_unit 0.5\nlibrary materials\nmodel house house\n";
    struct Case {
        std::string text;
        std::string status;
    };
    const Case cases[] = {
        {"metres_per_unit 0\n", "none: structures.txt line 1: metres_per_unit M, above 0"},
        {"library materials\n", "none: structures.txt line 1: no metres_per_unit"},
        {"metres_per_unit 1\n\n", "none: structures.txt line 2: no library"},
        {"library\n", "none: structures.txt line 1: library DIR"},
        {"library ../materials\n",
         "none: structures.txt line 1: `../materials` is not a folder inside the structures folder"},
        {head + "model house other\n", "none: structures.txt line 4: model `house` twice"},
        {head + "model tower\n", "none: structures.txt line 4: model NAME DIR [dust] [lod METRES...]"},
        {head + "model tower tower shiny\n",
         "none: structures.txt line 4: `shiny`: model NAME DIR [dust] [lod METRES...]"},
        {head + "place house 0 0 0 0 0 box 0 0 1 1 cells 1,2\n",
         "none: structures.txt line 4: `1,2`: a cell is GX,GZ,KIND"},
        {head + "place house 0 0 0 0 0 box 0 0 1 1 cells 1,2,0\n",
         "none: structures.txt line 4: `1,2,0`: a cell is GX,GZ,KIND"},
        {head + "place house 0 0 0 0 0 box 0 0 1 1 cells\n", "none: structures.txt line 4: a placement names no cell"},
        {head + "place house 0 0 0 0.5 0 box 0 0 1 1 cells 1,1,1\n",
         "none: structures.txt line 4: place NAME X Z ALT TURN MIRROR box X0 Z0 X1 Z1 [cut UNITS] cells GX,GZ,KIND "
         "..."},
        {head + "place house 0 0 0 0 0 box 0 0 1 cells 1,1,1\n",
         "none: structures.txt line 4: place NAME X Z ALT TURN MIRROR box X0 Z0 X1 Z1 [cut UNITS] cells GX,GZ,KIND "
         "..."},
        {head + "roof 1\n", "none: structures.txt line 4: `roof` is not a key"},
        {head + "\nplace tower 0 0 0 0 0 box 0 0 1 1 cells 1,1,1\n# the end\n",
         "none: structures.txt line 5: no model `tower`"},
        {"metres_per_unit 1\nlibrary nowhere\n",
         "none: the material library: " + folder.path("ground") + "/structures/nowhere/library.txt: cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.write("ground/structures/structures.txt", c.text);
        FakeModels models;
        StructureSet set;
        set.notes = {"stale"};
        readStructuresTxt(folder.path("ground"), set, models);
        EXPECT_FALSE(set.loaded);
        EXPECT_EQ(set.status, c.status);
        EXPECT_EQ(set.folder, folder.path("ground") + "/structures");
        EXPECT_TRUE(set.meshes.empty() && set.placements.empty() && set.notes.empty() && set.library.texels.empty());
    }
    FakeModels models;
    StructureSet set;
    readStructuresTxt(folder.path("elsewhere"), set, models);
    EXPECT_EQ(set.status, "none (the folder has no structures/structures.txt)");
    EXPECT_FALSE(set.loaded);
    // One that is there but is no file is not an absent one.
    std::filesystem::create_directories(folder.path("third/structures/structures.txt"));
    readStructuresTxt(folder.path("third"), set, models);
    EXPECT_EQ(set.status.rfind("none: " + folder.path("third") + "/structures/structures.txt", 0), 0u) << set.status;
    EXPECT_FALSE(set.loaded);
}

// A quad of six building vertices centred on (x, z), all at height y (down), plain or not.
void addQuad(TerrainGround& ground, float x, float z, float y, bool plain)
{
    const uint32_t colour = 0x00112233;
    for (int i = 0; i < 6; ++i) {
        float v[12] = {x + (i % 2 ? 1.0f : -1.0f), y, z, 0, 0, 0, 0, 0, 0, 0, 0, plain ? 1.0f : 0.0f};
        std::memcpy(&v[7], &colour, sizeof colour);
        ground.buildingVertices.insert(ground.buildingVertices.end(), v, v + 12);
    }
}

uint32_t tagOf(const TerrainGround& ground, size_t quad)
{
    uint32_t word = 0;
    std::memcpy(&word, &ground.buildingVertices[quad * 6 * 12 + 7], sizeof word);
    return word >> 24;
}

StructurePlacement placementOn(uint32_t column, uint32_t row, uint32_t kind, float x0, float z0, float x1, float z1)
{
    StructurePlacement p;
    p.box[0] = x0, p.box[1] = z0, p.box[2] = x1, p.box[3] = z1;
    p.cells = {{column, row, kind, 0}};
    return p;
}

TEST(StructureSetTest, CutsTheTitlesBuildingsAndStandsWhereTheMapAgrees)
{
    // A 4 x 4 map of cells of 64 units, kind 1 everywhere but kind 2 at (3, 3).
    TerrainSet terrain;
    terrain.grid_width = terrain.grid_height = 4;
    terrain.cell = 64;
    terrain.units = 0.25f; // two metres are 8 units
    terrain.map.assign(16, 1);
    terrain.map[15] = 2;
    // Kind 1: a wall at its centre, a low plain quad and a roof 12 units up beside it, a quad
    // off to the side; kind 2 one wall.
    TerrainGround ground;
    addQuad(ground, 0, 0, -20, false);
    addQuad(ground, 5, 0, -4, true);
    addQuad(ground, -5, 0, -12, true);
    addQuad(ground, 30, 30, -20, false);
    addQuad(ground, 0, 0, -20, false);
    ground.buildingRanges = {{0, 24}, {24, 6}};
    ground.buildingCells = {{96, 96, 1, 7}, {224, 224, 2, 7}, {32, 32, 1, 7}, {-32, 5, 1, 7}};

    StructureSet set;
    set.loaded = true;
    set.meshes.resize(1);
    set.meshes[0].levels = {{StructureMeshVertex(), StructureMeshVertex(), StructureMeshVertex()}};
    set.placements = {placementOn(1, 1, 1, 86, 86, 106, 106), placementOn(2, 1, 1, 150, 86, 170, 106),
                      placementOn(9, 1, 1, 86, 86, 106, 106), placementOn(3, 3, 1, 214, 214, 234, 234)};
    // Twenty-five distinct cuts on kind 2's cell.
    for (int i = 0; i < 25; ++i)
        set.placements.push_back(placementOn(3, 3, 2, 214 - float(i), 214, 234, 234));
    set.cutKinds(terrain, ground);
    EXPECT_TRUE(set.cut);
    // The wall and the roof are tagged with slot 1; the low plain quad and the far one not.
    EXPECT_EQ(tagOf(ground, 0), 1u);
    EXPECT_EQ(tagOf(ground, 1), 0xFFu);
    EXPECT_EQ(tagOf(ground, 2), 1u);
    EXPECT_EQ(tagOf(ground, 3), 0xFFu);
    EXPECT_EQ(tagOf(ground, 4), 1u); // kind 2's wall, by its first cut
    EXPECT_EQ(set.taggedQuads, 3u);
    ASSERT_EQ(set.kindCuts[1].size(), 1u);
    EXPECT_EQ(set.kindCuts[1][0], (KindCut{-10, -10, 10, 10, 8}));
    EXPECT_EQ(set.placements[0].cells[0].slot, 1u);
    EXPECT_EQ(set.placements[1].cells[0].slot, 1u); // the same cut again
    EXPECT_EQ(set.placements[2].cells[0].slot, 0u); // off the map
    EXPECT_EQ(set.placements[3].cells[0].slot, 1u);
    EXPECT_EQ(set.kindCuts[2].size(), 24u);
    EXPECT_EQ(set.placements[4 + 23].cells[0].slot, 24u);
    EXPECT_EQ(set.placements[4 + 24].cells[0].slot, 0u);
    EXPECT_EQ(set.notes, std::vector<std::string>{"kind 2: more than 24 structures"});

    set.stand(terrain, ground, true);
    // Not the one off the map, nor the one whose cell holds another kind.
    EXPECT_EQ(set.stoodCount, 2u + 25u);
    EXPECT_TRUE(set.placements[0].standing);
    EXPECT_FALSE(set.placements[2].standing);
    EXPECT_FALSE(set.placements[3].standing);
    EXPECT_EQ(ground.buildingCells[0].mask, 1u);
    EXPECT_EQ(ground.buildingCells[1].mask, 0xFFFFFFu);
    EXPECT_EQ(ground.buildingCells[2].mask, 0u);
    EXPECT_EQ(ground.buildingCells[3].mask, 0u);

    set.stand(terrain, ground, false);
    EXPECT_EQ(set.stoodCount, 0u);
    EXPECT_FALSE(set.placements[0].standing);
    for (const auto& cell : ground.buildingCells)
        EXPECT_EQ(cell.mask, 0u);

    // A set that did not read cuts nothing and leaves the tags as they are.
    StructureSet none;
    none.cutKinds(terrain, ground);
    EXPECT_TRUE(none.cut);
    EXPECT_EQ(tagOf(ground, 0), 1u);
    EXPECT_EQ(none.taggedQuads, 0u);
}

} // namespace
} // namespace qv
