#include "render/d3d12/rays/path_lighting_rig.h"
#include "render/d3d12/rays/soft_ray_tree.h"
#include "render/model_pass/model_frame.h"
#include "render/shaders/shader_sources.h"
#include "world/atmosphere/atmo_model.h"
#include "world/atmosphere/atmo_model_block.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using test::addBox;
using test::boxOnAPlane;
using test::kBesideTheBox;
using test::kPathFlags;
using test::kPathSize;
using test::lookingDown;
using test::modelProgram;
using test::oneLamp;
using test::PathLightingRig;
using test::pathPicture;
using test::probeIrradiance;
using test::Rows;
using test::unit;

using test::kGrey;
constexpr uint32_t kBlack = 0xFF000000u;

// Empties the cache's three lists (words at u1 to u3).
constexpr const char* kZero = R"(
RWStructuredBuffer<uint> uKeys : register(u1);
RWStructuredBuffer<uint> uSums : register(u2);
RWStructuredBuffer<uint> uResolved : register(u3);
[numthreads(256, 1, 1)] void csZero(uint3 id : SV_DispatchThreadID)
{
    uint n, stride;
    uKeys.GetDimensions(n, stride);
    if (id.x < n)
        uKeys[id.x] = 0u;
    uSums.GetDimensions(n, stride);
    if (id.x < n)
        uSums[id.x] = 0u;
    uResolved.GetDimensions(n, stride);
    if (id.x < n)
        uResolved[id.x] = 0u;
}
)";

// Asks the cache at points (xyz, w the normal's y: 1 up, -1 down) as the path tracer and
// the probes do: whether found (w) and the radiance.
constexpr const char* kAsk = R"(
StructuredBuffer<float4> tAsk : register(t0);
RWStructuredBuffer<float4> uOut : register(u0);
cbuffer Ask : register(b1) { float4 aCache; };
[numthreads(16, 1, 1)] void csAsk(uint3 id : SV_DispatchThreadID)
{
    SharcParameters p;
    p.cameraPosition = float3(0.0, 0.0, 0.0);
    p.sceneScale = aCache.y;
    p.capacity = uint(aCache.x);
    float4 q = tAsk[id.x];
    float3 radiance;
    bool found = SharcGetCachedRadiance(p, q.xyz, float3(0.0, q.w, 0.0), radiance);
    uOut[id.x] = float4(radiance, found ? 1.0 : 0.0);
}
)";

// Fills the cache (kCacheCapacity entries in its three lists at u1 to u3) by a cache
// program and the resolve over frames of a block's 40 × 40 view, then gives the entries and
// the resolved radiance to the passes that read them (t81, t82).
constexpr uint32_t kCacheCapacity = 65536;
constexpr float kCacheScale = 4; // voxels of 1 unit at the plane (level 3)

void fillCache(PathLightingRig& rig, const char* updateEntry, ModelFrame block)
{
    const D3D12Program* update = modelProgram(rig, updateEntry);
    const D3D12Program* resolve = modelProgram(rig, "csSharcResolve");
    const D3D12Program* zero = rig.compile({}, kZero, "csZero");
    ASSERT_TRUE(update && resolve && zero) << rig.failure;
    ASSERT_TRUE(rig.output(1, size_t(kCacheCapacity) * 2) && rig.output(2, size_t(kCacheCapacity) * 4) &&
                rig.output(3, size_t(kCacheCapacity) * 6) && rig.dispatch(zero, kCacheCapacity * 6 / 256))
        << rig.failure;
    block.mfViewport = {0, 0, 40, 40};
    block.mfSharc0 = {1, 2, 3, float(kCacheCapacity)};
    block.mfSharc1 = {0, 0, 0, kCacheScale};
    for (uint32_t frame = 0; frame < 24; ++frame) {
        block.mfNrd = {3, 0.1f, 20, float(frame)};
        ASSERT_TRUE(rig.constants(4, &block, sizeof block) && rig.dispatch(update, 1, 1) &&
                    rig.dispatch(resolve, kCacheCapacity / 256))
            << rig.failure;
    }
    D3D12DrawState& s = rig.state;
    for (const uint32_t u : {1u, 3u})
        rig.rig.gpu.transition(rig.outputBuffer(u), d3d12_state::shaderRead);
    rig.rig.gpu.flushBarriers();
    s.unordered[1] = s.unordered[2] = s.unordered[3] = nullptr;
    s.textures[81] = &rig.outputBuffer(1);
    s.textures[82] = &rig.outputBuffer(3);
}

// The filled cache asked at points; answers (radiance, found).
std::vector<float> fillThenAsk(PathLightingRig& rig, const char* updateEntry, ModelFrame block, const Rows& points)
{
    fillCache(rig, updateEntry, block);
    const D3D12Program* ask = rig.compile({"lowbias32", "sharc"}, kAsk, "csAsk");
    EXPECT_NE(ask, nullptr) << rig.failure;
    if (!ask || testing::Test::HasFatalFailure())
        return {};
    const std::array<float, 4> asked{float(kCacheCapacity), kCacheScale, 0, 0};
    EXPECT_TRUE(rig.input(0, points) && rig.constants(1, asked.data(), sizeof asked) && rig.output(0, 16 * 4) &&
                rig.dispatch(ask, 1))
        << rig.failure;
    std::vector<float> out = rig.readFloats(0);
    EXPECT_EQ(rig.executor->skipped(), 0u);
    return out;
}

// A rig on lavapipe whose device's work the executor runs.
class LightingSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.opened) << rig.failure;
        scope = rig.scope();
    }
    PathLightingRig rig;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope;
};

// Every lighting program that traces through the programs' own walk is made by this
// machine's compiler.
TEST(LightingProgramsTest, TheTracingProgramsAreMadeHere)
{
    for (const auto& [entry, profile] : {std::pair{"csSharcUpdate", "cs_5_0"},
                                         {"csSharcResolve", "cs_5_0"},
                                         {"csPathCache", "cs_5_0"},
                                         {"csPathCacheEmit", "cs_5_0"},
                                         {"csPathCacheFull", "cs_5_0"},
                                         {"csGiProbes", "cs_5_0"},
                                         {"csPathHitView", "cs_5_0"},
                                         {"csPathFirstSub", "cs_5_0"},
                                         {"csPathSub", "cs_5_0"},
                                         {"psModelPt", "ps_5_0"},
                                         {"psModelPtFull", "ps_5_0"},
                                         {"psAoRt", "ps_5_0"},
                                         {"psGiGuides", "ps_5_0"},
                                         {"psGiRt", "ps_5_0"},
                                         {"csMoverShade", "cs_5_0"},
                                         {"csMoverShadeHold", "cs_5_0"},
                                         {"psLampRt", "ps_5_0"}}) {
        std::vector<uint8_t> code;
        std::string error;
        EXPECT_TRUE(compileShaderText(buildShaderSources(8), entry, profile, 0, code, error)) << entry << ": " << error;
        EXPECT_FALSE(code.empty()) << entry;
    }
}

