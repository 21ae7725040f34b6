#include "render/d3d12/hud/d3d12_hud_overlay.h"

#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_fixed_programs.h"
#include "render/d3d12/pipelines/d3d12_pipeline_rig.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace qv::test {
namespace {

constexpr uint32_t kWidth = 32;
constexpr uint32_t kHeight = 16;
constexpr uint32_t kBlue = 0xFFFF0000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The HUD overlay drawn through the Vulkan executor on lavapipe onto a 32 × 16 picture
// cleared to blue.
class D3D12HudOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const D3D12CompileSetup setup{cache.root(), {}, nullptr};
        ASSERT_TRUE(programs.make(setup, false, r.programs, log)) << programs.failure();
        D3D12HudOverlay::Programs made{};
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = programs.program(i);
        std::string reason;
        ASSERT_TRUE(overlay.create(r.programs, made, reason)) << reason;
        ASSERT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
        scope = std::make_unique<plat::gfx::D3d12ExecutorScope>(r.rig.softDevice(), *executor);
        picture = r.rig.committed(kWidth, kHeight, 1, true);
        const float blue[4] = {0, 0, 1, 1};
        clearColourTarget(r.rig.gpu, picture, blue);
    }
    void TearDown() override { scope.reset(); }

    // A rectangle of two triangles in one batch of the style's blend byte.
    static void addRect(HudMesh& mesh, float x0, float y0, float x1, float y1, uint32_t colour, uint8_t blend,
                        uint8_t glow = 0)
    {
        HudBatch batch;
        batch.firstVertex = uint32_t(mesh.vertices.size());
        batch.vertexCount = 6;
        batch.blend = blend;
        batch.glow = glow;
        for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}})
            mesh.vertices.push_back({x, y, 0, 0, colour});
        mesh.batches.push_back(batch);
    }
    static HudMesh canvasMesh()
    {
        HudMesh mesh;
        mesh.canvasX1 = int32_t(kWidth);
        mesh.canvasY1 = int32_t(kHeight);
        return mesh;
    }
    std::vector<uint32_t> pixels()
    {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(readRect(r.rig.gpu, picture, 0, 0, kWidth, kHeight, 4, bytes), "");
        std::vector<uint32_t> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }
    bool draw(const HudMesh& mesh, uint32_t samples = 1, float glow = 0.0f,
              const D3D12HudOverlay::ImageLookup& image = {})
    {
        return overlay.drawMesh(state, mesh, picture, kWidth, kHeight, samples, glow, image);
    }

    TempFolder cache;
    PipelineRig r;
    ProgramLog log;
    D3D12FixedPrograms programs{D3D12HudOverlay::programEntries()};
    D3D12DrawState state{r.rig.gpu, r.pipelines};
    D3D12HudOverlay overlay{r.rig.gpu};
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope;
    D3D12Texture picture;
};

TEST_F(D3D12HudOverlayTest, APaintSquareCoversThePictureAndTheRestIsLeftAsItWas)
{
    HudMesh mesh = canvasMesh();
    addRect(mesh, 8, 4, 16, 12, kWhite, 0);
    ASSERT_TRUE(draw(mesh));
    const std::vector<uint32_t> got = pixels();
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const bool inside = x >= 8 && x < 16 && y >= 4 && y < 12;
            ASSERT_EQ(got[y * kWidth + x], inside ? kWhite : kBlue) << x << "," << y;
        }
    EXPECT_EQ(overlay.counts().groups, 1u);
    EXPECT_EQ(overlay.counts().triangles, 2u);
    EXPECT_EQ(overlay.counts().frames, 1u);
    EXPECT_FALSE(overlay.hasGlowChain()) << "no glow asked";
}

TEST_F(D3D12HudOverlayTest, LightAddsToThePictureAndPaintCoversLight)
{
    HudMesh mesh = canvasMesh();
    addRect(mesh, 0, 0, 16, 16, 0xFF0000FFu, 2); // red light on the left half
    addRect(mesh, 8, 0, 24, 16, 0xFF00FF00u, 0); // green paint over its right part
    ASSERT_TRUE(draw(mesh));
    const std::vector<uint32_t> got = pixels();
    EXPECT_EQ(got[4 * kWidth + 2], 0xFFFF00FFu) << "blue plus red light";
    EXPECT_EQ(got[4 * kWidth + 12], 0xFF00FF00u) << "paint hides the light below it";
    EXPECT_EQ(got[4 * kWidth + 20], 0xFF00FF00u);
    EXPECT_EQ(got[4 * kWidth + 28], kBlue);
}

