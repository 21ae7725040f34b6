// The sea's reflections by ray through the renderer's own steps, walked in software: the
// small ground with its deep water on the far right, and a wall standing beyond the water
// that the world's worker meshes into the world's tree. The model pass traces the sea as the
// frame prepares it, and the ground's water takes what the mirrored rays met where the
// wall's image falls, by the parts debug.rt_sea_parts names.
#include "d3d12_renderer_rig.h"
#include "d3d12_small_ground_targets.h"

#include "platform/gfx/d3d12_device.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/d3d12/ground/d3d12_terrain_probe.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// A wall 20 units wide (x 60 to 80) and 30 high standing across z = 70, beyond the water's
// far edge (z 64), facing the eye: two triangles of a tile's building about its cell's centre.
void standWall(TerrainGround& ground)
{
    const float corners[6][3] = {{-10, 0, 0}, {10, 0, 0}, {-10, -30, 0}, {10, 0, 0}, {10, -30, 0}, {-10, -30, 0}};
    ground.buildingVertices.assign(6 * 12, 0.0f);
    for (size_t v = 0; v < 6; ++v)
        std::memcpy(&ground.buildingVertices[v * 12], corners[v], sizeof corners[v]);
    ground.buildingRanges = {{0, 6}};
    ground.buildingCells = {{70, 70, 1, 0}};
}

// Row 52 looks at the water 41 units along z: column 80 at x 35, whose mirrored ray passes
// the wall's side (x 55 there), column 90 at x 46, whose ray meets the wall (x 72).
constexpr uint32_t kRow = 52, kBeside = 80, kMirrored = 90;

struct SeaPicture {
    std::vector<uint32_t> pixels; // the 96-pixel square, row by row
    std::string line;             // the ground report's line on the sea's reflections
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * kSmallGroundSide + x]; }
};

class D3D12SeaReflectionsTest : public D3D12RendererRig {
protected:
    void TearDown() override { renderer.reset(); }

    // The renderer with these options over the small ground and the wall, its frames run
    // until the world's tree is made and once more, and the ground drawn by the last.
    SeaPicture drawSea(RendererOptions options)
    {
        options.depth = true;
        options.rtShadows = true; // the world's tree is made whatever the reflections ask
        options.rtSeaReach = 128; // metres, a unit each
        // The shared colour program alone: the small ground's patches name no water for the
        // variants to keep.
        options.terrainPatchPrograms = false;
        renderer.reset();
        renderer = make({}, {}, options);
        start(*renderer);
        D3D12Renderer::Impl& impl = renderer->impl();
        D3D12HubProbe::planes(impl).setOptions(options);
        impl.checkStageReady();
        D3D12Gpu& gpu = D3D12HubProbe::gpu(impl);
        D3D12Terrain& terrain = D3D12HubProbe::terrain(impl);
        EXPECT_TRUE(terrain.deviceObjectsMade()) << D3D12HubProbe::terrainReason(impl);

        // The small ground's maps in place of an uploaded one, its sun low toward the eye.
        std::string error;
        const auto picture = [&](D3D12Texture& slot, DXGI_FORMAT format, uint32_t width, uint32_t height,
                                 uint32_t bytes, const void* texels) {
            D3D12TextureDesc desc;
            desc.width = width;
            desc.height = height;
            desc.format = format;
            desc.shaderView = true;
            EXPECT_TRUE(gpu.createCommittedTexture(desc, slot, &error)) << error;
            gpu.uploadTexels(slot, texels, int32_t(width * bytes), 0, 0, width, height, bytes, 0);
        };
        const std::vector<uint32_t> colour(16, kSmallGroundColour);
        const std::vector<uint16_t> heights(16, 0);
        const std::vector<uint8_t> cover = smallGroundCover();
        const std::vector<uint8_t> water = smallGroundWaterFields();
        picture(terrain.slots()[size_t(GroundSlot::Height)], DXGI_FORMAT_R16_UNORM, 4, 4, 2, heights.data());
        picture(terrain.slots()[size_t(GroundSlot::Colour)], DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, 4, colour.data());
        picture(terrain.slots()[size_t(GroundSlot::Cover)], DXGI_FORMAT_R8_UINT, 4, 4, 1, cover.data());
        picture(terrain.slots()[size_t(GroundSlot::Water)], DXGI_FORMAT_R8G8B8A8_UNORM, 16, 8, 4, water.data());
        D3D12TerrainProbe::onDevice(terrain) = true;
        TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
        setSmallGround(stage);
        stage.constants.tSun = {0, -0.6f, -0.8f, 0};
        // The grid of the ground's maps as the small ground lays them: a texel of 16 units a
        // cell from x -16.
        stage.set = std::make_unique<TerrainSet>();
        stage.set->cell = 16;
        stage.set->origin_x = -1;
        stage.set->units = 1;
        stage.ground = std::make_unique<TerrainGround>();
        TerrainGround& ground = *stage.ground;
        ground.built = true;
        ground.heightsAcross = ground.heightsDown = 2;
        ground.heightsPerCell = 1;
        ground.texelsPerCell = 1;
        ground.heights.assign(4, 0);
        standWall(ground);

        // The frame's world and its camera, the ground's eye.
        D3D12HubProbe::advancedWorld(impl) = true;
        D3D12HubProbe::modelCamera(impl).positioned = true;
        D3D12HubProbe::modelCamera(impl).lensH = 48;
        std::memcpy(D3D12HubProbe::modelCamera(impl).position, stage.constants.tCam.data(), 3 * sizeof(float));
        const auto frame = [&] {
            ++D3D12HubProbe::framesHooked(impl);
            ++D3D12HubProbe::framesBuilt(impl);
            // The frame's models prepare their frame, as the world's run does.
            D3D12ModelFrame models;
            std::string reason;
            EXPECT_TRUE(impl.prepareModelFrame(models, reason)) << reason;
            impl.traceSeaReflections();
            D3D12HubProbe::gpu(impl).submit(false);
            D3D12HubProbe::gpu(impl).finish();
        };
        // The first frame makes the programs (seconds in the checked build on a loaded
        // machine); the world's tree is then waited for from there.
        frame();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!terrain.worldRt().softTree() && std::chrono::steady_clock::now() < until)
            frame();
        EXPECT_NE(terrain.worldRt().softTree(), nullptr) << terrain.worldRt().status();
        frame();

