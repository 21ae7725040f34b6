#include "platform/gfx/d3d11_context.h"

#include "d3d11_fixture.h"

#include <cstring>

namespace qv::plat::gfx {
namespace {

using D3d11ContextTest = test::D3d11Fixture;

// Reads a whole 2D subresource back through a staging copy and a map for reading.
std::vector<uint8_t> readBack(D3d11Device& device, D3d11Context& context, D3d11Texture2D& texture)
{
    D3d11Texture2DDesc d = texture.desc();
    d.usage = D3d11Usage::Staging;
    d.bindFlags = 0;
    d.cpuAccess = kCpuRead;
    d.miscFlags = 0;
    Ref<D3d11Texture2D> staging;
    EXPECT_EQ(device.createTexture2D(d, nullptr, staging), Result::Ok);
    context.copyResource(*staging, texture);
    D3d11Mapped mapped;
    EXPECT_EQ(context.map(*staging, 0, D3d11MapKind::Read, mapped), Result::Ok);
    const uint32_t rowBytes = d.width * formatInfo(d.format).blockBytes;
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < d.height; ++y)
        out.insert(out.end(), mapped.data + y * mapped.rowPitch, mapped.data + y * mapped.rowPitch + rowBytes);
    context.unmap(*staging, 0);
    return out;
}

TEST_F(D3d11ContextTest, UpdateBoxCopyAndMapReadGiveExactBytes)
{
    Ref<D3d11Texture2D> source = texture(8, 4, DXGI_FORMAT_R16_UINT, kBindShaderResource);
    Ref<D3d11Texture2D> target = texture(8, 4, DXGI_FORMAT_R16_UINT, kBindShaderResource);
    // A 3 × 2 box at (2, 1) from rows 10 bytes apart.
    const uint8_t rows[] = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12};
    const Box box{2, 1, 0, 5, 3, 1};
    context->updateSubresource(*source, 0, &box, rows, 10, 0);
    const Box part{3, 1, 0, 5, 3, 1};
    context->copySubresourceRegion(*target, 0, 0, 0, 0, *source, 0, &part);

    std::vector<uint8_t> expected(64, 0);
    const uint8_t sourceRow1[] = {1, 2, 3, 4, 5, 6};
    const uint8_t sourceRow2[] = {7, 8, 9, 10, 11, 12};
    std::memcpy(&expected[0], sourceRow1 + 2, 4);
    std::memcpy(&expected[16], sourceRow2 + 2, 4);
    EXPECT_EQ(readBack(*device, *context, *target), expected);
    EXPECT_TRUE(device->messages().empty()) << device->messages().front();
}

TEST_F(D3d11ContextTest, FirstBytesFillEverySubresourceAndVolumesCopyBoxes)
{
    // Two slices of two levels (4 × 2, then 2 × 1) of R8_UNORM, given level by level.
    const std::vector<uint8_t> level0a = {1, 2, 3, 4, 5, 6, 7, 8}, level1a = {9, 10};
    const std::vector<uint8_t> level0b = {11, 12, 13, 14, 15, 16, 17, 18}, level1b = {19, 20};
    const D3d11InitialData initial[] = {{level0a.data(), 4, 0},
                                        {level1a.data(), 2, 0},
                                        {level0b.data(), 4, 0},
                                        {level1b.data(), 2, 0}};
    D3d11Texture2DDesc d = test::textureDesc(4, 2, DXGI_FORMAT_R8_UNORM, kBindShaderResource, D3d11Usage::Immutable);
    d.mipLevels = 2;
    d.arraySize = 2;
    Ref<D3d11Texture2D> array;
    ASSERT_EQ(device->createTexture2D(d, initial, array), Result::Ok);
    const uint8_t* bytes = array->memory().readable();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 20),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    context->updateSubresource(*array, 0, nullptr, level0b.data(), 4, 0);
    EXPECT_EQ(lastMessage(), "updateSubresource: the 4 × 2 × 2 slices R8_UNORM texture is immutable");

    D3d11Texture3DDesc v;
    v.width = v.height = v.depth = 4;
    v.format = DXGI_FORMAT_R8_UINT;
    v.bindFlags = kBindShaderResource;
    Ref<D3d11Texture3D> from, to;
    ASSERT_EQ(device->createTexture3D(v, nullptr, from), Result::Ok);
    ASSERT_EQ(device->createTexture3D(v, nullptr, to), Result::Ok);
    std::vector<uint8_t> volume(64);
    for (size_t i = 0; i < volume.size(); ++i)
        volume[i] = uint8_t(i);
    context->updateSubresource(*from, 0, nullptr, volume.data(), 4, 16);
    const Box box{1, 2, 1, 3, 3, 3}; // 2 × 1 × 2 texels
    context->copySubresourceRegion(*to, 0, 0, 0, 2, *from, 0, &box);
    const uint8_t* moved = to->memory().readable();
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved[2 * 16 + 0], 1 * 16 + 2 * 4 + 1);
    EXPECT_EQ(moved[2 * 16 + 1], 1 * 16 + 2 * 4 + 2);
    EXPECT_EQ(moved[3 * 16 + 0], 2 * 16 + 2 * 4 + 1);
    EXPECT_EQ(moved[3 * 16 + 2], 0);
}