TEST_F(D3D12HudOverlayTest, ClippedMissingAndEmptyGroupsAreNotDrawn)
{
    HudMesh mesh = canvasMesh();
    addRect(mesh, 0, 0, 32, 16, kWhite, 0);
    mesh.batches[0].clipOn = true;
    mesh.batches[0].clip[0] = 40; // past the target's right edge
    mesh.batches[0].clip[1] = 0;
    mesh.batches[0].clip[2] = 60;
    mesh.batches[0].clip[3] = 16;
    addRect(mesh, 0, 0, 32, 16, kWhite, 0);
    mesh.batches[1].image = true;
    int asked = 0;
    ASSERT_TRUE(draw(mesh, 1, 0.0f, [&](const HudBatch&, D3D12Texture*&, uint32_t&, uint32_t&) {
        ++asked;
        return false;
    }));
    for (uint32_t p : pixels())
        ASSERT_EQ(p, kBlue);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(overlay.counts().groups, 0u);
    EXPECT_EQ(overlay.counts().missingImages, 1u);

    EXPECT_FALSE(draw(canvasMesh())) << "an empty mesh draws nothing";
    EXPECT_FALSE(overlay.drawMesh(state, mesh, picture, 0, kHeight, 1, 0.0f, {})) << "nor does a size of 0";
}

TEST_F(D3D12HudOverlayTest, AGlowingSquareLightsItsSurroundings)
{
    HudMesh mesh = canvasMesh();
    addRect(mesh, 12, 4, 20, 12, kWhite, 0, 1);
    ASSERT_TRUE(draw(mesh, 1, 1.0f));
    ASSERT_TRUE(overlay.hasGlowChain());
    const std::vector<uint32_t> got = pixels();
    EXPECT_EQ(got[8 * kWidth + 16], kWhite);
    const uint32_t beside = got[8 * kWidth + 10];
    EXPECT_GT(beside & 0xFFu, 0u) << "the glow reaches two pixels out";
    EXPECT_EQ(beside >> 24, 0xFFu) << "the picture's alpha is kept";
    EXPECT_LT(got[0] & 0xFFu, beside & 0xFFu) << "the glow fades with distance";
}

// The planes are cleared, blurred and composited only where the shapes and their glow reach:
// a HUD drawn at the right of a wide picture after one drawn at its left leaves nothing of
// the first there, paint, light or glow, and its own glow reaches past its square.
TEST_F(D3D12HudOverlayTest, AHudDrawnElsewhereLeavesNothingOfTheOneBefore)
{
    constexpr uint32_t wide = 256, tall = 64;
    D3D12Texture target = r.rig.committed(wide, tall, 1, true);
    const auto drawAt = [&](std::initializer_list<float> lefts) {
        const float blue[4] = {0, 0, 1, 1};
        clearColourTarget(r.rig.gpu, target, blue);
        HudMesh mesh;
        mesh.canvasX1 = int32_t(wide);
        mesh.canvasY1 = int32_t(tall);
        for (const float x0 : lefts) {
            addRect(mesh, x0, 24, x0 + 16, 40, kWhite, 0, 1);
            addRect(mesh, x0, 44, x0 + 16, 48, 0xFF0000FFu, 2, 1);
        }
        EXPECT_TRUE(overlay.drawMesh(state, mesh, target, wide, tall, 1, 1.0f, {}));
        std::vector<uint8_t> bytes;
        EXPECT_EQ(readRect(r.rig.gpu, target, 0, 0, wide, tall, 4, bytes), "");
        std::vector<uint32_t> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    };
    const std::vector<uint32_t> left = drawAt({8});
    EXPECT_EQ(left[32 * wide + 16], kWhite);
    EXPECT_NE(left[32 * wide + 28], kBlue) << "the glow round the square";
    const std::vector<uint32_t> right = drawAt({224});
    EXPECT_EQ(right[32 * wide + 232], kWhite);
    EXPECT_NE(right[32 * wide + 220], kBlue) << "the glow round the square";
    for (uint32_t y = 0; y < tall; ++y)
        for (uint32_t x = 0; x < 120; ++x)
            ASSERT_EQ(right[y * wide + x], kBlue) << x << "," << y;
    // Both at once, each in a rectangle of its own: each as it was alone, glow and all, and
    // nothing between them.
    const std::vector<uint32_t> both = drawAt({8, 224});
    for (uint32_t y = 0; y < tall; ++y)
        for (uint32_t x = 0; x < wide; ++x) {
            const size_t at = y * wide + x;
            ASSERT_EQ(both[at], x < wide / 2 ? left[at] : right[at]) << x << "," << y;
        }
}

