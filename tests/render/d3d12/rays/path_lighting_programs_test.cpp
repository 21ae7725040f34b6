#include "render/d3d12/rays/d3d12_path_numbers.h"
#include "render/d3d12/rays/path_lighting_rig.h"
#include "render/d3d12/rays/path_lobes.h"
#include "render/d3d12/rays/radiance_cache_grid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using test::ggxD;
using test::iridFresnel;
using test::schlick;
using test::smithV;

using test::PathLightingRig;
using test::Rows;

// Each case is four rows: (kind, a, b, c) and three rows of arguments; each answer two rows.
constexpr const char* kLobeProbe = R"(
StructuredBuffer<float4> tCases : register(t0);
RWStructuredBuffer<float4> uOut : register(u0);
[numthreads(64, 1, 1)] void csProbe(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    float4 k = tCases[i * 4u];
    float4 r1 = tCases[i * 4u + 1u];
    float4 r2 = tCases[i * 4u + 2u];
    float4 r3 = tCases[i * 4u + 3u];
    float4 a = 0.0;
    float4 b = 0.0;
    uint kind = uint(k.x);
    if (kind == 0u)
        a.x = dGgx(k.y, k.z);
    else if (kind == 1u)
        a.x = vSmithGgx(k.y, k.z, k.w);
    else if (kind == 2u)
        a.xyz = fSchlick(r1.xyz, r2.xyz, k.y);
    else if (kind == 3u)
        a.xyz = iridFresnel(k.y, k.z, k.w, r1.x, r2.xyz);
    else if (kind == 4u)
        a.xyz = lampPoint(r1.xyz, r2.xyz, r3.xyz, k.y, k.z, float2(k.w, r1.w));
    else if (kind == 5u)
        a.x = lampFarE(r1.xyz, r2.xyz, k.y, k.z, r3.xyz, k.w);
    else if (kind == 6u) {
        SharcParameters p;
        p.cameraPosition = r1.xyz;
        p.sceneScale = k.y;
        p.capacity = 2097152u;
        uint2 key = SharcKey(p, r2.xyz, r3.xyz);
        uint level = SharcGridLevel(p, r2.xyz);
        a = float4(float(level), SharcVoxelSize(p, level), asfloat(key.x), asfloat(key.y));
        b.x = asfloat(SharcSlot(p, key));
    } else if (kind == 7u) {
        PathMat m = ptMatOfHit(float3(0.0, 0.0, 0.0), float3(0.0, 1.0, 0.0), r3.xyz, r1.xyz, k.y, k.z,
                               float3(0.0, 0.0, 0.0), r1.w > 0.5);
        PathStep s = ptSample(m, k.w, r2.xy);
        a = float4(s.weight * s.probability, s.valid ? 1.0 : 0.0);
        b = float4(s.dir, s.probability > 0.0 ? s.pdf / s.probability : 0.0);
    } else if (kind == 8u) {
        PathMat m = ptMatOfHit(float3(0.0, 0.0, 0.0), float3(0.0, 1.0, 0.0), float3(0.0, -1.0, 0.0), r1.xyz, k.y,
                               k.z, float3(0.0, 0.0, 0.0), false);
        a.xyz = float3(m.ps > 0.0 ? ptSpecPdf(m, r2.xyz) / m.ps : 0.0, ptMis(m, true) ? 1.0 : 0.0,
                       ptMis(m, false) ? 1.0 : 0.0);
    }
    uOut[i * 2u] = a;
    uOut[i * 2u + 1u] = b;
}
)";

// Runs the probe over the cases on lavapipe: eight words an answer, 64 answers.
std::vector<uint32_t> runProbe(const Rows& cases)
{
    PathLightingRig rig;
    EXPECT_TRUE(rig.opened) << rig.failure;
    const D3D12Program* probe = rig.opened ? rig.compile({"lowbias32", "brdf", "path_material", "sharc"}, kLobeProbe,
                                                         "csProbe")
                                           : nullptr;
    EXPECT_NE(probe, nullptr) << rig.failure;
    if (!probe)
        return {};
    const auto scope = rig.scope();
    EXPECT_TRUE(rig.input(0, cases) && rig.output(0, 64 * 8) && rig.dispatch(probe, 1)) << rig.failure;
    std::vector<uint32_t> out = rig.read(0);
    EXPECT_EQ(rig.executor->skipped(), 0u);
    return out;
}

struct LobeCase {
    const char* name;
    std::array<float, 4> k;
    std::array<float, 4> r1, r2, r3;
    std::array<float, 8> expected; // worked out by hand
    float tolerance;
    int mirrored;    // answers the host's copy gives (1: only the first is checked)
    int answers = 0; // answers checked when not all
};

