#include "render/d3d12/ground/d3d12_tile_ground.h"

#include "render/d3d12/pipelines/d3d12_mip_chain_rig.h"
#include "world/terrain/tile_ground.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::test {
namespace {

class D3D12TileGroundTest : public MipChainRig {
protected:
    void SetUp() override
    {
        MipChainRig::SetUp();
        tiles.built = true;
        for (uint32_t i = 0; i < 4; ++i)
            tiles.vertices.push_back({float(i), 0, 0, 0, 0, i});
        tiles.indices = {0, 1, 2, 2, 1, 3};
        tiles.colourWidth = tiles.colourHeight = 8;
        tiles.colourTexels.assign(64, 0xFF336699u);
        tiles.atlasWidth = tiles.atlasHeight = 4;
        tiles.maskTexels.assign(16, 0x80);
        tiles.paletteEntries.assign(16, 0xFFFF);
        in.tiles = &tiles;
        in.identity = 1;
    }
    void upload() { ground.uploadTiles(r.rig.gpu, r.pipelines, state, chain, in); }

    TileGround tiles;
    TileUploadInputs in;
    D3D12TileGround ground;
};

TEST_F(D3D12TileGroundTest, ATileSetGoesUpWholeThenOnlyItsAppendedChunks)
{
    upload();
    ASSERT_TRUE(ground.ready) << ground.reason;
    EXPECT_EQ(ground.uploads, 1u);
    EXPECT_EQ(ground.atlasLevels, 4u);
    EXPECT_TRUE(ground.words.resource);
    EXPECT_EQ(std::memcmp(ground.vertices.mapped, tiles.vertices.data(), 4 * sizeof(TileVertex)), 0);
    EXPECT_EQ(std::memcmp(ground.indices.mapped, tiles.indices.data(), 6 * 4), 0);
    ID3D12Resource* atlas = ground.colour.resource.Get();

    // Unchanged: the tail path, which sends nothing.
    upload();
    EXPECT_EQ(ground.uploads, 2u);
    EXPECT_EQ(ground.chunkUploads, 1u);
    EXPECT_FALSE(ground.tailVertices.resource);

    // Two chunks' worth appended after the four vertices and six indices sent.
    for (uint32_t i = 4; i < 8; ++i)
        tiles.vertices.push_back({float(i), 1, 0, 0, 0, i});
    for (uint32_t i : {4u, 5u, 6u, 6u, 5u, 7u})
        tiles.indices.push_back(i);
    in.chunksRemade = true;
    in.baseVertices = 4;
    in.baseIndices = 6;
    in.chunkVersion = 3;
    upload();
    ASSERT_TRUE(ground.tailVertices.resource);
    EXPECT_EQ(ground.tailVertices.size, 4 * sizeof(TileVertex));
    EXPECT_EQ(std::memcmp(ground.tailVertices.mapped, tiles.vertices.data() + 4, 4 * sizeof(TileVertex)), 0);
    EXPECT_EQ(ground.tailIndices.size, 24u);
    EXPECT_EQ(ground.chunkUploads, 2u);
    EXPECT_EQ(ground.chunkVersion, 3u);
    EXPECT_EQ(ground.colour.resource.Get(), atlas) << "the atlases stay";

    in.identity = 2;
    in.chunksRemade = false;
    upload();
    EXPECT_TRUE(ground.ready);
    EXPECT_EQ(ground.baseVertices, 8u);
    EXPECT_FALSE(ground.tailVertices.resource);
    EXPECT_EQ(ground.uploads, 4u);
}

TEST_F(D3D12TileGroundTest, WithoutItsWordsOrIndicesOrAFittingDevice)
{
    tiles.paletteEntries.resize(15);
    upload();
    EXPECT_TRUE(ground.ready) << "drawn without a word map";
    EXPECT_FALSE(ground.words.resource);

    D3D12TileGround bare;
    tiles.indices.clear();
    bare.uploadTiles(r.rig.gpu, r.pipelines, state, chain, in);
    EXPECT_FALSE(bare.ready);
    EXPECT_EQ(bare.reason, "") << "nothing to upload is no refusal";

    tiles.indices = {0, 1, 2};
    D3D12MipChain noPrograms;
    D3D12TileGround unchained;
    unchained.uploadTiles(r.rig.gpu, r.pipelines, state, noPrograms, in);
    EXPECT_FALSE(unchained.ready);
    EXPECT_EQ(unchained.reason, "the tile atlas's mip chain was not made: ");
}

} // namespace
} // namespace qv::test
