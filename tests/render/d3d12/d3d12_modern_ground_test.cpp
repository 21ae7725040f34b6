// The modern ground drawn by this backend's frame on lavapipe: a tile set of one chunk put
// on the device through the ground upload, the stage ready once it is, the chunk culled from
// the title's camera and drawn at the ground batch with its atlas, the title's transparent
// texels left undrawn, then a chunk made again drawn from the mesh's tail; the passes, the
// sampler and the main report's line follow what was drawn; a tile set the device refuses
// is not drawn, and the readiness, the log and the report say why. The palette words the
// title rewrites reach the frame's record table each time they change.
#include "d3d12_renderer_rig.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/frame/console_batch.h"
#include "world/ground/ground_projection.h"
#include "world/ground/terrain_stage.h"
#include "world/ground/vram_word_map.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/tile_ground.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr uint32_t kRed = 0xFF0000FFu; // RGBA8, red in the low byte
constexpr uint32_t kBlue = 0xFFFF0000u;

// One upright square of 100 units a chunk, facing the camera 100 units ahead: its left half
// samples the atlas's red columns, its right half the blue ones; the atlas's bottom-right
// texel is the title's transparent word.
std::shared_ptr<TileGround> squareTiles()
{
    auto tiles = std::make_shared<TileGround>();
    for (uint32_t c = 0; c < 4; ++c)
        tiles->vertices.push_back(
            {float(c & 1) * 100, float(c >> 1) * 100 - 50, 0, float(c & 1), float(c >> 1), 0xFF808080u});
    tiles->indices = {0, 1, 2, 2, 1, 3};
    TileChunk chunk;
    chunk.originX = -50;
    chunk.originZ = 100;
    chunk.extentX = 100;
    chunk.lowest = -50;
    chunk.highest = 50;
    chunk.indexCount = 6;
    tiles->chunks = {chunk};
    tiles->atlasWidth = tiles->atlasHeight = 4;
    tiles->colourWidth = tiles->colourHeight = 4;
    for (uint32_t i = 0; i < 16; ++i)
        tiles->colourTexels.push_back(i % 4 < 2 ? kRed : kBlue);
    tiles->maskTexels.assign(16, 0);
    tiles->maskTexels[15] = 0x80;
    tiles->paletteEntries.assign(16, 0xFFFF);
    TileRegion region;
    region.uMax = region.vMax = 3;
    tiles->regions = {region};
    tiles->built = true;
    return tiles;
}

class D3D12ModernGroundTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        RendererOptions options = D3D12HubProbe::planes(*impl).options();
        options.terrainMode = TerrainMode::modern;
        options.depth = true;
        D3D12HubProbe::planes(*impl).setOptions(options);
        TerrainStage& stage = *D3D12HubProbe::resolve(*impl).terrain;
        stage.drawsTileGround = true;
        stage.asked = true;
        stage.depthAvailable = true;
        stage.cameraTaken = true;
        stage.tiles.tileGround = squareTiles();
        ++stage.tiles.generation;
    }

    // The title's camera at the origin looking along z, H 100, the screen's centre at
    // (160, 120): the square lies over x 110 to 210 and y 70 to 170.
    void cull()
    {
        GroundCamera camera;
        camera.h = 100;
        D3D12HubProbe::resolve(*impl).terrain->tiles.cullChunks(camera, 100, 160, 120, 0, 0, 319, 239, 0, false, 0,
                                                                nullptr);
    }

    // The frame with its ground batch drawn over a black mirror; its pixels as RGBA words.
    std::vector<uint32_t> drawFrame()
    {
        D3D12HubProbe::display(*impl).x = D3D12HubProbe::display(*impl).y = 0;
        D3D12HubProbe::display(*impl).width = 320;
        D3D12HubProbe::display(*impl).height = 240;
        ConsoleBatch ground;
        ground.batchKind = BatchKind::ground;
        ground.sequence = 1;
        D3D12HubProbe::builder(*impl).batches = {ground};
        const float black[4] = {0, 0, 0, 1};
        D3D12HubProbe::gpu(*impl).openCommandList();
        clearColourTarget(D3D12HubProbe::gpu(*impl), D3D12HubProbe::planes(*impl).vramMirror, black);
        ++D3D12HubProbe::framesHooked(*impl);
        impl->drawFrame();
        D3D12HubProbe::gpu(*impl).finish();
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(D3D12HubProbe::gpu(*impl).readPlaneRect(D3D12HubProbe::planes(*impl).vramMirror, 0, 0, 320, 240,
                                                            bytes, pitch));
        std::vector<uint32_t> rgba(320 * 240);
        for (uint32_t y = 0; y < 240 && !bytes.empty(); ++y)
            for (uint32_t x = 0; x < 320; ++x) {
                const uint8_t* p = &bytes[size_t(y) * pitch + x * 4];
                rgba[y * 320 + x] = p[2] | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
            }
        return rgba;
    }

    std::string reportLine()
    {
        const std::string report = renderer->info("");
        const size_t at = report.find("  modern ground: ");
        return at == std::string::npos ? report : report.substr(at, report.find('\n', at) - at);
    }

    std::unique_ptr<D3D12Renderer> renderer;
    D3D12Renderer::Impl* impl = nullptr;
};