// The programs' walk of the packed tree meets what the host's walk meets, ray by ray.
constexpr const char* kWalk = R"(
StructuredBuffer<float4> tRays : register(t0);
RWStructuredBuffer<float4> uMet : register(u0);
[numthreads(64, 1, 1)] void csWalk(uint3 id : SV_DispatchThreadID)
{
    float4 o = tRays[id.x * 2u];
    float4 d = tRays[id.x * 2u + 1u];
    RtHit h = rtTrace(o.xyz, d.xyz, o.w);
    uMet[id.x] = float4(h.hit ? 1.0 : 0.0, h.distance, asfloat(h.tag), asfloat(h.primitive));
}
)";

TEST_F(LightingSceneTest, TheProgramsWalkMeetsWhatTheHostsWalkMeets)
{
    const D3D12Program* walk = modelProgram(rig, "csWalk", kWalk);
    ASSERT_NE(walk, nullptr) << rig.failure;
    const Rows tree = boxOnAPlane();
    ASSERT_TRUE(rig.input(127, tree)) << rig.failure;
    Rows rays;
    for (uint32_t i = 0; i < 64; ++i) {
        // From a ring of starts around and above the box, toward points about it.
        const float a = float(i) * 0.7f;
        const std::array<float, 3> from{4 * std::cos(a), -4.5f + float(i % 5), 4 * std::sin(a)};
        const std::array<float, 3> to{0.3f * float(i % 7) - 1, -5 + 0.2f * float(i % 6), 0.4f * float(i % 9) - 1.6f};
        const std::array<float, 3> d = unit(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
        rays.push_back({from[0], from[1], from[2], i % 4 == 3 ? 2.0f : 100.0f});
        rays.push_back({d[0], d[1], d[2], 0});
    }
    ASSERT_TRUE(rig.input(0, rays) && rig.output(0, 64 * 4) && rig.dispatch(walk, 1)) << rig.failure;
    const std::vector<float> met = rig.readFloats(0);
    ASSERT_EQ(rig.executor->skipped(), 0u);
    int hits = 0;
    for (uint32_t i = 0; i < 64; ++i) {
        SCOPED_TRACE(i);
        const auto& o = rays[i * 2];
        const auto& d = rays[i * 2 + 1];
        const SoftRayHit host = SoftRayTree::trace(tree, {o[0], o[1], o[2]}, {d[0], d[1], d[2]}, o[3]);
        ASSERT_EQ(met[i * 4] == 1.0f, host.hit);
        if (!host.hit)
            continue;
        ++hits;
        EXPECT_NEAR(met[i * 4 + 1], host.distance, 1e-4f * host.distance);
        uint32_t tag, primitive;
        std::memcpy(&tag, &met[i * 4 + 2], 4);
        std::memcpy(&primitive, &met[i * 4 + 3], 4);
        EXPECT_EQ(tag, host.tag);
        EXPECT_EQ(primitive, host.triangle);
    }
    EXPECT_GT(hits, 32) << "most rays meet the box or the plane";
    EXPECT_LT(hits, 64) << "the short ones fall short";
}

// A box on a plane under the sun, seen from straight above 5 units up (the camera at the
// origin, the view's x along x, its rows along z): the cache's own paths, one for every
// 5 × 5 pixels a frame, fill it over frames; the plane where the box's shadow falls is in
// the cache, dark, and the plane in the sun bright.
TEST_F(LightingSceneTest, TheRadianceCacheFilledOverFramesHoldsTheBoxsShadow)
{
    ASSERT_TRUE(rig.input(127, boxOnAPlane())) << rig.failure;
    ModelFrame block = lookingDown();
    const std::array<float, 3> sun = unit(2, 1, 0); // the shadow falls 2 units toward -x
    block.mfSun = {sun[0], sun[1], sun[2], 0};
    block.mfSunE = {10, 10, 10, 1};
    const std::vector<float> out = fillThenAsk(rig, "csSharcUpdate", block,
                                               {
                                                   {2.5f, -5, 0.5f, 1},   // in the sun
                                                   {-1.5f, -5, 0.5f, 1},  // in the box's shadow
                                                   {-1.5f, -5, -0.5f, 1}, // in its shadow
                                                   {0, -4, 0, 1},         // the box's top, in the sun
                                                   {2.5f, -2, 0.5f, 1},   // air: no path ends there
                                                   {2.5f, -5, 0.5f, -1},  // the plane's underside: never seen
                                               });
    ASSERT_EQ(out.size(), 64u);

    // The sun's light on the plane: 0.8 ÷ π × cos × 10, cos = 1 / √5 for the plane.
    const float lit = 0.8f / 3.14159265f * sun[1] * 10.0f;
    EXPECT_EQ(out[3], 1.0f) << "the sunlit plane was filled";
    EXPECT_GT(out[0], 0.8f * lit);
    EXPECT_LT(out[0], 2.0f * lit);
    for (const int shaded : {1, 2}) {
        SCOPED_TRACE(shaded);
        EXPECT_EQ(out[size_t(shaded) * 4 + 3], 1.0f) << "the shadow was filled";
        EXPECT_LT(out[size_t(shaded) * 4], 0.1f * out[0]) << "and is dark";
    }
    EXPECT_EQ(out[15], 1.0f);
    EXPECT_GT(out[12], 0.8f * 0.8f / 3.14159265f * sun[1] * 10.0f) << "the box's top";
    EXPECT_EQ(out[19], 0.0f) << "nothing in the air";
    EXPECT_EQ(out[23], 0.0f) << "nor under the plane";
}

// The path tracer's own cache paths over the box on its plane, lit by one lamp 1.5 units
// above the plane beside the box and no sun: the grid sampler takes the lamp and its ray
// finds the box in the way behind it, so the plane there holds no light while the plane
// beside the lamp does.
TEST_F(LightingSceneTest, ThePathsCacheHoldsTheShadowTheLampCasts)
{
    ASSERT_TRUE(rig.input(127, boxOnAPlane())) << rig.failure;
    ModelFrame block = lookingDown();
    ASSERT_TRUE(oneLamp(rig, block)) << rig.failure;
    block.mfSun = {0, 1, 0, 0};
    block.mfDbg = {0, 0, 0, float(8192)};  // no sun
    block.mfCache = {1.7320508f, 8, 0, 0}; // the "mean" fill
    const std::vector<float> out = fillThenAsk(rig, "csPathCache", block,
                                               {{2.5f, -5, 0.5f, 1}, {-1.5f, -5, 0.5f, 1}, {-2.5f, -5, -0.5f, 1}});
    ASSERT_EQ(out.size(), 64u);

    // Beside the lamp: 20 × cos ÷ d² of about 4.6 through an albedo of about 0.8, over π.
    EXPECT_EQ(out[3], 1.0f) << "the lamplit plane was filled";
    EXPECT_GT(out[0], 0.5f);
    for (const int shaded : {1, 2}) {
        SCOPED_TRACE(shaded);
        EXPECT_EQ(out[size_t(shaded) * 4 + 3], 1.0f) << "the shadow was filled";
        EXPECT_LT(out[size_t(shaded) * 4], 0.1f * out[0]) << "and is dark";
    }
}

// The path tracer's bounces end in the cache its own cache paths filled: over the box on
// its plane under a roof 6 units above the plane, the cache is filled while the lamp lights
// them; drawn then with the lamp dark and neither sun nor sky, the picture holds only what
// the bounces that met the roof took from the cache, and nothing without it.
TEST_F(LightingSceneTest, ThePathTracersBouncesTakeTheLightTheCacheHolds)
{
    SoftRayTree tree;
    tree.addMesh({-8, -5, -8, 8, -5, -8, 8, -5, 8, -8, -5, -8, 8, -5, 8, -8, -5, 8}, {}, 1, kGrey);
    tree.addMesh({-8, 1, -8, 8, 1, -8, 8, 1, 8, -8, 1, -8, 8, 1, 8, -8, 1, 8}, {}, 3, kGrey);
    addBox(tree, {-0.5f, -5, -1.5f}, {0.5f, -4, 1.5f}, 2, kGrey);
    const Rows scene = tree.pack();
    ASSERT_TRUE(rig.input(127, scene)) << rig.failure;
    ModelFrame fill = lookingDown();
    ASSERT_TRUE(oneLamp(rig, fill)) << rig.failure;
    fill.mfDbg = {0, 0, 0, float(8192 | 16384)}; // no sun, no sky
    fill.mfCache = {1.7320508f, 8, 0, 0};        // the "mean" fill
    fill.mfShow = {0, 1, 0, 0};
    fillCache(rig, "csPathCache", fill);
    ASSERT_FALSE(HasFatalFailure());

    Rows dark = kBesideTheBox;
    dark[5] = {0, 0, 0, 1};
    const auto cacheOn = [](bool on) {
        return [on](ModelFrame& block) -> D3D12Texture* {
            block.mfSharc0 = {1, 2, 3, on ? float(kCacheCapacity) : 0.0f};
            block.mfSharc1 = {0, 0, 0, kCacheScale};
            block.mfCache = {1.7320508f, 8, 0, 0};
            return nullptr;
        };
    };
    const uint32_t flags = kPathFlags | 16384u | 16u; // no sky, the cache asked
    const std::vector<std::array<float, 4>> cached = pathPicture(rig, "csPathFirst", "csPath", 8, flags, 5, scene, dark,
                                                                 false, cacheOn(true));
    const std::vector<std::array<float, 4>> plain = pathPicture(rig, "csPathFirst", "csPath", 8, flags, 5, scene, dark,
                                                                false, cacheOn(false));
    ASSERT_EQ(cached.size(), size_t(kPathSize) * kPathSize);
    ASSERT_EQ(plain.size(), cached.size());
    double withCache = 0, without = 0;
    uint32_t lit = 0;
    for (size_t i = 0; i < cached.size(); ++i) {
        withCache += cached[i][0];
        without += plain[i][0];
        lit += cached[i][0] > 0 ? 1 : 0;
    }
    EXPECT_EQ(without, 0.0) << "no light reaches the picture but the cache's";
    EXPECT_GT(withCache / double(cached.size()), 0.01) << "the roof's cached light, taken by the bounces";
    EXPECT_GT(lit, cached.size() / 4) << "across the plane";
}

// Occlusion by ray over the box on its plane: a point of the plane beside the box loses
// the rays that meet it, a point in the open none. The points come in the frame's light
// rows (view-relative world), the plane's normal is the world's up, both turned into view
// space as the pixel program finds them.
constexpr const char* kAoProbe = R"(
RWStructuredBuffer<float4> uAsked : register(u2);
[numthreads(8, 1, 1)] void csAoProbe(uint3 id : SV_DispatchThreadID)
{
    float4 q = mfLight[id.x];
    float3 p = float3(dot(q.xyz, mfR0.xyz), dot(q.xyz, mfR1.xyz), dot(q.xyz, mfR2.xyz));
    float3 n = float3(dot(float3(0.0, 1.0, 0.0), mfR0.xyz), dot(float3(0.0, 1.0, 0.0), mfR1.xyz),
                      dot(float3(0.0, 1.0, 0.0), mfR2.xyz));
    uAsked[id.x] = float4(aoTraced(p, n, 0.3, 0.7), 0.0, 0.0, 1.0);
}
)";

