// The haze grid through the executor: its 160 by 100 directions of the widened frustum walked
// through the atmosphere's model to their 32 distances give the light and the transmittance
// the host's model gives for the same direction and distance, with the direction's
// elevation above the horizon; clear air where the stage has no atmosphere; once a
// console frame.
#include "d3d12_renderer_rig.h"

#include "world/atmosphere/atmo_model_block.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/ground/d3d12_ground_frame.h"
#include "render/image/half_float.h"
#include "world/atmosphere/atmo_constants.h"
#include "world/atmosphere/atmo_model.h"
#include "world/ground/terrain_constants.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace qv::test {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMetresPerUnit = 0.25f;
constexpr float kAltitude = 400.0f; // metres above the ground
constexpr float kFocal = 256.0f;
constexpr float kCentre[2] = {160.0f, 120.0f};
constexpr float kView[2] = {320.0f, 240.0f};

// The Frame block: the view covers 320 by 240 console pixels at the origin.
struct FrameRows {
    float vramSize[4] = {kView[0], kView[1], 1.0f, 1.0f};
    float viewOrigin[4] = {};
    float viewShift[4] = {};
};

// The host's model, with its transmittance table, and the block that describes it.
struct Air {
    AtmoModel model;
    AtmoConstants block;

    Air(float sunElevation, float ambient)
    {
        AtmoParams& p = model.params;
        p.sunElevation = sunElevation;
        std::fill(std::begin(p.ambient), std::end(p.ambient), ambient);
        model.derive();
        model.buildTransmittance();
        block = atmoBlockOf(model, kAltitude, kMetresPerUnit);
    }
};

// The ground's block: the camera level, looking along +z, turned by `yaw` about the vertical.
TerrainConstants groundBlock(float yaw, bool atmosphere)
{
    TerrainConstants t{};
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    t.tR0 = {c, 0.0f, -s, 0.0f};
    t.tR1 = {0.0f, 1.0f, 0.0f, 0.0f};
    t.tR2 = {s, 0.0f, c, 0.0f};
    t.tCam = {0.0f, -kAltitude / kMetresPerUnit, 0.0f, kMetresPerUnit};
    t.tProj = {kFocal, kCentre[0], kCentre[1], 0.004f};
    t.tAtmo = {atmosphere ? 1.0f : 0.0f, 2.2f, 1.0f, 0.0f};
    return t;
}

// The CPU's side of a texel: its direction in the world (y down) from the widened frustum.
std::array<float, 3> texelDirection(const TerrainConstants& t, uint32_t x, uint32_t y)
{
    const float lo[2] = {-kCentre[0] / kFocal, -kCentre[1] / kFocal};
    const float hi[2] = {(kView[0] - kCentre[0]) / kFocal, (kView[1] - kCentre[1]) / kFocal};
    float b[4];
    for (int i = 0; i < 2; ++i) {
        const float pad = (hi[i] - lo[i]) * 0.05f;
        b[2 * i] = lo[i] - pad;
        b[2 * i + 1] = hi[i] + pad;
    }
    const float v[3] = {b[0] + (b[1] - b[0]) * float(x) / 159.0f, b[2] + (b[3] - b[2]) * float(y) / 99.0f, 1.0f};
    std::array<float, 3> w{};
    for (int i = 0; i < 3; ++i)
        w[size_t(i)] = v[0] * t.tR0[size_t(i)] + v[1] * t.tR1[size_t(i)] + v[2] * t.tR2[size_t(i)];
    const float n = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    for (float& c : w)
        c /= n;
    return w;
}

