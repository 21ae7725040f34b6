// The lamps' shadows by ReSTIR DI on lavapipe, traced through the programs' walk of the
// host's tree: psLampRt drawn over guides of a box on a plane under one lamp beside it,
// with the frame's lights, reservoirs and resampling rows made by the frame's light ring
// and the program's own ReSTIR library; and the reservoirs' streaming, combining and
// finalizing against weights worked by hand.
#include "render/d3d12/model/d3d12_pass_light_device.h"
#include "render/d3d12/pipelines/d3d12_fixed_states.h"
#include "render/d3d12/rays/path_lighting_rig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

using test::boxOnAPlane;
using test::kBesideTheBox;
using test::kPathFlags;
using test::kPathSize;
using test::lookingDown;
using test::modelProgram;
using test::PathLightingRig;
using test::PathLights;
using test::pathPicture;
using test::Rows;

constexpr uint32_t kLampPicture = 32;

// The guides the light at each pixel writes, made here by tracing the eye's rays into the
// same tree: view depth, the packed normal, no motion and no body.
constexpr const char* kGuides = R"(
RWTexture2D<float> uZ : register(u0);
RWTexture2D<float4> uN : register(u1);
RWTexture2D<float4> uMv : register(u3);
[numthreads(8, 8, 1)] void csGuides(uint3 id : SV_DispatchThreadID)
{
    float3 d = ptEyeDirection(float2(id.xy));
    RtHit h = rtTrace(float3(0.0, 0.0, 0.0), d, 1e30);
    uZ[id.xy] = h.hit ? dot(mfR2.xyz, d * h.distance) * ptMetres() : kGiFar;
    uN[id.xy] = float4(h.normal * 0.5 + 0.5, 1.0);
    uMv[id.xy] = float4(0.0, 0.0, 0.0, 127.0);
}
)";

class LampShadowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.opened) << rig.failure;
        scope = rig.scope();
        createFixedStates(rig.rig.gpu, fixed);
        vertex = program("vsModelFull", "vs_5_0");
        pixel = program("psLampRt", "ps_5_0");
        ASSERT_TRUE(vertex && pixel) << rig.failure;
        ASSERT_TRUE(target(DXGI_FORMAT_R32_FLOAT, true, z) && target(DXGI_FORMAT_R32G32B32A32_FLOAT, true, normal) &&
                    target(DXGI_FORMAT_R32G32B32A32_FLOAT, true, motion) &&
                    target(DXGI_FORMAT_R32G32B32A32_FLOAT, false, shadow))
            << rig.failure;
        ASSERT_TRUE(rig.input(127, boxOnAPlane())) << rig.failure;
        block = lookingDown();
        block.mfViewport = {0, 0, float(kLampPicture), float(kLampPicture)};
        // The camera stands still: the last frame's rows are this frame's.
        block.mfPrev0 = block.mfR0;
        block.mfPrev1 = block.mfR1;
        block.mfPrev2 = block.mfR2;
        block.mfPrevProj = block.mfProj;
        block.mfPrevOn = {1, 1, 8, 0};
        block.mfLightGrid0 = {-10, -10, 20, 1};
        block.mfLightGrid1 = {1, 1, 0, 1};
        ASSERT_TRUE(rig.input(57, kBesideTheBox) && rig.input(58, Rows{{0, 1, 0, 0}}) &&
                    rig.input(59, Rows{{0, 0, 0, 0}}))
            << rig.failure;
        const D3D12Program* guides = modelProgram(rig, "csGuides", kGuides);
        ASSERT_NE(guides, nullptr) << rig.failure;
        ASSERT_TRUE(rig.constants(4, &block, sizeof block)) << rig.failure;
        rig.rig.gpu.openCommandList();
        D3D12DrawState& s = rig.state;
        s.unordered[0] = &z;
        s.unordered[1] = &normal;
        s.unordered[3] = &motion;
        ASSERT_TRUE(s.dispatchCompute(guides, kLampPicture / 8, kLampPicture / 8, 1)) << rig.failure;
        std::fill(std::begin(s.unordered), std::end(s.unordered), nullptr);
        for (uint32_t i = 0; i < kBesideTheBox.size(); ++i)
            rows.insert(rows.end(), kBesideTheBox[i].begin(), kBesideTheBox[i].end());
    }

    const D3D12Program* program(const char* entry, const char* profile)
    {
        std::vector<uint8_t> code;
        if (!compileShaderText(buildShaderSources(8), entry, profile, 0, code, rig.failure))
            return nullptr;
        return rig.programs.addProgram(std::move(code), &rig.failure);
    }

    bool target(DXGI_FORMAT format, bool unordered, D3D12Texture& out)
    {
        D3D12TextureDesc desc;
        desc.width = desc.height = kLampPicture;
        desc.format = format;
        desc.shaderView = true;
        desc.unordered = unordered;
        desc.renderTarget = !unordered;
        return rig.rig.gpu.createCommittedTexture(desc, out, &rig.failure);
    }

    // One frame as the model pass runs it: the ring readies the lights and the reservoirs,
    // psLampRt is drawn over the guides (this frame's and, the camera still, the kept
    // ones), and its reservoirs become the next frame's input. The lit share at each pixel.
    std::vector<std::array<float, 4>> frame(bool historyUsable)
    {
        FrameLightFrame f = lampFrame();
        f.lightEachPixel = f.lampProgram = true;
        f.asked = LampShadowMode::Rtxdi;
        f.historyUsable = historyUsable;
        readyLights(f);
        EXPECT_EQ(lights.ring.inForce(), LampShadowMode::Rtxdi);
        EXPECT_TRUE(rig.constants(4, &block, sizeof block)) << rig.failure;

        D3D12DrawState& s = rig.state;
        for (const auto& [slot, texture] : {std::pair{62, &z},
                                            {61, &z},
                                            {73, &normal},
                                            {68, &normal},
                                            {65, &motion},
                                            {69, &lights.keptRows},
                                            {70, &lights.lampMap},
                                            {71, &lights.offsets}})
            s.textures[slot] = texture;
        s.unordered[2] = &lights.reservoirs;
        s.targets[0] = &shadow;
        s.targets[1] = s.targets[2] = nullptr;
        s.depthTarget = nullptr;
        s.targetsChanged = true;
        s.viewport = {0, 0, float(kLampPicture), float(kLampPicture), 0, 1};
        s.scissor = {0, 0, LONG(kLampPicture), LONG(kLampPicture)};
        s.setBlend(fixed.opaqueBlend, nullptr);
        s.desc.raster = fixed.solidRaster;
        s.depthStencil = fixed.noDepth;
        s.desc.inputLayout = 0;
        s.vertexProgram = vertex;
        s.desc.vertexProgram = vertex->id;
        s.pixelAsked = pixel;
        rig.rig.gpu.openCommandList();
        EXPECT_TRUE(s.drawInstanced(3, 1, 0)) << s.failure;
        s.unordered[2] = nullptr;
        lights.ring.noteReservoirsWritten();
        std::vector<std::array<float, 4>> texels = rig.readTexels(shadow, kLampPicture, kLampPicture);
        EXPECT_EQ(rig.executor->skipped(), 0u);
        return texels;
    }

    // The lamp beside the box as the frame's lights give it, over the picture.
    FrameLightFrame lampFrame()
    {
        FrameLightFrame f;
        f.lights = std::span<const FrameLightEntry>(&lamp, 1);
        f.lightRows = rows;
        f.gridExists = f.raysOn = true;
        f.width = f.height = kLampPicture;
        return f;
    }

    // The ring readies them as the model pass does, staging through the rig.
    void readyLights(const FrameLightFrame& f)
    {
        PassLightDevice device(rig.rig.gpu, lights, [this](D3D12Texture& view, const std::vector<float>& items) {
            return rig.stage(view, items.data(), items.size() / 4);
        });
        lights.ring.fill(f, lights.library, device, block);
        EXPECT_TRUE(lights.ring.lightsStaged()) << lights.ring.reason();
    }

    // The count M of the reservoir the last frame wrote at a pixel.
    float keptCount(uint32_t x, uint32_t y)
    {
        const RtxdiReservoirLayout layout = reservoirLayoutFor(kLampPicture, kLampPicture);
        const uint32_t written = lights.ring.inputArray();
        const uint64_t index = uint64_t(written) * layout.arrayPitch + (y / 16) * layout.blockRowPitch +
                               (x / 16) * 256 + (y % 16) * 16 + x % 16;
        D3D12HostBuffer host = rig.rig.gpu.createReadbackBuffer(24, &rig.failure);
        rig.rig.gpu.openCommandList();
        rig.rig.gpu.copyBufferToHost(host, 0, lights.reservoirs, index * 24, 24);
        rig.rig.run();
        const std::vector<uint8_t> bytes = rig.rig.read(host, 24);
        float m = -1;
        if (bytes.size() == 24)
            std::memcpy(&m, bytes.data() + 12, 4);
        return m;
    }

    PathLightingRig rig;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope;
    D3D12FixedStates fixed;
    const D3D12Program* vertex = nullptr;
    const D3D12Program* pixel = nullptr;
    D3D12Texture z, normal, motion, shadow;
    ModelFrame block;
    std::vector<float> rows;
    ModelFrameLights lights;
    const FrameLightEntry lamp{{1.5, -3.5, 0}, 20.0f, -1};
};

