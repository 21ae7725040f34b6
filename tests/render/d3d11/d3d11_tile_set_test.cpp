// The modern ground's tile set on the Direct3D 11 device: a new tile set uploaded whole, a
// changed one's tail alone, the word map only when it fits the mask, refusals, and the tile
// sampler following the texture filter.
#include "d3d11_ground_probe.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/renderer_fixture.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/tile_ground.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace gfx = plat::gfx;

class D3D11TileSetTest : public D3D11RendererFixture {
protected:
    void SetUp() override
    {
        D3D11RendererFixture::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        D3D11HubProbe::options(*impl).terrainMode = TerrainMode::modern;
    }

    // A tile set of `quads` quads over a 16 x 8 atlas, published as a new generation.
    TileGround& publish(uint32_t quads, bool words = true)
    {
        auto tiles = std::make_shared<TileGround>();
        for (uint32_t q = 0; q < quads; ++q) {
            const uint32_t b = uint32_t(tiles->vertices.size());
            for (uint32_t c = 0; c < 4; ++c)
                tiles->vertices.push_back({float(q + (c & 1)), 0, float(c >> 1), 0.5f, 0.5f, 0xFF808080u});
            tiles->indices.insert(tiles->indices.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
        }
        tiles->atlasWidth = 16;
        tiles->atlasHeight = 8;
        tiles->maskTexels.assign(128, 0x80);
        if (words)
            tiles->paletteEntries.assign(128, 5);
        else
            tiles->paletteEntries.assign(100, 5);
        tiles->colourScale = 2;
        tiles->colourWidth = 32;
        tiles->colourHeight = 16;
        tiles->colourTexels.assign(512, 0xFF00FF00u);
        TileRegion region;
        region.uMax = 31;
        region.vMax = 63;
        tiles->regions = {region};
        tiles->built = true;
        TileStage& stage = D3D11HubProbe::scene(*impl).terrain->tiles;
        stage.tileGround = tiles;
        ++stage.generation;
        stage.builtSaved = false;
        return *tiles;
    }

    std::unique_ptr<D3D11Renderer> renderer;
    D3D11Renderer::Impl* impl = nullptr;
};

TEST_F(D3D11TileSetTest, ANewTileSetIsUploadedWholeAndItsChangedTailAlone)
{
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).createTilePrograms(impl->groundFace()))
        << test::groundState(D3D11HubProbe::ground(*impl)).tileError;
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    publish(2);
    impl->uploadGround();
    ASSERT_TRUE(w.tileSetUploaded) << w.tileError;
    EXPECT_EQ(w.tileVertexCount, 8u);
    EXPECT_EQ(w.tileIndexCount, 12u);
    EXPECT_EQ(w.tileColourLevels, 6u);
    EXPECT_NE(w.tileWord.view, nullptr);
    EXPECT_EQ(w.tileUploads, 1u);
    EXPECT_EQ(w.tileRemembered, -1);
    impl->checkStageReady();
    EXPECT_TRUE(D3D11HubProbe::scene(*impl).terrain->backendReady);
    EXPECT_EQ(D3D11HubProbe::scene(*impl).terrain->notReadyReason, "");

    // The same tile set, no prefix declared and not grown: a chunk update with no chunks.
    const gfx::D3d11Buffer* whole = w.tileVertices.get();
    impl->uploadGround();
    EXPECT_EQ(w.tileVertices.get(), whole);
    EXPECT_EQ(w.chunkVertexCount, 0u);
    EXPECT_EQ(w.chunkIndices, nullptr);
    EXPECT_EQ(w.tileUploads, 2u);
    EXPECT_EQ(w.tileChunkUpdates, 1u);

    // The title's map remade a tail past the first quad: only it is uploaded.
    TileStage& stage = D3D11HubProbe::scene(*impl).terrain->tiles;
    stage.builtSaved = true;
    stage.savedVertices = 4;
    stage.savedIndices = 6;
    impl->uploadGround();
    EXPECT_EQ(w.tileVertices.get(), whole);
    EXPECT_EQ(w.chunkVertexCount, 4u);
    EXPECT_EQ(w.chunkIndexCount, 6u);
    ASSERT_NE(w.chunkIndices, nullptr);
    const std::vector<uint8_t> indices = test::readBackBuffer(*D3D11HubProbe::device(*impl),
                                                              *D3D11HubProbe::context(*impl), *w.chunkIndices);
    std::vector<uint32_t> tail(6);
    std::memcpy(tail.data(), indices.data(), 24);
    EXPECT_EQ(tail, (std::vector<uint32_t>{4, 5, 6, 6, 5, 7})) << "the set's indices unchanged";
    EXPECT_EQ(w.tileChunkUpdates, 2u);

    // A new generation starts again.
    publish(3);
    impl->uploadGround();
    EXPECT_NE(w.tileVertices.get(), whole);
    EXPECT_EQ(w.tileVertexCount, 12u);
    EXPECT_EQ(w.chunkVertexCount, 0u);
    EXPECT_EQ(w.tileUploads, 4u);
}

TEST_F(D3D11TileSetTest, AWordMapThatDoesNotFitTheMaskIsLeftOutQuietly)
{
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).createTilePrograms(impl->groundFace()));
    publish(1, false);
    impl->uploadGround();
    EXPECT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).tileSetUploaded);
    EXPECT_EQ(test::groundState(D3D11HubProbe::ground(*impl)).tileWord.texture, nullptr);
    EXPECT_TRUE(test::groundState(D3D11HubProbe::ground(*impl)).tileError.empty());
}

