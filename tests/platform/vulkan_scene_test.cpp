// Simple scenes drawn by the Direct3D 11 device through the Vulkan executor on lavapipe,
// read back and compared pixel for pixel.
#include "pixel_quads.h"
#include "vulkan_fixture.h"

#include <array>
#include <cstring>
#include <functional>

namespace qv::plat::gfx {
namespace {

// Quads in pixel coordinates of an 8 × 8 target, each with a depth and a colour from a
// constant block; or a texture read with point sampling.
constexpr const char* kScene = R"(
cbuffer Quad : register(b0) {
    float4 colour;
};
Texture2D picture : register(t0);
SamplerState pointClamp : register(s0);

struct Corner {
    float3 pixel : POSITION;
    float2 uv : TEXCOORD0;
};
struct Pixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

Pixel vsPixels(Corner c)
{
    Pixel p;
    p.pos = float4(c.pixel.x / 4.0 - 1.0, 1.0 - c.pixel.y / 4.0, c.pixel.z, 1.0);
    p.uv = c.uv;
    return p;
}

float4 psColour(Pixel p) : SV_Target
{
    return colour;
}

float4 psPicture(Pixel p) : SV_Target
{
    return picture.Sample(pointClamp, p.uv);
}
)";

using test::Corner;
using test::picture;
using test::quad;
using test::rgba;
using test::SampledFormat;
using test::sampledFormats;

class VulkanSceneTest : public test::VulkanFixture {
protected:
    void SetUp() override
    {
        VulkanFixture::SetUp();
        std::vector<uint8_t> vertexBlob;
        vs = compile(ShaderStage::Vertex, kScene, "vsPixels", &vertexBlob);
        psColour = compile(ShaderStage::Pixel, kScene, "psColour");
        psPicture = compile(ShaderStage::Pixel, kScene, "psPicture");
        const std::vector<D3d11InputElement> elements = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, false, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, false, 0},
        };
        ASSERT_EQ(device->createInputLayout(elements, vertexBlob.data(), vertexBlob.size(), layout), Result::Ok);
        target = texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget | kBindShaderResource);
        ASSERT_EQ(device->createRenderTargetView(*target, nullptr, targetView), Result::Ok);
        vertices = buffer(sizeof(Corner) * 64, kBindVertexBuffer, nullptr, D3d11Usage::Dynamic);
        colours = buffer(16, kBindConstantBuffer, nullptr, D3d11Usage::Dynamic);
        const D3d11Viewport viewport{0, 0, 8, 8, 0, 1};
        context->setViewports(1, &viewport);
        context->setInputLayout(layout.get());
        context->setTopology(D3d11Topology::TriangleList);
        const uint32_t stride = sizeof(Corner), offset = 0;
        context->setVertexBuffers(0, 1, std::array{vertices.get()}.data(), &stride, &offset);
        context->setShader(ShaderStage::Vertex, vs.get());
        context->setShader(ShaderStage::Pixel, psColour.get());
        context->setConstantBuffers(ShaderStage::Pixel, 0, 1, std::array{colours.get()}.data());
        context->setRenderTargets(1, std::array{targetView.get()}.data(), nullptr);
    }

    // Draws the corners in the colour, each draw with bytes of its own (a discarding map).
    void drawQuad(const std::array<Corner, 6>& corners, const std::array<float, 4>& colour)
    {
        D3d11Mapped mapped;
        ASSERT_EQ(context->map(*vertices, 0, D3d11MapKind::WriteDiscard, mapped), Result::Ok);
        std::memcpy(mapped.data, corners.data(), sizeof corners);
        context->unmap(*vertices, 0);
        ASSERT_EQ(context->map(*colours, 0, D3d11MapKind::WriteDiscard, mapped), Result::Ok);
        std::memcpy(mapped.data, colour.data(), 16);
        context->unmap(*colours, 0);
        context->draw(6, 0);
    }

    void clear(const std::array<float, 4>& colour) { context->clearRenderTargetView(*targetView, colour.data()); }

    // An RGBA texture of the texels (rows tightly packed), bound at t0 for psPicture.
    void bindPicture(uint32_t width, uint32_t height, const uint32_t* texels)
    {
        const D3d11InitialData initial{texels, width * 4, 0};
        ASSERT_EQ(
            device->createTexture2D(test::textureDesc(width, height, DXGI_FORMAT_R8G8B8A8_UNORM, kBindShaderResource),
                                    &initial, pictureTexture),
            Result::Ok);
        ASSERT_EQ(device->createShaderResourceView(*pictureTexture, nullptr, pictureView), Result::Ok);
        context->setShaderResources(ShaderStage::Pixel, 0, 1, std::array{pictureView.get()}.data());
    }

    void bindPointSampler()
    {
        D3d11SamplerDesc point;
        point.filter = D3d11Filter::Point;
        ASSERT_EQ(device->createSamplerState(point, pointSampler), Result::Ok);
        context->setSamplers(ShaderStage::Pixel, 0, 1, std::array{pointSampler.get()}.data());
    }

    Ref<D3d11Shader> vs, psColour, psPicture;
    Ref<D3d11InputLayout> layout;
    Ref<D3d11Texture2D> target;
    Ref<D3d11RenderTargetView> targetView;
    Ref<D3d11Buffer> vertices, colours;
    Ref<D3d11Texture2D> pictureTexture;
    Ref<D3d11ShaderResourceView> pictureView;
    Ref<D3d11SamplerState> pointSampler;
};

TEST_F(VulkanSceneTest, ClearsWholeAndInsideRectanglesReadBackExactly)
{
    clear({0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(pixels(*target), std::vector<uint32_t>(64, rgba(64, 128, 191, 255)));

    const D3d11Rect rects[] = {{1, 2, 3, 4}, {6, 6, 20, 20}};
    const float red[4] = {1, 0, 0, 1};
    context->clearView(*targetView, red, rects, 2);
    std::vector<uint32_t> expected(64, rgba(64, 128, 191, 255));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x >= 1 && x < 3 && y >= 2 && y < 4) || (x >= 6 && y >= 6))
                expected[y * 8 + x] = rgba(255, 0, 0, 255);
    EXPECT_EQ(pixels(*target), expected);
}