TEST_F(LightingSceneTest, OcclusionByRayDarkensThePlaneBesideTheBox)
{
    const D3D12Program* probe = modelProgram(rig, "csAoProbe", kAoProbe);
    ASSERT_NE(probe, nullptr) << rig.failure;
    ASSERT_TRUE(rig.input(127, boxOnAPlane())) << rig.failure;
    ModelFrame block = lookingDown();
    block.mfAo = {2, 0, 0, 1}; // a radius of 2 units, occlusion asked
    block.mfRt = {0, 0, 32, 0};
    block.mfLight[0] = {0.6f, -5, 0, 0}; // beside the box's side
    block.mfLight[1] = {5, -5, 5, 0};    // in the open
    block.mfLight[2] = {1.5f, -5, 0, 0}; // a unit from its side
    ASSERT_TRUE(rig.constants(4, &block, sizeof block)) << rig.failure;
    ASSERT_TRUE(rig.output(2, 8 * 4)) << rig.failure;
    ASSERT_TRUE(rig.dispatch(probe, 1)) << rig.failure;
    const std::vector<float> out = rig.readFloats(2);
    ASSERT_EQ(rig.executor->skipped(), 0u);
    EXPECT_LT(out[0], 0.9f) << "beside the box";
    EXPECT_FLOAT_EQ(out[4], 1.0f) << "in the open";
    EXPECT_GT(out[8], out[0]) << "farther from the box, less occluded";
    EXPECT_LT(out[8], 1.0f);
}