TEST_F(D3D11TileSetTest, RefusalsLeaveTheirWordsAndTheSetNotUploaded)
{
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).createTilePrograms(impl->groundFace()));
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    gfx::FailureScript& script = D3D11HubProbe::device(*impl)->script();
    struct Case {
        gfx::Format format;
        uint32_t bind;
        const char* message;
    };
    const Case cases[] = {
        {DXGI_FORMAT_UNKNOWN, gfx::kBindVertexBuffer, "the tile vertex buffer was refused"},
        {DXGI_FORMAT_UNKNOWN, gfx::kBindIndexBuffer, "the tile index buffer was refused"},
        {DXGI_FORMAT_R8G8B8A8_UNORM, 0, "the tile atlas was refused"},
        {DXGI_FORMAT_R8_UNORM, 0, "the tile mask atlas was refused"},
    };
    for (const Case& c : cases) {
        publish(1);
        script.clear();
        if (c.format != DXGI_FORMAT_UNKNOWN)
            script.refuseFormat(c.format);
        if (c.bind)
            script.refuseBindFlags(c.bind);
        impl->uploadGround();
        EXPECT_FALSE(w.tileSetUploaded) << c.message;
        EXPECT_EQ(w.tileError, c.message);
        impl->checkStageReady();
        EXPECT_EQ(D3D11HubProbe::scene(*impl).terrain->notReadyReason, "the tile set is not uploaded yet");
    }
    script.clear();
    impl->uploadGround();
    EXPECT_TRUE(w.tileSetUploaded);
    EXPECT_EQ(w.tileError, "the tile mask atlas was refused") << "a sound upload does not clear it";

    // A refused tail makes the next upload start again.
    D3D11HubProbe::scene(*impl).terrain->tiles.builtSaved = true;
    D3D11HubProbe::scene(*impl).terrain->tiles.savedVertices = 2;
    D3D11HubProbe::scene(*impl).terrain->tiles.savedIndices = 3;
    script.refuseBindFlags(gfx::kBindIndexBuffer);
    impl->uploadGround();
    EXPECT_FALSE(w.tileSetUploaded);
    EXPECT_EQ(w.chunkVertices, nullptr);
    EXPECT_EQ(w.tileError, "the tile mesh's chunks made again were refused");
}

TEST_F(D3D11TileSetTest, ARefusedLayoutKeepsTheTileSetUnready)
{
    D3D11HubProbe::device(*impl)->script().refuseCall("createInputLayout");
    ::testing::internal::CaptureStdout();
    impl->checkStageReady();
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(D3D11HubProbe::scene(*impl).terrain->backendReady);
    EXPECT_EQ(D3D11HubProbe::scene(*impl).terrain->notReadyReason, "the tile input layout could not be made");
    D3D11HubProbe::device(*impl)->script().clear();
    EXPECT_FALSE(D3D11HubProbe::ground(*impl).createTilePrograms(impl->groundFace())) << "not tried again";
}

TEST_F(D3D11TileSetTest, TheSamplerFollowsTheTextureFilter)
{
    ASSERT_TRUE(D3D11HubProbe::ground(*impl).createTilePrograms(impl->groundFace()));
    publish(1);
    D3D11HubProbe::scene(*impl).terrain->tiles.tileGround->regions[0].uMax = 31; // 32 x 64: tiles of 32
    D3D11GroundState& w = test::groundState(D3D11HubProbe::ground(*impl));
    D3D11HubProbe::options(*impl).textureLinear = true;
    D3D11HubProbe::options(*impl).anisotropy = 8;
    D3D11HubProbe::ground(*impl).updateTileSampler(impl->groundFace());
    ASSERT_NE(w.tileSampler, nullptr);
    EXPECT_EQ(w.tileSampler->desc().filter, gfx::D3d11Filter::Anisotropic);
    EXPECT_EQ(w.tileSampler->desc().maxAnisotropy, 8u);
    EXPECT_EQ(w.tileSampler->desc().maxLod, 6.0f) << "32 texels a tile at scale 2";
    EXPECT_EQ(w.tileSampler->desc().addressU, gfx::D3d11Address::Clamp);
    const gfx::D3d11SamplerState* kept = w.tileSampler.get();
    D3D11HubProbe::ground(*impl).updateTileSampler(impl->groundFace());
    EXPECT_EQ(w.tileSampler.get(), kept);
    D3D11HubProbe::options(*impl).anisotropy = 1;
    D3D11HubProbe::ground(*impl).updateTileSampler(impl->groundFace());
    EXPECT_EQ(w.tileSampler->desc().filter, gfx::D3d11Filter::Linear);
    EXPECT_EQ(w.tileSampler->desc().maxAnisotropy, 1u);
    D3D11HubProbe::options(*impl).textureLinear = false; // "nearest"
    D3D11HubProbe::ground(*impl).updateTileSampler(impl->groundFace());
    EXPECT_EQ(w.tileSampler->desc().filter, gfx::D3d11Filter::Point);
    EXPECT_EQ(w.tileSampler->desc().maxLod, 0.0f);
}

} // namespace
} // namespace qv