// Pixel (x, y) sees the plane at x = (x + 0.5) / 16 - 1 times 5, likewise z; the box
// stands over x -0.5..0.5, z -1.5..1.5, the lamp at x 1.5, so the plane behind the box
// (x below -0.5) lies in its shadow.
struct LampSeen {
    const char* name;
    uint32_t x, y;
    float share;
};
constexpr LampSeen kLampSeen[] = {
    {"the plane beside the lamp", 23, 17, 1}, {"the plane far off in its reach", 28, 3, 1},
    {"the plane's far corner", 30, 30, 1},    {"the box's top", 16, 15, 1},
    {"the plane behind the box", 10, 17, 0},  {"the shadow's near edge", 8, 14, 0},
    {"the shadow farther out", 5, 16, 0},
};

void expectLampShares(const std::vector<std::array<float, 4>>& texels)
{
    ASSERT_EQ(texels.size(), size_t(kLampPicture) * kLampPicture);
    for (const LampSeen& seen : kLampSeen) {
        SCOPED_TRACE(seen.name);
        const std::array<float, 4>& t = texels[size_t(seen.y) * kLampPicture + seen.x];
        EXPECT_NEAR(t[0], seen.share, 1e-3f);
        EXPECT_GT(t[3], 0.5f) << "the distance to the lamp, in metres";
        EXPECT_LT(t[3], 6.0f);
    }
}

TEST_F(LampShadowsTest, TheLitShareIsWholeWhereTheLampIsSeenAndNoneInTheBoxsShadow)
{
    const std::vector<std::array<float, 4>> texels = frame(false);
    expectLampShares(texels);
    EXPECT_EQ(keptCount(23, 17), 1.0f) << "the pixel's own sample, kept for the next frame";
    EXPECT_EQ(keptCount(10, 17), 1.0f) << "kept though its lamp is hidden";
}

