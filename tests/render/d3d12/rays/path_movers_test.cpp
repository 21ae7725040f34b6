// The moving bodies' shading passes on lavapipe, over an 8 × 8 view straight down onto a
// plane 5 m below, against values worked out by hand: the à-trous passes' weights, their
// body-slot and plane rules, the hold's blend with the last frame's held share.
#include "render/d3d12/rays/d3d12_path_passes.h"
#include "render/d3d12/rays/path_lighting_rig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using test::lookingDown;
using test::modelProgram;
using test::PathLightingRig;
using test::Rows;

constexpr uint32_t kSize = 8;
constexpr float kMetres = 2; // a world unit

// The view's guides and path light from three rows a pixel: (view depth, slot, the path
// light's alpha, its grey), (the body's motion in metres), (the held value); the normal
// faces up at every pixel.
constexpr const char* kScene = R"(
StructuredBuffer<float4> tScene : register(t0);
RWTexture2D<float> uZ : register(u0);
RWTexture2D<float4> uMotion : register(u1);
RWTexture2D<float4> uNormal : register(u2);
RWTexture2D<float4> uLight : register(u3);
[numthreads(8, 8, 1)] void csScene(uint3 id : SV_DispatchThreadID)
{
    uint i = (id.y * 8u + id.x) * 3u;
    float4 a = tScene[i];
    uZ[id.xy] = a.x;
    uMotion[id.xy] = float4(tScene[i + 1u].xyz, a.y);
    uNormal[id.xy] = float4(0.5, 1.0, 0.5, 1.0);
    uLight[id.xy] = float4(a.www, a.z);
}
[numthreads(8, 8, 1)] void csHeld(uint3 id : SV_DispatchThreadID)
{
    uLight[id.xy] = tScene[(id.y * 8u + id.x) * 3u + 2u];
}
)";

struct Pixel {
    float z = 5;
    float slot = 0;
    float alpha = 0; // the mover code: body id + t, the light taken t ÷ (1 − t)
    std::array<float, 3> motion{};
    std::array<float, 4> held{2.25f, 3, 0, 1}; // a share of 0.75 held over 3 frames
};

// Columns 6 and 7 are body 1's, the rest body 0's; (1, 6) lies a metre below the plane;
// (7, 7) has no surface. Taken light x = 1 at (3, 3) and (1, 6) (body id 1) and at (6, 2)
// (id 2). (7, 2) moved half a pixel toward -x since the last frame; the held value at
// (4, 3) is another body's, at (7, 2) a share of 0.5 over one frame.
std::vector<Pixel> scene()
{
    std::vector<Pixel> p(kSize * kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 6; x < kSize; ++x) {
            p[y * kSize + x].slot = 1;
            p[y * kSize + x].held[2] = 1;
        }
    const auto at = [&](uint32_t x, uint32_t y) -> Pixel& { return p[y * kSize + x]; };
    at(1, 6).z = 6;
    at(7, 7).z = 1e6f;
    at(3, 3).alpha = 1.5f;
    at(1, 6).alpha = 1.5f;
    at(6, 2).alpha = 2.5f;
    at(7, 2).motion = {-0.625f, 0, 0}; // a pixel is 1.25 m wide at 5 m
    at(4, 3).held[2] = 1;
    at(7, 2).held = {0.5f, 1, 1, 2};
    return p;
}

// The plane's point (world units) under a pixel's centre at view depth z metres (the view's
// x along x, its rows along z).
std::array<float, 3> pointAt(uint32_t x, uint32_t y, float z)
{
    const float d = z / kMetres;
    return {((float(x) + 0.5f) / 4 - 1) * d, -d, ((float(y) + 0.5f) / 4 - 1) * d};
}

// Three spheres: one that (3, 3) lies half way into and (0, 0) outside, one about the raised
// pixel, one about body 1's pixels.
const std::array<float, 3> kCentreA{2 / kMetres, -5 / kMetres, 2 / kMetres};
const float kRadiusA = std::sqrt(2.625f * 2.625f * 2) / 0.9f / kMetres;
const std::vector<Float4> kSpheres = {{kCentreA[0], kCentreA[1], kCentreA[2], kRadiusA},
                                      {-3 / kMetres, -5 / kMetres, 3 / kMetres, 3 / kMetres},
                                      {4 / kMetres, -5 / kMetres, -2 / kMetres, 2 / kMetres}};

float nearnessA(uint32_t x, uint32_t y)
{
    const std::array<float, 3> w = pointAt(x, y, 5);
    const float d = std::hypot(w[0] - kCentreA[0], w[1] - kCentreA[1], w[2] - kCentreA[2]);
    return std::clamp((kRadiusA - d) / (0.2f * kRadiusA), 0.0f, 1.0f);
}