TEST_F(D3D12ModernGroundTest, TheTileSetIsDrawnAtTheGroundBatchWithItsAtlasAndItsHoles)
{
    TerrainStage& stage = *D3D12HubProbe::resolve(*impl).terrain;
    impl->checkStageReady();
    EXPECT_FALSE(stage.backendReady);
    EXPECT_EQ(stage.notReadyReason, "the tile set is not uploaded yet");
    EXPECT_EQ(reportLine(), "  modern ground: none; 0 uploads (0 of the chunks made again alone, 0 vertices and 0 "
                            "indices now; the last 0.0 ms), atlas 0x0 with 0 levels; drawn in 0 frames, the last 0 "
                            "chunks, 0 triangles, 0 in the mask-bit pass");
    impl->uploadGround();
    ASSERT_TRUE(D3D12HubProbe::tileGround(*impl).ready) << D3D12HubProbe::tileGround(*impl).reason;
    impl->checkStageReady();
    ASSERT_TRUE(stage.backendReady) << stage.notReadyReason;
    ASSERT_STREQ(stage.whyNotDrawn(), "");
    cull();
    ASSERT_EQ(stage.tiles.visibleChunks.size(), 1u);

    const std::vector<uint32_t> picture = drawFrame();
    const auto at = [&](uint32_t x, uint32_t y) { return picture[y * 320 + x]; };
    EXPECT_EQ(D3D12HubProbe::drawFailures(*impl), 0u) << D3D12HubProbe::drawState(*impl).failure;
    EXPECT_EQ(at(130, 100), kRed);
    EXPECT_EQ(at(200, 100), kBlue);
    EXPECT_EQ(at(130, 160), kRed);
    EXPECT_EQ(at(200, 160), 0xFF000000u) << "the title's transparent texel is not drawn";
    EXPECT_EQ(at(100, 100), 0xFF000000u) << "nothing beside the square";
    EXPECT_EQ(at(160, 60), 0xFF000000u) << "nothing above it";
    uint32_t drawn = 0;
    for (uint32_t word : picture)
        drawn += word != 0xFF000000u;
    EXPECT_NEAR(double(drawn), 100.0 * 100.0 - 25.0 * 25.0, 300.0);

    // With modern.depth: the colour pass lays depth, the mask-bit pass marks the chunk.
    EXPECT_EQ(D3D12HubProbe::modernGround(*impl).frames, 1u);
    EXPECT_EQ(D3D12HubProbe::modernGround(*impl).chunks, 1u);
    EXPECT_EQ(D3D12HubProbe::modernGround(*impl).triangles, 2u);
    EXPECT_EQ(D3D12HubProbe::modernGround(*impl).maskChunks, 1u);
    EXPECT_TRUE(D3D12HubProbe::modernGround(*impl).depthLaid);
    // Point sampling without mip levels (texture filtering off), up to level 0.
    const D3D12_SAMPLER_DESC* sampler = D3D12HubProbe::gpu(*impl).samplerDesc(
        D3D12HubProbe::modernGround(*impl).sampler);
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->Filter, D3D12_FILTER_MIN_MAG_MIP_POINT);
    EXPECT_EQ(sampler->MaxLOD, 0.0f);
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", D3D12HubProbe::tileGround(*impl).lastUploadMs);
    EXPECT_EQ(reportLine(), std::string("  modern ground: on the device; 1 uploads (0 of the chunks made again alone, "
                                        "4 vertices and 6 indices now; the last ") +
                                ms +
                                " ms), atlas 4x4 with 3 levels; drawn in 1 frames, the last 1 chunks, 2 triangles, 1 "
                                "in the mask-bit pass");
}