// The second frame resamples the first's kept reservoirs where the history may be used:
// each reservoir then counts its own sample, the one kept at its pixel (the same surface,
// the camera still) and the spatial neighbour's when that is alike, and the shares stand;
// without the history each frame's reservoir holds its own sample alone.
TEST_F(LampShadowsTest, TheNextFrameResamplesTheReservoirKeptFromTheLast)
{
    expectLampShares(frame(false));
    const std::vector<std::array<float, 4>> reused = frame(true);
    EXPECT_NE(block.mfRtxdi0[2], 0.0f) << "temporal reuse allowed";
    expectLampShares(reused);
    float counts[3] = {};
    int i = 0;
    for (const auto& [x, y] : {std::pair{23u, 17u}, {10u, 17u}, {28u, 3u}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        counts[i] = keptCount(x, y);
        EXPECT_GE(counts[i], 2.0f) << "its own and the one kept at its pixel";
        EXPECT_LE(counts[i], 3.0f);
        ++i;
    }
    expectLampShares(frame(true));
    const float third = keptCount(23, 17);
    EXPECT_GT(third, counts[0]) << "the counts carry over";
    EXPECT_LE(third, 1.0f + 2.0f * counts[0]);

    expectLampShares(frame(false));
    EXPECT_EQ(keptCount(23, 17), 1.0f) << "no history, no reuse";
}

// Without the grid sampler (the lamp mode "restir") the full programs take the first
// surface's lamp from the pixel's ReSTIR DI reservoir: with one lamp its inverse pdf is the
// sampler's weight, so the picture is the grid sampler's, the box's shadow where the lamp
// casts it; the reservoirs are kept for the next frame.
TEST_F(LampShadowsTest, ThePathTracersLampByReservoirCastsTheBoxsShadowAsTheGridSamplersDoes)
{
    const PathLights readied = [this](ModelFrame& pathBlock) -> D3D12Texture* {
        FrameLightFrame f = lampFrame();
        f.pathTracer = true;
        block = pathBlock;
        readyLights(f);
        pathBlock = block;
        rig.state.textures[69] = &lights.keptRows;
        rig.state.textures[70] = &lights.lampMap;
        rig.state.textures[71] = &lights.offsets;
        return &lights.reservoirs;
    };
    const std::vector<std::array<float, 4>> sampled = pathPicture(rig, "csPathFirstFull", "csPathFull", 8, kPathFlags,
                                                                  7);
    const std::vector<std::array<float, 4>> resampled = pathPicture(
        rig, "csPathFirstFull", "csPathFull", 8, kPathFlags & ~512u, 7, boxOnAPlane(), kBesideTheBox, false, readied);
    ASSERT_EQ(sampled.size(), size_t(kPathSize) * kPathSize);
    ASSERT_EQ(resampled.size(), sampled.size());
    const auto red = [&](const std::vector<std::array<float, 4>>& t, uint32_t x, uint32_t y) {
        return t[size_t(y) * kPathSize + x][0];
    };
    EXPECT_GT(red(resampled, 23, 17), 0.8f) << "the plane beside the lamp";
    for (const auto& [x, y] : {std::pair{10u, 17u}, {8u, 14u}, {5u, 16u}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_LT(red(resampled, x, y), 0.15f * red(resampled, 23, 17)) << "the plane behind the box";
    }
    double difference = 0, sum = 0;
    for (size_t i = 0; i < sampled.size(); ++i) {
        difference += std::abs(resampled[i][0] - sampled[i][0]);
        sum += sampled[i][0];
    }
    EXPECT_LT(difference, 0.02 * sum) << "the two lamp samplers agree";
    // The reservoir at (23, 17), in the output array (1): its count and inverse pdf.
    const RtxdiReservoirLayout layout = reservoirLayoutFor(kPathSize, kPathSize);
    const uint64_t index = layout.arrayPitch + layout.blockRowPitch + 256 + 16 + 7;
    D3D12HostBuffer host = rig.rig.gpu.createReadbackBuffer(24, &rig.failure);
    rig.rig.gpu.openCommandList();
    rig.rig.gpu.copyBufferToHost(host, 0, lights.reservoirs, index * 24, 24);
    rig.rig.run();
    const std::vector<uint8_t> bytes = rig.rig.read(host, 24);
    ASSERT_EQ(bytes.size(), 24u);
    float kept[3];
    std::memcpy(kept, bytes.data() + 12, 12);
    EXPECT_EQ(kept[0], 1.0f) << "its one sample kept";
    EXPECT_FLOAT_EQ(kept[2], 1.0f) << "the one lamp's inverse pdf";
}

// The reservoirs' weights: streaming candidates (target pdfs, their inverse source pdf,
// the random numbers that choose), finalizing by the stream's count, combining a
// canonical reservoir with a neighbour's, and the pairwise share; each worked by hand.
constexpr const char* kWeights = R"(
StructuredBuffer<float4> tCases : register(t0);
RWStructuredBuffer<float4> uWeighed : register(u3);
[numthreads(1, 1, 1)] void csStream(uint3 id : SV_DispatchThreadID)
{
    float4 targets = tCases[id.x * 2u];
    float4 randoms = tCases[id.x * 2u + 1u];
    RTXDI_DIReservoir r = RTXDI_EmptyDIReservoir();
    [unroll] for (uint k = 0u; k < 3u; ++k)
        RTXDI_StreamSample(r, k, float2(0.25, 0.75), randoms[k], targets[k], targets.w);
    float sum = r.weightSum;
    RTXDI_FinalizeResampling(r, 1.0, r.M);
    uWeighed[id.x] = float4(RTXDI_IsValidDIReservoir(r) ? float(RTXDI_GetDILightIndex(r)) : -1.0,
                            RTXDI_GetDIReservoirInvPdf(r), sum, r.M);
}
[numthreads(1, 1, 1)] void csCombine(uint3 id : SV_DispatchThreadID)
{
    float4 c = tCases[id.x * 3u];      // target, inverse pdf, M of the canonical reservoir
    float4 n = tCases[id.x * 3u + 1u]; // the neighbour's target here, inverse pdf, M, its own target
    float4 u = tCases[id.x * 3u + 2u]; // two random numbers, the normalizing count, neighbours
    RTXDI_DIReservoir canonical = RTXDI_EmptyDIReservoir();
    canonical.lightData = 0u | kReservoirValid;
    canonical.targetPdf = c.x;
    canonical.weightSum = c.y;
    canonical.M = c.z;
    RTXDI_DIReservoir other = RTXDI_EmptyDIReservoir();
    other.lightData = 1u | kReservoirValid;
    other.targetPdf = n.w;
    other.weightSum = n.y;
    other.M = n.z;
    RTXDI_DIReservoir r = RTXDI_EmptyDIReservoir();
    RTXDI_CombineDIReservoirs(r, canonical, u.x, c.x, c.x * c.y * c.z);
    RTXDI_CombineDIReservoirs(r, other, u.y, n.x, n.x * n.y * n.z);
    float sum = r.weightSum;
    RTXDI_FinalizeResampling(r, 1.0, u.z);
    uWeighed[id.x] = float4(float(RTXDI_GetDILightIndex(r)), RTXDI_GetDIReservoirInvPdf(r), sum,
                            RTXDI_PairwiseShare(c.z, n.x, n.z, n.w, u.w));
}
)";

TEST_F(LampShadowsTest, TheReservoirsWeightsAreTheHandWorkedOnes)
{
    const D3D12Program* stream = modelProgram(rig, "csStream", kWeights);
    const D3D12Program* combine = modelProgram(rig, "csCombine", kWeights);
    ASSERT_TRUE(stream && combine) << rig.failure;
    struct Stream {
        const char* name;
        std::array<float, 4> targets; // three targets, the inverse source pdf
        std::array<float, 4> randoms;
        float light, inversePdf, sum, count;
    };
    // Weights are target × 3: the sum 12 and, finalized by M = 3, the inverse pdf
    // 12 ÷ (3 × the chosen target).
    const Stream streams[] = {
        // 0.9 × 6 < 6 takes the first, 0.1 × 9 < 3 the second, 0.95 × 12 > 3 keeps it.
        {"the second kept", {2, 1, 1, 3}, {0.9f, 0.1f, 0.95f, 0}, 1, 4, 12, 3},
        // 0.5 × 6 < 6 takes the first; 0.9 × 9 and 0.9 × 12 are past the others' 3.
        {"the first kept", {2, 1, 1, 3}, {0.5f, 0.9f, 0.9f, 0}, 0, 2, 12, 3},
        // A lamp with no target is never taken: 0.99 × 6 < 6 takes the first, then the last.
        {"an unlit lamp passed over", {2, 0, 2, 3}, {0.99f, 0.0f, 0.2f, 0}, 2, 2, 12, 3},
        {"nothing lit", {0, 0, 0, 3}, {0.5f, 0.5f, 0.5f, 0}, -1, 0, 0, 3},
    };
    Rows cases;
    for (const Stream& s : streams) {
        cases.push_back(s.targets);
        cases.push_back(s.randoms);
    }
    ASSERT_TRUE(rig.input(0, cases) && rig.output(3, std::size(streams) * 4) &&
                rig.dispatch(stream, uint32_t(std::size(streams))))
        << rig.failure;
    const std::vector<float> streamed = rig.readFloats(3);
    ASSERT_EQ(streamed.size(), std::size(streams) * 4);
    for (size_t i = 0; i < std::size(streams); ++i) {
        SCOPED_TRACE(streams[i].name);
        EXPECT_EQ(streamed[i * 4], streams[i].light);
        EXPECT_FLOAT_EQ(streamed[i * 4 + 1], streams[i].inversePdf);
        EXPECT_FLOAT_EQ(streamed[i * 4 + 2], streams[i].sum);
        EXPECT_EQ(streamed[i * 4 + 3], streams[i].count);
    }

    struct Combine {
        const char* name;
        std::array<float, 4> canonical, neighbour, numbers;
        float light, inversePdf, sum, pairwise;
    };
    const Combine combines[] = {
        // 2 × 2 × 1 = 4 then 1 × 4 × 4 = 16: 0.5 × 20 < 16 takes the neighbour; by the
        // count 5 its inverse pdf 20 ÷ (1 × 5); its pairwise share 4 × 1 ÷ (1 × 1 + 4 × 1).
        {"the neighbour taken", {2, 2, 1, 0}, {1, 4, 4, 1}, {0.5f, 0.5f, 5, 1}, 1, 4, 20, 0.8f},
        // 0.9 × 20 > 16 keeps the canonical: 20 ÷ (2 × 5); two neighbours halve the share.
        {"the canonical kept", {2, 2, 1, 0}, {1, 4, 4, 1}, {0.5f, 0.9f, 5, 2}, 0, 2, 20, 0.4f},
        // A neighbour whose light does not reach here adds its count but no weight, and
        // basic correction leaves its count out: 4 ÷ (2 × 1); pairwise, the sample is all
        // the neighbour's.
        {"the neighbour unlit here", {2, 2, 1, 0}, {0, 4, 4, 1}, {0.5f, 0.0f, 1, 1}, 0, 2, 4, 1},
        {"neither lit", {0, 0, 1, 0}, {0, 0, 4, 0}, {0.5f, 0.5f, 5, 1}, 0, 0, 0, 0},
    };
    cases.clear();
    for (const Combine& c : combines) {
        cases.push_back(c.canonical);
        cases.push_back(c.neighbour);
        cases.push_back(c.numbers);
    }
    ASSERT_TRUE(rig.input(0, cases) && rig.output(3, std::size(combines) * 4) &&
                rig.dispatch(combine, uint32_t(std::size(combines))))
        << rig.failure;
    const std::vector<float> combined = rig.readFloats(3);
    ASSERT_EQ(combined.size(), std::size(combines) * 4);
    for (size_t i = 0; i < std::size(combines); ++i) {
        SCOPED_TRACE(combines[i].name);
        EXPECT_EQ(combined[i * 4], combines[i].light);
        EXPECT_FLOAT_EQ(combined[i * 4 + 1], combines[i].inversePdf);
        EXPECT_FLOAT_EQ(combined[i * 4 + 2], combines[i].sum);
        EXPECT_NEAR(combined[i * 4 + 3], combines[i].pairwise, 1e-6f);
    }
}

} // namespace
} // namespace qv