struct Expected {
    uint32_t x, y;
    std::array<float, 4> value;
    const char* why;
};

class PathMoversTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.opened) << rig.failure;
        scope = rig.scope();
        shade = modelProgram(rig, "csMoverShade");
        hold = modelProgram(rig, "csMoverShadeHold");
        ASSERT_TRUE(shade && hold) << rig.failure;
        const D3D12Program* made = rig.compile({}, kScene, "csScene");
        const D3D12Program* held = rig.compile({}, kScene, "csHeld");
        ASSERT_TRUE(made && held) << rig.failure;
        for (D3D12Texture* t : {&motion, &normal, &light, &this->held, &sums[0], &sums[1], &out})
            ASSERT_TRUE(target(DXGI_FORMAT_R32G32B32A32_FLOAT, *t)) << rig.failure;
        ASSERT_TRUE(target(DXGI_FORMAT_R32_FLOAT, depth)) << rig.failure;

        Rows rows;
        for (const Pixel& p : scene()) {
            rows.push_back({p.z, p.slot, p.alpha, 1});
            rows.push_back({p.motion[0], p.motion[1], p.motion[2], 0});
            rows.push_back(p.held);
        }
        ASSERT_TRUE(rig.input(0, rows)) << rig.failure;
        D3D12DrawState& s = rig.state;
        rig.rig.gpu.openCommandList();
        s.unordered[0] = &depth;
        s.unordered[1] = &motion;
        s.unordered[2] = &normal;
        s.unordered[3] = &light;
        ASSERT_TRUE(s.dispatchCompute(made, 1, 1, 1)) << s.failure;
        s.unordered[0] = s.unordered[1] = s.unordered[2] = nullptr;
        s.unordered[3] = &this->held;
        ASSERT_TRUE(s.dispatchCompute(held, 1, 1, 1)) << s.failure;
        s.unordered[3] = nullptr;
        s.textures[0] = nullptr;

        block = lookingDown();
        block.mfViewport = {0, 0, float(kSize), float(kSize)};
        block.mfDepth = {0, 0, kMetres, 0};
        s.textures[62] = &depth;
        s.textures[65] = &motion;
        s.textures[73] = &normal;
        spheres = moverSpheres(kSpheres, uint32_t(kSpheres.size()));
    }

    bool target(DXGI_FORMAT format, D3D12Texture& texture)
    {
        D3D12TextureDesc desc;
        desc.width = kSize;
        desc.height = kSize;
        desc.format = format;
        desc.shaderView = true;
        desc.unordered = true;
        return rig.rig.gpu.createCommittedTexture(desc, texture, &rig.failure);
    }

    // One à-trous pass, reading the path light (pass 0) or the sums before, into sums[pass & 1].
    bool shadePass(uint32_t pass)
    {
        const PathMoverBlock b = moverPassBlock(pass, spheres);
        D3D12DrawState& s = rig.state;
        s.textures[76] = pass == 0 ? &light : nullptr;
        s.textures[89] = pass == 0 ? nullptr : &sums[(pass - 1) & 1];
        s.unordered[2] = &sums[pass & 1];
        return rig.constants(4, &block, sizeof block) && rig.constants(1, &b, sizeof b) &&
               s.dispatchCompute(shade, 1, 1, 1);
    }

    // The hold over the first pass's sums into out, with the last frame's view the same as
    // this one's when the history is valid.
    bool holdPass(bool valid)
    {
        const PathMoverBlock b = moverHoldBlock(valid, moverHoldFrames(24), spheres);
        ModelFrame frame = block;
        if (valid) {
            frame.mfPrev0 = block.mfR0;
            frame.mfPrev1 = block.mfR1;
            frame.mfPrev2 = block.mfR2;
            frame.mfPrevProj = block.mfProj;
            frame.mfPrevOn = {1, 1, 24, 0};
        }
        D3D12DrawState& s = rig.state;
        s.textures[76] = nullptr;
        s.textures[89] = &sums[0];
        s.textures[56] = valid ? &held : nullptr;
        s.textures[61] = valid ? &depth : nullptr;
        s.unordered[2] = &out;
        return rig.constants(4, &frame, sizeof frame) && rig.constants(1, &b, sizeof b) &&
               s.dispatchCompute(hold, 1, 1, 1);
    }

    void expect(D3D12Texture& texture, const std::vector<Expected>& table)
    {
        const std::vector<std::array<float, 4>> texels = rig.readTexels(texture, kSize, kSize);
        ASSERT_EQ(texels.size(), size_t(kSize) * kSize) << rig.failure;
        ASSERT_EQ(rig.executor->skipped(), 0u);
        for (const Expected& e : table) {
            SCOPED_TRACE(testing::Message() << "(" << e.x << ", " << e.y << ") " << e.why);
            for (size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(texels[e.y * kSize + e.x][c], e.value[c], 1e-4f) << "channel " << c;
        }
    }

    PathLightingRig rig;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope;
    const D3D12Program* shade = nullptr;
    const D3D12Program* hold = nullptr;
    D3D12Texture depth, motion, normal, light, held, out;
    std::array<D3D12Texture, 2> sums;
    ModelFrame block;
    std::array<Float4, 5> spheres{};
};