// The first pass's lamp, chosen by the grid sampler, is blocked by the box behind it, so
// the plane there is dark in the picture where the plane beside the lamp is lit.
TEST_F(LightingSceneTest, ThePathTracersPictureShowsTheBoxsShadowWhereTheLampCastsIt)
{
    const std::vector<std::array<float, 4>> texels = pathPicture(rig, "csPathFirst", "csPath", 8, kPathFlags, 7);
    ASSERT_EQ(texels.size(), size_t(kPathSize) * kPathSize);
    const auto red = [&](uint32_t x, uint32_t y) { return texels[size_t(y) * kPathSize + x][0]; };
    // Pixel (x, y) sees the plane at x = 5 ((x + 0.5) / 16 - 1), likewise z; the lamp's
    // light beside it: about 0.8 ÷ π × 20 × cos ÷ d² of about 5.3.
    const float lit = red(23, 17);
    EXPECT_GT(lit, 0.8f) << "the plane beside the lamp";
    EXPECT_LT(lit, 3.0f);
    for (const auto& [x, y] : {std::pair{10u, 17u}, {8u, 14u}, {5u, 16u}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_LT(red(x, y), 0.15f * lit) << "the plane behind the box";
    }
    // Far off at (3.9, -3.9): cos 0.31 over d² 23.2, 20 × 0.31 ÷ 23.2 × 0.8 ÷ π = 0.068.
    EXPECT_NEAR(red(28, 3), 0.068f, 0.02f) << "the plane far from the box, in the lamp's reach";
}

// Three pixels of four: the traced ones are the whole picture's (the same random numbers)
// weighed by 4/3, the left-out one of each 2 × 2 block shows its emission alone (none
// here), and the four frames that share frame >> 2 leave out each pixel of a block once.
TEST_F(LightingSceneTest, ThreePixelsOfFourLeaveOutEachPixelOfABlockOnceInFourFrames)
{
    constexpr uint32_t kSub = 4096u;
    std::vector<int> leftOut(size_t(kPathSize) * kPathSize, 0);
    std::vector<int> litFrames(size_t(kPathSize) * kPathSize, 0);
    for (uint32_t frame = 8; frame < 12; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const std::vector<std::array<float, 4>> whole = pathPicture(rig, "csPathFirst", "csPath", 8, kPathFlags, frame);
        const std::vector<std::array<float, 4>> three = pathPicture(rig, "csPathFirstSub", "csPathSub", 16,
                                                                    kPathFlags | kSub, frame);
        ASSERT_EQ(whole.size(), three.size());
        ASSERT_EQ(whole.size(), size_t(kPathSize) * kPathSize);
        int mismatched = 0;
        for (uint32_t by = 0; by < kPathSize / 2; ++by)
            for (uint32_t bx = 0; bx < kPathSize / 2; ++bx) {
                int dark = 0;
                for (uint32_t k = 0; k < 4; ++k) {
                    const size_t i = size_t(2 * by + (k >> 1)) * kPathSize + 2 * bx + (k & 1);
                    litFrames[i] += whole[i][0] > 0.05f;
                    const bool traced = std::abs(three[i][0] - whole[i][0] * 4.0f / 3.0f) <= 1e-4f * (1 + whole[i][0]);
                    if (three[i][0] == 0.0f && three[i][1] == 0.0f && whole[i][0] > 0.0f) {
                        ++dark;
                        ++leftOut[i];
                    } else if (!traced) {
                        ++mismatched;
                    }
                }
                EXPECT_LE(dark, 1) << "block " << bx << ", " << by;
            }
        EXPECT_EQ(mismatched, 0);
    }
    // Every pixel lit in all four frames (the plane in the lamp's light) was left out once.
    int lit = 0;
    for (size_t i = 0; i < leftOut.size(); ++i)
        if (litFrames[i] == 4) {
            ++lit;
            EXPECT_EQ(leftOut[i], 1) << "pixel " << i % kPathSize << ", " << i / kPathSize;
        }
    EXPECT_GT(lit, 500);
}

// A black glossy plane (roughness 0.3, only its specular lobe) under a small lamp rectangle facing down: its light
// weighed between the lamp sampler and the bounces that meet the rectangle adds up, over
// the plane and a few frames, to the sampler's alone.
TEST_F(LightingSceneTest, TheLampsLightWeighedAgainstTheBouncesMeetingItAddsUpToTheSamplersAlone)
{
    SoftRayTree tree;
    tree.addMesh({-8, -5, -8, 8, -5, -8, 8, -5, 8, -8, -5, -8, 8, -5, 8, -8, -5, 8}, {}, 1, 0x4D000000u);
    const Rows plane = tree.pack();
    // 2 units above the plane, 0.5 units square, facing down, no near distance; the
    // sampler weighs it by its colour's luminance.
    const Rows rectangle = {{0, -3, 0, 20}, {0, -1, 0, 0.25f}, {0, 0, 0, 0},        {0, 0, 0, 1.0f / 400},
                            {20, -1, 0, 0}, {20, 20, 20, 1},   {0.25f, 0, 0, 0.25f}};
    constexpr uint32_t kMis = 64u;
    constexpr uint32_t kOneBounce = 1u | 8192u | 512u; // one bounce, no sun, RIS
    const auto picture = [&](uint32_t flags) {
        double sum = 0;
        for (uint32_t frame = 0; frame < 12; ++frame) {
            const std::vector<std::array<float, 4>> texels = pathPicture(rig, "csPathFirst", "csPath", 8, flags, frame,
                                                                         plane, rectangle);
            EXPECT_EQ(texels.size(), size_t(kPathSize) * kPathSize);
            for (uint32_t y = 8; y < 24 && texels.size() == size_t(kPathSize) * kPathSize; ++y)
                for (uint32_t x = 8; x < 24; ++x)
                    sum += texels[size_t(y) * kPathSize + x][1];
        }
        return sum;
    };
    const double alone = picture(kOneBounce);
    const double weighed = picture(kOneBounce | kMis);
    EXPECT_GT(alone, 0.0);
    EXPECT_NEAR(weighed / alone, 1.0, 0.1) << weighed << " against " << alone;
    // Without the bounces that meet it, the weighed light falls short.
    const double direct = picture((kOneBounce & ~15u) | kMis);
    EXPECT_GT(weighed, 1.01 * direct);
    EXPECT_LT(direct, alone);
}

// A mirror-like plane traces its mirror lobe as a layer of its own when asked: a black one
// has nothing else (its other layer brings nothing), a grey one its diffuse light beside;
// either way the picture is the one traced in one layer, the reflection of the lamp
// rectangle above it.
TEST_F(LightingSceneTest, AMirrorLikeSurfaceTracesItsMirrorAsALayerOfItsOwn)
{
    const Rows rectangle = {{0, -3, 0, 20}, {0, -1, 0, 0.25f}, {0, 0, 0, 0},        {0, 0, 0, 1.0f / 400},
                            {20, -1, 0, 0}, {20, 20, 20, 1},   {0.25f, 0, 0, 0.25f}};
    constexpr uint32_t kMirrors = 131072u;
    constexpr uint32_t kFlags = 1u | 8192u | 512u | 64u; // one bounce, no sun, RIS, MIS
    for (const auto& [name, look] : {std::pair{"black", 0x00000000u}, {"grey", 0x00CCCCCCu}}) {
        SCOPED_TRACE(name);
        SoftRayTree tree;
        tree.addMesh({-8, -5, -8, 8, -5, -8, 8, -5, 8, -8, -5, -8, 8, -5, 8, -8, -5, 8}, {}, 1, look);
        const Rows plane = tree.pack();
        const auto picture = [&](uint32_t flags) {
            double sum = 0;
            for (uint32_t frame = 0; frame < 4; ++frame) {
                const std::vector<std::array<float, 4>> texels = pathPicture(rig, "csPathFirst", "csPath", 8, flags,
                                                                             frame, plane, rectangle);
                EXPECT_EQ(texels.size(), size_t(kPathSize) * kPathSize);
                for (size_t i = 0; i < texels.size(); ++i)
                    sum += texels[i][1];
            }
            return sum;
        };
        const double one = picture(kFlags);
        const double split = picture(kFlags | kMirrors);
        EXPECT_GT(one, 1.0);
        EXPECT_NEAR(split / one, 1.0, 0.1) << split << " against " << one;
    }
}

// Under Ray Reconstruction a sharp specular bounce's hit distance guides it: a black
// mirror below a ceiling 2 units above the camera (its first hit 7 units up, along the
// slant of the eye's ray) and open sky beyond the ceiling's edge; a rough diffuse box
// gives none, and nothing without Ray Reconstruction.
TEST_F(LightingSceneTest, ASharpBouncesHitDistanceGuidesRayReconstruction)
{
    SoftRayTree tree;
    tree.addMesh({-8, -5, -8, 8, -5, -8, 8, -5, 8, -8, -5, -8, 8, -5, 8, -8, -5, 8}, {}, 1, 0x00000000u);
    tree.addMesh({-3, 2, -3, 3, 2, -3, 3, 2, 3, -3, 2, -3, 3, 2, 3, -3, 2, 3}, {}, 3, kGrey);
    addBox(tree, {-5, -5, -5}, {-4, -4, -4}, 2, kGrey);
    const Rows scene = tree.pack();
    constexpr uint32_t kRr = 1024u;
    constexpr uint32_t kFlags = 1u | 8192u | 512u; // one bounce, no sun, RIS
    const std::vector<std::array<float, 4>> guided = pathPicture(rig, "csPathFirst", "csPath", 8, kFlags | kRr, 3,
                                                                 scene, kBesideTheBox, true);
    const std::vector<std::array<float, 4>> plain = pathPicture(rig, "csPathFirst", "csPath", 8, kFlags, 3, scene,
                                                                kBesideTheBox, true);
    ASSERT_EQ(guided.size(), size_t(kPathSize) * kPathSize);
    ASSERT_EQ(plain.size(), guided.size());
    const auto at = [&](uint32_t x, uint32_t y) { return guided[size_t(y) * kPathSize + x][0]; };
    // Pixel 16 sees the mirror at (0.156, -5, 0.156): up 7 along (0.156, 5, 0.156) ÷ 5.005.
    EXPECT_NEAR(at(16, 16), 7.0068f, 0.01f) << "below the ceiling";
    EXPECT_EQ(at(30, 16), 65504.0f) << "beyond the ceiling's edge, the sky";
    EXPECT_EQ(at(1, 1), 0.0f) << "the rough box";
    for (const std::array<float, 4>& texel : plain)
        ASSERT_EQ(texel[0], 0.0f) << "without Ray Reconstruction";
}

// Probes between a wall in the sun and a wall in its own shade: the irradiance toward the
// sunlit one is above that toward the shaded one.
TEST_F(LightingSceneTest, TheProbesSeeTheLitWallBrighterThanTheUnlitOne)
{
    const D3D12Program* probes = modelProgram(rig, "csGiProbes");
    ASSERT_NE(probes, nullptr) << rig.failure;

    SoftRayTree tree;
    addBox(tree, {3, -4, -4}, {3.2f, 4, 4}, 1, kGrey);   // faces the sun at -x
    addBox(tree, {-3.2f, -4, -4}, {-3, 4, 4}, 2, kGrey); // its face toward the probes in shade
    addBox(tree, {-20, -20, -20}, {20, -19, 20}, 3, kBlack);
    ASSERT_TRUE(rig.input(127, tree.pack())) << rig.failure;
    const Rows boxes = {{-0.1f, -0.1f, -0.1f, 1}, {0.1f, 0.1f, 0.1f, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}};
    ASSERT_TRUE(rig.input(125, boxes)) << rig.failure;

    ModelFrame block;
    block.mfDepth = {0, 0, 1, 0};
    const std::array<float, 3> sun = unit(-1, 3, 0.2f); // high enough to clear the shaded wall
    block.mfSun = {sun[0], sun[1], sun[2], 0};
    block.mfSunE = {10, 10, 10, 1};
    block.mfRt10 = {1, 256, 0, 0};
    ASSERT_TRUE(rig.constants(4, &block, sizeof block)) << rig.failure;
    ASSERT_TRUE(rig.output(0, 2 * 74 * 4)) << rig.failure;
    ASSERT_TRUE(rig.dispatch(probes, 2 * 8)) << rig.failure;
    const std::vector<float> rows = rig.readFloats(0);
    ASSERT_EQ(rig.executor->skipped(), 0u);

    EXPECT_EQ(rows[72 * 4 + 3], 1.0f) << "the first box's probes are valid";
    EXPECT_FLOAT_EQ(rows[73 * 4], 0.1f);
    EXPECT_EQ(rows[(74 + 72) * 4 + 3], 0.0f) << "the second box takes no part";
    // The lit wall's light: 0.8 ÷ π × cos × 10 over about half the view toward it.
    for (int probe = 0; probe < 8; ++probe) {
        SCOPED_TRACE(probe);
        const float towardLit = probeIrradiance(rows, 0, probe, {1, 0, 0});
        const float towardUnlit = probeIrradiance(rows, 0, probe, {-1, 0, 0});
        EXPECT_GT(towardLit, 0.5f) << "the sunlit wall lights the probe";
        EXPECT_GT(towardLit, 5.0f * std::max(towardUnlit, 0.01f));
    }
}

// The path tracer's sun study view over the same box on its plane: the first ray from the
// eye meets the plane or the box's top through the programs' walk; the sun's rays from the
// plane behind the box are all blocked (red 0, green 0.2), elsewhere all open.
TEST_F(LightingSceneTest, ThePathTracersSunViewShowsTheBoxsShadowWhereTheSunCastsIt)
{
    const D3D12Program* hitView = modelProgram(rig, "csPathHitView");
    ASSERT_NE(hitView, nullptr) << rig.failure;

    ASSERT_TRUE(rig.input(127, boxOnAPlane())) << rig.failure;

    constexpr uint32_t kSize = 32;
    const std::vector<uint32_t> near(kSize * kSize, 0xFFFFFFFFu); // every pixel has a surface
    D3D12Texture depth;
    ASSERT_TRUE(rig.rig.gpu.textureFromPixels(near.data(), kSize, kSize, depth));
    rig.state.textures[62] = &depth;
    D3D12TextureDesc desc;
    desc.width = kSize;
    desc.height = kSize;
    desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    desc.shaderView = true;
    desc.unordered = true;
    D3D12Texture light;
    ASSERT_TRUE(rig.rig.gpu.createCommittedTexture(desc, light, &rig.failure)) << rig.failure;
    rig.state.unordered[0] = &light;

    ModelFrame block = lookingDown();
    const std::array<float, 3> sun = unit(2, 1, 0);
    block.mfSun = {sun[0], sun[1], sun[2], 0.01f};
    block.mfViewport = {0, 0, float(kSize), float(kSize)};
    block.mfDbg = {0, 0, 0, float(5u << 19)}; // the hit view "sun"
    ASSERT_TRUE(rig.constants(4, &block, sizeof block)) << rig.failure;
    rig.rig.gpu.openCommandList();
    ASSERT_TRUE(rig.state.dispatchCompute(hitView, kSize / 8, kSize / 8, 1)) << rig.failure;
    const std::vector<std::array<float, 4>> texels = rig.readTexels(light, kSize, kSize);
    ASSERT_EQ(texels.size(), size_t(kSize) * kSize) << rig.failure;
    ASSERT_EQ(rig.executor->skipped(), 0u);
    const auto at = [&](uint32_t x, uint32_t y) { return texels[size_t(y) * kSize + x]; };
    // Pixel x looks down at x = 5 ((x + 0.5) / 16 - 1) on the plane, 4 (...) on the box's
    // top; the shadow lies over x -2.5 to -0.5 of the plane, z -1.5 to 1.5.
    struct Pixel {
        const char* name;
        uint32_t x, y;
        std::array<float, 4> shown;
    };
    const Pixel pixels[] = {
        {"the plane in the box's shadow", 10, 15, {0, 0.2f, 0, 1}},
        {"the shadow's far side", 9, 18, {0, 0.2f, 0, 1}},
        {"the plane in the sun", 23, 15, {1, 0, 0, 1}},
        {"the plane beside the shadow", 10, 27, {1, 0, 0, 1}},
        {"the box's top", 16, 15, {1, 0, 0, 1}},
    };
    int shaded = 0;
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(p.name);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(at(p.x, p.y)[size_t(c)], p.shown[size_t(c)], 1e-6f) << "channel " << c;
    }
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            shaded += at(x, y)[1] > 0.1f ? 1 : 0;
    // 2 × 3 units of the plane of 10 × 10 units seen: about 6 % of the picture, less the
    // part the box's top hides.
    EXPECT_GT(shaded, 30);
    EXPECT_LT(shaded, 80);
}

