// The models' occlusion programs drawn through the Vulkan executor over a fixture depth
// plane (a near wall, a step back to a far wall, sky to the right) and compared with the
// same horizon search, contact march and depth-aware blur done here in doubles. The programs
// read a single-sampled depth as it was laid, the view's corner anywhere on it: each case is
// drawn with the view at the depth's corner and away from it, a nearer plane all round.
#include "d3d12_renderer_rig.h"
#include "render/model_pass/occlusion_reference.h"

#include "render/d3d12/device/d3d12_target_makers.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/model_pass/model_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::test {
namespace {

constexpr int kSide = 32;
constexpr double kNear = 10, kFar = 10.8;
constexpr int kStepColumn = 14;
constexpr int kSkyColumn = 28;

// Where the view lies on the depth: its corner, and a place with the nearer plane round it.
struct Placement {
    int left, top;
};
constexpr Placement kPlacements[] = {{0, 0}, {5, 3}};
constexpr int kMargin = 8;
constexpr double kAround = 5; // the plane round the view, nearer than its walls

// The frame: a lens of 32 pixels over 32 x 32 centred, identity camera rows (y down), the
// occlusion's radius 3 and the contact reach 2, the sun low on the left, on the camera's side.
ModelFrame fixtureFrame(uint32_t flags, Placement at)
{
    ModelFrame f;
    f.mfR0 = {1, 0, 0, 0};
    f.mfR1 = {0, 1, 0, 0};
    f.mfR2 = {0, 0, 1, 0};
    f.mfProj = {2, 2, 0, 0};
    f.mfDepth = {0, 0.0625f, 1, 0};
    f.mfViewport = {float(at.left), float(at.top), kSide, kSide};
    f.mfAo = {3, 2, 1, float(flags + 4)};
    const double l = std::sqrt(1.0 + 0.04 + 0.25);
    f.mfSun = {float(-1 / l), float(-0.2 / l), float(-0.5 / l), 0};
    f.mfSunE = {1, 1, 1, 1};
    return f;
}

// The fixture's depth: a near wall at view depth 10 on the left, a step back to a far wall
// at 10.8, and sky right of the sky column.
std::vector<float> fixtureDepth()
{
    std::vector<float> depth(size_t(kSide) * kSide, 0.0f);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSkyColumn; ++x)
            depth[size_t(y) * kSide + x] = float(0.0625 / (x < kStepColumn ? kNear : kFar));
    return depth;
}

