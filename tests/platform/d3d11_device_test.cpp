#include "platform/gfx/d3d11_device.h"

#include "d3d11_fixture.h"

namespace qv::plat::gfx {
namespace {

using D3d11DeviceTest = test::D3d11Fixture;

TEST_F(D3d11DeviceTest, ScriptedRefusalsByFormatSamplesBindFlagsAndCallNumber)
{
    D3d11Texture2DDesc depth;
    depth.width = depth.height = 64;
    depth.format = DXGI_FORMAT_R32G8X24_TYPELESS;
    depth.bindFlags = kBindDepthStencil | kBindShaderResource;
    Ref<D3d11Texture2D> made;

    device->script().refuseFormat(DXGI_FORMAT_R32G8X24_TYPELESS);
    EXPECT_EQ(device->createTexture2D(depth, nullptr, made), Result::OutOfMemory);
    EXPECT_FALSE(made);
    EXPECT_EQ(lastMessage(), "createTexture2D is refused for the format R32G8X24_TYPELESS");
    depth.format = DXGI_FORMAT_R24G8_TYPELESS;
    EXPECT_EQ(device->createTexture2D(depth, nullptr, made), Result::Ok);

    device->script().refuseSampleCount(8);
    uint32_t levels = 9;
    EXPECT_EQ(device->checkMultisampleQualityLevels(DXGI_FORMAT_B8G8R8A8_UNORM, 8, levels), Result::Ok);
    EXPECT_EQ(levels, 0u);
    EXPECT_EQ(device->checkMultisampleQualityLevels(DXGI_FORMAT_B8G8R8A8_UNORM, 4, levels), Result::Ok);
    EXPECT_EQ(levels, 1u);

    device->script().refuseBindFlags(kBindUnorderedAccess);
    D3d11BufferDesc raw{128, D3d11Usage::Default,      kBindUnorderedAccess | kBindShaderResource,
                        0,   kMiscBufferAllowRawViews, 0};
    Ref<D3d11Buffer> buffer;
    EXPECT_EQ(device->createBuffer(raw, nullptr, buffer), Result::OutOfMemory);
    EXPECT_EQ(lastMessage(), "createBuffer is refused for its bind flags 128");

    device->script().clear();
    device->script().refuseCallNumber(2);
    device->script().setRefusalCode(Result::DeviceRemoved);
    Ref<D3d11BlendState> blend;
    EXPECT_EQ(device->createBlendState({}, blend), Result::Ok);
    EXPECT_EQ(device->createBlendState({}, blend), Result::DeviceRemoved);
    EXPECT_EQ(device->createBlendState({}, blend), Result::Ok);
}

TEST_F(D3d11DeviceTest, IllFormedResourcesAreRefusedWithTheirReason)
{
    struct Case {
        D3d11Texture2DDesc desc;
        const char* message;
    };
    auto tex = [](uint32_t w, uint32_t h, Format f, uint32_t bind, D3d11Usage usage = D3d11Usage::Default,
                  uint32_t cpu = 0, uint32_t array = 1, uint32_t misc = 0, uint32_t samples = 1) {
        D3d11Texture2DDesc d = test::textureDesc(w, h, f, bind, usage, cpu);
        d.arraySize = array;
        d.miscFlags = misc;
        d.sampleCount = samples;
        return d;
    };
    const Case cases[] = {
        {tex(16, 16, DXGI_FORMAT_BC7_UNORM, kBindRenderTarget),
         "createTexture2D: a block-compressed texture cannot be written by the device"},
        {tex(16, 8, DXGI_FORMAT_R8G8B8A8_UNORM, kBindShaderResource, D3d11Usage::Default, 0, 6, kMiscTextureCube),
         "createTexture2D: a cube of 16 × 8 with 6 slices (square faces, six a cube)"},
        {tex(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, kBindShaderResource, D3d11Usage::Staging, kCpuRead),
         "createTexture2D: a staging resource cannot be bound"},
        {tex(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget, D3d11Usage::Dynamic, kCpuWrite),
         "createTexture2D: a dynamic resource cannot be written by the device"},
        {tex(16, 16, DXGI_FORMAT_BC1_UNORM, kBindShaderResource, D3d11Usage::Default, 0, 1, 0, 4),
         "createTexture2D: BC1_UNORM cannot be drawn with 4 samples"},
        {tex(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, kBindDepthStencil),
         "createTexture2D: R8G8B8A8_UNORM cannot be a depth target"},
    };
    for (const Case& c : cases) {
        Ref<D3d11Texture2D> made;
        EXPECT_EQ(device->createTexture2D(c.desc, nullptr, made), Result::InvalidArg) << c.message;
        EXPECT_EQ(lastMessage(), c.message);
    }
    Ref<D3d11Buffer> buffer;
    EXPECT_EQ(device->createBuffer({100, D3d11Usage::Dynamic, kBindConstantBuffer, kCpuWrite, 0, 0}, nullptr, buffer),
              Result::InvalidArg);
    EXPECT_EQ(lastMessage(), "createBuffer: a constant buffer of 100 bytes (a multiple of 16 up to 65536)");
}

TEST_F(D3d11DeviceTest, ViewsCoverWhatTheyAskAndNoMore)
{
    D3d11Texture2DDesc d;
    d.width = d.height = 128;
    d.mipLevels = 0;
    d.arraySize = 6;
    d.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    d.bindFlags = kBindShaderResource | kBindRenderTarget;
    d.miscFlags = kMiscTextureCube;
    Ref<D3d11Texture2D> cube;
    ASSERT_EQ(device->createTexture2D(d, nullptr, cube), Result::Ok);
    EXPECT_EQ(cube->desc().mipLevels, 8u);

    Ref<D3d11ShaderResourceView> all;
    ASSERT_EQ(device->createShaderResourceView(*cube, nullptr, all), Result::Ok);
    EXPECT_EQ(all->desc().dimension, D3d11ViewDimension::TextureCube);
    EXPECT_EQ(all->range().mipCount, 8u);
    EXPECT_EQ(all->range().sliceCount, 6u);

    D3d11ViewDesc face;
    face.dimension = D3d11ViewDimension::Texture2DArray;
    face.firstMip = 2;
    face.firstSlice = 3;
    face.sliceCount = 1;
    Ref<D3d11RenderTargetView> target;
    ASSERT_EQ(device->createRenderTargetView(*cube, &face, target), Result::Ok);
    EXPECT_TRUE(target->overlaps(*all));
    D3d11ViewDesc otherLevel;
    otherLevel.firstMip = 3;
    Ref<D3d11ShaderResourceView> lower;
    ASSERT_EQ(device->createShaderResourceView(*cube, &otherLevel, lower), Result::Ok);
    EXPECT_FALSE(target->overlaps(*lower));

    D3d11Texture2DDesc typeless = test::textureDesc(8, 8, DXGI_FORMAT_R24G8_TYPELESS,
                                                    kBindDepthStencil | kBindShaderResource);
    Ref<D3d11Texture2D> depthPlane;
    ASSERT_EQ(device->createTexture2D(typeless, nullptr, depthPlane), Result::Ok);
    Ref<D3d11ShaderResourceView> untyped;
    EXPECT_EQ(device->createShaderResourceView(*depthPlane, nullptr, untyped), Result::InvalidArg);
    EXPECT_EQ(lastMessage(), "createShaderResourceView: a shader resource view of the 8 × 8 R24G8_TYPELESS texture "
                             "needs a typed format, not R24G8_TYPELESS");
    D3d11ViewDesc depthRead;
    depthRead.format = DXGI_FORMAT_R24_UNORM_X8_TYPELESS;
    EXPECT_EQ(device->createShaderResourceView(*depthPlane, &depthRead, untyped), Result::Ok);

    Ref<D3d11DepthStencilView> depth;
    EXPECT_EQ(device->createDepthStencilView(*cube, nullptr, depth), Result::InvalidArg);
    EXPECT_EQ(lastMessage(),
              "createDepthStencilView: a depth-stencil view of the 128 × 128 × 6 slices R16G16B16A16_FLOAT "
              "texture needs the resource bound that way when it is made");
}

TEST_F(D3d11DeviceTest, ProgramsComeFromBlobsOfTheirOwnStage)
{
    const std::vector<uint8_t> blob = test::programBlob(ShaderStage::Pixel, "psMain",
                                                        {test::binding(BindingKind::Resource, 0, "tex")});
    Ref<D3d11Shader> made;
    ASSERT_EQ(device->createShader(ShaderStage::Pixel, blob.data(), blob.size(), made), Result::Ok);
    EXPECT_EQ(made->program().entryPoint, "psMain");
    ASSERT_EQ(made->program().bindings.size(), 1u);
    EXPECT_EQ(made->blob(), blob);

    EXPECT_EQ(device->createShader(ShaderStage::Vertex, blob.data(), blob.size(), made), Result::InvalidArg);
    EXPECT_EQ(lastMessage(), "createVertexShader: the blob holds the program \"psMain\" of another stage");
    const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(device->createShader(ShaderStage::Pixel, junk, sizeof junk, made), Result::InvalidArg);

    const std::vector<uint8_t> vs = test::programBlob(ShaderStage::Vertex, "vs");
    Ref<D3d11InputLayout> layout;
    const std::vector<D3d11InputElement> elements = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, false, 0},
        {"OFFSET", 0, DXGI_FORMAT_R32G32_FLOAT, 0, kAppendAligned, false, 0},
        {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 36, false, 0},
    };
    ASSERT_EQ(device->createInputLayout(elements, vs.data(), vs.size(), layout), Result::Ok);
    EXPECT_EQ(layout->elements()[1].offset, 12u);
    EXPECT_EQ(device->createInputLayout(elements, blob.data(), blob.size(), layout), Result::InvalidArg);
}

TEST_F(D3d11DeviceTest, ReferenceCountsAndTheTallyFollowHolders)
{
    const int64_t before = factory->tally()->live();
    Ref<D3d11Texture2D> t = texture(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, kBindShaderResource);
    EXPECT_EQ(factory->tally()->live(), before + 1);
    Ref<D3d11ShaderResourceView> view;
    ASSERT_EQ(device->createShaderResourceView(*t, nullptr, view), Result::Ok);
    EXPECT_EQ(t->refCount(), 2u); // the view holds its resource
    context->setShaderResources(ShaderStage::Pixel, 0, 1, std::array{view.get()}.data());
    EXPECT_EQ(view->refCount(), 2u);
    context->clearState();
    EXPECT_EQ(view->refCount(), 1u);
    view.reset();
    t.reset();
    EXPECT_EQ(factory->tally()->live(), before);
}

} // namespace
} // namespace qv::plat::gfx