// The path picture of the box on its plane with the frame's Atmo block at b3 and the model
// frame's physical atmosphere on or off (mfEnv.w), its sun as given (the block's mfSunE).
std::vector<std::array<float, 4>> pathInAir(PathLightingRig& rig, const AtmoConstants& atmo, bool air, float sun,
                                            uint32_t flags)
{
    return pathPicture(rig, "csPathFirst", "csPath", 8, flags, 7, boxOnAPlane(), kBesideTheBox, false,
                       [&](ModelFrame& block) -> D3D12Texture* {
                           block.mfEnv = {6, 0, 1, air ? 1.0f : 0.0f};
                           block.mfSunE = {sun, sun, sun, 1};
                           EXPECT_TRUE(rig.constants(3, &atmo, sizeof atmo)) << rig.failure;
                           return nullptr;
                       });
}

// The host's atmosphere at 1000 m a unit with a mist of 1 a kilometre over it: the air
// between the plane and the box dims the light the plane's bounces bring back from it, and
// leaves the first surface's own light as it was; with the models' sun, the light that air
// scatters toward a bounce comes back with the paths that go on to leave the scene.
TEST_F(LightingSceneTest, TheBouncesAirDimsWhatLiesBeyondItAndScattersTheSunsLightBack)
{
    AtmoModel model;
    model.params.sunElevation = 25.0f;
    model.derive();
    AtmoConstants atmo = test::atmoBlockOf(model, 300.0f, 1000.0f);
    atmo.atmoMist = {1e-3f, 150.0f, 30000.0f, 0.9f};
    const std::vector<std::array<float, 4>> clear = pathInAir(rig, atmo, false, 0, kPathFlags);
    const std::vector<std::array<float, 4>> dim = pathInAir(rig, atmo, true, 0, kPathFlags);
    // No bounce: the first surface's own light, the same random numbers.
    const std::vector<std::array<float, 4>> direct = pathInAir(rig, atmo, true, 0, kPathFlags & ~15u);
    ASSERT_EQ(clear.size(), size_t(kPathSize) * kPathSize);
    ASSERT_EQ(dim.size(), clear.size());
    ASSERT_EQ(direct.size(), clear.size());
    double clearBounces = 0, dimBounces = 0;
    for (size_t i = 0; i < clear.size(); ++i) {
        ASSERT_LE(dim[i][0], clear[i][0] * 1.0001f + 1e-6f) << i;
        ASSERT_GE(dim[i][0], direct[i][0] * 0.9999f - 1e-6f) << i;
        clearBounces += clear[i][0] - direct[i][0];
        dimBounces += dim[i][0] - direct[i][0];
    }
    EXPECT_GT(clearBounces, 0.5);
    EXPECT_LT(dimBounces, 0.8 * clearBounces);
    EXPECT_GT(dimBounces, 0.1 * clearBounces);

    const std::vector<std::array<float, 4>> sunlit = pathInAir(rig, atmo, true, 1, kPathFlags);
    ASSERT_EQ(sunlit.size(), clear.size());
    size_t gained = 0;
    for (size_t i = 0; i < clear.size(); ++i)
        gained += sunlit[i][2] > dim[i][2] + 1e-4f ? 1 : 0;
    EXPECT_GT(gained, 10u);
}