class D3D12ModelOcclusionPictureTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        testing::internal::CaptureStdout();
        impl->createModelPrograms();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(D3D12HubProbe::models(*impl)->programs().failure(), "");
    }

    // The fixture's depth with the view's corner at `at` on a depth kMargin wider each way.
    void placeDepth(Placement at)
    {
        constexpr int side = kSide + kMargin;
        std::vector<float> placed(size_t(side) * side, float(0.0625 / kAround));
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                placed[size_t(y + at.top) * side + size_t(x + at.left)] = depthValues[size_t(y) * kSide + x];
        D3D12TextureDesc desc;
        desc.width = desc.height = side;
        desc.format = DXGI_FORMAT_R32_FLOAT;
        desc.shaderView = true;
        depth.reset();
        ASSERT_TRUE(D3D12HubProbe::gpu(*impl).createCommittedTexture(desc, depth, nullptr));
        D3D12HubProbe::gpu(*impl).uploadTexels(depth, placed.data(), side * 4, 0, 0, side, side, 4, 0);
    }

    // One full-screen triangle of the model program into a target of that format and size,
    // read back row by row as four bytes a texel: RGBA8's own, or a float texel's four
    // channels each at the nearest of 255 steps. The raw occlusion is drawn into the float
    // target the pass draws it into, its third channel the view depth the blur weighs by.
    std::vector<uint8_t> draw(const char* entry, const ModelFrame& frame, DXGI_FORMAT format, uint32_t side,
                              D3D12Texture* raw)
    {
        D3D12Gpu& gpu = D3D12HubProbe::gpu(*impl);
        D3D12DrawState& s = D3D12HubProbe::drawState(*impl);
        D3D12Texture target;
        const float zero[4] = {};
        EXPECT_TRUE(makeTargetOfFormat(gpu, side, side, target, format, zero));
        const D3D12Program* vertex = D3D12HubProbe::models(*impl)->programs().model("vsModelFull");
        const D3D12Program* pixel = D3D12HubProbe::models(*impl)->programs().model(entry);
        EXPECT_TRUE(vertex && pixel) << entry;
        s.targets[0] = &target;
        s.targetsChanged = true;
        s.viewport = {0, 0, float(side), float(side), 0, 1};
        s.scissor = {0, 0, LONG(side), LONG(side)};
        s.setBlend(D3D12HubProbe::fixedStates(*impl).opaqueBlend, nullptr);
        s.depthStencil = D3D12HubProbe::fixedStates(*impl).noDepth;
        s.vertexProgram = vertex;
        s.desc.vertexProgram = vertex->id;
        s.pixelAsked = pixel;
        s.desc.inputLayout = 0;
        s.textures[121] = &depth;
        s.textures[122] = raw;
        s.texturesChanged = true;
        s.constants[4] = gpu.uploadConstants(
            &frame, sizeof frame,
            std::max<uint32_t>(sizeof frame, D3D12HubProbe::programs(*impl).largestConstants()[4]));
        EXPECT_TRUE(s.draw(3, 0)) << s.failure;
        s.textures[121] = s.textures[122] = nullptr;
        s.targets[0] = nullptr;
        gpu.submit(false);
        gpu.finish();
        std::vector<uint8_t> bytes, out;
        uint32_t pitch = 0;
        EXPECT_TRUE(gpu.readPlaneRect(target, 0, 0, side, side, bytes, pitch));
        const bool floats = format == DXGI_FORMAT_R32G32B32A32_FLOAT;
        for (uint32_t y = 0; y < side && !bytes.empty(); ++y) {
            if (!floats) {
                out.insert(out.end(), bytes.begin() + y * pitch, bytes.begin() + y * pitch + side * 4);
                continue;
            }
            for (uint32_t i = 0; i < side * 4; ++i) {
                float v = 0;
                std::memcpy(&v, &bytes[y * pitch + i * 4], sizeof v);
                out.push_back(uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)));
            }
        }
        if (raw)
            return out;
        kept = std::move(target);
        return out;
    }

    std::vector<float> depthValues = fixtureDepth();
    std::unique_ptr<D3D12Renderer> renderer;
    D3D12Renderer::Impl* impl = nullptr;
    D3D12Texture depth; // as the models laid it, at t121
    D3D12Texture kept;  // the last raw target drawn
};

TEST_F(D3D12ModelOcclusionPictureTest, TheHorizonSearchAndTheContactMarchMatchTheReference)
{
    for (const Placement at : kPlacements) {
        SCOPED_TRACE(testing::Message() << "the view at " << at.left << ", " << at.top);
        placeDepth(at);
        const ModelFrame frame = fixtureFrame(3, at);
        const std::vector<uint8_t> raw = draw("psAo", frame, DXGI_FORMAT_R32G32B32A32_FLOAT, kSide, nullptr);
        ASSERT_EQ(raw.size(), size_t(kSide) * kSide * 4);
        const occlusion::Reference reference{depthValues, frame, kSide};
        int worst = 0, creased = 0, open = 0, shadowed = 0, lit = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const auto want = reference.at(x, y);
                const size_t i = (size_t(y) * kSide + x) * 4;
                for (int c = 0; c < 2; ++c)
                    worst = std::max(worst, std::abs(int(raw[i + c]) - int(std::lround(want[size_t(c)] * 255))));
                if (x >= kSkyColumn) {
                    EXPECT_EQ(raw[i], 255) << "no depth: unoccluded at " << x << ", " << y;
                }
                creased += want[0] < 0.85 ? 1 : 0;
                open += want[0] > 0.99 ? 1 : 0;
                shadowed += want[1] < 0.5 ? 1 : 0;
                lit += want[1] > 0.5 && x < kSkyColumn ? 1 : 0;
            }
        EXPECT_LE(worst, 4) << "within four steps of 255 of the reference";
        // The fixture shows both sides of each product.
        EXPECT_GT(creased, 8);
        EXPECT_GT(open, 100);
        EXPECT_GT(shadowed, 8);
        EXPECT_GT(lit, 100);

        // Neither asked: all unoccluded and lit.
        const std::vector<uint8_t> none = draw("psAo", fixtureFrame(0, at), DXGI_FORMAT_R32G32B32A32_FLOAT, kSide,
                                               nullptr);
        for (size_t i = 0; i < none.size(); i += 4)
            ASSERT_TRUE(none[i] == 255 && none[i + 1] == 255) << "texel " << i / 4;
    }
}