TEST_F(D3d11ContextTest, RenderTargetClearFillsMemory)
{
    Ref<D3d11Texture2D> t = texture(3, 2, DXGI_FORMAT_B8G8R8A8_UNORM, kBindRenderTarget);
    Ref<D3d11RenderTargetView> view;
    ASSERT_EQ(device->createRenderTargetView(*t, nullptr, view), Result::Ok);
    const float colour[4] = {1.0f, 0.0f, 0.5f, 1.0f};
    context->clearRenderTargetView(*view, colour);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 6; ++i)
        expected.insert(expected.end(), {128, 0, 255, 255});
    EXPECT_EQ(readBack(*device, *context, *t), expected);

    // ClearView inside a rectangle, clipped to the target.
    const float green[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    const D3d11Rect rect{2, 1, 9, 9};
    context->clearView(*view, green, &rect, 1);
    std::memcpy(&expected[(1 * 3 + 2) * 4], std::array<uint8_t, 4>{0, 255, 0, 0}.data(), 4);
    EXPECT_EQ(readBack(*device, *context, *t), expected);
}

// A clear or a whole copy onto memory that already holds its value is not written again;
// any write between, by an update, a map or a copy, makes the next one write.
TEST_F(D3d11ContextTest, RepeatedClearsAndCopiesFollowEveryWrite)
{
    // Five texels a row: the fill's doubling ends on a part of a row.
    Ref<D3d11Texture2D> t = texture(5, 3, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget);
    Ref<D3d11RenderTargetView> view;
    ASSERT_EQ(device->createRenderTargetView(*t, nullptr, view), Result::Ok);
    Ref<D3d11Texture2D> copy = texture(5, 3, DXGI_FORMAT_R8G8B8A8_UNORM, kBindShaderResource);
    D3d11Texture2DDesc d = test::textureDesc(5, 3, DXGI_FORMAT_R8G8B8A8_UNORM, 0, D3d11Usage::Staging, kCpuWrite);
    Ref<D3d11Texture2D> staging;
    ASSERT_EQ(device->createTexture2D(d, nullptr, staging), Result::Ok);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    std::vector<uint8_t> allRed;
    for (int i = 0; i < 15; ++i)
        allRed.insert(allRed.end(), {255, 0, 0, 255});
    const uint8_t blue[4] = {0, 0, 255, 255};
    const Box corner{4, 2, 0, 5, 3, 1};

    context->clearRenderTargetView(*view, red);
    context->clearRenderTargetView(*view, red);
    EXPECT_EQ(readBack(*device, *context, *t), allRed);
    context->updateSubresource(*t, 0, &corner, blue, 4, 0);
    context->clearRenderTargetView(*view, red);
    EXPECT_EQ(readBack(*device, *context, *t), allRed) << "a clear after an update";

    context->copyResource(*copy, *t);
    context->updateSubresource(*copy, 0, &corner, blue, 4, 0);
    context->copyResource(*copy, *t);
    EXPECT_EQ(readBack(*device, *context, *copy), allRed) << "a copy onto an updated copy";
    context->copyResource(*copy, *t);
    EXPECT_EQ(readBack(*device, *context, *copy), allRed) << "a copy onto the same";

    context->copyResource(*staging, *t);
    D3d11Mapped mapped;
    ASSERT_EQ(context->map(*staging, 0, D3d11MapKind::Write, mapped), Result::Ok);
    std::memcpy(mapped.data, blue, 4);
    context->unmap(*staging, 0);
    context->copyResource(*staging, *t);
    const uint8_t* bytes = staging->memory().readable();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + allRed.size()), allRed) << "a copy onto a mapped and written copy";
    EXPECT_TRUE(device->messages().empty()) << device->messages().front();
}

