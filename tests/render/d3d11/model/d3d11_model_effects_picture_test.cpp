// The model pass's resources and its streaks, drawn through the Vulkan executor on
// lavapipe: the pass makes its programs and states once, and the world's lamp streaks land
// where their corners put them, their light added to the picture, one draw a blend kind.
#include "model_pass_fixture.h"
#include "render/model_pass/world_streaks.h"
#include "world/host/prim_atlas.h"
#include "world/stage/stage_frame.h"

#include <cmath>

namespace qv {
namespace {

using namespace plat::gfx;

constexpr uint32_t kSide = 32;

class D3D11ModelEffectsPictureTest : public qv::test::ModelPassFixture {
protected:
    void SetUp() override
    {
        ModelPassFixture::SetUp();
        makeTargets(kSide);
    }

    void clearPicture()
    {
        const float blue[4] = {0, 0, 0.5f, 1};
        ModelPassFixture::clearPicture(blue);
    }
};

// A quad over x0..x1, y0..y1 at distance z, corners in the console's quad order.
StreakWorldQuad quad(double x0, double y0, double x1, double y1, double z, std::array<float, 3> colour)
{
    StreakWorldQuad q;
    const double corners[4][3] = {{x0, y0, z}, {x1, y0, z}, {x0, y1, z}, {x1, y1, z}};
    for (size_t c = 0; c < 4; ++c)
        for (size_t k = 0; k < 3; ++k) {
            q.corners[c][k] = corners[c][k];
            q.colours[c][k] = colour[k];
        }
    q.size = 1.0f;
    return q;
}

TEST_F(D3D11ModelEffectsPictureTest, TheResourcesAreMadeOnceAndAFailureIsKept)
{
    ASSERT_TRUE(pass.ensureResources()) << pass.error;
    for (size_t i = 0; i < kModelProgramCount; ++i)
        EXPECT_NE(pass.objects.programs[i].get(), nullptr) << modelProgramEntry(ModelProgram(i));
    EXPECT_NE(pass.objects.layout.get(), nullptr);
    EXPECT_TRUE(pass.objects.mipChain.ready());
    EXPECT_EQ(pass.dfgTarget.width, 128u);
    EXPECT_EQ(pass.shTarget.width, 9u);
    const size_t logged = pass.shaders.log->programs.size();
    EXPECT_TRUE(pass.ensureResources());
    EXPECT_EQ(pass.shaders.log->programs.size(), logged); // nothing compiled again

    // A pass without a device fails, and a second call tries nothing.
    D3D11ModelPass bare;
    EXPECT_FALSE(bare.ensureResources());
    EXPECT_EQ(bare.error, "the device would not give the pass its resources");
    bare.device = device.get();
    bare.context = context.get();
    EXPECT_FALSE(bare.ensureResources());

    // A target of the same size keeps its texture whatever the format.
    D3D11ModelPass::Target target;
    ASSERT_TRUE(pass.ensureTarget(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, target));
    const D3d11Texture2D* kept = target.texture.get();
    ASSERT_TRUE(pass.ensureTarget(4, 4, DXGI_FORMAT_R16G16B16A16_FLOAT, target));
    EXPECT_EQ(target.texture.get(), kept);
    ASSERT_TRUE(pass.ensureTarget(5, 4, DXGI_FORMAT_R16G16B16A16_FLOAT, target));
    EXPECT_EQ(target.width, 5u);
}

TEST_F(D3D11ModelEffectsPictureTest, LampStreaksAddTheirLightWhereTheyArePlaced)
{
    clearPicture();
    // One streak over the upper right quarter's inner square, one beyond the picture, and
    // one behind the camera that the collector keeps but the projection leaves out.
    const std::vector<StreakWorldQuad> quads = {quad(0.0, -1.0, 1.0, 0.0, 2.0, {0.5f, 0.25f, 0.0f}),
                                                quad(5.0, 5.0, 6.0, 6.0, 2.0, {1, 1, 1})};
    std::vector<Streak> streaks;
    addWorldStreaks(quads, streaks);
    frame.streaks = &streaks;
    pass.drawSmokeFlamesStreaks(device.get(), context.get(), frame);
    EXPECT_EQ(pass.effectStatus, "");
    EXPECT_EQ(pass.streaksDrawn, 2u);

    const std::vector<uint8_t> bytes = readBack(*picture);
    // x 0..1 at distance 2 covers the middle to three quarters across; y -1..0 the top half
    // (the view's y points down).
    const std::array<int, 4> inside = at(bytes, 20, 12);
    EXPECT_NEAR(inside[0], 128, 1);
    EXPECT_NEAR(inside[1], 64, 1);
    EXPECT_NEAR(inside[2], 128, 1);
    for (const auto& [x, y] : {std::pair{4u, 4u}, {20u, 20u}, {10u, 12u}, {26u, 12u}})
        EXPECT_EQ(at(bytes, x, y), (std::array<int, 4>{0, 0, 128, 255})) << x << "," << y;

    // Without streaks nothing is drawn and the status says so.
    frame.streaks = nullptr;
    pass.drawSmokeFlamesStreaks(device.get(), context.get(), frame);
    EXPECT_EQ(pass.effectStatus, "nothing to draw");
    EXPECT_EQ(pass.streaksDrawn, 0u);
    // Without a depth to march against the streaks wait.
    frame.streaks = &streaks;
    frame.depth = nullptr;
    pass.drawSmokeFlamesStreaks(device.get(), context.get(), frame);
    EXPECT_EQ(pass.effectStatus, "no depth to march against");
}

TEST_F(D3D11ModelEffectsPictureTest, SmokeCoversThePictureWhereItsPuffIs)
{
    clearPicture();
    // A puff of radius 1 four units ahead, thick, lit orange.
    TrailRecord puff;
    puff.rows[0] = {0, 0, 4, 1};
    puff.rows[1] = {3, 0, 0, 0};
    puff.rows[2] = {1, 0.5f, 0, 1};
    const std::vector<TrailRecord> puffs = {puff};
    frame.puffs = &puffs;
    pass.drawSmokeFlamesStreaks(device.get(), context.get(), frame);
    EXPECT_EQ(pass.effectStatus, "");
    EXPECT_EQ(pass.smokeDrawn, (std::array<uint32_t, 2>{1, 0}));
    EXPECT_EQ(pass.streaksDrawn, 0u);
    EXPECT_EQ(pass.smokeLayer.width, kSide / 2);

    const std::vector<uint8_t> bytes = readBack(*picture);
    // Through the middle the cover is 1 - e^-3 over the blue behind.
    const double cover = 1.0 - std::exp(-3.0);
    const std::array<int, 4> middle = at(bytes, 16, 16);
    EXPECT_NEAR(middle[0], 255 * cover, 8);
    EXPECT_NEAR(middle[1], 127.5 * cover, 8);
    EXPECT_NEAR(middle[2], 128 * (1 - cover), 8);
    for (const auto& [x, y] : {std::pair{2u, 2u}, {29u, 16u}, {16u, 29u}})
        EXPECT_EQ(at(bytes, x, y), (std::array<int, 4>{0, 0, 128, 255})) << x << "," << y;
}

TEST_F(D3D11ModelEffectsPictureTest, FlamesAddTheirLightAndAFlameWithoutIntensityIsDropped)
{
    clearPicture();
    // A green flame standing half a unit tall four units ahead, and one without light.
    EffectFlame flame;
    flame.position[2] = 4.0;
    flame.axis[1] = -1.0f; // up: the world's y points down
    flame.radius = 0.25f;
    flame.length = 1.0f;
    flame.colour[1] = 0.5f;
    flame.intensity = 1.0f;
    EffectFlame dark = flame;
    dark.intensity = 0.0f;
    const std::vector<EffectFlame> flames = {flame, dark};
    frame.flames = flames;
    pass.drawSmokeFlamesStreaks(device.get(), context.get(), frame);
    EXPECT_EQ(pass.effectStatus, "");
    EXPECT_EQ(pass.flamesDrawn, 1u);

    const std::vector<uint8_t> bytes = readBack(*picture);
    // Near its middle (0, -0.5, 4) nearly the whole chord adds its green.
    const std::array<int, 4> middle = at(bytes, 16, 14);
    EXPECT_EQ(middle[0], 0);
    EXPECT_NEAR(middle[1], 124, 6);
    EXPECT_EQ(middle[2], 128);
    EXPECT_EQ(at(bytes, 2, 2), (std::array<int, 4>{0, 0, 128, 255}));

    // A flame given no axis rises the same way.
    clearPicture();
    EffectFlame rising = flame;
    const EffectFlame unset;
    std::copy(std::begin(unset.axis), std::end(unset.axis), rising.axis);
    frame.flames = std::span<const EffectFlame>(&rising, 1);
    pass.drawSmokeFlamesStreaks(device.get(), context.get(), frame);
    EXPECT_EQ(at(readBack(*picture), 16, 14), middle);

    // Only flames without light: nothing to draw.
    const std::vector<EffectFlame> unlit = {dark};
    frame.flames = unlit;
    pass.drawSmokeFlamesStreaks(device.get(), context.get(), frame);
    EXPECT_EQ(pass.effectStatus, "nothing to draw");
    EXPECT_EQ(pass.flamesDrawn, 0u);
}

TEST_F(D3D11ModelEffectsPictureTest, TexturedStreaksTakeTheAtlasAndNothingWithoutAWholeOne)
{
    ASSERT_TRUE(pass.ensureResources()) << pass.error;
    // One white textured streak of kind 3 over the middle; the kind-0 draw takes it.
    Streak streak;
    streak.corners = {{{-1, -1, 2}, {1, -1, 2}, {-1, 1, 2}, {1, 1, 2}}};
    for (auto& colour : streak.colours)
        colour = {1, 1, 1};
    streak.uv = {{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}};
    streak.blend = 3;
    streak.flagR = true;
    std::array<uint32_t, 5> perKind{};
    ASSERT_EQ(collectStreaks({streak}, {}, pass.streakRecords, perKind), 1u);
    ASSERT_EQ(perKind, (std::array<uint32_t, 5>{1, 0, 0, 1, 0}));
    PrimAtlasImage atlas;
    atlas.width = atlas.height = 1;
    atlas.texels = {255, 0, 0, 255};
    atlas.version = 1;
    frame.atlas = &atlas;
    std::array<uint32_t, 5> kindZero{1, 0, 0, 0, 0};

    clearPicture();
    pass.uploadBlock(pass.objects.block(ModelBlock::frame), &block, sizeof block);
    pass.bindPassState();
    ASSERT_TRUE(pass.drawStreaks(frame, 1, kindZero, nullptr));
    EXPECT_EQ(at(readBack(*picture), 16, 16), (std::array<int, 4>{255, 0, 0, 255}));

    // A new version is written again; one byte short is not taken.
    atlas.texels = {0, 255, 0, 255};
    atlas.version = 2;
    clearPicture();
    ASSERT_TRUE(pass.drawStreaks(frame, 1, kindZero, nullptr));
    EXPECT_EQ(at(readBack(*picture), 16, 16), (std::array<int, 4>{0, 255, 0, 255}));
    atlas.texels.pop_back();
    EXPECT_FALSE(pass.ensureEffectsAtlas(frame));
    clearPicture();
    ASSERT_TRUE(pass.drawStreaks(frame, 1, kindZero, nullptr));
    EXPECT_EQ(at(readBack(*picture), 16, 16), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(D3D11ModelEffectsPictureTest, EachBlendKindWithStreaksIsOneInstancedDrawOfAllOfThem)
{
    ASSERT_TRUE(pass.ensureResources()) << pass.error;
    clearPicture();
    std::vector<Streak> streaks(5);
    for (size_t i = 0; i < streaks.size(); ++i) {
        streaks[i].blend = i < 2 ? 0 : 3;
        streaks[i].colours[0] = {1, 1, 1};
    }
    std::array<uint32_t, 5> perKind{};
    const uint32_t count = uint32_t(collectStreaks(streaks, {}, pass.streakRecords, perKind));
    ASSERT_EQ(count, 5u);
    ASSERT_EQ(perKind, (std::array<uint32_t, 5>{2, 0, 0, 3, 0}));
    pass.bindPassState();
    (void)context->takeRecords();
    ASSERT_TRUE(pass.drawStreaks(frame, count, perKind, nullptr));
    std::vector<const D3d11Record*> draws;
    const std::vector<D3d11Record> records = context->takeRecords();
    for (const D3d11Record& record : records)
        if (record.args.kind == WorkKind::DrawInstanced)
            draws.push_back(&record);
    ASSERT_EQ(draws.size(), 2u);
    for (const D3d11Record* draw : draws) {
        EXPECT_EQ(draw->args.vertexCount, 6u);
        EXPECT_EQ(draw->args.instanceCount, 5u);
    }
    EXPECT_EQ(draws[0]->state.blend.get(), pass.objects.blends[size_t(ModelBlend::replaceAddAlpha)].get());
    EXPECT_EQ(draws[1]->state.blend.get(), pass.objects.blends[size_t(ModelBlend::subtract)].get());
    EXPECT_EQ(pass.trailConstants.mtrFade[3], 0.0f); // each draw's kind goes into its own copy

    // The buffer grows to twice the rows, at least 512, and keeps its size below that.
    EXPECT_EQ(pass.streakBuffer.capacity, 512u);
    std::vector<Float4> rows(600);
    ASSERT_TRUE(pass.ensureEffectBuffer(pass.streakBuffer, rows.data(), 300));
    EXPECT_EQ(pass.streakBuffer.capacity, 512u);
    ASSERT_TRUE(pass.ensureEffectBuffer(pass.streakBuffer, rows.data(), 600));
    EXPECT_EQ(pass.streakBuffer.capacity, 1200u);
    EXPECT_FALSE(pass.ensureEffectBuffer(pass.streakBuffer, rows.data(), 0));
}

} // namespace
} // namespace qv