// On a target large enough for the HUD's areas to be packed into smaller planes, each area
// keeps the glow's whole margin round it and its alignment to the chain's coarsest texel: a
// square by the target's left edge glows as one in the middle does, and both are where they
// were drawn.
TEST_F(D3D12HudOverlayTest, PackedPlanesGlowAsTheTargetsOwnLayoutWould)
{
    constexpr uint32_t wide = 640, tall = 320;
    D3D12Texture target = r.rig.committed(wide, tall, 1, true);
    const float blue[4] = {0, 0, 1, 1};
    clearColourTarget(r.rig.gpu, target, blue);
    HudMesh mesh;
    mesh.canvasX1 = int32_t(wide);
    mesh.canvasY1 = int32_t(tall);
    addRect(mesh, 8, 100, 24, 116, kWhite, 0, 1);
    addRect(mesh, 320, 100, 336, 116, kWhite, 0, 1);
    ASSERT_TRUE(overlay.drawMesh(state, mesh, target, wide, tall, 1, 1.0f, {}));
    EXPECT_LT(uint64_t(overlay.layer().width()) * overlay.layer().height(), uint64_t(wide) * tall);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(readRect(r.rig.gpu, target, 0, 0, wide, tall, 4, bytes), "");
    std::vector<uint32_t> got(bytes.size() / 4);
    std::memcpy(got.data(), bytes.data(), got.size() * 4);
    EXPECT_EQ(got[108 * wide + 16], kWhite);
    EXPECT_EQ(got[108 * wide + 328], kWhite);
    EXPECT_NE(got[108 * wide + 28], kBlue) << "the glow round the square";
    for (uint32_t y = 40; y < 180; ++y)
        for (uint32_t x = 0; x < 72; ++x)
            ASSERT_EQ(got[y * wide + x], got[y * wide + x + 312]) << x << "," << y;
    for (uint32_t x = 0; x < wide; ++x)
        ASSERT_EQ(got[10 * wide + x], kBlue) << "nothing far from the squares: " << x;
}