// A multisampled target's rectangles are cleared on every sample, and nothing outside them:
// the picture resolved from it shows the clear inside and the colour drawn before outside.
TEST_F(VulkanSceneTest, AMultisampledTargetsRectanglesAreClearedOnEverySample)
{
    D3d11Texture2DDesc desc = test::textureDesc(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget);
    desc.sampleCount = 4;
    Ref<D3d11Texture2D> samples;
    ASSERT_EQ(device->createTexture2D(desc, nullptr, samples), Result::Ok);
    Ref<D3d11RenderTargetView> samplesView;
    ASSERT_EQ(device->createRenderTargetView(*samples, nullptr, samplesView), Result::Ok);
    context->setRenderTargets(1, std::array{samplesView.get()}.data(), nullptr);
    const float black[4] = {0, 0, 0, 1};
    context->clearRenderTargetView(*samplesView, black);
    drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 1, 0, 1});
    context->setRenderTargets(0, nullptr, nullptr);
    const D3d11Rect rects[] = {{1, 2, 3, 4}, {6, 6, 20, 20}};
    const float red[4] = {1, 0, 0, 1};
    context->clearView(*samplesView, red, rects, 2);
    context->resolveSubresource(*target, 0, *samples, 0, DXGI_FORMAT_R8G8B8A8_UNORM);
    std::vector<uint32_t> expected(64, rgba(0, 255, 0, 255));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x >= 1 && x < 3 && y >= 2 && y < 4) || (x >= 6 && y >= 6))
                expected[y * 8 + x] = rgba(255, 0, 0, 255);
    EXPECT_EQ(pixels(*target), expected);
    context->setRenderTargets(1, std::array{targetView.get()}.data(), nullptr);
}

TEST_F(VulkanSceneTest, QuadsOnPixelEdgesCoverExactlyTheirPixels)
{
    struct Case {
        float left, top, right, bottom;
    };
    const Case cases[] = {{2, 1, 6, 5}, {0, 0, 8, 8}, {7, 0, 8, 1}, {3, 3, 4, 7}};
    for (const Case& c : cases) {
        clear({0, 0, 0, 1});
        drawQuad(quad(c.left, c.top, c.right, c.bottom, 0.5f), {0, 1, 0, 1});
        EXPECT_EQ(pixels(*target), picture(rgba(0, 0, 0, 255), rgba(0, 255, 0, 255), int(c.left), int(c.top),
                                           int(c.right), int(c.bottom)))
            << c.left << "," << c.top << " to " << c.right << "," << c.bottom;
    }
}

TEST_F(VulkanSceneTest, EveryDrawSeesTheBytesBoundWhenItWasMade)
{
    clear({0, 0, 0, 1});
    // Four draws in one frame, each rewriting the same dynamic buffers.
    drawQuad(quad(0, 0, 4, 4, 0.5f), {1, 0, 0, 1});
    drawQuad(quad(4, 0, 8, 4, 0.5f), {0, 1, 0, 1});
    drawQuad(quad(0, 4, 4, 8, 0.5f), {0, 0, 1, 1});
    drawQuad(quad(4, 4, 8, 8, 0.5f), {1, 1, 1, 1});
    const std::vector<uint32_t> got = pixels(*target);
    EXPECT_EQ(got[0], rgba(255, 0, 0, 255));
    EXPECT_EQ(got[7], rgba(0, 255, 0, 255));
    EXPECT_EQ(got[56], rgba(0, 0, 255, 255));
    EXPECT_EQ(got[63], rgba(255, 255, 255, 255));
}