// One bounce through the same air, the models' sun on: a bounce that meets the box ends there
// with the in-scatter of its way to the box still pending, counted as far as the sky reached
// the pixel over the frames before: the air kept where the last frame (the same view) saw the
// point, its share of rays that left the scene all or none.
TEST_F(LightingSceneTest, ABouncesPendingInScatterCountsAsFarAsTheKeptSkyShare)
{
    AtmoModel model;
    model.params.sunElevation = 25.0f;
    model.derive();
    AtmoConstants atmo = test::atmoBlockOf(model, 300.0f, 1000.0f);
    atmo.atmoMist = {1e-3f, 150.0f, 30000.0f, 0.9f};
    const auto kept = [&](float skyShare) {
        D3D12TextureDesc desc;
        desc.width = desc.height = kPathSize;
        desc.shaderView = true;
        desc.format = DXGI_FORMAT_R32_FLOAT;
        auto depth = std::make_unique<D3D12Texture>(), air = std::make_unique<D3D12Texture>();
        EXPECT_TRUE(rig.rig.gpu.createCommittedTexture(desc, *depth, &rig.failure)) << rig.failure;
        desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        EXPECT_TRUE(rig.rig.gpu.createCommittedTexture(desc, *air, &rig.failure)) << rig.failure;
        // The plane 5 units away everywhere, and its air: sun and sky unseen, the share given,
        // one frame counted.
        const std::vector<float> depths(kPathSize * kPathSize, 5.0f);
        std::vector<std::array<float, 4>> airs(kPathSize * kPathSize, std::array<float, 4>{0, 0, skyShare, 1});
        EXPECT_TRUE(
            rig.rig.gpu.uploadTexels(*depth, depths.data(), int32_t(kPathSize * 4), 0, 0, kPathSize, kPathSize, 4, 0) &&
            rig.rig.gpu.uploadTexels(*air, airs.data(), int32_t(kPathSize * 16), 0, 0, kPathSize, kPathSize, 16, 0));
        const std::vector<std::array<float, 4>> texels = pathPicture(
            rig, "csPathFirst", "csPath", 8, (kPathFlags & ~15u) | 1u, 7, boxOnAPlane(), kBesideTheBox, false,
            [&](ModelFrame& block) -> D3D12Texture* {
                block.mfEnv = {6, 0, 1, 1};
                block.mfSunE = {1, 1, 1, 1};
                block.mfPrev0 = block.mfR0;
                block.mfPrev1 = block.mfR1;
                block.mfPrev2 = block.mfR2;
                block.mfPrevProj = {1, 1, 0, 0};
                block.mfPrevOn = {1, 1, 8, 0};
                rig.state.textures[61] = depth.get();
                rig.state.textures[67] = air.get();
                EXPECT_TRUE(rig.constants(3, &atmo, sizeof atmo)) << rig.failure;
                return nullptr;
            });
        rig.state.textures[61] = rig.state.textures[67] = nullptr;
        return texels;
    };
    const std::vector<std::array<float, 4>> open = kept(1), closed = kept(0);
    ASSERT_EQ(open.size(), size_t(kPathSize) * kPathSize);
    ASSERT_EQ(closed.size(), open.size());
    size_t gained = 0;
    for (size_t i = 0; i < open.size(); ++i) {
        ASSERT_GE(open[i][2], closed[i][2] * 0.9999f - 1e-6f) << i;
        gained += open[i][2] > closed[i][2] + 1e-4f ? 1 : 0;
    }
    EXPECT_GT(gained, 10u);
}