float mirrorOf(const LobeCase& c, size_t i)
{
    const PathColour r1{c.r1[0], c.r1[1], c.r1[2]}, r2{c.r2[0], c.r2[1], c.r2[2]}, r3{c.r3[0], c.r3[1], c.r3[2]};
    switch (int(c.k[0])) {
    case 0: return ggxD(c.k[1], c.k[2]);
    case 1: return smithV(c.k[1], c.k[2], c.k[3]);
    case 2: return schlick(r1, r2, c.k[1])[i];
    case 3: return iridFresnel(c.k[1], c.k[2], c.k[3], c.r1[0], r2)[i];
    case 4: return lampPoint(r1, r2, r3, c.k[1], c.k[2], c.k[3], c.r1[3])[i];
    case 5: return lampFarE(r1, r2, c.k[1], c.k[2], r3, c.k[3]);
    case 8: { // seen head on from the normal (0, 1, 0): G1 is 1, the half vector's cosine
        const float a = std::max(c.k[2] * c.k[2], 0.001f);
        const float hx = c.r2[0], hy = c.r2[1] + 1, hz = c.r2[2];
        const float cosH = hy / std::sqrt(hx * hx + hy * hy + hz * hz);
        return c.r2[1] > 0 ? ggxD(cosH, a * a) / 4 : 0.0f;
    }
    default: return 0.0f;
    }
}