TEST_F(VulkanSceneTest, EachDrawTakesItsOwnProgramTextureAndViewportWhereItsNeighboursDiffer)
{
    const uint32_t blue = rgba(0, 0, 255, 255);
    bindPicture(1, 1, &blue);
    bindPointSampler();
    const D3d11Viewport whole{0, 0, 8, 8, 0, 1};
    const D3d11Viewport rightQuarter{6, 0, 2, 8, 0, 1};

    // One frame: the programs change and change back, the viewport narrows and widens again.
    clear({0, 0, 0, 1});
    drawQuad(quad(0, 0, 2, 8, 0.5f), {1, 0, 0, 1});
    context->setShader(ShaderStage::Pixel, psPicture.get());
    drawQuad(quad(2, 0, 4, 8, 0.5f), {0, 0, 0, 0});
    context->setShader(ShaderStage::Pixel, psColour.get());
    drawQuad(quad(4, 0, 6, 8, 0.5f), {0, 1, 0, 1});
    context->setViewports(1, &rightQuarter);
    drawQuad(quad(0, 0, 8, 8, 0.5f), {1, 1, 1, 1});
    context->setViewports(1, &whole);
    drawQuad(quad(0, 7, 8, 8, 0.5f), {1, 1, 0, 1});
    std::vector<uint32_t> expected(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            expected[y * 8 + x] = y == 7  ? rgba(255, 255, 0, 255)
                                  : x < 2 ? rgba(255, 0, 0, 255)
                                  : x < 4 ? blue
                                  : x < 6 ? rgba(0, 255, 0, 255)
                                          : rgba(255, 255, 255, 255);
    EXPECT_EQ(pixels(*target), expected);

    // The read waited for the work: the next draw, in the states of the last, records into a
    // command buffer of its own, which holds none of them yet.
    drawQuad(quad(0, 0, 8, 1, 0.5f), {0, 1, 1, 1});
    std::fill(expected.begin(), expected.begin() + 8, rgba(0, 255, 255, 255));
    EXPECT_EQ(pixels(*target), expected);
}

TEST_F(VulkanSceneTest, AClearIsTheDevicesWorkAndTheMemoryTakesItWhenTheHostReads)
{
    clear({0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_FALSE(target->memory().backed()) << "the host filled the memory the device clears";
    EXPECT_EQ(pixels(*target), std::vector<uint32_t>(64, rgba(64, 128, 191, 255)));

    // A depth clear that keeps the stencil, in the format whose depth and stencil the
    // device keeps apart.
    const Ref<D3d11Texture2D> depth = texture(8, 8, DXGI_FORMAT_D32_FLOAT_S8X24_UINT, kBindDepthStencil);
    Ref<D3d11DepthStencilView> depthView;
    ASSERT_EQ(device->createDepthStencilView(*depth, nullptr, depthView), Result::Ok);
    context->clearDepthStencilView(*depthView, kClearDepth | kClearStencil, 0.5f, 7);
    context->clearDepthStencilView(*depthView, kClearDepth, 0.25f, 0);
    EXPECT_FALSE(depth->memory().backed());
    const std::vector<uint8_t> bytes = readBack(*depth);
    for (uint32_t texel = 0; texel < 64; ++texel) {
        float value;
        std::memcpy(&value, bytes.data() + texel * 8, 4);
        ASSERT_EQ(value, 0.25f) << "texel " << texel;
        ASSERT_EQ(bytes[texel * 8 + 4], 7) << "texel " << texel << ": the stencil kept";
    }
}

TEST_F(VulkanSceneTest, TexturedQuadWithPointSamplingCopiesEachTexel)
{
    std::vector<uint32_t> texels(64);
    for (uint32_t i = 0; i < 64; ++i)
        texels[i] = rgba(uint8_t(i * 4), uint8_t(255 - i * 3), uint8_t(i * 7), 255);
    bindPicture(8, 8, texels.data());
    bindPointSampler();
    context->setShader(ShaderStage::Pixel, psPicture.get());
    drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 0, 0, 0});
    EXPECT_EQ(pixels(*target), texels);
}

TEST_F(VulkanSceneTest, ABorderAddressedSamplerReadsItsOwnBorderColourOutsideTheTexture)
{
    // The left half of the quad reads inside the texture (its one green texel), the right
    // half past its edge: the border, in Vulkan's own colours and in colours of its own.
    const uint32_t green = rgba(0, 255, 0, 255);
    bindPicture(1, 1, &green);
    context->setShader(ShaderStage::Pixel, psPicture.get());
    struct Case {
        std::array<float, 4> border;
        uint32_t expected;
    };
    const Case cases[] = {
        {{1, 0, 0, 1}, rgba(255, 0, 0, 255)},
        {{0.2f, 0.4f, 0.6f, 0.8f}, rgba(51, 102, 153, 204)},
        {{0, 0, 0, 0}, rgba(0, 0, 0, 0)},
        {{1, 1, 1, 1}, rgba(255, 255, 255, 255)},
    };
    for (const Case& c : cases) {
        D3d11SamplerDesc desc;
        desc.filter = D3d11Filter::Point;
        desc.addressU = desc.addressV = D3d11Address::Border;
        std::copy(c.border.begin(), c.border.end(), desc.border);
        Ref<D3d11SamplerState> sampler;
        ASSERT_EQ(device->createSamplerState(desc, sampler), Result::Ok);
        context->setSamplers(ShaderStage::Pixel, 0, 1, std::array{sampler.get()}.data());
        clear({0, 0, 1, 1});
        std::array<Corner, 6> corners = quad(0, 0, 8, 8, 0.5f);
        for (Corner& corner : corners)
            corner.u = corner.x / 4.0f; // 0 to 2: the right half past the edge
        D3d11Mapped mapped;
        ASSERT_EQ(context->map(*vertices, 0, D3d11MapKind::WriteDiscard, mapped), Result::Ok);
        std::memcpy(mapped.data, corners.data(), sizeof corners);
        context->unmap(*vertices, 0);
        context->draw(6, 0);
        EXPECT_EQ(pixels(*target), picture(green, c.expected, 4, 0, 8, 8))
            << c.border[0] << ", " << c.border[1] << ", " << c.border[2] << ", " << c.border[3];
    }
}

TEST_F(VulkanSceneTest, GeometryAndTessellationProgramsDrawWhatTheyMakeOfPointsAndPatches)
{
    std::vector<uint8_t> vertexBlob;
    const Ref<D3d11Shader> corner = compile(ShaderStage::Vertex, test::kStages, "vsCorner", &vertexBlob);
    const Ref<D3d11Shader> colour = compile(ShaderStage::Pixel, test::kStages, "psColour");
    const std::vector<D3d11InputElement> elements = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, false, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, false, 0},
    };
    Ref<D3d11InputLayout> cornerLayout;
    ASSERT_EQ(device->createInputLayout(elements, vertexBlob.data(), vertexBlob.size(), cornerLayout), Result::Ok);
    context->setInputLayout(cornerLayout.get());
    context->setShader(ShaderStage::Vertex, corner.get());
    context->setShader(ShaderStage::Pixel, colour.get());
    const auto drawCorners = [&](const auto& corners) {
        D3d11Mapped mapped;
        ASSERT_EQ(context->map(*vertices, 0, D3d11MapKind::WriteDiscard, mapped), Result::Ok);
        std::memcpy(mapped.data, corners.data(), sizeof corners);
        context->unmap(*vertices, 0);
        context->draw(uint32_t(corners.size()), 0);
    };

    const Ref<D3d11Shader> geometry = compile(ShaderStage::Geometry, test::kStages, "gsTriangle");
    context->setShader(ShaderStage::Geometry, geometry.get());
    context->setTopology(D3d11Topology::PointList);
    clear({0, 0, 0, 1});
    drawCorners(test::stagePoints());
    EXPECT_EQ(pixels(*target), test::stagePointsPicture());
    context->setShader(ShaderStage::Geometry, nullptr);

    const Ref<D3d11Shader> hull = compile(ShaderStage::Hull, test::kStages, "hsCorners");
    const Ref<D3d11Shader> domain = compile(ShaderStage::Domain, test::kStages, "dsSquares");
    context->setShader(ShaderStage::Hull, hull.get());
    context->setShader(ShaderStage::Domain, domain.get());
    context->setTopology(D3d11Topology(uint32_t(D3d11Topology::PatchList1) + 3));
    clear({0, 0, 0, 1});
    drawCorners(test::stagePatch());
    std::string wrong;
    EXPECT_TRUE(test::isPatchPicture(pixels(*target), wrong)) << wrong;
}