        SmallGroundTargets targets;
        EXPECT_TRUE(targets.make(gpu, error)) << error;
        D3D12DrawState& state = D3D12HubProbe::drawState(impl);
        state.targets[0] = &targets.colour;
        state.depthTarget = &targets.depth;
        state.targetsChanged = true;
        DisplayMap map;
        map.width = map.height = float(kSmallGroundSide);
        map.targetWidth = map.targetHeight = kSmallGroundSide;
        impl.stageViewConstants(map, false);
        GroundFrame record;
        impl.makeGroundFrame(record);
        record.viewport = {0, 0, float(kSmallGroundSide), float(kSmallGroundSide), 0, 1};
        record.scissor = {0, 0, LONG(kSmallGroundSide), LONG(kSmallGroundSide)};
        state.setBlend(D3D12HubProbe::fixedStates(impl).opaqueBlend, nullptr);
        EXPECT_TRUE(terrain.drawGround(gpu, state, record));
        EXPECT_EQ(terrain.counts().frame.failedDraws, 0u) << state.failure;

        SeaPicture out;
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(gpu.readPlaneRect(targets.colour, 0, 0, kSmallGroundSide, kSmallGroundSide, bytes, pitch));
        out.pixels.resize(size_t(kSmallGroundSide) * kSmallGroundSide);
        for (uint32_t y = 0; y < kSmallGroundSide && !bytes.empty(); ++y)
            std::memcpy(&out.pixels[size_t(y) * kSmallGroundSide], &bytes[size_t(y) * pitch], kSmallGroundSide * 4);
        out.line = seaReflectionsLine(terrain.counts().seaReflections);
        for (const std::string& m : static_cast<gfx::D3d12Device*>(gpu.device())->messages())
            ADD_FAILURE() << m;
        return out;
    }

    std::unique_ptr<D3D12Renderer> renderer;
};

int seaChannel(uint32_t word, int shift)
{
    return int(word >> shift & 0xFF);
}

TEST_F(D3D12SeaReflectionsTest, TheWaterTakesTheWallsLightWhereItsMirroredRaysMeetIt)
{
    RendererOptions plain;
    plain.rtReflections = true;
    plain.rtSea = false;
    const SeaPicture without = drawSea(plain);
    EXPECT_EQ(without.line, "") << "no frame asked";
    ASSERT_FALSE(testing::Test::HasFailure());

    struct Case {
        const char* what;
        bool reflections, sea;
        SeaParts parts;
        bool wallSeen;
        bool traced; // the report's line says "traced"
    };
    const Case cases[] = {
        {"all", true, true, SeaParts::all, true, true},
        {"the buildings", true, true, SeaParts::buildings, true, true},
        {"the ground alone: the wall is not met", true, true, SeaParts::ground, false, true},
        {"renderer.rt_reflections off", false, true, SeaParts::all, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RendererOptions options;
        options.rtReflections = c.reflections;
        options.rtSea = c.sea;
        options.rtSeaParts = c.parts;
        const SeaPicture sea = drawSea(options);
        if (c.traced)
            EXPECT_EQ(sea.line.rfind("  the sea's reflections by ray: traced on frame ", 0), 0u) << sea.line;
        else
            EXPECT_EQ(sea.line, "");
        // Beside the wall's image, and on the ground before the water, the water's own.
        EXPECT_EQ(sea.at(kBeside, kRow), without.at(kBeside, kRow)) << std::hex << sea.at(kBeside, kRow);
        EXPECT_EQ(sea.at(40, 62), without.at(40, 62));
        const uint32_t mirrored = sea.at(kMirrored, kRow), own = without.at(kMirrored, kRow);
        if (!c.wallSeen) {
            EXPECT_EQ(mirrored, own) << std::hex << mirrored;
            continue;
        }
        // The wall's light grey over the deep water's blue: far redder, and greyer.
        EXPECT_GT(seaChannel(mirrored, 0), seaChannel(own, 0) + 40) << std::hex << mirrored << " over " << own;
        EXPECT_LT(seaChannel(mirrored, 16) - seaChannel(mirrored, 0), seaChannel(own, 16) - seaChannel(own, 0))
            << std::hex << mirrored << " over " << own;
    }
}

} // namespace
} // namespace qv::test