// The blur's weights, in doubles, over raw texels of `scale` times the pixel's size.
std::array<double, 2> blurReference(const std::vector<float>& depth, const std::vector<uint8_t>& raw, int scale, int x,
                                    int y)
{
    const auto viewZ = [&](int px, int py) {
        const double d = depth[size_t(py) * kSide + px];
        return d > 0 ? 0.0625 / d : 0.0;
    };
    const double z = viewZ(x, y);
    if (!(z > 0))
        return {1, 1};
    const int rawSide = (kSide + scale - 1) / scale;
    double sum[2] = {}, weights = 0, nearest = 3e38;
    std::array<double, 2> nearestValue = {1, 1};
    for (int j = -2; j < 2; ++j)
        for (int i = -2; i < 2; ++i) {
            const int tx = std::clamp(x / scale + i, 0, rawSide - 1), ty = std::clamp(y / scale + j, 0, rawSide - 1);
            const double tz = viewZ(std::min(tx * scale, kSide - 1), std::min(ty * scale, kSide - 1));
            if (!(tz > 0))
                continue;
            const std::array<double, 2> value = {raw[(size_t(ty) * rawSide + tx) * 4] / 255.0,
                                                 raw[(size_t(ty) * rawSide + tx) * 4 + 1] / 255.0};
            const double dz = std::abs(tz - z), w = std::exp(-dz / (0.02 * z));
            sum[0] += value[0] * w;
            sum[1] += value[1] * w;
            weights += w;
            if (dz < nearest) {
                nearest = dz;
                nearestValue = value;
            }
        }
    if (weights <= (scale > 1 ? 1e-3 : 0.0))
        return nearestValue;
    return {sum[0] / weights, sum[1] / weights};
}

TEST_F(D3D12ModelOcclusionPictureTest, TheBlurAndTheUpsampleKeepToTheirDepthAndMatchTheReference)
{
    for (const Placement at : kPlacements)
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "the view at " << at.left << ", " << at.top);
            placeDepth(at);
            const ModelFrame frame = fixtureFrame(3, at);
            const uint32_t rawSide = (kSide + scale - 1) / scale;
            const std::vector<uint8_t> raw = draw(scale == 1 ? "psAo" : "psAoHalf", frame,
                                                  DXGI_FORMAT_R32G32B32A32_FLOAT, rawSide, nullptr);
            ASSERT_EQ(raw.size(), size_t(rawSide) * rawSide * 4);
            if (scale == 2) {
                // A half-size texel is the whole-size pixel at twice its place.
                const occlusion::Reference reference{depthValues, frame, kSide};
                for (uint32_t y = 0; y < rawSide; y += 3)
                    for (uint32_t x = 0; x < rawSide; x += 3)
                        EXPECT_NEAR(raw[(size_t(y) * rawSide + x) * 4],
                                    std::lround(reference.at(int(x) * 2, int(y) * 2)[0] * 255), 4);
            }
            D3D12Texture rawTarget = std::move(kept);
            const std::vector<uint8_t> blurred = draw(scale == 1 ? "psAoBlur" : "psAoUpsample", frame,
                                                      DXGI_FORMAT_R8G8B8A8_UNORM, kSide, &rawTarget);
            ASSERT_EQ(blurred.size(), size_t(kSide) * kSide * 4);
            int worst = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const auto want = blurReference(depthValues, raw, scale, x, y);
                    const uint8_t* got = &blurred[(size_t(y) * kSide + x) * 4];
                    worst = std::max({worst, std::abs(got[0] - int(std::lround(want[0] * 255))),
                                      std::abs(got[1] - int(std::lround(want[1] * 255))), std::abs(got[2] - got[0])});
                    ASSERT_EQ(got[3], 255);
                }
            EXPECT_LE(worst, 2) << "scale " << scale;
        }
}

} // namespace
} // namespace qv::test