TEST_F(VulkanSceneTest, AMultisampledTargetsSamplesGoBackToItsMemoryAndComeInAgain)
{
    // Direct3D's four sample positions lie at (-2, -6), (6, -2), (-6, 2) and (2, 6)
    // sixteenths from a pixel's centre: on the triangle's diagonal x + y = 7 only samples 0
    // and 2 fall inside it.
    const auto covered = [](int x, int y, int sample) {
        return x + y <= 6 || (x + y == 7 && (sample == 0 || sample == 2));
    };
    D3d11Texture2DDesc desc = test::textureDesc(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget);
    desc.sampleCount = 4;
    Ref<D3d11Texture2D> samples;
    ASSERT_EQ(device->createTexture2D(desc, nullptr, samples), Result::Ok);
    Ref<D3d11RenderTargetView> samplesView;
    ASSERT_EQ(device->createRenderTargetView(*samples, nullptr, samplesView), Result::Ok);
    context->setRenderTargets(1, std::array{samplesView.get()}.data(), nullptr);
    const float black[4] = {0, 0, 0, 1};
    context->clearRenderTargetView(*samplesView, black);
    const Corner none{0, 0, 0.5f, 0, 0};
    drawQuad({Corner{0, 0, 0.5f, 0, 0}, Corner{8, 0, 0.5f, 0, 0}, Corner{0, 8, 0.5f, 0, 0}, none, none, none},
             {1, 0, 0, 1});
    const auto planes = [&] {
        scope.reset(); // the executor gives back what it drew
        const Resource& memory = samples->memory();
        const SubresourceLayout l = memory.layout(0);
        std::vector<uint32_t> out(4 * 64);
        for (int s = 0; s < 4; ++s)
            for (int y = 0; y < 8; ++y)
                std::memcpy(&out[s * 64 + y * 8], memory.readable() + l.offset + s * l.sampleBytes + y * l.rowBytes,
                            32);
        scope = std::make_unique<D3d11ExecutorScope>(*device, *executor);
        return out;
    };
    std::vector<uint32_t> expected(4 * 64);
    for (int s = 0; s < 4; ++s)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                expected[s * 64 + y * 8 + x] = covered(x, y, s) ? rgba(255, 0, 0, 255) : rgba(0, 0, 0, 255);
    EXPECT_EQ(planes(), expected);

    // Drawn again after the executor came back: the samples it had come in from the memory.
    drawQuad(quad(4, 0, 8, 8, 0.5f), {0, 0, 1, 1});
    for (int s = 0; s < 4; ++s)
        for (int y = 0; y < 8; ++y)
            for (int x = 4; x < 8; ++x)
                expected[s * 64 + y * 8 + x] = rgba(0, 0, 255, 255);
    EXPECT_EQ(planes(), expected);
    context->setRenderTargets(1, std::array{targetView.get()}.data(), nullptr);
}

// Every sample count the device says it draws a colour target with is one the executor's
// device draws with: a quad drawn into a target of that many samples and resolved covers the
// target. lavapipe takes an image of eight samples without a word, then draws nothing into
// it; a device that took eight from it would leave the target black.
TEST_F(VulkanSceneTest, EverySampleCountTheDeviceTakesDrawsAndResolves)
{
    uint32_t taken = 0;
    for (const uint32_t count : {2u, 4u, 8u, 16u}) {
        uint32_t levels = 0;
        ASSERT_EQ(device->checkMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, count, levels), Result::Ok);
        if (levels == 0)
            continue;
        ++taken;
        D3d11Texture2DDesc desc = test::textureDesc(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget);
        desc.sampleCount = count;
        Ref<D3d11Texture2D> samples;
        ASSERT_EQ(device->createTexture2D(desc, nullptr, samples), Result::Ok) << count;
        Ref<D3d11RenderTargetView> samplesView;
        ASSERT_EQ(device->createRenderTargetView(*samples, nullptr, samplesView), Result::Ok);
        context->setRenderTargets(1, std::array{samplesView.get()}.data(), nullptr);
        const float black[4] = {0, 0, 0, 1};
        context->clearRenderTargetView(*samplesView, black);
        drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 1, 0, 1});
        context->setRenderTargets(0, nullptr, nullptr);
        context->resolveSubresource(*target, 0, *samples, 0, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(pixels(*target), std::vector<uint32_t>(64, rgba(0, 255, 0, 255))) << count << " samples";
    }
    EXPECT_GT(taken, 0u) << "some count above one is drawn with";
    context->setRenderTargets(1, std::array{targetView.get()}.data(), nullptr);
}