class D3D12HazeGridTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        impl->checkStageReady();
        ASSERT_TRUE(D3D12HubProbe::terrain(*impl).programs() && D3D12HubProbe::terrain(*impl).programs()->hazeGrid)
            << D3D12HubProbe::terrainReason(*impl);
        ASSERT_TRUE(impl->createAtmoTables()) << D3D12HubProbe::atmosphere(*impl).reason;
    }

    // One console frame's fill with the given air and ground block.
    void fill(const Air& air, const TerrainConstants& ground, uint64_t serial)
    {
        D3D12Gpu& gpu = D3D12HubProbe::gpu(*impl);
        AtmosphereTables& a = D3D12HubProbe::atmosphere(*impl);
        const std::vector<float> texels = transmittanceTexels(air.model);
        gpu.uploadTexels(a.transmittance, texels.data(), 256 * 16, 0, 0, 256, 128, 16, 0);
        D3D12DrawState& s = D3D12HubProbe::drawState(*impl);
        s.constants[3] = gpu.uploadConstants(&air.block, uint32_t(sizeof air.block), 1024);
        const std::pair<uint32_t, D3D12Texture*> tables[] = {
            {4, &a.transmittance},     {5, &a.sky},        {6, &a.sky}, {50, &a.multiple}, {51, &a.airLight},
            {52, &a.airTransmittance}, {53, &a.skySurface}};
        for (const auto& [slot, table] : tables)
            s.textures[slot] = table;
        s.samplers[2] = D3D12HubProbe::fixedStates(*impl).linearClampSampler;
        s.samplersChanged = true;
        const FrameRows rows;
        GroundFrame frame;
        frame.frameSerial = serial;
        frame.frameBlock = gpu.uploadConstants(&rows, uint32_t(sizeof rows), 256);
        frame.camera = gpu.uploadConstants(&ground, uint32_t(sizeof ground), uint32_t(sizeof ground));
        D3D12HubProbe::terrain(*impl).makeHazeGrid(gpu, s, frame);
    }

    // A volume's texels as floats, four a texel, slices one after another.
    std::vector<float> volume(D3D12Texture& texture)
    {
        std::vector<uint8_t> bytes;
        uint32_t width = 0;
        uint32_t rows = 0;
        std::string failure;
        EXPECT_TRUE(readSubresource(D3D12HubProbe::gpu(*impl), texture, 0, 8, bytes, width, rows, failure)) << failure;
        EXPECT_EQ(width, D3D12HazeGrid::kWidth);
        EXPECT_EQ(rows, D3D12HazeGrid::kHeight * D3D12HazeGrid::kSlices);
        std::vector<float> out(bytes.size() / 2);
        for (size_t i = 0; i < out.size(); ++i) {
            uint16_t half = 0;
            std::memcpy(&half, &bytes[i * 2], 2);
            out[i] = halfToFloat(half);
        }
        return out;
    }

    static const float* texel(const std::vector<float>& v, uint32_t x, uint32_t y, uint32_t s)
    {
        return &v[((size_t(s) * D3D12HazeGrid::kHeight + y) * D3D12HazeGrid::kWidth + x) * 4];
    }

    // That the grid's texel at slice `s` holds the air the model gives there.
    static void expectAir(const std::vector<float>& light, const std::vector<float>& through, uint32_t x, uint32_t y,
                          uint32_t s, const Rgb& radiance, const Rgb& t0)
    {
        const float* l = texel(light, x, y, s);
        const float* tr = texel(through, x, y, s);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(tr[c], t0[size_t(c)], 0.004f + 0.01f * t0[size_t(c)])
                << "transmittance, texel " << x << "," << y << " slice " << s << " channel " << c;
            EXPECT_NEAR(l[c], radiance[size_t(c)], 2e-4f + 0.03f * radiance[size_t(c)])
                << "light, texel " << x << "," << y << " slice " << s << " channel " << c;
        }
    }

    std::unique_ptr<D3D12Renderer> renderer;
    D3D12Renderer::Impl* impl = nullptr;
};

TEST_F(D3D12HazeGridTest, EachDirectionHoldsTheModelsAirAtItsSlicesDistances)
{
    const Air air(15.0f, 0.02f);
    const float yaw = 0.6f; // the camera turned from the sun
    const TerrainConstants ground = groundBlock(yaw, true);
    fill(air, ground, 7);
    const D3D12HazeGrid& grid = D3D12HubProbe::terrain(*impl).haze();
    ASSERT_TRUE(grid.filled) << grid.reason << D3D12HubProbe::drawState(*impl).failure;
    EXPECT_EQ(grid.fills, 1u);
    const std::vector<float> light = volume(D3D12HubProbe::terrain(*impl).haze().light);
    const std::vector<float> through = volume(D3D12HubProbe::terrain(*impl).haze().transmittance);

    const float horizon = std::acos(air.model.params.planetRadius / (air.model.params.planetRadius + kAltitude)) *
                          180.0f / kPi;
    struct Texel {
        uint32_t x, y;
    };
    // The corners, the centre, the top row (above the horizon) and the bottom (the ground).
    int compared = 0;
    for (const Texel t : {Texel{0, 0}, Texel{159, 0}, Texel{80, 50}, Texel{0, 99}, Texel{159, 99}, Texel{40, 20}}) {
        const std::array<float, 3> w = texelDirection(ground, t.x, t.y);
        const float elevation = std::asin(std::clamp(-w[1], -1.0f, 1.0f)) * 180.0f / kPi;
        const float azimuth = std::atan2(w[0], w[2]) * 180.0f / kPi; // the sun lies at azimuth 0
        for (uint32_t s : {0u, 1u, 5u, 12u, 20u, 31u}) {
            const float u = float(s) / 31.0f;
            const float distance = 160000.0f * u * u;
            Rgb radiance{0, 0, 0};
            Rgb t0{1, 1, 1};
            if (s > 0)
                air.model.skyRadiance(kAltitude, elevation, azimuth, distance, 256, 12, radiance, t0);
            expectAir(light, through, t.x, t.y, s, radiance, t0);
            EXPECT_EQ(texel(light, t.x, t.y, s)[3], 1.0f);
            EXPECT_NEAR(texel(through, t.x, t.y, s)[3], elevation + horizon, 0.05f)
                << "the elevation above the horizon";
            ++compared;
        }
    }
    EXPECT_EQ(compared, 36);
    // Far along a level ray the air has taken light out and put light in.
    const float* level = texel(through, 80, 50, 31);
    EXPECT_LT(level[2], level[0]) << "blue is scattered more than red";
    EXPECT_GT(texel(light, 80, 50, 31)[2], texel(light, 80, 50, 5)[2]);

    // The same console frame drawn again fills it once; the next one fills it again.
    fill(air, ground, 7);
    EXPECT_EQ(grid.fills, 1u);
    fill(air, ground, 8);
    EXPECT_EQ(grid.fills, 2u);
    EXPECT_EQ(grid.failures, 0u);
}