// The first pass weighs the 3 × 3 neighbours 0.5 × 0.5 at the centre, 0.25 × 0.5 at a side
// and 0.25 × 0.25 at a corner (the grey light 1 everywhere), over those of the pixel's body
// on its plane alone; the second pass takes the first's sums two pixels apart.
TEST_F(PathMoversTest, TheATrousPassesWeighTheSameBodysNeighboursOnTheirPlane)
{
    ASSERT_TRUE(shadePass(0)) << rig.state.failure;
    expect(sums[0], {
                        {3, 3, {0.25f, 1, 0, 1}, "the taken light at the centre"},
                        {4, 3, {0.125f, 1, 0, 1}, "beside it"},
                        {4, 4, {0.0625f, 1, 0, 1}, "at its corner"},
                        {5, 3, {0, 1, 0, 0}, "two pixels off: no body's id"},
                        {1, 6, {1, 1, 0, 1}, "a metre off its neighbours' plane: itself alone"},
                        {1, 5, {0, 1, 0, 0}, "beside it, off its plane: nothing taken"},
                        {6, 2, {1.0f / 3, 1, 1, 2}, "body 1's column 5 left out: weights of 0.75"},
                        {7, 2, {1.0f / 6, 1, 1, 2}, "at the view's edge as well"},
                        {5, 2, {0, 1, 0, 0}, "body 0's beside body 1's"},
                        {0, 0, {0, 0, 0, 0}, "near no moving body"},
                        {7, 7, {0, 0, 1, 0}, "no surface"},
                    });
    ASSERT_TRUE(shadePass(0) && shadePass(1)) << rig.state.failure;
    // (1, 1), (3, 1), (5, 1) and (1, 3) are near no body: their sums are none.
    expect(sums[1], {
                        {3, 3, {0.0625f, 0.625f, 0, 1}, "its neighbours two apart took nothing"},
                        {7, 2, {1.0f / 12, 0.75f, 1, 2}, "body 1's column 7 alone, (7, 0) near none"},
                    });
}

// Without the history the hold is the share by the nearness; with it the held share of the
// same body where the last frame saw the point, over one frame more, widening to 8 × 8 when
// the 2 × 2 footprint holds another body's and blending two texels half a pixel apart.
TEST_F(PathMoversTest, TheHoldBlendsTheLastFramesHeldShareOfTheSameBody)
{
    const float half = nearnessA(3, 3);
    ASSERT_NEAR(half, 0.5f, 1e-4f);
    ASSERT_TRUE(shadePass(0) && holdPass(false)) << rig.state.failure;
    expect(out, {
                    {3, 3, {0.25f * half, 1, 0, 1}, "the sums' share by the nearness"},
                    {6, 2, {1.0f / 3, 1, 1, 2}, "well inside body 1's sphere"},
                    {0, 0, {0, 1, 0, 0}, "near no moving body"},
                    {7, 7, {0, 1, 1, 0}, "no surface"},
                });
    // frames = min(3, 24 - 1); share = lerp(held, now, 1 / 4).
    const auto blended = [](float held, float now, float frames) {
        const float share = held + (now - held) / (frames + 1);
        return share * (frames + 1);
    };
    ASSERT_TRUE(shadePass(0) && holdPass(true)) << rig.state.failure;
    expect(out, {
                    {3, 3, {blended(0.75f, 0.25f * half, 3), 4, 0, 1}, "its own texel"},
                    {4, 3, {blended(0.75f, 0.125f, 3), 4, 0, 1}, "its texel another body's: the 8 × 8"},
                    {5, 3, {0, 1, 0, 0}, "its bounce went past no moving body"},
                    {6, 2, {blended(0.75f, 1.0f / 3, 3), 4, 1, 2}, "body 1's"},
                    // Half of (2.25, 3) and (0.5, 1): a share of 0.6875 over 2 frames.
                    {7, 2, {blended(0.6875f, 1.0f / 6, 2), 3, 1, 2}, "moved half a pixel"},
                });
}

} // namespace
} // namespace qv
