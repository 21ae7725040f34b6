// The city's per-frame data on the Direct3D 12 device: the stage's City block copied, the
// cell draws written into a buffer that grows by a quarter (at least 4096 bytes) only when
// they no longer fit, and their host copy kept for the ground's dump.
#include "render/d3d12/device/d3d12_gpu_rig.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/ground/d3d12_ground_dump.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "temp_folder.h"
#include "world/ground/terrain_stage.h"

#include <cstring>
#include <filesystem>

namespace qv::test {
namespace {

// Cell draws of the given 32-bit words (eight a draw), each draw numbered in its centre.
std::vector<CityCellDraw> cellDraws(uint32_t words)
{
    std::vector<CityCellDraw> draws(words / 8);
    for (size_t i = 0; i < draws.size(); ++i) {
        draws[i].centreX = float(i);
        draws[i].instances = 3;
    }
    return draws;
}

TEST(D3D12StageBlockTest, TheCellBufferGrowsByAQuarterOnlyWhenTheDrawsNoLongerFit)
{
    struct Step {
        uint32_t words;
        uint64_t capacity;
    };
    // Fresh each: 800 words give 4096 bytes, 1000 words 4992, 2000 words 10000.
    for (const Step& step : {Step{800, 4096}, Step{1000, 4992}, Step{2000, 10000}}) {
        D3D12GpuRig rig(false);
        D3D12Terrain terrain;
        TerrainStage stage{TerrainStageTasks{}};
        stage.cityDraws = cellDraws(step.words);
        terrain.uploadStageBlock(rig.gpu, stage);
        EXPECT_TRUE(terrain.city().cellsUploaded) << step.words;
        EXPECT_EQ(terrain.city().cellsCapacity, step.capacity) << step.words;
        EXPECT_EQ(terrain.city().cells.byteSize, step.capacity) << step.words;
    }

    D3D12GpuRig rig(false);
    D3D12Terrain terrain;
    TerrainStage stage{TerrainStageTasks{}};
    stage.cityConstants.cSun = {1, 2, 3, 4};
    // No draws: the City block is copied and nothing else happens.
    terrain.uploadStageBlock(rig.gpu, stage);
    EXPECT_EQ(std::memcmp(terrain.city().block.data(), &stage.cityConstants, terrain.city().block.size()), 0);
    EXPECT_FALSE(terrain.city().cells.resource);
    EXPECT_TRUE(terrain.city().cellWords.empty());

    stage.cityDraws = cellDraws(800);
    terrain.uploadStageBlock(rig.gpu, stage);
    ID3D12Resource* first = terrain.city().cells.resource.Get();
    stage.cityDraws = cellDraws(1000); // 4000 bytes still fit the 4096
    terrain.uploadStageBlock(rig.gpu, stage);
    EXPECT_EQ(terrain.city().cells.resource.Get(), first);
    std::vector<uint8_t> bytes;
    std::string failure;
    ASSERT_TRUE(readBuffer(rig.gpu, terrain.city().cells, 0, 4000, bytes, failure)) << failure;
    EXPECT_EQ(std::memcmp(bytes.data(), stage.cityDraws.data(), 4000), 0) << "written in place";
    ASSERT_EQ(terrain.city().cellWords.size(), 1000u);
    EXPECT_EQ(std::memcmp(terrain.city().cellWords.data(), stage.cityDraws.data(), 4000), 0) << "the host copy";

    // The dump writes the host copy as "cityCells", all of its 16-byte elements, before
    // the City block.
    TempFolder folder("d3d12_stage_block");
    GroundDump dump(rig.gpu, folder.root().string());
    terrain.city().dump(dump);
    EXPECT_EQ(std::filesystem::file_size(folder.root() / "cityCells.bin"), 4000u);
    EXPECT_LT(dump.listing().find("  cityCells "), dump.listing().find("  cb_city ")) << dump.listing();

    // Draws past the buffer make a larger one.
    stage.cityDraws = cellDraws(2000);
    terrain.uploadStageBlock(rig.gpu, stage);
    EXPECT_TRUE(terrain.city().cellsUploaded);
    EXPECT_NE(terrain.city().cells.resource.Get(), first);
    EXPECT_EQ(terrain.city().cellsCapacity, 10000u);
    ASSERT_TRUE(readBuffer(rig.gpu, terrain.city().cells, 0, 8000, bytes, failure)) << failure;
    EXPECT_EQ(std::memcmp(bytes.data(), stage.cityDraws.data(), 8000), 0);
    rig.gpu.finish();
}

} // namespace
} // namespace qv::test
