// The folder's structures on the device: the buildings' two buffers made again with the
// structures appended whenever the ground's upload or the structures' standing changes, the
// materials' pictures with their chain and their lanes, and each refusal's words.
#include "render/d3d12/ground/d3d12_structure_upload.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/d3d12/ground/d3d12_terrain_probe.h"
#include "render/d3d12/pipelines/d3d12_mip_chain_rig.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/structure_set.h"
#include "world/terrain/terrain_ground.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qv::test {
namespace {

class D3D12StructureUploadTest : public MipChainRig {
protected:
    D3D12StructureUploadTest()
    {
        stage.ground = std::make_unique<TerrainGround>();
        stage.ground->built = true;
        D3D12TerrainProbe::uploads(terrain) = 1;
    }

    void upload() { terrain.uploadStructures(r.rig.gpu, r.pipelines, state, chain, stage); }

    std::vector<float> floats(D3D12Texture& buffer)
    {
        std::string error;
        D3D12HostBuffer host = r.rig.gpu.createReadbackBuffer(buffer.byteSize, &error);
        EXPECT_TRUE(host.resource) << error;
        r.rig.gpu.copyBufferToHost(host, 0, buffer, 0, buffer.byteSize);
        r.rig.gpu.finish();
        const std::vector<uint8_t> bytes = r.rig.read(host, buffer.byteSize);
        std::vector<float> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }

    // Two of the ground's records of twelve words, and one kind of both.
    void groundBuildings()
    {
        TerrainGround& g = *stage.ground;
        g.buildingVertices.resize(24);
        for (size_t i = 0; i < g.buildingVertices.size(); ++i)
            g.buildingVertices[i] = float(i);
        g.buildingKinds = {{0, 2, 0, 0}};
    }

    // Three vertices in one range, and a library of `materials` of side 4 (two layers each,
    // and the weather picture's).
    void loadStructures(uint32_t materials, bool weather)
    {
        StructureSet& set = stage.structures;
        set.loaded = true;
        set.vertices.resize(3);
        for (size_t i = 0; i < 3; ++i)
            set.vertices[i].x = 100.0f + float(i);
        set.ranges = {StructureRange{}};
        set.ranges[0].first = 0;
        set.ranges[0].count = 3;
        set.library.side = 4;
        set.library.materials.clear();
        for (uint32_t m = 0; m < materials; ++m)
            set.library.materials.push_back({"m", 2.0f * float(m + 1), m == 1, uint8_t(m % 3)});
        set.library.weather = weather;
        set.library.texels.assign(size_t(4 * 4 * 4) * (2 * materials + (weather ? 1 : 0)), 0x40);
        ++stage.standGeneration;
    }

