// The model programs' shading drawn through the Vulkan executor on lavapipe, with models
// built here: a material's slots read by their sampler codes, the furnace's light through
// the environment's coefficients and its reflection, the occlusion and the contact shadow
// from the screen's depth, the edges, the lens blur and the floor map's darkening, each
// against exact pixels or a reference worked out here from what the pass read back.
#include "model_pass_fixture.h"
#include "render/model_pass/model_blackbody.h"
#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/occlusion_reference.h"
#include "render/model_pass/shadow_slice_reach.h"
#include "world_read_back.h"

#include <cmath>
#include <cstring>

namespace qv {
namespace {

using namespace plat::gfx;

constexpr uint32_t kSide = 64;
constexpr uint32_t kNoTangent = 0x40000000u;
constexpr size_t kSlotRows = 11; // mtSlot[0] in the material block

// A square of half-size `half` at distance z facing the camera, its normal toward it,
// texture coordinates 0..1 from its top-left corner on the screen, white, on node 0.
std::vector<uint8_t> facingSquare(float half, float z)
{
    std::vector<uint8_t> bytes(4 * 48, 0);
    const float corners[4][3] = {{-half, -half, z}, {half, -half, z}, {-half, half, z}, {half, half, z}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const int16_t towardCamera[2] = {32767, 32767}; // (0, 0, -1) in octahedral form
    for (size_t v = 0; v < 4; ++v) {
        uint8_t* at = &bytes[v * 48];
        std::memcpy(at, corners[v], 12);
        std::memcpy(at + 12, towardCamera, 4);
        std::memcpy(at + 20, uvs[v], 8);
        const uint32_t white = 0xFFFFFFFFu;
        std::memcpy(at + 36, &white, 4);
        std::memcpy(at + 44, &kNoTangent, 4);
    }
    return bytes;
}

float floatAt(const std::vector<uint8_t>& bytes, size_t index)
{
    float f = 0.0f;
    std::memcpy(&f, &bytes[index * 4], 4);
    return f;
}

class D3D11ModelShadingPictureTest : public qv::test::ModelPassFixture {
protected:
    struct Placed {
        D3D11ModelCopy copy;
        std::array<Float4, 43> material{};
        D3D11MaterialViews views{};
    };

    void SetUp() override
    {
        ModelPassFixture::SetUp();
        makeTargets(kSide);
        nodeRows = {Float4{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0},
                    {0, 1, 0, 0},       {0, 0, 1, 0}, {1, 1, 1, 1}};
        block.mfSun = {0, 0, -1, 0};
        block.mfSunE = {1, 1, 1, 1};
        frame.models = &models;
    }

    // A model of one facing square with a rough, non-metallic material of the base colour.
    Placed& add(float half, float z, const Float4& base)
    {
        Placed& p = *placed.emplace_back(std::make_unique<Placed>());
        const std::vector<uint8_t> vertices = facingSquare(half, z);
        const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
        p.copy.vertices = buffer(uint32_t(vertices.size()), kBindVertexBuffer, vertices.data(), D3d11Usage::Immutable);
        p.copy.indices = buffer(sizeof indices, kBindIndexBuffer, indices, D3d11Usage::Immutable);
        p.copy.primitives = {{0, 6, 0, false}};
        p.material[0] = base;
        p.material[2] = {0, 1, 1, 1};
        p.material[3] = {0, 0, 1, 0.5f};
        p.material[5] = {100, 400, 1, 1}; // double-sided
        p.material[8] = {500, 1500, 1, 0};
        return p;
    }

    // The models as placed, in the order added.
    void place()
    {
        models.clear();
        for (const auto& p : placed) {
            D3D11PlacedModel model;
            model.copy = &p->copy;
            model.nodeRows = nodeRows;
            model.materials = std::span(&p->material, 1);
            model.materialViews = std::span(&p->views, 1);
            models.push_back(model);
        }
    }

    std::vector<uint8_t> draw()
    {
        place();
        const float console[4] = {0.25f, 0.5f, 0.75f, 1};
        clearPicture(console);
        pass.drawModels(device.get(), context.get(), frame);
        EXPECT_TRUE(pass.worldStatus.drawn) << pass.worldStatus.reason;
        return readBack(*picture);
    }

    // An RGBA8 texture of the texels, rows from the top, and its view.
    Ref<D3d11ShaderResourceView> texels(uint32_t width, uint32_t height, const uint8_t* bytes)
    {
        const D3d11InitialData initial{bytes, width * 4, width * height * 4};
        Ref<D3d11Texture2D> texture;
        EXPECT_EQ(device->createTexture2D(plat::gfx::test::textureDesc(width, height, DXGI_FORMAT_R8G8B8A8_UNORM,
                                                                       kBindShaderResource, D3d11Usage::Immutable),
                                          &initial, texture),
                  Result::Ok);
        Ref<D3d11ShaderResourceView> view;
        EXPECT_EQ(device->createShaderResourceView(*texture, nullptr, view), Result::Ok);
        return view;
    }

    // A 2 x 2 texture: red, green on the top row, blue, white below.
    Ref<D3d11ShaderResourceView> quadrants()
    {
        const uint8_t bytes[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        return texels(2, 2, bytes);
    }

    std::vector<Float4> nodeRows;
    std::vector<std::unique_ptr<Placed>> placed;
    std::vector<D3D11PlacedModel> models;
};

TEST_F(D3D11ModelShadingPictureTest, AMaterialsSlotIsReadByItsSamplerCodeThroughItsTransform)
{
    // Unlit: a black base with the emission taken from slot 4, so that each pixel is a texel.
    block.mfSunE = {0, 0, 0, 0};
    Placed& square = add(0.5f, 1.0f, {0, 0, 0, 1});
    const Ref<D3d11ShaderResourceView> texture = quadrants();
    square.views[4] = texture.get();
    square.material[1] = {1, 1, 1, 0}; // emissive factor 1, opaque
    Float4& rowU = square.material[kSlotRows + 8];
    Float4& rowV = square.material[kSlotRows + 9];

    struct Case {
        const char* name;
        Float4 u, v;                                // the transform rows; w of v: the sampler code
        std::array<std::array<int, 3>, 4> expected; // at the square's four quarters: TL, TR, BL, BR
    };
    const std::array<int, 3> r{255, 0, 0}, g{0, 255, 0}, b{0, 0, 255}, w{255, 255, 255};
    // Code 1 + U x 3 + V, plus 16 for nearest; 0: no texture, the slot's neutral white.
    const Case cases[] = {
        {"nearest", {1, 0, 0, 0}, {0, 1, 0, 17}, {r, g, b, w}},
        {"halved", {0.5f, 0, 0, 0}, {0, 0.5f, 0, 17}, {r, r, r, r}},
        {"wrapped past the edge", {1, 0, 1, 0}, {0, 1, 0, 17}, {r, g, b, w}},
        {"clamped past the edge", {1, 0, 1, 0}, {0, 1, 0, 17 + 3}, {g, g, w, w}},
        {"mirrored past the edge", {1, 0, 1, 0}, {0, 1, 0, 17 + 6}, {g, r, w, b}},
        {"mirrored half past", {1, 0, 1.5f, 0}, {0, 1, 0, 17 + 6}, {r, r, b, b}},
        {"no texture", {1, 0, 0, 0}, {0, 1, 0, 0}, {w, w, w, w}},
    };
    for (const Case& c : cases) {
        rowU = c.u;
        rowV = c.v;
        const std::vector<uint8_t> picture = draw();
        const uint32_t spots[4][2] = {{20, 20}, {44, 20}, {20, 44}, {44, 44}};
        for (size_t q = 0; q < 4; ++q) {
            const std::array<int, 4> p = at(picture, spots[q][0], spots[q][1]);
            EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), c.expected[q]) << c.name << ", quarter " << q;
        }
    }

    // Filtered (linear, wrapping): each pixel the bilinear mix of the four texels at its
    // coordinates, the square running from pixel 16 to 48 (within 9 of 255: lavapipe's
    // anisotropic sampler lands that far from the plain bilinear weights here).
    rowU = {1, 0, 0, 0};
    rowV = {0, 1, 0, 1};
    const std::vector<uint8_t> picture = draw();
    const float texels[2][2][3] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 1, 1}}};
    for (const auto& [x, y] : {std::pair{20u, 30u}, {33u, 33u}, {40u, 18u}, {46u, 45u}}) {
        const double u = (x + 0.5 - 16.0) / 32.0 * 2.0 - 0.5;
        const double v = (y + 0.5 - 16.0) / 32.0 * 2.0 - 0.5;
        const auto wrap = [](int i) { return ((i % 2) + 2) % 2; };
        const int u0 = int(std::floor(u)), v0 = int(std::floor(v));
        const double fu = u - u0, fv = v - v0;
        for (size_t c = 0; c < 3; ++c) {
            const double expected = (1 - fu) * (1 - fv) * texels[wrap(v0)][wrap(u0)][c] +
                                    fu * (1 - fv) * texels[wrap(v0)][wrap(u0 + 1)][c] +
                                    (1 - fu) * fv * texels[wrap(v0 + 1)][wrap(u0)][c] +
                                    fu * fv * texels[wrap(v0 + 1)][wrap(u0 + 1)][c];
            EXPECT_NEAR(at(picture, x, y)[c], expected * 255, 9) << x << "," << y << " channel " << c;
        }
    }
}