TEST_F(VulkanSceneTest, BlendingMixesBySourceAlpha)
{
    D3d11BlendDesc desc;
    desc.targets[0] = {true,
                       D3d11Blend::SrcAlpha,
                       D3d11Blend::InvSrcAlpha,
                       D3d11BlendOp::Add,
                       D3d11Blend::One,
                       D3d11Blend::Zero,
                       D3d11BlendOp::Add,
                       0xF};
    Ref<D3d11BlendState> blend;
    ASSERT_EQ(device->createBlendState(desc, blend), Result::Ok);
    clear({0, 0, 1, 1});
    context->setBlendState(blend.get(), nullptr, 0xFFFFFFFF);
    drawQuad(quad(0, 0, 4, 8, 0.5f), {1, 0, 0, 51.0f / 255.0f});
    EXPECT_EQ(pixels(*target), picture(rgba(0, 0, 255, 255), rgba(51, 0, 204, 51), 0, 0, 4, 8));
}

TEST_F(VulkanSceneTest, BlendingWithTheSecondColourKeepsWhatItSays)
{
    // Colour: source + destination × second colour; alpha: destination × (1 − second alpha).
    D3d11BlendDesc desc;
    desc.targets[0] = {true,
                       D3d11Blend::One,
                       D3d11Blend::Src1Color,
                       D3d11BlendOp::Add,
                       D3d11Blend::Zero,
                       D3d11Blend::InvSrc1Alpha,
                       D3d11BlendOp::Add,
                       0xF};
    Ref<D3d11BlendState> blend;
    ASSERT_EQ(device->createBlendState(desc, blend), Result::Ok);
    const Ref<D3d11Shader> twoColours = compile(ShaderStage::Pixel, test::kTwoColours, "psTwoColours");
    clear({200.0f / 255.0f, 100.0f / 255.0f, 40.0f / 255.0f, 200.0f / 255.0f});
    context->setBlendState(blend.get(), nullptr, 0xFFFFFFFF);
    context->setShader(ShaderStage::Pixel, twoColours.get());
    drawQuad(quad(0, 0, 4, 8, 0.5f), {51.0f / 255.0f, 102.0f / 255.0f, 153.0f / 255.0f, 1.0f});
    EXPECT_EQ(pixels(*target), picture(rgba(200, 100, 40, 200), rgba(151, 127, 153, 100), 0, 0, 4, 8));

    // The same program drawn without that blend writes its first colour alone.
    context->setBlendState(nullptr, nullptr, 0xFFFFFFFF);
    drawQuad(quad(4, 0, 8, 8, 0.5f), {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(pixels(*target), picture(rgba(255, 0, 0, 255), rgba(151, 127, 153, 100), 0, 0, 4, 8));
}

TEST_F(VulkanSceneTest, DepthTestKeepsTheNearerQuadInEachDepthFormat)
{
    for (Format format : {DXGI_FORMAT_D32_FLOAT, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_D16_UNORM}) {
        const Ref<D3d11Texture2D> depth = texture(8, 8, format, kBindDepthStencil);
        Ref<D3d11DepthStencilView> depthView;
        ASSERT_EQ(device->createDepthStencilView(*depth, nullptr, depthView), Result::Ok);
        context->setRenderTargets(1, std::array{targetView.get()}.data(), depthView.get());
        clear({0, 0, 0, 1});
        context->clearDepthStencilView(*depthView, kClearDepth | kClearStencil, 0.5f, 7);
        drawQuad(quad(0, 0, 8, 8, 0.75f), {0, 1, 0, 1}); // behind: hidden
        drawQuad(quad(0, 0, 4, 8, 0.25f), {1, 0, 0, 1}); // in front: drawn
        EXPECT_EQ(pixels(*target), picture(rgba(0, 0, 0, 255), rgba(255, 0, 0, 255), 0, 0, 4, 8)) << formatName(format);

        const std::vector<uint8_t> bytes = readBack(*depth);
        const uint32_t texel = formatInfo(format).blockBytes;
        const auto depthAt = [&](uint32_t x) {
            uint32_t word = 0;
            std::memcpy(&word, bytes.data() + x * texel, texel);
            if (format == DXGI_FORMAT_D32_FLOAT) {
                float value;
                std::memcpy(&value, &word, 4);
                return double(value);
            }
            return format == DXGI_FORMAT_D16_UNORM ? (word & 0xFFFF) / 65535.0 : (word & 0xFFFFFF) / 16777215.0;
        };
        EXPECT_NEAR(depthAt(0), 0.25, 1e-4) << formatName(format);
        EXPECT_NEAR(depthAt(7), 0.5, 1e-4) << formatName(format);
        if (format == DXGI_FORMAT_D24_UNORM_S8_UINT) {
            EXPECT_EQ(bytes[3], 7) << "the stencil kept beside the depth";
        }
    }
}

// A draw without a pixel program lays its depth and leaves the colour under it as it was, as
// a depth pass does on Direct3D.
TEST_F(VulkanSceneTest, ADrawWithoutAPixelProgramKeepsTheColourItCovers)
{
    const Ref<D3d11Texture2D> depth = texture(8, 8, DXGI_FORMAT_D32_FLOAT, kBindDepthStencil);
    Ref<D3d11DepthStencilView> depthView;
    ASSERT_EQ(device->createDepthStencilView(*depth, nullptr, depthView), Result::Ok);
    context->setRenderTargets(1, std::array{targetView.get()}.data(), depthView.get());
    clear({0, 0, 1, 1});
    context->clearDepthStencilView(*depthView, kClearDepth, 0.5f, 0);
    drawQuad(quad(0, 0, 8, 8, 0.25f), {1, 0, 0, 1});
    context->setShader(ShaderStage::Pixel, nullptr);
    drawQuad(quad(0, 0, 4, 8, 0.125f), {0, 1, 0, 1});
    EXPECT_EQ(pixels(*target), std::vector<uint32_t>(64, rgba(255, 0, 0, 255)));
    const std::vector<uint8_t> bytes = readBack(*depth);
    float laid = 0, kept = 0;
    std::memcpy(&laid, bytes.data(), 4);
    std::memcpy(&kept, bytes.data() + 7 * 4, 4);
    EXPECT_NEAR(laid, 0.125, 1e-6) << "the depth laid where it drew";
    EXPECT_NEAR(kept, 0.25, 1e-6);
}

// A depth clear followed by draws into renderings that cover the whole depth target (the
// rendering clears as it begins) or only its corner (the clear runs on its own first): the
// old depth is gone everywhere, the draws are tested against the cleared value.
TEST_F(VulkanSceneTest, ADepthClearReachesTheWholeTargetWhateverRenderingFollows)
{
    struct Case {
        const char* name;
        uint32_t side;
    };
    for (const Case c : {Case{"as large as the picture", 8}, Case{"larger than the picture", 16}}) {
        const Ref<D3d11Texture2D> depth = texture(c.side, c.side, DXGI_FORMAT_D32_FLOAT, kBindDepthStencil);
        Ref<D3d11DepthStencilView> depthView;
        ASSERT_EQ(device->createDepthStencilView(*depth, nullptr, depthView), Result::Ok);
        context->setRenderTargets(1, std::array{targetView.get()}.data(), depthView.get());
        const auto depthAt = [&](const std::vector<uint8_t>& bytes, uint32_t x, uint32_t y) {
            float value;
            std::memcpy(&value, bytes.data() + (size_t(y) * c.side + x) * 4, 4);
            return value;
        };
        // A near quad over the picture's left half under a far clear.
        clear({0, 0, 0, 1});
        context->clearDepthStencilView(*depthView, kClearDepth, 1.0f, 0);
        drawQuad(quad(0, 0, 4, 8, 0.25f), {1, 0, 0, 1});
        // Cleared again, less far: the old quad's depth is gone, a quad behind the new
        // clear is hidden and one before it drawn.
        context->clearDepthStencilView(*depthView, kClearDepth, 0.5f, 0);
        drawQuad(quad(0, 0, 8, 8, 0.75f), {0, 1, 0, 1});
        drawQuad(quad(4, 0, 8, 8, 0.375f), {0, 0, 1, 1});
        EXPECT_EQ(pixels(*target), picture(rgba(255, 0, 0, 255), rgba(0, 0, 255, 255), 4, 0, 8, 8)) << c.name;
        const std::vector<uint8_t> bytes = readBack(*depth);
        EXPECT_EQ(depthAt(bytes, 0, 0), 0.5f) << c.name << ": the first quad's depth cleared";
        EXPECT_EQ(depthAt(bytes, 7, 7), 0.375f) << c.name;
        EXPECT_EQ(depthAt(bytes, c.side - 1, c.side - 1), c.side > 8 ? 0.5f : 0.375f) << c.name;

        // A clear read by the host with no draw after it.
        context->clearDepthStencilView(*depthView, kClearDepth, 0.125f, 0);
        const std::vector<uint8_t> cleared = readBack(*depth);
        for (uint32_t y = 0; y < c.side; ++y)
            for (uint32_t x = 0; x < c.side; ++x)
                ASSERT_EQ(depthAt(cleared, x, y), 0.125f) << c.name << " at " << x << ", " << y;
    }
}

// A whole clear of a target waits for what follows it: a rendering into all of the target
// clears it as it begins; any other use finds the clear made first. Each case clears the
// target grey and then uses it so; the target (or what took it) is grey wherever nothing
// was drawn over it.
TEST_F(VulkanSceneTest, AWholeClearWaitsForTheRenderingOrTheUseThatFollowsIt)
{
    const uint32_t grey = rgba(128, 128, 128, 255);
    const uint32_t red = rgba(255, 0, 0, 255);
    const Ref<D3d11Texture2D> other = texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget);
    const Ref<D3d11Texture2D> small = texture(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget);
    Ref<D3d11RenderTargetView> otherView, smallView;
    ASSERT_EQ(device->createRenderTargetView(*other, nullptr, otherView), Result::Ok);
    ASSERT_EQ(device->createRenderTargetView(*small, nullptr, smallView), Result::Ok);
    Ref<D3d11ShaderResourceView> targetRead;
    ASSERT_EQ(device->createShaderResourceView(*target, nullptr, targetRead), Result::Ok);
    bindPointSampler();
    struct Case {
        const char* name;
        std::function<void()> then;
        D3d11Texture2D* read;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"drawn into over its left half",
         [&] {
             drawQuad(quad(0, 0, 4, 8, 0.5f), {1, 0, 0, 1});
         },
         target.get(), picture(grey, red, 0, 0, 4, 8)},
        {"drawn into beside a smaller target, over the part they share",
         [&] {
             context->setRenderTargets(2, std::array{targetView.get(), smallView.get()}.data(), nullptr);
             drawQuad(quad(0, 0, 2, 2, 0.5f), {1, 0, 0, 1});
         },
         target.get(), picture(grey, red, 0, 0, 2, 2)},
        {"read by a draw into another target",
         [&] {
             context->setRenderTargets(1, std::array{otherView.get()}.data(), nullptr);
             context->setShaderResources(ShaderStage::Pixel, 0, 1, std::array{targetRead.get()}.data());
             context->setShader(ShaderStage::Pixel, psPicture.get());
             drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 0, 0, 0});
         },
         other.get(), std::vector<uint32_t>(64, grey)},
        {"copied", [&] { context->copyResource(*other, *target); }, other.get(), std::vector<uint32_t>(64, grey)},
    };
    for (const Case& c : cases) {
        context->setRenderTargets(1, std::array{targetView.get()}.data(), nullptr);
        context->setShader(ShaderStage::Pixel, psColour.get());
        drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 0, 1, 1});
        clear({0.5f, 0.5f, 0.5f, 1.0f});
        c.then();
        EXPECT_EQ(pixels(*c.read), c.expected) << c.name;
        context->setShaderResources(ShaderStage::Pixel, 0, 1, std::array<D3d11ShaderResourceView*, 1>{}.data());
    }
}

