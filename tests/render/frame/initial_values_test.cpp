// The starting values of the records the backend shares with the frame building, the
// present and the ground.
#include "render/frame/console_batch.h"
#include "render/hud/d3d11_hud_renderer.h"
#include "render/present/present_timings.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(InitialValuesTest, ABatchReferencesNoTextureAndScalesItsPictureByOne)
{
    const ConsoleBatch batch;
    EXPECT_EQ(batch.texture, nullptr);
    EXPECT_EQ(batch.nextTexture, nullptr);
    EXPECT_EQ(batch.spriteSource, nullptr);
    EXPECT_EQ(batch.textureHandle, 0u);
    EXPECT_EQ(batch.secondHandle, 0u);
    EXPECT_EQ(batch.pictureScale[0], 1.0f);
    EXPECT_EQ(batch.pictureScale[1], 1.0f);
    EXPECT_EQ(batch.vertexCount, 0u);
    EXPECT_EQ(batch.blend, 0);
}

TEST(InitialValuesTest, PresentTimingsStartAtZero)
{
    const PresentTimings timings;
    EXPECT_EQ(timings.count, 0u);
    EXPECT_TRUE(timings.frames.empty());
    EXPECT_TRUE(timings.named.entries().empty());
    EXPECT_EQ(timings.newest(), nullptr);
    for (uint32_t i = 0; i < PresentTimings::kPhases; ++i) {
        EXPECT_EQ(timings.phases[i], 0.0);
        EXPECT_FALSE(timings.running[i]);
    }
    for (const PresentTimings::Lane& lane : timings.lastLanes)
        EXPECT_EQ(lane.name, nullptr);
}

TEST(InitialValuesTest, TheHudOverlayHoldsNothingUntilMade)
{
    const D3D11HudRenderer overlay;
    EXPECT_FALSE(overlay.ready());
    EXPECT_FALSE(overlay.hasPlanes());
    EXPECT_EQ(overlay.cachedImages(), 0u);
    EXPECT_EQ(overlay.vertexCapacity(), 0u);
    EXPECT_EQ(overlay.planeSamples(), 0u);
}

TEST(InitialValuesTest, TheGroundsBorderParametersInTheirOrder)
{
    const TerrainBorderParams params;
    EXPECT_TRUE(params.enabled);
    const float distances[] = {params.coast,   params.river, params.town,     params.road,
                               params.mapEdge, params.band,  params.townClose};
    const float expected[] = {240.0f, 80.0f, 900.0f, 90.0f, 1400.0f, 320.0f, 700.0f};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(distances[i], expected[i]) << i;
    EXPECT_EQ(params.townRadius, 0.0f);
    EXPECT_EQ(params.townShare, 0.34f);
    EXPECT_EQ(params.smooth, 0.0f);
    EXPECT_EQ(params.wander, 0.8f);
    EXPECT_EQ(params.wanderScale, 3500.0f);
    EXPECT_EQ(params.seed, 2654435769u);
    EXPECT_TRUE(params.overlay);
    EXPECT_EQ(params.nodesPerCell, 8u);
    EXPECT_EQ(params.classMap, 0u);
}

} // namespace
} // namespace qv
