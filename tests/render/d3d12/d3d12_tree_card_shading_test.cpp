// A near tree drawn as its card shades as its mesh does at the same place: the generated
// ground's forest seen from low over it, drawn by this backend's frame through the executor
// once with its near trees as their meshes and once as their cards (the mesh's floor over
// every tree's height), its trees' pixels found against the same view with no forest.
#include "d3d12_renderer_rig.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/frame/console_batch.h"
#include "render/set_options.h"
#include "world/ground/ground_folder_frame.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qv::test {
namespace {

class D3D12TreeCardShadingTest : public D3D12RendererRig {};

// The mean and spread of each channel over the pixels where `trees` differs from `bare`.
struct TreePixels {
    size_t count = 0;
    std::array<double, 3> mean{}, spread{};
};

TreePixels treePixels(const std::vector<uint32_t>& trees, const std::vector<uint32_t>& bare)
{
    TreePixels out;
    std::array<double, 3> sum{}, squares{};
    for (size_t i = 0; i < trees.size() && i < bare.size(); ++i) {
        if (trees[i] == bare[i])
            continue;
        ++out.count;
        for (size_t c = 0; c < 3; ++c) {
            const double v = double((trees[i] >> (8 * c)) & 0xFF);
            sum[c] += v;
            squares[c] += v * v;
        }
    }
    for (size_t c = 0; c < 3 && out.count; ++c) {
        out.mean[c] = sum[c] / double(out.count);
        out.spread[c] = std::sqrt(std::max(squares[c] / double(out.count) - out.mean[c] * out.mean[c], 0.0));
    }
    return out;
}

TEST_F(D3D12TreeCardShadingTest, ANearTreeUnderTheMeshFloorIsDrawnAsItsCardShadedAsItsMesh)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    SetOptions source;
    source.options = D3D12HubProbe::planes(impl).options();
    source.options.terrainMode = TerrainMode::advanced;
    source.options.depth = true;
    source.options.terrainFoliage = 0.3f;
    source.options.canopyCapture = false;
    D3D12HubProbe::planes(impl).setOptions(source.options);
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    TempFolder folder("d3d12_tree_card_shading");
    ASSERT_NO_FATAL_FAILURE(putGroundWithForest(impl, folder / "ground"));

    showGroundBatch(impl, kFolderPictureWidth, kFolderPictureHeight, kFolderPictureWidth);

    // The forest from 250 units over it looking down its slope, its near trees drawn as their
    // meshes while they stand `floor` pixels high (the forest left out with no foliage).
    const auto pictureWith = [&](float foliage, float floor) {
        source.options.terrainFoliage = foliage;
        source.options.treeDetail = 8.0f; // every tree in view is a near one
        source.options.nearTreeMeshFloor = floor;
        D3D12HubProbe::planes(impl).setOptions(source.options);
        // The frame's forest counts, which choose the rows drawn, come back a few frames late.
        for (int frame = 0; frame < 4; ++frame) {
            prepareLookingFrame(stage, 12800, -512, 250, 0.6f, 0.25f);
            renderer->settle();
            ++D3D12HubProbe::framesHooked(impl);
            const float black[4] = {0, 0, 0, 1};
            D3D12HubProbe::gpu(impl).openCommandList();
            clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::planes(impl).vramMirror, black);
            impl.drawFrame();
            D3D12HubProbe::gpu(impl).finish();
        }
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::planes(impl).vramMirror, 0, 0,
                                                           kFolderPictureWidth, kFolderPictureHeight, bytes, pitch));
        std::vector<uint32_t> pixels(size_t(kFolderPictureWidth) * kFolderPictureHeight);
        for (uint32_t y = 0; y < kFolderPictureHeight && !bytes.empty(); ++y)
            for (uint32_t x = 0; x < kFolderPictureWidth; ++x) {
                const uint8_t* p = &bytes[size_t(y) * pitch + x * 4];
                pixels[size_t(y) * kFolderPictureWidth + x] = uint32_t(p[0]) | uint32_t(p[1]) << 8 |
                                                              uint32_t(p[2]) << 16;
            }
        return pixels;
    };
    // The trees the cull put into the near bucket and the next.
    const auto bucketed = [&] {
        std::string error;
        std::vector<uint8_t> words;
        EXPECT_TRUE(
            readBuffer(D3D12HubProbe::gpu(impl), D3D12HubProbe::terrain(impl).forest()->counters, 0, 8, words, error))
            << error;
        std::array<uint32_t, 2> counts{};
        if (words.size() == 8)
            std::memcpy(counts.data(), words.data(), 8);
        return counts;
    };

    const std::vector<uint32_t> bare = pictureWith(0.0f, 0.0f);
    const TreePixels meshes = treePixels(pictureWith(0.3f, 0.0f), bare);
    const std::array<uint32_t, 2> asMeshes = bucketed();
    const TreePixels cards = treePixels(pictureWith(0.3f, 1e6f), bare);
    const std::array<uint32_t, 2> asCards = bucketed();
    EXPECT_GT(asMeshes[0], 10u) << "near trees drawn as their meshes";
    EXPECT_EQ(asCards[0], 0u) << "no near tree reaches the floor";
    EXPECT_EQ(asCards[1], asMeshes[0] + asMeshes[1]) << "the near trees drawn as their cards";
    // The trees cover about the same pixels either way, and their cards show them as bright as
    // their meshes do (the bake's own shade showed them 24 to 28 levels brighter). A card is
    // smoother than the mesh whose gaps show the crown behind: its spread is the mesh's within
    // half.
    ASSERT_GT(meshes.count, 5000u);
    EXPECT_NEAR(double(cards.count), double(meshes.count), 0.2 * double(meshes.count));
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(cards.mean[c], meshes.mean[c], 6.0) << "channel " << c;
        EXPECT_GT(cards.spread[c], 0.4 * meshes.spread[c]) << "channel " << c;
        EXPECT_LT(cards.spread[c], meshes.spread[c] + 2.0) << "channel " << c;
    }
}

} // namespace
} // namespace qv::test