TEST_F(VulkanSceneTest, ScissorKeepsTheDrawInsideItsRectangle)
{
    D3d11RasterizerDesc desc;
    desc.scissor = true;
    Ref<D3d11RasterizerState> rasterizer;
    ASSERT_EQ(device->createRasterizerState(desc, rasterizer), Result::Ok);
    context->setRasterizerState(rasterizer.get());
    const D3d11Rect rect{2, 3, 5, 7};
    context->setScissorRects(1, &rect);
    clear({0, 0, 0, 1});
    drawQuad(quad(0, 0, 8, 8, 0.5f), {1, 1, 0, 1});
    EXPECT_EQ(pixels(*target), picture(rgba(0, 0, 0, 255), rgba(255, 255, 0, 255), 2, 3, 5, 7));
}

TEST_F(VulkanSceneTest, BackFacesAreCulledAsDirect3DWindsThem)
{
    clear({0, 0, 0, 1});
    // Clockwise on the picture: a front face, drawn; the same corners the other way round
    // are culled.
    const std::array<Corner, 6> front = quad(0, 0, 4, 8, 0.5f);
    std::array<Corner, 6> back = quad(4, 0, 8, 8, 0.5f);
    std::swap(back[1], back[2]);
    std::swap(back[4], back[5]);
    drawQuad(front, {1, 1, 1, 1});
    drawQuad(back, {1, 1, 1, 1});
    EXPECT_EQ(pixels(*target), picture(rgba(0, 0, 0, 255), rgba(255, 255, 255, 255), 0, 0, 4, 8));
}