// The planes keep what each area drew: an area whose shapes are the last draw's is neither
// cleared, drawn nor blurred again, and the picture is the one a first draw of the same HUD
// makes.
TEST_F(D3D12HudOverlayTest, AnAreaWhoseShapesDidNotChangeIsNotDrawnAgainAndStillShows)
{
    constexpr uint32_t wide = 640, tall = 320;
    const auto hudOf = [&](uint32_t second) {
        HudMesh mesh;
        mesh.canvasX1 = int32_t(wide);
        mesh.canvasY1 = int32_t(tall);
        addRect(mesh, 16, 100, 32, 116, kWhite, 0, 1);
        addRect(mesh, 320, 100, 336, 116, second, 0, 1);
        return mesh;
    };
    const auto drawn = [&](D3D12HudOverlay& by, const HudMesh& mesh) {
        D3D12Texture target = r.rig.committed(wide, tall, 1, true);
        const float blue[4] = {0, 0, 1, 1};
        clearColourTarget(r.rig.gpu, target, blue);
        EXPECT_TRUE(by.drawMesh(state, mesh, target, wide, tall, 4, 1.0f, {}));
        std::vector<uint8_t> bytes;
        EXPECT_EQ(readRect(r.rig.gpu, target, 0, 0, wide, tall, 4, bytes), "");
        std::vector<uint32_t> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    };
    const HudMesh white = hudOf(kWhite), green = hudOf(0xFF00FF00u);
    (void)drawn(overlay, white);
    EXPECT_EQ(overlay.counts().groups, 4u) << "both squares, and both again for the glow";
    const std::vector<uint32_t> changed = drawn(overlay, green);
    EXPECT_EQ(overlay.counts().groups, 2u) << "the green square alone";
    const std::vector<uint32_t> again = drawn(overlay, green);
    EXPECT_EQ(overlay.counts().groups, 0u);

    D3D12HudOverlay first{r.rig.gpu};
    D3D12HudOverlay::Programs made{};
    for (size_t i = 0; i < made.size(); ++i)
        made[i] = programs.program(i);
    std::string reason;
    ASSERT_TRUE(first.create(r.programs, made, reason)) << reason;
    const std::vector<uint32_t> fresh = drawn(first, green);
    EXPECT_EQ(fresh[108 * wide + 24], kWhite);
    EXPECT_EQ(fresh[108 * wide + 328], 0xFF00FF00u);
    for (size_t i = 0; i < fresh.size(); ++i) {
        ASSERT_EQ(changed[i], fresh[i]) << "after a change, at " << i % wide << "," << i / wide;
        ASSERT_EQ(again[i], fresh[i]) << "unchanged, at " << i % wide << "," << i / wide;
    }
}

// Six samples are drawn with four, and the composite reads the four samples of each pixel
// itself: inside the square white, outside the picture's blue, and the column the square's
// edge halves a mix of both.
TEST_F(D3D12HudOverlayTest, ASampleCountOfSixIsUsedAsFourAndItsSamplesAveraged)
{
    HudMesh mesh = canvasMesh();
    addRect(mesh, 8, 4, 16.5f, 12, kWhite, 0);
    ASSERT_TRUE(draw(mesh, 6));
    EXPECT_EQ(overlay.layer().samples(), 4u);
    EXPECT_EQ(overlay.layer().asked(), 4u);
    EXPECT_EQ(overlay.counts().groups, 1u);
    const std::vector<uint32_t> got = pixels();
    EXPECT_EQ(got[8 * kWidth + 12], kWhite);
    EXPECT_EQ(got[8 * kWidth + 20], kBlue);
    const uint32_t edge = got[8 * kWidth + 16];
    EXPECT_GT(edge & 0xFFu, 0x20u) << std::hex << edge;
    EXPECT_LT(edge & 0xFFu, 0xE0u) << std::hex << edge;
    EXPECT_EQ((edge >> 16) & 0xFFu, 0xFFu) << "blue stays under the half-covered pixel";
}

TEST(D3D12HudOverlaySizesTest, GlowLevelsHalveWhileASideIsAboveThree)
{
    using Sizes = std::array<std::array<uint32_t, 2>, D3D12HudOverlay::glowLevels>;
    EXPECT_EQ(D3D12HudOverlay::glowSizes(5, 3), (Sizes{{{5, 3}, {2, 1}, {1, 1}, {1, 1}}}));
    EXPECT_EQ(D3D12HudOverlay::glowSizes(640, 480), (Sizes{{{640, 480}, {320, 240}, {160, 120}, {80, 60}}}));
    EXPECT_EQ(D3D12HudOverlay::glowSizes(0, 0), (Sizes{{{1, 1}, {1, 1}, {1, 1}, {1, 1}}}));
}

TEST(D3D12HudOverlayCreateTest, MissingProgramsAreRefused)
{
    PipelineRig r;
    D3D12HudOverlay overlay{r.rig.gpu};
    std::string reason;
    EXPECT_FALSE(overlay.create(r.programs, {}, reason));
    EXPECT_EQ(reason, "overlay programs");
    EXPECT_FALSE(overlay.ready());
    HudMesh mesh;
    mesh.vertices.resize(3);
    D3D12DrawState state{r.rig.gpu, r.pipelines};
    D3D12Texture target;
    EXPECT_FALSE(overlay.drawMesh(state, mesh, target, 4, 4, 1, 0.0f, {})) << "not ready: nothing drawn";
}

} // namespace
} // namespace qv::test