TEST_F(D3D12ModernGroundTest, AChunkMadeAgainIsDrawnFromTheTailAndFilteringFollowsTheSettings)
{
    TerrainStage& stage = *D3D12HubProbe::resolve(*impl).terrain;
    impl->uploadGround();
    ASSERT_TRUE(D3D12HubProbe::tileGround(*impl).ready) << D3D12HubProbe::tileGround(*impl).reason;
    // A second chunk appended left of the first, at half the title's colour: the upload
    // sends only it, and it draws from the tail's buffers at its first index there, 0.
    TileGround& tiles = *stage.tiles.tileGround;
    for (uint32_t c = 0; c < 4; ++c)
        tiles.vertices.push_back(
            {float(c & 1) * 100, float(c >> 1) * 100 - 50, 0, float(c & 1) * 0.4f, float(c >> 1) * 0.4f, 0xFF404040u});
    for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u})
        tiles.indices.push_back(i);
    TileChunk chunk = tiles.chunks[0];
    chunk.originX = -160;
    chunk.firstIndex = 6;
    chunk.firstVertex = 4;
    tiles.chunks.push_back(chunk);
    stage.tiles.builtSaved = true;
    stage.tiles.savedVertices = 4;
    stage.tiles.savedIndices = 6;
    impl->uploadGround();
    ASSERT_TRUE(D3D12HubProbe::tileGround(*impl).tailVertices.resource);
    EXPECT_EQ(D3D12HubProbe::tileGround(*impl).chunkUploads, 1u);
    impl->checkStageReady();
    ASSERT_TRUE(stage.backendReady) << stage.notReadyReason;

    // Without modern.depth: the colour pass alone, no mask-bit pass.
    RendererOptions options = D3D12HubProbe::planes(*impl).options();
    options.depth = false;
    options.textureLinear = true;
    options.anisotropy = 24;
    D3D12HubProbe::planes(*impl).setOptions(options);
    stage.depthAvailable = true;
    cull();
    ASSERT_EQ(stage.tiles.visibleChunks.size(), 2u);
    const std::vector<uint32_t> picture = drawFrame();
    const auto at = [&](uint32_t x, uint32_t y) { return picture[y * 320 + x]; };
    EXPECT_EQ(D3D12HubProbe::drawFailures(*impl), 0u) << D3D12HubProbe::drawState(*impl).failure;
    EXPECT_EQ(at(130, 100), kRed) << "the first chunk from the mesh";
    const uint32_t tail = at(50, 100);
    EXPECT_NEAR(double(tail & 0xFF), 127.5, 1.0) << std::hex << tail;
    EXPECT_EQ(tail & 0xFFFF00u, 0u) << std::hex << tail;
    EXPECT_EQ(D3D12HubProbe::modernGround(*impl).chunks, 2u);
    EXPECT_EQ(D3D12HubProbe::modernGround(*impl).maskChunks, 0u);
    EXPECT_FALSE(D3D12HubProbe::modernGround(*impl).depthLaid);
    // Filtering with mip levels at an anisotropy of 24: anisotropic at 16, down to level 2
    // of the 4-texel tiles.
    const D3D12_SAMPLER_DESC* sampler = D3D12HubProbe::gpu(*impl).samplerDesc(
        D3D12HubProbe::modernGround(*impl).sampler);
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->Filter, D3D12_FILTER_ANISOTROPIC);
    EXPECT_EQ(sampler->MaxAnisotropy, 16u);
    EXPECT_EQ(sampler->MaxLOD, 2.0f);
    EXPECT_NE(reportLine().find("8 vertices and 12 indices now"), std::string::npos) << reportLine();
}

TEST_F(D3D12ModernGroundTest, ARefusedTileSetIsNotDrawnAndSaysWhy)
{
    TerrainStage& stage = *D3D12HubProbe::resolve(*impl).terrain;
    D3D12HubProbe::gpu(*impl).setRefusalThreshold(1);
    ::testing::internal::CaptureStdout();
    impl->uploadGround();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(D3D12HubProbe::tileGround(*impl).ready);
    ASSERT_EQ(D3D12HubProbe::tileGround(*impl).reason.rfind("the tile atlas was refused: ", 0), 0u)
        << D3D12HubProbe::tileGround(*impl).reason;
    EXPECT_NE(printed.find("d3d12: the tile set was not uploaded: the tile atlas was refused: "), std::string::npos)
        << printed;
    impl->checkStageReady();
    EXPECT_FALSE(stage.backendReady);
    EXPECT_EQ(stage.notReadyReason, D3D12HubProbe::tileGround(*impl).reason);
    EXPECT_FALSE(impl->drawModernGround());
    const std::string line = reportLine();
    EXPECT_EQ(line.substr(line.size() - D3D12HubProbe::tileGround(*impl).reason.size() - 3),
              " - " + D3D12HubProbe::tileGround(*impl).reason);
}