TEST_F(VulkanSceneTest, IndexedAndIndirectDrawsReadTheirIndicesAndArguments)
{
    // Four corners of the left half and four of the right, drawn through sixteen-bit indices;
    // the right half's draw takes its numbers from an argument buffer.
    const std::array<Corner, 8> corners = {Corner{0, 0, 0.5f, 0, 0}, Corner{4, 0, 0.5f, 0, 0}, Corner{0, 8, 0.5f, 0, 0},
                                           Corner{4, 8, 0.5f, 0, 0}, Corner{4, 0, 0.5f, 0, 0}, Corner{8, 0, 0.5f, 0, 0},
                                           Corner{4, 8, 0.5f, 0, 0}, Corner{8, 8, 0.5f, 0, 0}};
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    const Ref<D3d11Buffer> corners8 = buffer(sizeof corners, kBindVertexBuffer, corners.data());
    const Ref<D3d11Buffer> index = buffer(sizeof indices, kBindIndexBuffer, indices);
    // Index count, instances, first index, base vertex, first instance.
    const int32_t arguments[5] = {6, 1, 0, 4, 0};
    const Ref<D3d11Buffer> argumentBuffer = buffer(sizeof arguments, 0, arguments, D3d11Usage::Default,
                                                   kMiscDrawIndirectArgs);
    const uint32_t stride = sizeof(Corner), offset = 0;
    context->setVertexBuffers(0, 1, std::array{corners8.get()}.data(), &stride, &offset);
    context->setIndexBuffer(index.get(), DXGI_FORMAT_R16_UINT, 0);
    clear({0, 0, 0, 1});
    D3d11Mapped mapped;
    const std::array<float, 4> green = {0, 1, 0, 1};
    ASSERT_EQ(context->map(*colours, 0, D3d11MapKind::WriteDiscard, mapped), Result::Ok);
    std::memcpy(mapped.data, green.data(), 16);
    context->unmap(*colours, 0);
    context->drawIndexed(6, 0, 0);
    const std::array<float, 4> blue = {0, 0, 1, 1};
    ASSERT_EQ(context->map(*colours, 0, D3d11MapKind::WriteDiscard, mapped), Result::Ok);
    std::memcpy(mapped.data, blue.data(), 16);
    context->unmap(*colours, 0);
    context->drawIndexedInstancedIndirect(argumentBuffer.get(), 0);
    EXPECT_EQ(pixels(*target), picture(rgba(0, 0, 255, 255), rgba(0, 255, 0, 255), 0, 0, 4, 8));
}

TEST_F(VulkanSceneTest, AnExecutorLeavingGivesTheDeviceWhatItDrewAndDrawsNoMore)
{
    clear({0, 0, 0, 1});
    drawQuad(quad(0, 0, 4, 8, 0.5f), {1, 0, 0, 1});
    scope.reset();
    // The device alone now: its memory holds the drawn picture, and a draw is only recorded.
    drawQuad(quad(4, 0, 8, 8, 0.5f), {0, 1, 0, 1});
    EXPECT_EQ(pixels(*target), picture(rgba(0, 0, 0, 255), rgba(255, 0, 0, 255), 0, 0, 4, 8));
    EXPECT_EQ(executor->executed(), 1u);
}

TEST_F(VulkanSceneTest, CopiesMoveWhatTheDeviceDrew)
{
    clear({0, 0, 0, 1});
    drawQuad(quad(0, 0, 2, 2, 0.5f), {1, 0, 1, 1});
    const Ref<D3d11Texture2D> other = texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kBindShaderResource);
    const Box box{0, 0, 0, 2, 2, 1};
    context->copySubresourceRegion(*other, 0, 5, 6, 0, *target, 0, &box);
    EXPECT_EQ(pixels(*other), picture(0, rgba(255, 0, 255, 255), 5, 6, 7, 8));
}

// A texture drawn through a point sampler onto the whole target, as the scene's picture.
class VulkanTextureSceneTest : public VulkanSceneTest {
protected:
    void drawTexture(D3d11ShaderResourceView& view)
    {
        D3d11SamplerDesc point;
        point.filter = D3d11Filter::Point;
        ASSERT_EQ(device->createSamplerState(point, sampler), Result::Ok);
        context->setShader(ShaderStage::Pixel, psPicture.get());
        context->setShaderResources(ShaderStage::Pixel, 0, 1, std::array{&view}.data());
        context->setSamplers(ShaderStage::Pixel, 0, 1, std::array{sampler.get()}.data());
        drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 0, 0, 0});
    }

    Ref<D3d11SamplerState> sampler;
};