// Under Ray Reconstruction the path light's largest channel is held at 4096 × 0.18 over the
// exposure (the Atmo block's atmoSun.w, 1000 here: 0.737), where the lamp beside the box lights
// the plane above it; without it the lamp's light stands as traced.
TEST_F(LightingSceneTest, RayReconstructionsCeilingHoldsThePathLightsLargestChannel)
{
    AtmoConstants atmo;
    atmo.atmoSun = {0, -1, 0, 1000};
    constexpr uint32_t kRr = 1024u;
    constexpr float kCeiling = 4096.0f * 0.18f / 1000.0f;
    const std::vector<std::array<float, 4>> held = pathInAir(rig, atmo, false, 0, kPathFlags | kRr);
    const std::vector<std::array<float, 4>> plain = pathInAir(rig, atmo, false, 0, kPathFlags);
    ASSERT_EQ(held.size(), size_t(kPathSize) * kPathSize);
    ASSERT_EQ(plain.size(), held.size());
    const size_t lit = size_t(17) * kPathSize + 23;
    EXPECT_GT(plain[lit][0], 0.8f);
    EXPECT_NEAR(held[lit][0], kCeiling, 1e-4f);
    EXPECT_NEAR(held[lit][1] / held[lit][0], plain[lit][1] / plain[lit][0], 1e-4f) << "its colour kept";
    size_t below = 0;
    for (const std::array<float, 4>& texel : held) {
        const float most = std::max({texel[0], texel[1], texel[2]});
        ASSERT_LE(most, kCeiling * 1.0001f);
        below += most > 0.0f && most < 0.9f * kCeiling ? 1 : 0;
    }
    EXPECT_GT(below, 100u) << "the plane far from the lamp, under the ceiling";
}