// The slices beyond where a ray meets the ground hold what it reached there, in this frame:
// the frame before looked up into the sky, so a slice the fill left alone would keep the
// sky's longer walk.
TEST_F(D3D12HazeGridTest, PastTheGroundEverySliceHoldsTheAirUpToTheGround)
{
    const Air air(15.0f, 0.02f);
    TerrainConstants upward = groundBlock(0.0f, true);
    const float pitch = 0.6f;
    upward.tR1 = {0.0f, std::cos(pitch), std::sin(pitch), 0.0f};
    upward.tR2 = {0.0f, -std::sin(pitch), std::cos(pitch), 0.0f};
    fill(air, upward, 1);
    const TerrainConstants level = groundBlock(0.0f, true);
    fill(air, level, 2);
    ASSERT_TRUE(D3D12HubProbe::terrain(*impl).haze().filled) << D3D12HubProbe::drawState(*impl).failure;
    const std::vector<float> light = volume(D3D12HubProbe::terrain(*impl).haze().light);
    const std::vector<float> through = volume(D3D12HubProbe::terrain(*impl).haze().transmittance);

    const double radius = air.model.params.planetRadius;
    // The bottom row's corner and centre meet the ground a kilometre off; the row a tenth
    // below the centre some kilometres off.
    struct Texel {
        uint32_t x, y;
    };
    int past = 0;
    for (const Texel t : {Texel{0, 99}, Texel{80, 99}, Texel{80, 60}}) {
        const std::array<float, 3> w = texelDirection(level, t.x, t.y);
        const double down = double(w[1]); // the sine of the depression, y down
        const double r = radius + kAltitude;
        const double ground = r * down - std::sqrt(r * r * down * down - (r * r - radius * radius));
        ASSERT_GT(ground, 0.0) << "texel " << t.x << "," << t.y << " meets the ground";
        const float elevation = std::asin(-w[1]) * 180.0f / kPi;
        Rgb radiance{0, 0, 0};
        Rgb t0{1, 1, 1};
        air.model.skyRadiance(kAltitude, elevation, std::atan2(w[0], w[2]) * 180.0f / kPi, float(ground), 256, 12,
                              radiance, t0);
        for (uint32_t s = 1; s < D3D12HazeGrid::kSlices; ++s) {
            const float u = float(s) / 31.0f;
            if (160000.0f * u * u <= float(ground))
                continue;
            expectAir(light, through, t.x, t.y, s, radiance, t0);
            ++past;
        }
    }
    EXPECT_GT(past, 60) << "most slices of the three rays lie past the ground";
}

TEST_F(D3D12HazeGridTest, WithoutTheStagesAtmosphereTheAirIsClear)
{
    const Air air(30.0f, 0.02f);
    fill(air, groundBlock(0.0f, false), 3);
    ASSERT_TRUE(D3D12HubProbe::terrain(*impl).haze().filled) << D3D12HubProbe::drawState(*impl).failure;
    const std::vector<float> light = volume(D3D12HubProbe::terrain(*impl).haze().light);
    const std::vector<float> through = volume(D3D12HubProbe::terrain(*impl).haze().transmittance);
    for (uint32_t s : {0u, 16u, 31u}) {
        const float* l = texel(light, 10, 90, s);
        const float* t = texel(through, 10, 90, s);
        EXPECT_EQ(l[0] + l[1] + l[2], 0.0f);
        EXPECT_EQ(t[0] * t[1] * t[2], 1.0f);
        EXPECT_EQ(l[3], 1.0f);
    }
    // The level centre row looks along the horizontal: its elevation is close to 0.
    EXPECT_NEAR(texel(through, 80, 49, 0)[3], 0.0f, 0.5f);
}

} // namespace
} // namespace qv::test