const LobeCase kLobeCases[] = {
    // GGX at the lobe's peak: a² ÷ (π a⁴) = 4 ÷ π for a² = 0.25; off the peak d = 0.8125.
    {"ggx peak", {0, 1, 0.25f, 0}, {}, {}, {}, {1.2732395f}, 1e-5f, 1},
    {"ggx off peak", {0, 0.5f, 0.25f, 0}, {}, {}, {}, {0.1205427f}, 1e-5f, 1},
    // Smith: 0.5 ÷ (1 + 1); at 0.5 both terms are 0.5 √0.4375; none at grazing.
    {"smith head on", {1, 1, 1, 0.25f}, {}, {}, {}, {0.25f}, 1e-6f, 1},
    {"smith at 60 degrees", {1, 0.5f, 0.5f, 0.25f}, {}, {}, {}, {0.7559289f}, 1e-5f, 1},
    {"smith grazing", {1, 0, 0, 0.25f}, {}, {}, {}, {0.0f}, 0, 1},
    // Schlick: 0.04 + 0.96 / 32 at half; f0 head on; f90 at grazing.
    {"schlick half", {2, 0.5f, 0, 0}, {0.04f, 0.04f, 0.04f, 0}, {1, 1, 1, 0}, {}, {0.07f, 0.07f, 0.07f}, 1e-6f, 3},
    {"schlick head on", {2, 1, 0, 0}, {1, 0.5f, 0, 0}, {1, 1, 1, 0}, {}, {1, 0.5f, 0}, 1e-6f, 3},
    {"schlick grazing", {2, 0, 0, 0}, {1, 0.5f, 0, 0}, {0.2f, 0.3f, 0.4f, 0}, {}, {0.2f, 0.3f, 0.4f}, 1e-6f, 3},
    // A film of the air's index is no film: the base shows through.
    {"irid no film", {3, 1, 1, 1}, {300, 0, 0, 0}, {0.04f, 0.5f, 0.9f, 0}, {}, {0.04f, 0.5f, 0.9f}, 1e-5f, 3},
    // A film of 1.5 over 0.04, quarter-wave for red (1.5 × 108.33 = 650 ÷ 4): both
    // amplitudes 0.2 add, (0.2 + 0.2)² ÷ (1 + 0.04 × 0.04 + 0.08) = 0.16 ÷ 1.0816.
    {"irid quarter wave",
     {3, 1, 1.5f, 1},
     {108.333333f, 0, 0, 0},
     {0.04f, 0.04f, 0.04f, 0},
     {},
     {0.1479290f},
     1e-4f,
     1},
    // Half-wave for red: they cancel.
    {"irid half wave", {3, 1, 1.5f, 1}, {216.666667f, 0, 0, 0}, {0.04f, 0.04f, 0.04f, 0}, {}, {0.0f}, 1e-5f, 1},
    // From glass into air at a slant the film reflects all.
    {"irid total reflection", {3, 1.5f, 1, 0.1f}, {100, 0, 0, 0}, {0.04f, 0.04f, 0.04f, 0}, {}, {1, 1, 1}, 0, 3},
    // A rectangle facing down of half extents 2 along x and 1 along z.
    {"rectangle corner", {4, 1, 0, 1}, {0, 0, 0, 0.5f}, {0, -1, 0, 0}, {2, 0, 0, 0}, {2, 0, 0}, 1e-6f, 3},
    {"rectangle side", {4, 1, 0, 0.5f}, {0, 0, 0, 1}, {0, -1, 0, 0}, {2, 0, 0, 0}, {0, 0, 1}, 1e-6f, 3},
    {"rectangle far corner", {4, 1, 0, 0}, {1, 2, 3, 0}, {0, -1, 0, 0}, {2, 0, 0, 0}, {-1, 2, 2}, 1e-6f, 3},
    // A disc of radius 2 facing down: its frame is (0, 0, -1), (1, 0, 0).
    {"disc rim", {4, 0, 2, 1}, {0, 0, 0, 0}, {0, -1, 0, 0}, {}, {0, 0, -2}, 1e-5f, 3},
    {"disc quarter", {4, 0, 2, 0.25f}, {0, 0, 0, 0.25f}, {0, -1, 0, 0}, {}, {1, 0, 0}, 1e-5f, 3},
    {"point lamp", {4, 0, 0, 0.3f}, {5, 6, 7, 0.7f}, {}, {}, {5, 6, 7}, 0, 3},
    // A lamp 2 units above: 1 ÷ 4 m²; at 0.1 m a unit 1 ÷ max(0.04, 0.25); the reach
    // window at dd 4 × 0.125 leaves 0.75²; a lamp facing down of radius 1 m: 1 ÷ (4 + 1).
    {"lamp above", {5, 1, 0, 0}, {0, 2, 0, 0}, {0, 1, 0, 0}, {}, {0.25f}, 1e-6f, 1},
    {"lamp near", {5, 0.1f, 0, 0}, {0, 2, 0, 0}, {0, 1, 0, 0}, {}, {4.0f}, 1e-5f, 1},
    {"lamp at the reach's edge", {5, 1, 0.125f, 0}, {0, 2, 0, 0}, {0, 1, 0, 0}, {}, {0.140625f}, 1e-6f, 1},
    {"lamp facing down", {5, 1, 0, 1}, {0, 2, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0.2f}, 1e-6f, 1},
    {"lamp behind", {5, 1, 0, 0}, {0, -2, 0, 0}, {0, 1, 0, 0}, {}, {0.0f}, 0, 1},
    // A diffuse bounce straight up off grey: weight × probability = (1 - 0.04) × 0.5, pdf
    // ÷ probability = cos ÷ π.
    {"diffuse sample",
     {7, 0, 1, 0},
     {0.5f, 0.5f, 0.5f, 0},
     {0, 0, 0, 0},
     {0, -1, 0, 0},
     {0.48f, 0.48f, 0.48f, 1, 0, 1, 0, 0.3183099f},
     1e-5f,
     0},
    // A mirror of white metal: all of the light, straight back.
    {"mirror sample",
     {7, 1, 0, 0.99f},
     {1, 1, 1, 0},
     {0.3f, 0.6f, 0, 0},
     {0, -1, 0, 0},
     {1, 1, 1, 1, 0, 1, 0},
     2e-3f,
     0,
     7},
    // The specular lobes' pdf over the lobe's probability seen head on (G1 1) at rough 0.5
    // (α² 0.0625): D ÷ 4 = 1 ÷ (4π α²) toward the normal; at (0.6, 0.8) the half vector's
    // cosine² is 0.9, D = 0.0625 ÷ (π 0.15625²); nothing below the surface. Weighed against
    // the lamps only when asked and glossy (α below 0.25: rough 0.3 is, 0.5 is not).
    {"spec pdf toward the normal", {8, 1, 0.5f, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}, {}, {1.2732395f, 0, 0}, 1e-4f, 1, 3},
    {"spec pdf aslant", {8, 1, 0.5f, 0}, {1, 1, 1, 0}, {0.6f, 0.8f, 0, 0}, {}, {0.2037183f, 0, 0}, 1e-4f, 1, 3},
    {"spec pdf below", {8, 1, 0.5f, 0}, {1, 1, 1, 0}, {0.6f, -0.8f, 0, 0}, {}, {0, 0, 0}, 0, 1, 3},
    {"glossy lobes are weighed", {8, 1, 0.3f, 0}, {1, 1, 1, 0}, {0, 1, 0, 0}, {}, {9.8243788f, 1, 0}, 1e-3f, 1, 3},
    // A black matte surface has no lobe: its sample is not valid.
    {"no lobe", {7, 0, 1, 0}, {0, 0, 0, 1}, {0.5f, 0.5f, 0, 0}, {0, -1, 0, 0}, {0, 0, 0, 0}, 0, 0},
};