// The bounce ceiling under Ray Reconstruction (mfEdge.w, the brightest a path-traced sample
// may carry, over the exposure): each layer's bounce light is held under it, so the held
// picture stays within a few ceilings of the picture without bounces where the plain one
// rises far above; without Ray Reconstruction, or with no ceiling, the light is as it was.
TEST_F(LightingSceneTest, TheBounceCeilingHoldsEachLayersLightUnderRayReconstruction)
{
    AtmoConstants atmo;
    atmo.atmoSun = {0, -1, 0, 1};
    constexpr uint32_t kRr = 1024u;
    constexpr float kCeiling = 0.01f;
    const auto picture = [&](float ceiling, uint32_t flags) {
        return pathPicture(rig, "csPathFirst", "csPath", 8, flags, 7, boxOnAPlane(), kBesideTheBox, false,
                           [&](ModelFrame& block) -> D3D12Texture* {
                               block.mfEnv = {6, 0, 1, 0};
                               block.mfSunE = {0, 0, 0, 1};
                               block.mfEdge = {0, 0, 0, ceiling};
                               EXPECT_TRUE(rig.constants(3, &atmo, sizeof atmo)) << rig.failure;
                               return nullptr;
                           });
    };
    const std::vector<std::array<float, 4>> plain = picture(0, kPathFlags | kRr);
    const std::vector<std::array<float, 4>> held = picture(kCeiling, kPathFlags | kRr);
    const std::vector<std::array<float, 4>> direct = picture(kCeiling, (kPathFlags & ~15u) | kRr);
    const std::vector<std::array<float, 4>> notRr = picture(kCeiling, kPathFlags);
    const std::vector<std::array<float, 4>> notRrPlain = picture(0, kPathFlags);
    ASSERT_EQ(plain.size(), size_t(kPathSize) * kPathSize);
    ASSERT_EQ(held.size(), plain.size());
    ASSERT_EQ(direct.size(), plain.size());
    ASSERT_EQ(notRr.size(), plain.size());
    ASSERT_EQ(notRrPlain.size(), plain.size());
    float plainMost = 0, heldMost = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            ASSERT_LE(held[i][c], plain[i][c] * 1.0001f + 1e-6f) << i;
            plainMost = std::max(plainMost, plain[i][c] - direct[i][c]);
            heldMost = std::max(heldMost, held[i][c] - direct[i][c]);
            ASSERT_EQ(notRr[i][c], notRrPlain[i][c]) << i;
        }
    EXPECT_GT(plainMost, 20 * kCeiling) << "the bounces bring back more than the ceiling";
    EXPECT_LE(heldMost, 4 * kCeiling) << "two layers at most, each under the ceiling, times the pixel's weight";
    EXPECT_GT(heldMost, 0.0f);
}

// A black box that moves (its motion list says so) between a grey wall and the plane beside
// the lamp: a first bounce from the plane toward the wall meets the box, is traced on past the
// moving bodies and brings back the wall's light, which the box would have hidden (the wall's
// face toward the box does the same the other way). The path light's alpha carries that share
// for the mover passes: the box's id (its slot 2, plus 1) and the share's code; with the
// movers not apart nothing is carried.
TEST_F(LightingSceneTest, AFirstBounceTracedPastAMovingBodyCarriesTheShareItHidInTheAlpha)
{
    SoftRayTree tree;
    tree.addMesh({-8, -5, -8, 8, -5, -8, 8, -5, 8, -8, -5, -8, 8, -5, 8, -8, -5, 8}, {}, 1, kGrey);
    addBox(tree, {-0.5f, -5, -1.5f}, {0.5f, -4, 1.5f}, 2, kBlack);
    addBox(tree, {-1.75f, -5, -4}, {-1.5f, -1, 4}, 3, kGrey);
    const Rows scene = tree.pack();
    constexpr uint32_t kRr = 1024u, kMovers = 4194304u;
    const auto picture = [&](uint32_t flags) {
        return pathPicture(rig, "csPathFirst", "csPath", 8, flags, 5, scene, kBesideTheBox, false,
                           [&](ModelFrame& block) -> D3D12Texture* {
                               // The last frame's view and the bodies' motion list, slot 2 moving.
                               block.mfPrevOn = {1, 1, 8, 3};
                               Rows motions(12, std::array<float, 4>{0, 0, 0, 0});
                               motions[2 * 4 + 3] = {1, 0, 0, 0};
                               EXPECT_TRUE(rig.input(64, motions)) << rig.failure;
                               return nullptr;
                           });
    };
    const std::vector<std::array<float, 4>> apart = picture(kPathFlags | kRr | kMovers);
    const std::vector<std::array<float, 4>> together = picture(kPathFlags | kRr);
    ASSERT_EQ(apart.size(), size_t(kPathSize) * kPathSize);
    ASSERT_EQ(together.size(), apart.size());
    size_t carried = 0;
    double taken = 0; // the luminance carried, x of the code x ÷ (1 + x)
    for (uint32_t y = 0; y < kPathSize; ++y)
        for (uint32_t x = 0; x < kPathSize; ++x) {
            const size_t i = size_t(y) * kPathSize + x;
            ASSERT_EQ(together[i][3], 0.0f) << x << ", " << y;
            const float a = apart[i][3];
            if (a == 0.0f)
                continue;
            EXPECT_EQ(std::floor(a), 3.0f) << x << ", " << y;
            EXPECT_GT(a - std::floor(a), 0.0f) << x << ", " << y;
            EXPECT_LT(a - std::floor(a), 0.9995f) << x << ", " << y;
            // Not on the box's top, whose bounces leave it upward (columns 14 to 17, rows 10
            // to 21): the plane about it and the wall's face toward it.
            EXPECT_FALSE(x >= 14 && x <= 17 && y >= 10 && y <= 21) << x << ", " << y;
            ++carried;
            const double t = a - std::floor(a);
            taken += t / (1 - t);
        }
    EXPECT_GT(carried, 20u);
    // The wall's light beyond the box, far more than the black box's own glint would give.
    EXPECT_GT(taken, 5.0);
}

} // namespace
} // namespace qv