    TerrainStage stage{TerrainStageTasks{}};
    D3D12Terrain terrain;
};

TEST_F(D3D12StructureUploadTest, TheBuildingsBuffersTakeTheStructuresAndTheirMaterials)
{
    D3D12Texture& vertices = terrain.slots()[size_t(GroundSlot::BuildingVertices)];
    D3D12Texture& kinds = terrain.slots()[size_t(GroundSlot::BuildingKinds)];
    // A ground without building records: nothing made, and the check repeats.
    loadStructures(3, true);
    upload();
    EXPECT_EQ(terrain.buildings().structuresKey, 0u);
    EXPECT_FALSE(vertices.resource);

    // Without loaded structures the ground's buildings alone, and no materials.
    groundBuildings();
    stage.structures = StructureSet();
    upload();
    EXPECT_EQ(terrain.buildings().structuresKey, 1u * 1099511628211ull + 1u);
    EXPECT_EQ(terrain.buildings().structuresReason, "");
    EXPECT_EQ(floats(vertices), stage.ground->buildingVertices);
    EXPECT_EQ(floats(kinds), (std::vector<float>{0, 2, 0, 0}));
    EXPECT_EQ(terrain.buildings().count, 2u);
    EXPECT_FALSE(terrain.buildings().structTextures.resource);
    EXPECT_FALSE(terrain.buildings().structMaterials.resource);
    // The same key does nothing again.
    ID3D12Resource* made = vertices.resource.Get();
    upload();
    EXPECT_EQ(vertices.resource.Get(), made);

    // Three materials and a weather picture: seven layers of three levels; the structures'
    // records after the ground's, their kind after the ground's kinds.
    loadStructures(3, true);
    upload();
    ASSERT_EQ(terrain.buildings().structuresReason, "");
    std::vector<float> expected = stage.ground->buildingVertices;
    for (const StructureDrawVertex& v : stage.structures.vertices) {
        const float* words = reinterpret_cast<const float*>(&v);
        expected.insert(expected.end(), words, words + 12);
    }
    EXPECT_EQ(floats(vertices), expected);
    EXPECT_EQ(floats(kinds), (std::vector<float>{0, 2, 0, 0, 2, 3, 0, 0}));
    EXPECT_EQ(terrain.buildings().count, 5u);
    ASSERT_TRUE(terrain.buildings().structTextures.resource);
    EXPECT_EQ(terrain.buildings().structTextures.slices, 7u);
    EXPECT_EQ(terrain.buildings().structTextures.mipLevels, 3u);
    EXPECT_EQ(terrain.buildings().structTextures.format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(floats(terrain.structureMaterials()),
              (std::vector<float>{0.5f, 0, 0, 6, 0.25f, 1, 1, 6, 1.0f / 6, 0, 2, 6}));

    // Without the weather picture six layers and no weather lane.
    loadStructures(3, false);
    upload();
    EXPECT_EQ(terrain.buildings().structTextures.slices, 6u);
    EXPECT_EQ(floats(terrain.structureMaterials())[3], -1.0f);

    // Texels one byte short skip the materials without a word.
    loadStructures(2, false);
    stage.structures.library.texels.pop_back();
    upload();
    EXPECT_EQ(terrain.buildings().structuresReason, "");
    EXPECT_FALSE(terrain.buildings().structTextures.resource);
    EXPECT_FALSE(terrain.buildings().structMaterials.resource);
    EXPECT_TRUE(vertices.resource);

    // A list that is not whole 16-byte elements is refused by the device.
    stage.ground->buildingVertices.push_back(1.0f);
    ++D3D12TerrainProbe::uploads(terrain);
    upload();
    EXPECT_EQ(terrain.buildings().structuresReason,
              "the buildings' buffer with the structures was refused: a buffer's size must be a whole number of its "
              "elements");
    // The key is kept: the refusal is not tried again until something changes, so a list
    // made whole again under the same key still stands refused.
    stage.ground->buildingVertices.pop_back();
    upload();
    EXPECT_NE(terrain.buildings().structuresReason, "");
    ++D3D12TerrainProbe::uploads(terrain);
    upload();
    EXPECT_EQ(terrain.buildings().structuresReason, "");
}

TEST(D3D12StructureListsTest, TheMaterialLanesOfNoMaterialsAreOneZeroLane)
{
    EXPECT_EQ(buildMaterialLanes(StructureLibrary{}), (std::vector<float>{0, 0, 0, 0}));
    StructureLibrary library;
    library.materials = {{"glass", 4.0f, false, 1}};
    library.weather = true;
    EXPECT_EQ(structureLayerCount(library), 3u);
    EXPECT_EQ(buildMaterialLanes(library), (std::vector<float>{0.25f, 0, 1, 2}));
}

// The buildings pass's instances, the ground points: the ground's buildings in view by kind,
// then the structures' levels in view after the ground's kinds, with the share of a level's
// cross-fade; the structures only while they are the ones uploaded for this ground.
TEST_F(D3D12StructureUploadTest, TheGroundPointsTakeTheStructuresUploadedForThisGround)
{
    groundBuildings();
    stage.ground->buildingCells = {{10, 20, 1, 0}, {30, 40, 1, 0}};
    stage.buildingCellsInView = {1, 0};
    loadStructures(1, false);
    stage.structures.placements.resize(1);
    stage.structures.placements[0].x = 500;
    stage.structures.placements[0].z = -600;
    stage.structures.placements[0].alt = 12;
    stage.structureLods = {{0, 0, 0.5f, false}};
    upload();
    ASSERT_EQ(terrain.buildings().structuresReason, "");

    GroundFrame frame;
    frame.stage = &stage;
    frame.frameSerial = 7;
    terrain.uploadFrameArrays(r.rig.gpu, frame);
    EXPECT_EQ(terrain.buildings().instances, 3u);
    EXPECT_EQ(terrain.buildings().points.firstPartCount, 2u);
    ASSERT_EQ(terrain.buildings().points.runs.size(), 1u);
    std::vector<float> staged(terrain.buildings().pointRows.size() * 4);
    std::memcpy(staged.data(), terrain.buildings().pointRows.data(), staged.size() * 4);
    EXPECT_EQ(staged, (std::vector<float>{10, 20, 1, 0, 30, 40, 1, 0, 500, -600, 2.25f, -12}));
    EXPECT_EQ(terrain.buildings().list.width, 3u) << "the staged view holds the three points";

    // The structures stood again but not yet uploaded: the ground's buildings alone.
    ++stage.standGeneration;
    frame.frameSerial = 8;
    terrain.uploadFrameArrays(r.rig.gpu, frame);
    EXPECT_EQ(terrain.buildings().instances, 2u);
    EXPECT_TRUE(terrain.buildings().points.runs.empty());

    // Uploaded again, they are back from the next frame on; the same frame stages nothing twice.
    upload();
    terrain.uploadFrameArrays(r.rig.gpu, frame);
    EXPECT_EQ(terrain.buildings().instances, 2u);
    frame.frameSerial = 9;
    terrain.uploadFrameArrays(r.rig.gpu, frame);
    EXPECT_EQ(terrain.buildings().instances, 3u);
}

} // namespace
} // namespace qv::test