TEST(PathLightingProgramsTest, LobesFresnelAndLampsAreTheHandWorkedValuesAndTheHostsCopy)
{
    Rows cases;
    for (const LobeCase& c : kLobeCases) {
        cases.push_back(c.k);
        cases.push_back(c.r1);
        cases.push_back(c.r2);
        cases.push_back(c.r3);
    }
    constexpr size_t kCount = std::size(kLobeCases);
    std::vector<float> out(64 * 8);
    const std::vector<uint32_t> words = runProbe(cases);
    ASSERT_EQ(words.size(), out.size());
    std::memcpy(out.data(), words.data(), words.size() * 4);
    for (size_t i = 0; i < kCount; ++i) {
        const LobeCase& c = kLobeCases[i];
        SCOPED_TRACE(c.name);
        const size_t answers = c.answers ? size_t(c.answers) : c.k[0] == 7 ? 4 + 4 * (c.expected[3] > 0) : 3;
        for (size_t j = 0; j < answers; ++j) {
            if (c.k[0] != 7 && !c.answers && j > 0 && c.mirrored == 1)
                break;
            EXPECT_NEAR(out[i * 8 + j], c.expected[j], c.tolerance) << "answer " << j;
            if (int(j) < c.mirrored)
                EXPECT_NEAR(mirrorOf(c, j), c.expected[j], c.tolerance) << "the host's copy, answer " << j;
        }
    }
}

struct GridCase {
    const char* name;
    std::array<float, 3> camera;
    float scale;
    std::array<float, 3> position, normal;
    uint32_t level;
    float voxel;
    std::array<uint32_t, 2> key; // worked out by hand
};

const GridCase kGridCases[] = {
    // Within 2 m: level 1, voxels of 1 ÷ 16 m: (8, 2, 4), leaning up (axis 2).
    {"near",
     {0, 0, 0},
     16,
     {0.5f, 0.125f, 0.25f},
     {0, 1, 0},
     1,
     0.0625f,
     {8u | (2u << 17), (4u << 2) | (1u << 19) | (2u << 24) | 0x80000000u}},
    // 10 m away: level 4, voxels of 8 ÷ 16 m: x -20 wraps to 2^17 - 20; leaning to -z.
    {"far and negative",
     {0, 0, 0},
     16,
     {-10, 0, 0},
     {0.1f, 0.2f, -0.9f},
     4,
     0.5f,
     {131052u, (4u << 19) | (5u << 24) | 0x80000000u}},
    // The camera moved along: the level follows the distance from it.
    {"from the camera",
     {0, 100, 0},
     25,
     {0, 99.5f, 0},
     {-1, 0, 0},
     1,
     0.04f,
     {0u | (2487u << 17), (2487u >> 15) | (1u << 19) | (1u << 24) | 0x80000000u}},
};

TEST(PathLightingProgramsTest, TheCachesHashGridIsTheHandWorkedOneAndTheHostsCopy)
{
    Rows cases;
    for (const GridCase& c : kGridCases) {
        cases.push_back({6, c.scale, 0, 0});
        cases.push_back({c.camera[0], c.camera[1], c.camera[2], 0});
        cases.push_back({c.position[0], c.position[1], c.position[2], 0});
        cases.push_back({c.normal[0], c.normal[1], c.normal[2], 0});
    }
    const std::vector<uint32_t> out = runProbe(cases);
    ASSERT_EQ(out.size(), 64u * 8);
    for (size_t i = 0; i < std::size(kGridCases); ++i) {
        const GridCase& c = kGridCases[i];
        SCOPED_TRACE(c.name);
        float level, voxel;
        std::memcpy(&level, &out[i * 8], 4);
        std::memcpy(&voxel, &out[i * 8 + 1], 4);
        EXPECT_EQ(uint32_t(level), c.level);
        EXPECT_FLOAT_EQ(voxel, c.voxel);
        EXPECT_EQ(out[i * 8 + 2], c.key[0]);
        EXPECT_EQ(out[i * 8 + 3], c.key[1]);
        RadianceCacheGrid grid{c.camera, c.scale};
        EXPECT_EQ(grid.level(c.position), c.level);
        EXPECT_FLOAT_EQ(grid.voxelSize(c.level), c.voxel);
        EXPECT_EQ(grid.key(c.position, c.normal), c.key);
        EXPECT_EQ(out[i * 8 + 4], grid.slot(c.key));
        EXPECT_LT(grid.slot(c.key), grid.capacity);
    }
}

} // namespace
} // namespace qv