TEST_F(D3D11ModelShadingPictureTest, ABlackBodyMaterialGlowsByTheTableAtItsTemperature)
{
    // Unlit, a black body between 800 K and 2000 K whose temperature map is a quarter up, at
    // a glow that shows 1000 K at a tenth.
    block.mfSunE = {0, 0, 0, 0};
    block.mfGlow = {0.1f, 0, 0, 0};
    Placed& body = add(0.5f, 1.0f, {0, 0, 0, 1});
    const uint8_t quarter[4] = {64, 64, 64, 255};
    const Ref<D3d11ShaderResourceView> map = texels(1, 1, quarter);
    body.views[14] = map.get();
    body.material[8] = {800, 2000, 0.5f, 1};
    body.material[kSlotRows + 28] = {1, 0, 0, 0};
    body.material[kSlotRows + 29] = {0, 1, 0, 17};
    const std::vector<uint8_t> picture = draw();

    ModelBlackbody table;
    fillBlackbodyTable(table);
    const double kelvin = 800 + (2000 - 800) * (64 / 255.0);
    const double entry = (kelvin - 500) / 3000 * 63;
    const size_t i = size_t(entry);
    const double f = entry - double(i);
    const std::array<int, 4> glow = at(picture, 32, 32);
    for (size_t c = 0; c < 3; ++c) {
        const double colour = table.mbEntry[i][c] * (1 - f) + table.mbEntry[i + 1][c] * f;
        const double log2 = table.mbEntry[i][3] * (1 - f) + table.mbEntry[i + 1][3] * f;
        EXPECT_NEAR(glow[c], std::min(1.0, colour * std::exp2(log2) * 0.1 * 0.5) * 255, 1.5) << "channel " << c;
    }
    EXPECT_GT(glow[0], glow[2]) << "a body at about 1100 K glows red";

    // Off, the same material does not glow.
    body.material[8][3] = 0;
    EXPECT_EQ(at(draw(), 32, 32), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(D3D11ModelShadingPictureTest, TheFurnaceLightsAModelThroughItsCoefficientsAndItsReflection)
{
    // The furnace's even light of 0.5 all round, no sun.
    frame.lightingChoice = 2;
    block.mfEnv = {6, 2, 0.5f, 0};
    block.mfSunE = {0, 0, 0, 0};
    frame.backdropAsked = true;
    add(0.5f, 3.0f, {0.8f, 0.2f, 0.2f, 1});
    const std::vector<uint8_t> picture = draw();

    // The coefficients: the first is the light over the sphere times its constant, the
    // others, of even light, nothing.
    const std::vector<uint8_t> sh = qv::test::readBackLevel0(*device, *context, *pass.shTarget.texture, 16);
    const double c0 = floatAt(sh, 0);
    EXPECT_NEAR(c0, 0.5 * 0.282095 * 4 * 3.14159265, 0.01);
    for (size_t k = 1; k < 9; ++k)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(floatAt(sh, k * 4 + c), 0.0, 1e-3) << "coefficient " << k;

    // The split-sum table head-on at roughness 1, where the model reads it.
    const std::vector<uint8_t> dfg = qv::test::readBackLevel0(*device, *context, *pass.dfgTarget.texture, 8);
    uint16_t halves[2];
    std::memcpy(halves, &dfg[(127 * 128 + 127) * 8], 4);
    const double scale = qv::test::halfToFloat(halves[0]);
    const double bias = qv::test::halfToFloat(halves[1]);
    EXPECT_GT(scale, 0.3);
    EXPECT_LT(bias, 0.2);

    // The model: its base colour under the light its coefficients give, and the furnace's
    // light reflected by the split sum of a dielectric (0.04 head-on).
    const double irradiance = 3.14159265 * 0.282095 * c0;
    const std::array<int, 4> model = at(picture, 32, 32);
    const double base[3] = {0.8, 0.2, 0.2};
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(model[c], (base[c] * irradiance / 3.14159265 + 0.5 * (0.04 * scale + bias)) * 255, 2)
            << "channel " << c;
    // Behind it the furnace itself.
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(at(picture, 4, 4)[c], 128, 1);
}

TEST_F(D3D11ModelShadingPictureTest, APointLightLightsTheWallByTheInverseSquareWithinItsReach)
{
    // No sun; one white light a unit before a grey wall at 4, reaching 2 units.
    block.mfSunE = {0, 0, 0, 0};
    block.mfLight[0] = {0, 0, 3, 2};
    block.mfLight[1] = {2, 2, 2, 1};
    add(4.0f, 4.0f, {0.5f, 0.5f, 0.5f, 1});
    const std::vector<uint8_t> picture = draw();
    // The reference: the rough dielectric lit from the light, at each pixel's wall point.
    const auto reference = [](uint32_t x, uint32_t y) {
        const double px = ((x + 0.5) / kSide * 2 - 1) * 4, py = (1 - (y + 0.5) / kSide * 2) * 4;
        const double to[3] = {-px, -py, -1};
        const double d2 = px * px + py * py + 1, d = std::sqrt(d2);
        const double fall = std::max(0.0, 1 - d2 * d2 / 16);
        if (fall <= 0)
            return 0.0;
        const double l[3] = {to[0] / d, to[1] / d, to[2] / d};
        const double e = std::sqrt(px * px + py * py + 16);
        const double v[3] = {-px / e, -py / e, -4 / e};
        const double nl = -l[2], nv = -v[2]; // the wall's normal is (0, 0, -1)
        double h[3] = {l[0] + v[0], l[1] + v[1], l[2] + v[2]};
        const double hl = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        const double vh = (h[0] * v[0] + h[1] * v[1] + h[2] * v[2]) / hl;
        const double pi = 3.14159265358979;
        // Roughness 1: the lobe's D is 1/pi and the visibility 0.5 / (NdotL + NdotV).
        const double glossy = (0.04 + 0.96 * std::pow(1 - vh, 5)) / pi * 0.5 / (nl + nv);
        return (0.5 / pi + glossy) * nl * 2 * fall * fall / d2;
    };
    for (const auto& [x, y] : {std::pair{32u, 32u}, {40u, 32u}, {32u, 20u}, {44u, 44u}, {2u, 2u}})
        EXPECT_NEAR(at(picture, x, y)[0], std::min(1.0, reference(x, y)) * 255, 1.5) << x << "," << y;
    EXPECT_GT(at(picture, 32, 32)[0], 40);
    EXPECT_EQ(at(picture, 2, 2)[0], 0) << "beyond its reach";
}

TEST_F(D3D11ModelShadingPictureTest, AWallIsOccludedBesideAModelInFrontOfItAndTakesItsContactShadow)
{
    // A wall filling the view at distance 4 and a small square half a unit in front of it;
    // the sun from the right, ahead of the wall.
    add(4.0f, 4.0f, {0.5f, 0.5f, 0.5f, 1});
    add(0.25f, 3.5f, {0.5f, 0.5f, 0.5f, 1});
    block.mfAo = {2.0f, 1.0f, 0, 3};
    const float s = float(std::sqrt(0.5));
    block.mfSun = {s, 0, -s, 0};
    const std::vector<uint8_t> picture = draw();
    ASSERT_EQ(pass.worldStatus.occlusion, "occlusion (GTAO) and contact shadows over 64x64");
    const std::vector<uint8_t> raw = qv::test::readBackLevel0(*device, *context, *pass.rawOcclusion.texture, 2);
    const auto rawAt = [&raw](uint32_t x, uint32_t y) {
        return std::array<int, 2>{raw[(y * kSide + x) * 2], raw[(y * kSide + x) * 2 + 1]};
    };
    // The programs' search done here over the screen depth the pass read back: within a few
    // steps of 255 everywhere.
    const std::vector<uint8_t> depthBytes = qv::test::readBackLevel0(*device, *context, *pass.screenDepth.texture, 4);
    std::vector<float> depth(size_t(kSide) * kSide);
    for (size_t i = 0; i < depth.size(); ++i)
        depth[i] = float(floatAt(depthBytes, i));
    const qv::test::occlusion::Reference reference{depth, block, int(kSide)};
    int worst = 0;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const std::array<double, 2> want = reference.at(int(x), int(y));
            worst = std::max(worst, int(std::abs(rawAt(x, y)[0] - want[0] * 255) + 0.5));
            EXPECT_EQ(rawAt(x, y)[1], want[1] > 0.5 ? 255 : 0) << "contact at " << x << "," << y;
        }
    EXPECT_LE(worst, 4) << "the occlusion within four steps of 255 of the reference";
    // Just beside the square the wall is hemmed in, more than far from it; left of it the
    // square stands between the wall and the sun, right of it the sun is clear.
    EXPECT_LT(rawAt(28, 32)[0] + 4, rawAt(20, 32)[0]);
    EXPECT_EQ(rawAt(28, 32)[1], 0);
    EXPECT_EQ(rawAt(37, 32)[1], 255);
    EXPECT_EQ(rawAt(60, 4)[1], 255);

    // Blurred, the open wall stays whole, and the picture takes the sun away where the
    // contact shadow falls.
    const std::vector<uint8_t> blurred = qv::test::readBackLevel0(*device, *context, *pass.occlusion.texture, 2);
    EXPECT_EQ(blurred[(4 * kSide + 60) * 2], rawAt(60, 4)[0]);
    EXPECT_LT(at(picture, 27, 32)[0] + 10, at(picture, 60, 32)[0]);
}

TEST_F(D3D11ModelShadingPictureTest, AModelSharingTheWallsSliceCastsItsShadowOnTheWall)
{
    // The small square half a unit before the wall, in the wall's shadow slice; the sun
    // from the camera's left, so that the shadow falls right of the square.
    add(4.0f, 4.0f, {0.5f, 0.5f, 0.5f, 1});
    add(0.25f, 3.5f, {0.5f, 0.5f, 0.5f, 1});
    const float n = float(1.0 / std::sqrt(1.25));
    block.mfSun = {-0.5f * n, 0, -n, 0};
    place();
    models[0].hasBounds = models[1].hasBounds = true;
    models[0].centre = {0, 0, 4};
    models[0].radius = 4.0 * std::sqrt(2.0);
    models[1].centre = {0, 0, 3.5};
    models[1].radius = 0.25 * std::sqrt(2.0);
    models[1].sharesShadowWith = 0;
    const float console[4] = {0.25f, 0.5f, 0.75f, 1};
    clearPicture(console);
    pass.drawModels(device.get(), context.get(), frame);
    const std::vector<uint8_t> drawn = readBack(*picture);
    EXPECT_EQ(pass.shadowSlicesMade, 1);
    EXPECT_EQ(pass.sliceIndices[1], 0);
    EXPECT_EQ(pass.worldStatus.shadowDraws, 2);
    // The lit wall: its base colour over pi times the sun's slant; in the shadow, nothing.
    const double lit = 0.5 / 3.14159265 * n * 255;
    EXPECT_NEAR(at(drawn, 45, 32)[0], lit, 2);
    EXPECT_NEAR(at(drawn, 26, 32)[0], lit, 2) << "left of the square, in the sun";
    EXPECT_LE(at(drawn, 35, 32)[0], 2) << "right of the square, in its shadow";
    EXPECT_NEAR(at(drawn, 35, 24)[0], lit, 2) << "above the shadow";

    // In slices of their own the square's shadow stays off the wall.
    models[1].sharesShadowWith = -1;
    clearPicture(console);
    pass.drawModels(device.get(), context.get(), frame);
    EXPECT_NEAR(at(readBack(*picture), 35, 32)[0], lit, 2);
}

TEST_F(D3D11ModelShadingPictureTest, AShadowsEdgeIsSoftAcrossTheSunsPenumbraAndTheLitFaceIsClear)
{
    // A wide white wall and a square a metre and a half before it in its slice, the sun from
    // the camera's left at 45 degrees with a wide disc (0.15 radians): the square's shadow
    // falls right of it, its edge spread over a penumbra of about 30 texels of 11 mm each.
    add(16.0f, 4.0f, {1, 1, 1, 1});
    add(0.5f, 2.5f, {1, 1, 1, 1});
    const float n = float(1.0 / std::sqrt(2.0));
    block.mfSun = {-n, 0, -n, 0.15f};
    place();
    models[0].hasBounds = models[1].hasBounds = true;
    models[0].centre = {0, 0, 4};
    models[0].radius = 16.0 * std::sqrt(2.0);
    models[1].centre = {0, 0, 2.5};
    models[1].radius = 0.5 * std::sqrt(2.0);
    models[1].sharesShadowWith = 0;
    const float console[4] = {0.25f, 0.5f, 0.75f, 1};
    clearPicture(console);
    pass.drawModels(device.get(), context.get(), frame);
    const std::vector<uint8_t> drawn = readBack(*picture);
    ASSERT_EQ(pass.worldStatus.shadowDraws, 2);
    const double lit = 1.0 / 3.14159265 * n * 255;
    // No face shades itself: the wall above the shadow, the wall left of the square and the
    // square's own sunlit face.
    for (uint32_t x = 0; x < kSide; ++x)
        EXPECT_NEAR(at(drawn, x, 16)[0], lit, 2) << "the wall above the shadow at " << x;
    for (uint32_t x = 0; x < 22; ++x)
        EXPECT_NEAR(at(drawn, x, 32)[0], lit, 2) << "the wall left of the square at " << x;
    EXPECT_NEAR(at(drawn, 32, 32)[0], lit, 2) << "the square's face";
    // Across the shadow's right edge (1.7 to 2.3 metres over, pixels 43 to 50) the light
    // climbs through several levels between the umbra and the sun.
    EXPECT_LE(at(drawn, 43, 32)[0], 2) << "the umbra";
    EXPECT_NEAR(at(drawn, 55, 32)[0], lit, 2) << "past the penumbra";
    int between = 0;
    int last = 0;
    for (uint32_t x = 43; x < 56; ++x) {
        const int value = at(drawn, x, 32)[0];
        EXPECT_GE(value, last - 1) << "the light falls back at " << x;
        last = value;
        between += value > 4 && value < lit - 4;
    }
    EXPECT_GE(between, 3) << "a hard edge: the penumbra's taps are not spread";
}

TEST_F(D3D11ModelShadingPictureTest, AShadowSliceIsClearedAroundItsModelsReachAndWholeWhileTheFloorReadsIt)
{
    // A square in a slice of its own, fitted where it stands, drawn whole and then shrunk to
    // a quarter of its width in place: the second draw's clear keeps to the small square's
    // reach, so the big square's depth stays beyond it; the floor then reads the slice
    // anywhere and it is cleared whole; moved out of the slice, nothing is cleared.
    Placed& square = add(0.25f, 3.5f, {0.5f, 0.5f, 0.5f, 1});
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    const std::vector<uint8_t> vertices = facingSquare(0.25f, 3.5f);
    ModelAssetView asset;
    asset.vertices = vertices;
    asset.indices = indices;
    square.copy.nodeBoxes = vertexBoxesByNode(asset);
    const float n = float(1.0 / std::sqrt(1.25));
    block.mfSun = {-0.5f * n, 0, -n, 0};
    block.mfTexel = {0, 0, 0, 1};
    std::vector<Float4> shrunk = nodeRows;
    shrunk[0][0] = shrunk[1][1] = 0.25f; // in the same plane, so its depths are the big one's
    std::vector<Float4> away = shrunk;
    away[0][3] = 50;
    // The depths along the slice's middle row.
    const plat::gfx::Box middleRow{0, 2048, 0, 4096, 2049, 1};
    const auto rowDepths = [&] {
        const std::vector<uint8_t> bytes = qv::test::readBackBox(*device, *context, *pass.shadowMap, 4, middleRow);
        std::vector<float> depths(bytes.size() / 4);
        std::memcpy(depths.data(), bytes.data(), bytes.size());
        return depths;
    };
    const auto drawFrame = [&](const std::vector<Float4>& rows, bool floor) {
        place();
        models[0].hasBounds = true;
        models[0].centre = {0, 0, 3.5};
        models[0].radius = 0.25 * std::sqrt(2.0);
        models[0].nodeRows = rows;
        frame.floorAsked = floor;
        frame.reflectionAsked = false;
        pass.drawModels(device.get(), context.get(), frame);
        EXPECT_EQ(pass.worldStatus.shadowDraws, 1);
        return rowDepths();
    };
    // The texels the square covers along the row, from the middle out: the first and one
    // past the last.
    const auto covered = [](const std::vector<float>& row) {
        size_t left = 2048, right = 2048;
        while (left > 0 && row[left - 1] < 1.0f)
            --left;
        while (right < row.size() && row[right] < 1.0f)
            ++right;
        return std::pair{left, right};
    };

    const std::vector<float> whole = drawFrame(nodeRows, false);
    EXPECT_EQ(pass.worldStatus.shadowClears, 1) << "the map just made";
    const auto [bigLeft, bigRight] = covered(whole);
    ASSERT_LT(whole[2048], 1.0f) << "the square covers the middle";
    ASSERT_GT(bigRight - bigLeft, 2000u);
    ASSERT_GT(bigLeft, 0u);
    ASSERT_LT(bigRight, 4096u);

    const std::vector<float> small = drawFrame(shrunk, false);
    EXPECT_EQ(pass.worldStatus.shadowClears, 1);
    const auto [left, right] = covered(small);
    ASSERT_NEAR(double(right - left), double(bigRight - bigLeft) / 4, 8) << "a quarter of the width";
    // Within the reach (56 texels about the square's outline) the far depth is drawn over
    // the big square's; beyond it the big square's depths are left as they were.
    for (const size_t x : {left - 1, left - 40, right, right + 40}) {
        EXPECT_LT(whole[x], 1.0f) << "texel " << x;
        EXPECT_EQ(small[x], 1.0f) << "texel " << x << " cleared";
    }
    for (const size_t x : {bigLeft + 8, left - 80, right + 80, bigRight - 9}) {
        EXPECT_LT(small[x], 1.0f) << "texel " << x;
        EXPECT_EQ(small[x], whole[x]) << "texel " << x << " kept";
    }

    const std::vector<float> read = drawFrame(shrunk, true);
    EXPECT_EQ(pass.worldStatus.shadowClears, 1) << "the floor asked";
    EXPECT_EQ(covered(read), (std::pair{left, right}));
    EXPECT_EQ(read[bigLeft + 8], 1.0f) << "cleared whole";
    EXPECT_EQ(read[bigRight - 9], 1.0f) << "cleared whole";

    const std::vector<float> gone = drawFrame(away, false);
    EXPECT_EQ(pass.worldStatus.shadowClears, 0) << "moved out of the slice";
    EXPECT_EQ(gone, read);
}

TEST_F(D3D11ModelShadingPictureTest, EdgesOutlineAModelWhereTheDepthBreaks)
{
    add(0.5f, 3.0f, {0.8f, 0.2f, 0.2f, 1});
    const std::vector<uint8_t> plain = draw();
    frame.edgesAsked = true;
    block.mfEdge = {1, 0, 1, 1};
    const std::vector<uint8_t> edged = draw();
    // The square covers pixels 27 to 36: the pixels either side of its border are lined.
    const std::array<int, 4> line{255, 0, 255, 255};
    for (const auto& [x, y] : {std::pair{26u, 32u}, {27u, 32u}, {36u, 32u}, {37u, 32u}, {32u, 26u}, {32u, 27u}})
        EXPECT_EQ(at(edged, x, y), line) << x << "," << y;
    for (const auto& [x, y] : {std::pair{32u, 32u}, {30u, 34u}, {8u, 8u}, {24u, 32u}})
        EXPECT_EQ(at(edged, x, y), at(plain, x, y)) << x << "," << y;

    // A ridge toward the camera (two planes meeting at x = 0): lined along the crease, plain
    // on either plane.
    placed.clear();
    Placed& ridge = add(0.5f, 3.0f, {0.8f, 0.2f, 0.2f, 1});
    std::vector<uint8_t> vertices = facingSquare(0.5f, 3.0f);
    const std::vector<uint8_t> right = facingSquare(0.5f, 3.0f);
    vertices.insert(vertices.end(), right.begin(), right.end());
    const float corners[8][3] = {{-0.5f, -0.5f, 3.5f}, {0, -0.5f, 3},       {-0.5f, 0.5f, 3.5f}, {0, 0.5f, 3},
                                 {0, -0.5f, 3},        {0.5f, -0.5f, 3.5f}, {0, 0.5f, 3},        {0.5f, 0.5f, 3.5f}};
    for (size_t v = 0; v < 8; ++v)
        std::memcpy(&vertices[v * 48], corners[v], 12);
    const uint32_t indices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    ridge.copy.vertices = buffer(uint32_t(vertices.size()), kBindVertexBuffer, vertices.data(), D3d11Usage::Immutable);
    ridge.copy.indices = buffer(sizeof indices, kBindIndexBuffer, indices, D3d11Usage::Immutable);
    ridge.copy.primitives = {{0, 12, 0, false}};
    frame.edgesAsked = false;
    const std::vector<uint8_t> plainRidge = draw();
    frame.edgesAsked = true;
    const std::vector<uint8_t> edgedRidge = draw();
    EXPECT_EQ(at(edgedRidge, 31, 32), line);
    EXPECT_EQ(at(edgedRidge, 32, 32), line);
    for (const uint32_t x : {29u, 30u, 33u, 34u})
        EXPECT_EQ(at(edgedRidge, x, 32), at(plainRidge, x, 32)) << x;
}

TEST_F(D3D11ModelShadingPictureTest, TheLensBlursWhatLiesOutOfFocusByItsCircleAndKeepsTheFocusSharp)
{
    // A red square in focus at 3, a blue one far behind it at 12, the sky at infinity.
    add(0.3f, 3.0f, {0.8f, 0.2f, 0.2f, 1});
    add(2.4f, 12.0f, {0.1f, 0.1f, 0.9f, 1});
    const std::vector<uint8_t> plain = draw();
    frame.lensAsked = true;
    frame.fNumber = 2.0f;
    block.mfLens = {6.0f, 3.0f, 8.0f, 1.0f};
    const std::vector<uint8_t> blurred = draw();

    // The reference: each pixel's distance told by what the plain picture shows there, and
    // the same 63 taps on the golden angle, each counted where its circle reaches.
    const auto distance = [&](int x, int y) {
        const std::array<int, 4> p = at(plain, uint32_t(x), uint32_t(y));
        if (p == (std::array<int, 4>{64, 128, 191, 255}))
            return 1e30;
        return p[0] > p[2] ? 3.0 : 12.0;
    };
    const auto circle = [](double z) { return std::min(8.0, 6.0 * std::abs(z - 3.0) / z); };
    const auto reference = [&](int x, int y, size_t c) {
        const double z = distance(x, y);
        const double own = circle(z);
        double sum = at(plain, uint32_t(x), uint32_t(y))[c];
        if (own < 0.5)
            return sum;
        double weight = 1.0;
        for (int i = 0; i < 63; ++i) {
            const double r = std::sqrt((i + 0.5) / 63.0) * 8.0;
            const double a = i * 2.399963;
            const int qx = x + int(std::floor(std::cos(a) * r + 0.5));
            const int qy = y + int(std::floor(std::sin(a) * r + 0.5));
            if (qx < 0 || qy < 0 || qx >= int(kSide) || qy >= int(kSide))
                continue;
            const double qz = distance(qx, qy);
            const double reach = qz > z ? std::min(circle(qz), own) : circle(qz);
            if (reach < r)
                continue;
            sum += at(plain, uint32_t(qx), uint32_t(qy))[c];
            weight += 1.0;
        }
        return sum / weight;
    };
    // The blue square (pixels 26 to 37) at its border, the sky beside it, and the red
    // square in focus (29 to 34).
    for (const auto& [x, y] : {std::pair{37, 32}, {38, 32}, {40, 30}, {32, 24}, {32, 26}, {32, 32}, {30, 30}})
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(at(blurred, uint32_t(x), uint32_t(y))[c], reference(x, y, c), 2)
                << x << "," << y << " channel " << c;
    EXPECT_NE(at(blurred, 38, 32), at(plain, 38, 32));
    EXPECT_EQ(at(blurred, 32, 32), at(plain, 32, 32));
}

TEST_F(D3D11ModelShadingPictureTest, TheFloorDarkensUnderTheFirstModelByItsMap)
{
    // A flat square a tenth of a unit over the floor (world y points down, the floor one
    // unit from the camera), the floor seen under its near edge.
    Placed& flat = add(0.5f, 3.0f, {0.5f, 0.5f, 0.5f, 1});
    std::vector<uint8_t> vertices = facingSquare(0.5f, 3.0f);
    const float corners[4][3] = {{-0.5f, 0.9f, 2.5f}, {0.5f, 0.9f, 2.5f}, {-0.5f, 0.9f, 3.5f}, {0.5f, 0.9f, 3.5f}};
    for (size_t v = 0; v < 4; ++v)
        std::memcpy(&vertices[v * 48], corners[v], 12);
    flat.copy.vertices = buffer(uint32_t(vertices.size()), kBindVertexBuffer, vertices.data(), D3d11Usage::Immutable);
    block.mfTexel = {0, 0, 0, 1};
    block.mfFloor = {0.6f, 0.6f, 0.6f, 0};
    block.mfSun = {0, -0.6f, -0.8f, 0}; // its shadow falls behind it, out of sight
    frame.floorAsked = true;
    frame.reflectionAsked = false;
    place();
    models[0].hasBounds = true;
    models[0].centre = {0, 0.9, 3};
    models[0].radius = std::sqrt(0.5);
    const float console[4] = {0.25f, 0.5f, 0.75f, 1};
    clearPicture(console);
    pass.drawModels(device.get(), context.get(), frame);
    const std::vector<uint8_t> drawn = readBack(*picture);
    ASSERT_TRUE(pass.floorMapMade);

    // The reference: the floor point through the pixel's centre, read in the map by its two
    // rows, nine taps four texels apart, a tap darker the nearer the model's underside.
    const std::vector<uint8_t> map = qv::test::readBackLevel0(*device, *context, *pass.floorMap.texture, 4);
    const auto light = [&](uint32_t x, uint32_t y) {
        const double ndcX = (x + 0.5) / kSide * 2 - 1, ndcY = 1 - (y + 0.5) / kSide * 2;
        const double along = 1.0 / -ndcY; // the view's y points down
        const double p[4] = {ndcX * along, 1.0, along, 1.0};
        double c[2] = {};
        for (size_t row = 0; row < 2; ++row)
            for (size_t k = 0; k < 4; ++k)
                c[row] += pass.floorMapRows[row][k] * p[k];
        const int mx = int((c[0] * 0.5 + 0.5) * 512), my = int((0.5 - c[1] * 0.5) * 512);
        double sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int qx = std::clamp(mx + dx * 4, 0, 511), qy = std::clamp(my + dy * 4, 0, 511);
                const double height = floatAt(map, size_t(qy) * 512 + size_t(qx));
                sum += height >= 1.0 ? 1.0 : 0.35 + 0.65 * std::clamp(height * 4.0, 0.0, 1.0);
            }
        return sum / 9.0;
    };
    // Row 44 at the middle meets the floor under the square's near edge, rows 45 and 46 just
    // before it, row 53 far beyond.
    double darkest = 1.0;
    for (uint32_t y : {53u, 46u, 45u, 44u}) {
        const double l = light(32, y);
        darkest = std::min(darkest, l);
        EXPECT_NEAR(at(drawn, 32, y)[0], 0.6 * l * 255, 1.5) << "row " << y;
    }
    EXPECT_LT(darkest, 0.9);
    EXPECT_NEAR(at(drawn, 32, 53)[0], 0.6 * 255, 1);
}

} // namespace
} // namespace qv