TEST_F(D3d11ContextTest, DepthClearsKeepWhatTheirFlagsLeave)
{
    D3d11Texture2DDesc d;
    d.width = d.height = 2;
    d.format = DXGI_FORMAT_R24G8_TYPELESS;
    d.bindFlags = kBindDepthStencil;
    Ref<D3d11Texture2D> t;
    ASSERT_EQ(device->createTexture2D(d, nullptr, t), Result::Ok);
    D3d11ViewDesc v;
    v.format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    Ref<D3d11DepthStencilView> view;
    ASSERT_EQ(device->createDepthStencilView(*t, &v, view), Result::Ok);
    context->clearDepthStencilView(*view, kClearDepth | kClearStencil, 1.0f, 5);
    context->clearDepthStencilView(*view, kClearDepth, 0.0f, 9);
    const uint8_t* bytes = t->memory().readable();
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::vector<uint8_t>(bytes + i * 4, bytes + i * 4 + 4), (std::vector<uint8_t>{0, 0, 0, 5})) << i;
}

TEST_F(D3d11ContextTest, MapsFollowUsageAndAccess)
{
    Ref<D3d11Buffer> dynamic;
    ASSERT_EQ(device->createBuffer({64, D3d11Usage::Dynamic, kBindConstantBuffer, kCpuWrite, 0, 0}, nullptr, dynamic),
              Result::Ok);
    D3d11Mapped mapped;
    ASSERT_EQ(context->map(*dynamic, 0, D3d11MapKind::WriteDiscard, mapped), Result::Ok);
    std::memset(mapped.data, 0x5A, 64);
    EXPECT_EQ(context->map(*dynamic, 0, D3d11MapKind::WriteDiscard, mapped), Result::InvalidArg);
    EXPECT_EQ(lastMessage(), "map: the 64-byte buffer is mapped already");
    context->unmap(*dynamic, 0);
    EXPECT_EQ(dynamic->memory().readable()[63], 0x5A);

    struct Case {
        D3d11Usage usage;
        uint32_t bind;
        uint32_t cpu;
        D3d11MapKind kind;
        const char* message;
    };
    const Case refused[] = {
        {D3d11Usage::Dynamic, kBindVertexBuffer, kCpuWrite, D3d11MapKind::Read,
         "map: the 64-byte buffer is dynamic: it is mapped to be written with discard or without overwriting"},
        {D3d11Usage::Staging, 0, kCpuWrite, D3d11MapKind::Read,
         "map: the 64-byte buffer was not made for the CPU to read"},
        {D3d11Usage::Staging, 0, kCpuRead, D3d11MapKind::WriteDiscard,
         "map: the 64-byte buffer is a staging resource: it is mapped to be read or written"},
        {D3d11Usage::Default, kBindVertexBuffer, 0, D3d11MapKind::Read,
         "map: the 64-byte buffer is not one the CPU can map"},
    };
    for (const Case& c : refused) {
        Ref<D3d11Buffer> b;
        ASSERT_EQ(device->createBuffer({64, c.usage, c.bind, c.cpu, 0, 0}, nullptr, b), Result::Ok) << c.message;
        EXPECT_EQ(context->map(*b, 0, c.kind, mapped), Result::InvalidArg) << c.message;
        EXPECT_EQ(lastMessage(), c.message);
    }
}

TEST_F(D3d11ContextTest, WithoutAScriptedClockTheDisjointQuerySaysItsTimestampsCannotBeTrusted)
{
    Ref<D3d11Query> disjoint;
    ASSERT_EQ(device->createQuery(D3d11QueryKind::TimestampDisjoint, disjoint), Result::Ok);
    context->begin(*disjoint);
    context->end(*disjoint);
    D3d11TimestampDisjoint answer;
    ASSERT_EQ(context->getData(*disjoint, &answer, sizeof answer, 0), Result::Ok);
    EXPECT_EQ(answer.disjoint, 1u);
}

