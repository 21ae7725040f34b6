#include "world/host/effect_views.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

const EffectView camera = EffectView::of(identityRotation, {0, 0, 0}, 100.0, 1.0, 160.0, 120.0);

// A quad of side 2 about (0, 0, z), its corners turning the picture's way, or back.
WorldGlow quadAt(double z, bool backwards = false)
{
    WorldGlow glow;
    glow.views = 1;
    const double at[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (size_t c = 0; c < 4; ++c) {
        const size_t k = backwards ? 3 - c : c;
        glow.corners[c].offset = {at[k][0], at[k][1], z};
        glow.corners[c].setPackedColour(0x0080FFu);
    }
    return glow;
}

struct Gathered {
    std::vector<EffectDraw> draws;
    std::vector<EffectListing> listings;
    EffectCounts counts;
};

Gathered gather(const TitleWorld& world, PrimAtlas& atlas, uint32_t view = 0, const EffectView& eye = camera)
{
    Gathered out;
    gatherViewEffects(world, eye, view, atlas, out.draws, out.listings, out.counts);
    return out;
}

TEST(EffectViewsTest, PrimitivesAreKeptOrLeftOutByTheirView)
{
    TitleWorld world;
    world.bodies.resize(1);
    world.bodies[0].id = 9;
    world.bodies[0].position = {0, 0, 20};
    world.glows.push_back(quadAt(10));
    WorldGlow oneSided = quadAt(10, true);
    oneSided.oneSided = 1;
    world.glows.push_back(oneSided);
    world.glows.push_back(quadAt(10, true));
    WorldGlow inset = quadAt(10);
    inset.views = 0x2;
    world.glows.push_back(inset);
    WorldGlow far = quadAt(50);
    far.farLimit = 40;
    world.glows.push_back(far);
    WorldGlow near = quadAt(5);
    near.nearLimit = 6;
    world.glows.push_back(near);
    world.glows.push_back(quadAt(-3));
    WorldGlow onBody = quadAt(0);
    onBody.shape = 1;
    onBody.parent = 9;
    world.glows.push_back(onBody);
    onBody.parent = 10;
    world.glows.push_back(onBody);
    PrimAtlas atlas;
    atlas.beginFrame({});

    Gathered main = gather(world, atlas);
    ASSERT_EQ(main.listings.size(), 3u);
    EXPECT_EQ(main.counts.turnedAway, 1u);
    EXPECT_EQ(main.counts.beyondFar, 1u);
    EXPECT_EQ(main.counts.nearerThanNear, 1u);
    EXPECT_EQ(main.counts.behindEye, 1u);
    EXPECT_EQ(main.counts.offBody, 1u);
    // The body's quad lies about its position, 20 ahead.
    EXPECT_EQ(main.listings[2].depth, 20.0);
    EXPECT_EQ(main.listings[0].picture[0][0], 150.0);
    EXPECT_EQ(main.listings[0].picture[2][1], 130.0);
    EXPECT_FLOAT_EQ(main.draws[0].colours[0][1], 128.0f / 255.0f);

    // The first inset draws only the primitive meant for it (and none twice).
    Gathered first = gather(world, atlas, 1);
    ASSERT_EQ(first.listings.size(), 1u);
    EXPECT_EQ(first.listings[0].view, 1u);
}

TEST(EffectViewsTest, TrianglesStreaksAndTheirTexels)
{
    TitleWorld world;
    WorldGlow tri = quadAt(10);
    tri.cornerCount = 3;
    tri.textured = 1;
    tri.page = 0x1F;
    tri.palette = (300 << 6) | 5;
    tri.blend = 2;
    tri.note = 1;
    const uint8_t u[3] = {0, 15, 15}, v[3] = {0, 0, 7};
    for (size_t c = 0; c < 3; ++c) {
        tri.corners[c].u = u[c];
        tri.corners[c].v = v[c];
    }
    world.glows.push_back(tri);
    world.effectNotes = {"a brake lamp's glow"};
    WorldGlow streak;
    streak.shape = 3;
    streak.views = 1;
    streak.width = 4.0f;
    streak.centre = {0, 0, 10};
    streak.end = {0, 0, 30};
    world.glows.push_back(streak);

    // Without video memory the triangle is drawn untextured and counted.
    PrimAtlas atlas;
    atlas.beginFrame({});
    Gathered bare = gather(world, atlas);
    ASSERT_EQ(bare.listings.size(), 2u);
    EXPECT_FALSE(bare.draws[0].inAtlas);
    EXPECT_EQ(atlas.missesThisFrame(), 1u);
    EXPECT_EQ(effectsText(bare.listings, atlas).substr(0, 200),
              std::string("effects: 2 primitives; atlas 256x256, 0 boxes kept, 0 sampled this frame, version 0; 1 "
                          "primitives' boxes not placed this frame (1 over the run: no video memory, or past 2048 "
                          "texels a side) - drawn untextured\nthe camera's view:\n")
                  .substr(0, 200));

    std::vector<uint16_t> video(PrimAtlas::videoWords, 0);
    atlas.beginFrame(video);
    Gathered drawn = gather(world, atlas);
    ASSERT_TRUE(drawn.draws[0].inAtlas);
    // The third corner stands for the fourth; atlas places are the box's place plus the texel's.
    EXPECT_EQ(drawn.draws[0].corners[3][0], drawn.draws[0].corners[2][0]);
    EXPECT_EQ(drawn.draws[0].atlas[2][0], 15.0f);
    EXPECT_EQ(drawn.draws[0].atlas[3][1], 7.0f);
    // The streak's ends project to one pixel: a square of its width about it.
    const EffectListing& square = drawn.listings[1];
    EXPECT_EQ(square.picture[0][0], 158.0);
    EXPECT_EQ(square.picture[1][1], 122.0);
    EXPECT_EQ(square.picture[3][0], 162.0);
    EXPECT_EQ(square.depth, 20.0);
    EXPECT_EQ(effectsText(drawn.listings, atlas),
              "effects: 2 primitives; atlas 256x256, 1 boxes kept, 1 sampled this frame, version 0; 0 primitives' "
              "boxes not placed this frame (1 over the run: no video memory, or past 2048 texels a side) - drawn "
              "untextured\n"
              "the camera's view:\n"
              "  tri    150.0,110.0     170.0,110.0     170.0,130.0   uv   0,0    15,0    15,7   page 960,256 clut "
              "80,300  rgb FF8000/FF8000/FF8000  blend 2  depth 10 - a brake lamp's glow\n"
              "  quad   158.0,118.0     158.0,122.0     162.0,118.0     162.0,122.0    rgb "
              "000000/000000/000000/000000  blend 0  depth 20 - ?\n");
}

} // namespace
} // namespace qv