// The frame's record table as the device holds it, a float a component.
std::vector<float> tableFloats(D3D12Gpu& gpu, D3D12Texture& table)
{
    std::vector<uint8_t> bytes;
    uint32_t width = 0, rows = 0;
    std::string failure;
    if (!readSubresource(gpu, table, 0, 16, bytes, width, rows, failure)) {
        ADD_FAILURE() << failure;
        return {};
    }
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

TEST_F(D3D12ModernGroundTest, ThePaletteWordsTheTitleRewritesReachTheRecordTableEachTimeTheyChange)
{
    TerrainStage& stage = *D3D12HubProbe::resolve(*impl).terrain;
    // 32 palette words kept at (0, 480): two 256-byte records of 16 words.
    TileGround& tiles = *stage.tiles.tileGround;
    tiles.paletteVram = true;
    tiles.paletteVramY = 480;
    tiles.paletteWords.assign(32, 0x4210);
    impl->uploadGround();
    ASSERT_TRUE(D3D12HubProbe::tileGround(*impl).ready) << D3D12HubProbe::tileGround(*impl).reason;
    impl->checkStageReady();
    cull();

    std::unordered_map<uint32_t, uint16_t> title;
    uint64_t changes = 0;
    // The title writes `word` at palette word i; the frame builder follows the palette and
    // the frame draws.
    const auto frameWith = [&](uint32_t i, uint16_t word) {
        title[(480 + i / 16) * 1024 + i % 16] = word;
        stage.tiles.followPalette(VramWordMap(title, ++changes));
        drawFrame();
    };
    const auto held = [&] { return tableFloats(D3D12HubProbe::gpu(*impl), D3D12HubProbe::tileGround(*impl).table); };
    EXPECT_EQ(D3D12HubProbe::tileGround(*impl).tableGeneration, -1);
    frameWith(3, 0x7FFF);
    ASSERT_EQ(D3D12HubProbe::tileGround(*impl).table.width, 16u);
    ASSERT_EQ(D3D12HubProbe::tileGround(*impl).table.height, 2u);
    std::vector<float> floats = held();
    EXPECT_EQ(floats, stage.tiles.livePalette);
    ASSERT_EQ(floats.size(), 128u);
    EXPECT_GT(floats[3 * 4], 1.5f) << "red of the word the title rewrote";
    EXPECT_FLOAT_EQ(floats[3 * 4 + 3], 0.0f);
    EXPECT_FLOAT_EQ(floats[4 * 4 + 3], 2.0f) << "a word left as the folder's";
    EXPECT_EQ(D3D12HubProbe::tileGround(*impl).tableGeneration, int64_t(stage.tiles.paletteGeneration));

    // A second word rewritten within the same tile set reaches the same table.
    ID3D12Resource* table = D3D12HubProbe::tileGround(*impl).table.resource.Get();
    frameWith(20, 0x8000 | 0x0001);
    EXPECT_EQ(D3D12HubProbe::tileGround(*impl).table.resource.Get(), table);
    floats = held();
    EXPECT_EQ(floats, stage.tiles.livePalette);
    ASSERT_EQ(floats.size(), 128u);
    EXPECT_FLOAT_EQ(floats[20 * 4 + 3], 1.0f) << "the rewritten word's mask bit";

    // A palette of another size needs a new table: refused, the frame holds none and keeps
    // no generation; the next frame makes it.
    tiles.paletteWords.assign(48, 0x4210);
    const int64_t before = D3D12HubProbe::tileGround(*impl).tableGeneration;
    D3D12HubProbe::gpu(*impl).setRefusalThreshold(1);
    frameWith(40, 0x7C00);
    D3D12HubProbe::gpu(*impl).setRefusalThreshold(0);
    EXPECT_FALSE(D3D12HubProbe::tileGround(*impl).table.resource);
    EXPECT_EQ(D3D12HubProbe::tileGround(*impl).tableGeneration, before);
    drawFrame();
    ASSERT_EQ(D3D12HubProbe::tileGround(*impl).table.height, 3u);
    EXPECT_EQ(held(), stage.tiles.livePalette);
    EXPECT_EQ(D3D12HubProbe::tileGround(*impl).tableGeneration, int64_t(stage.tiles.paletteGeneration));
}

} // namespace
} // namespace qv::test