TEST_F(D3d11ContextTest, QueriesAnswerAsScripted)
{
    D3d11QueryScript script;
    script.disjoint = false;
    script.notReadyReads = 2;
    script.frequency = 10'000'000;
    script.ticksPerStamp = 500;
    device->shared()->setQueryScript(script);

    Ref<D3d11Query> disjoint, first, second, event;
    ASSERT_EQ(device->createQuery(D3d11QueryKind::TimestampDisjoint, disjoint), Result::Ok);
    ASSERT_EQ(device->createQuery(D3d11QueryKind::Timestamp, first), Result::Ok);
    ASSERT_EQ(device->createQuery(D3d11QueryKind::Timestamp, second), Result::Ok);
    ASSERT_EQ(device->createQuery(D3d11QueryKind::Event, event), Result::Ok);

    uint32_t done = 0;
    EXPECT_EQ(context->getData(*event, &done, 4, 0), Result::InvalidCall); // not ended yet
    context->begin(*disjoint);
    context->end(*first);
    context->end(*second);
    context->end(*disjoint);
    context->end(*event);

    D3d11TimestampDisjoint answer;
    EXPECT_EQ(context->getData(*disjoint, &answer, sizeof answer, kGetDataDoNotFlush), Result::False);
    EXPECT_EQ(context->getData(*disjoint, &answer, sizeof answer, kGetDataDoNotFlush), Result::False);
    ASSERT_EQ(context->getData(*disjoint, &answer, sizeof answer, 0), Result::Ok);
    EXPECT_EQ(answer.frequency, 10'000'000u);
    EXPECT_EQ(answer.disjoint, 0u);

    uint64_t a = 0, b = 0;
    while (context->getData(*first, &a, 8, 0) == Result::False) {
    }
    while (context->getData(*second, &b, 8, 0) == Result::False) {
    }
    EXPECT_EQ(b - a, 500u);
    while (context->getData(*event, &done, 4, 0) == Result::False) {
    }
    EXPECT_EQ(done, 1u);

    script.failure = Result::DeviceRemoved;
    device->shared()->setQueryScript(script);
    EXPECT_EQ(context->getData(*event, &done, 4, 0), Result::DeviceRemoved);
}

TEST_F(D3d11ContextTest, GettersAnswerWhatWasSet)
{
    Ref<D3d11Shader> ps = shader(ShaderStage::Pixel, "ps");
    Ref<D3d11SamplerState> sampler;
    ASSERT_EQ(device->createSamplerState({}, sampler), Result::Ok);
    Ref<D3d11BlendState> blend;
    D3d11BlendDesc bd;
    bd.targets[0].enable = true;
    ASSERT_EQ(device->createBlendState(bd, blend), Result::Ok);
    Ref<D3d11Buffer> constants;
    ASSERT_EQ(device->createBuffer({16, D3d11Usage::Default, kBindConstantBuffer, 0, 0, 0}, nullptr, constants),
              Result::Ok);

    context->setShader(ShaderStage::Pixel, ps.get());
    context->setSamplers(ShaderStage::Pixel, 3, 1, std::array{sampler.get()}.data());
    context->setConstantBuffers(ShaderStage::Vertex, 13, 1, std::array{constants.get()}.data());
    const float factor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    context->setBlendState(blend.get(), factor, 0xF0F0F0F0);
    const D3d11Viewport viewport{0, 0, 320, 240, 0, 1};
    context->setViewports(1, &viewport);

    EXPECT_EQ(context->shader(ShaderStage::Pixel), ps);
    EXPECT_EQ(context->sampler(ShaderStage::Pixel, 3), sampler);
    EXPECT_FALSE(context->sampler(ShaderStage::Pixel, 2));
    EXPECT_EQ(context->constantBuffer(ShaderStage::Vertex, 13), constants);
    EXPECT_EQ(context->bound().blend, blend);
    EXPECT_EQ(context->bound().blendFactor, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(context->bound().sampleMask, 0xF0F0F0F0u);
    EXPECT_EQ(context->bound().viewports, std::vector<D3d11Viewport>{viewport});
}

} // namespace
} // namespace qv::plat::gfx