TEST_F(VulkanTextureSceneTest, ATargetDrawnIsSampledByTheNextDraw)
{
    const Ref<D3d11Texture2D> first = texture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM,
                                              kBindRenderTarget | kBindShaderResource);
    Ref<D3d11RenderTargetView> firstTarget;
    Ref<D3d11ShaderResourceView> firstView;
    ASSERT_EQ(device->createRenderTargetView(*first, nullptr, firstTarget), Result::Ok);
    ASSERT_EQ(device->createShaderResourceView(*first, nullptr, firstView), Result::Ok);
    context->setRenderTargets(1, std::array{firstTarget.get()}.data(), nullptr);
    const float black[4] = {0, 0, 0, 1};
    context->clearRenderTargetView(*firstTarget, black);
    drawQuad(quad(1, 1, 3, 7, 0.5f), {0, 0, 1, 1});
    context->setRenderTargets(1, std::array{targetView.get()}.data(), nullptr);
    drawTexture(*firstView);
    EXPECT_EQ(pixels(*target), picture(rgba(0, 0, 0, 255), rgba(0, 0, 255, 255), 1, 1, 3, 7));
}

TEST_F(VulkanTextureSceneTest, FormatsUploadedAndSampledGiveTheirTexels)
{
    for (const SampledFormat& c : sampledFormats()) {
        const FormatInfo& info = formatInfo(c.format);
        const uint32_t blocksWide = 8 / info.blockWidth;
        std::vector<uint8_t> bytes;
        for (uint32_t i = 0; i < blocksWide * (8 / info.blockHeight); ++i)
            bytes.insert(bytes.end(), c.texel.begin(), c.texel.end());
        const D3d11InitialData initial{bytes.data(), uint32_t(blocksWide * c.texel.size()), 0};
        Ref<D3d11Texture2D> source;
        ASSERT_EQ(device->createTexture2D(test::textureDesc(8, 8, c.format, kBindShaderResource), &initial, source),
                  Result::Ok)
            << c.name;
        Ref<D3d11ShaderResourceView> view;
        ASSERT_EQ(device->createShaderResourceView(*source, nullptr, view), Result::Ok) << c.name;
        drawTexture(*view);
        const std::vector<uint32_t> got = pixels(*target);
        EXPECT_EQ(got, std::vector<uint32_t>(64, c.expected)) << c.name << ": " << std::hex << got[0];
    }
}

TEST_F(VulkanTextureSceneTest, TypelessTexturesAreDrawnAndReadThroughCastViews)
{
    // Drawn as sRGB (linear 0.25 is stored as 137), read as plain UNORM (137 back).
    D3d11Texture2DDesc desc = test::textureDesc(8, 8, DXGI_FORMAT_R8G8B8A8_TYPELESS,
                                                kBindRenderTarget | kBindShaderResource);
    Ref<D3d11Texture2D> cast;
    ASSERT_EQ(device->createTexture2D(desc, nullptr, cast), Result::Ok);
    D3d11ViewDesc srgb;
    srgb.format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    D3d11ViewDesc plain;
    plain.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    Ref<D3d11RenderTargetView> castTarget;
    Ref<D3d11ShaderResourceView> castView;
    ASSERT_EQ(device->createRenderTargetView(*cast, &srgb, castTarget), Result::Ok);
    ASSERT_EQ(device->createShaderResourceView(*cast, &plain, castView), Result::Ok);
    context->setRenderTargets(1, std::array{castTarget.get()}.data(), nullptr);
    drawQuad(quad(0, 0, 8, 8, 0.5f), {0.25f, 0.25f, 0.25f, 1});
    context->setRenderTargets(1, std::array{targetView.get()}.data(), nullptr);
    drawTexture(*castView);
    EXPECT_EQ(pixels(*target), std::vector<uint32_t>(64, rgba(137, 137, 137, 255)));
}

TEST_F(VulkanTextureSceneTest, DepthDrawnIsReadAsATexture)
{
    D3d11Texture2DDesc desc = test::textureDesc(8, 8, DXGI_FORMAT_R32_TYPELESS,
                                                kBindDepthStencil | kBindShaderResource);
    Ref<D3d11Texture2D> depth;
    ASSERT_EQ(device->createTexture2D(desc, nullptr, depth), Result::Ok);
    D3d11ViewDesc asDepth;
    asDepth.format = DXGI_FORMAT_D32_FLOAT;
    D3d11ViewDesc asFloat;
    asFloat.format = DXGI_FORMAT_R32_FLOAT;
    Ref<D3d11DepthStencilView> depthTarget;
    Ref<D3d11ShaderResourceView> depthView;
    ASSERT_EQ(device->createDepthStencilView(*depth, &asDepth, depthTarget), Result::Ok);
    ASSERT_EQ(device->createShaderResourceView(*depth, &asFloat, depthView), Result::Ok);
    context->setRenderTargets(1, std::array{targetView.get()}.data(), depthTarget.get());
    context->clearDepthStencilView(*depthTarget, kClearDepth, 1.0f, 0);
    drawQuad(quad(0, 0, 4, 8, 0.0f), {0, 0, 0, 1});
    context->setRenderTargets(1, std::array{targetView.get()}.data(), nullptr);
    drawTexture(*depthView);
    // Depth 0 on the left reads as red 0, depth 1 on the right as red 255.
    EXPECT_EQ(pixels(*target), picture(rgba(255, 0, 0, 255), rgba(0, 0, 0, 255), 0, 0, 4, 8));
}

} // namespace
} // namespace qv::plat::gfx
