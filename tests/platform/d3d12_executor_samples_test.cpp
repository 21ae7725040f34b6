// Multisampled targets drawn through the Direct3D 12 device and its executor on lavapipe:
// cleared by the device, drawn with four samples a pixel, read a sample at a time by a
// program, resolved by the device, and their depth samples given back to the memory, each
// against the coverage worked out from Direct3D's standard sample positions; and an array
// of such slices drawn a slice at a time.
#include "d3d12_executor_rig.h"
#include "pixel_quads.h"

#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/glslang_compiler.h"

#include <array>
#include <memory>

namespace qv::plat::gfx::test {
namespace {

// The triangle (0, 0), (8, 0), (0, 8) of an 8 × 8 target, or the whole target, at the depth
// the constants give; a pixel program gives their colour, or the average of a multisampled
// texture's four samples.
constexpr const char* kSamples = R"(
cbuffer Draw : register(b0) {
    float4 colour;
    float depth;
};
Texture2DMS<float4> picture : register(t0);
float4 vsCorner(uint id : SV_VertexID) : SV_Position
{
    float2 px = id == 0 ? float2(0, 0) : id == 1 ? float2(8, 0) : float2(0, 8);
    return float4(px.x / 4.0 - 1.0, 1.0 - px.y / 4.0, depth, 1.0);
}
float4 vsWhole(uint id : SV_VertexID) : SV_Position
{
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv * 2.0 - 1.0, depth, 1.0);
}
float4 psColour() : SV_Target
{
    return colour;
}
float4 psAverage(float4 pos : SV_Position) : SV_Target
{
    float4 sum = 0;
    for (int s = 0; s < 4; ++s)
        sum += picture.Load(int2(pos.xy), s);
    return sum / 4.0;
}
)";

// Which of a pixel's four samples the triangle covers: Direct3D's positions lie at
// (-2, -6), (6, -2), (-6, 2) and (2, 6) sixteenths from the pixel's centre, so on the
// diagonal x + y = 7 only samples 0 and 2 fall inside.
bool covered(int x, int y, int sample)
{
    return x + y <= 6 || (x + y == 7 && (sample == 0 || sample == 2));
}

class SamplesRig : public D3d12VulkanRig {
public:
    SamplesRig()
    {
        if (!executor)
            return;
        D3D12_ROOT_PARAMETER1 constants{};
        constants.ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
        constants.Constants = {0, 0, 5};
        constants.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
        static const D3D12_DESCRIPTOR_RANGE1 range{D3D12_DESCRIPTOR_RANGE_TYPE_SRV,  1, 0, 0,
                                                   D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0};
        D3D12_ROOT_PARAMETER1 table{};
        table.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
        table.DescriptorTable = {1, &range};
        table.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
        const std::vector<uint8_t> bytes = rootBlob({constants, table});
        EXPECT_EQ(device->CreateRootSignature(0, bytes.data(), bytes.size(), IID_PPV_ARGS(&root)), S_OK);
        const D3D12_DESCRIPTOR_HEAP_DESC rtvDesc{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 2, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
        const D3D12_DESCRIPTOR_HEAP_DESC dsvDesc{D3D12_DESCRIPTOR_HEAP_TYPE_DSV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
        const D3D12_DESCRIPTOR_HEAP_DESC viewDesc{D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1,
                                                  D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
        EXPECT_EQ(device->CreateDescriptorHeap(&rtvDesc, IID_PPV_ARGS(&rtvs)), S_OK);
        EXPECT_EQ(device->CreateDescriptorHeap(&dsvDesc, IID_PPV_ARGS(&dsvs)), S_OK);
        EXPECT_EQ(device->CreateDescriptorHeap(&viewDesc, IID_PPV_ARGS(&views)), S_OK);
    }

    D3D12_CPU_DESCRIPTOR_HANDLE rtv(uint32_t n)
    {
        D3D12_CPU_DESCRIPTOR_HANDLE at = rtvs->GetCPUDescriptorHandleForHeapStart();
        at.ptr += n * device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
        return at;
    }
    // A pipeline of the programs drawing into an RGBA8 target of `samples` samples, with a
    // depth target of the format tested with LESS when one is given.
    // The pixel program is read from `pixels` when that is given.
    ComPtr<ID3D12PipelineState> pipeline(const char* vertex, const char* pixel, uint32_t samples,
                                         DXGI_FORMAT depth = DXGI_FORMAT_UNKNOWN, const char* pixels = kSamples)
    {
        std::string reason;
        GlslangCompiler compiler;
        CompiledShader vs, ps;
        EXPECT_TRUE(compiler.compile({kSamples, vertex, "vs_5_0", {}, 0}, vs, reason)) << reason;
        EXPECT_TRUE(compiler.compile({pixels, pixel, "ps_5_0", {}, 0}, ps, reason)) << reason;
        D3D12_GRAPHICS_PIPELINE_STATE_DESC desc{};
        desc.pRootSignature = root.Get();
        desc.VS = {vs.blob.data(), vs.blob.size()};
        desc.PS = {ps.blob.data(), ps.blob.size()};
        desc.BlendState.RenderTarget[0].RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
        desc.SampleMask = UINT_MAX;
        desc.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
        desc.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
        desc.RasterizerState.DepthClipEnable = TRUE;
        desc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
        desc.NumRenderTargets = 1;
        desc.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = samples;
        if (depth != DXGI_FORMAT_UNKNOWN) {
            desc.DepthStencilState.DepthEnable = TRUE;
            desc.DepthStencilState.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
            desc.DepthStencilState.DepthFunc = D3D12_COMPARISON_FUNC_LESS;
            desc.DSVFormat = depth;
        }
        ComPtr<ID3D12PipelineState> made;
        EXPECT_EQ(device->CreateGraphicsPipelineState(&desc, IID_PPV_ARGS(&made)), S_OK);
        return made;
    }
    void draw(ID3D12PipelineState* state, const std::array<float, 5>& constants)
    {
        list->SetPipelineState(state);
        list->SetGraphicsRootSignature(root.Get());
        list->SetGraphicsRoot32BitConstants(0, 5, constants.data(), 0);
        list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        const D3D12_VIEWPORT viewport{0, 0, 8, 8, 0, 1};
        list->RSSetViewports(1, &viewport);
        const D3D12_RECT whole{0, 0, 8, 8};
        list->RSSetScissorRects(1, &whole);
        list->DrawInstanced(3, 1, 0, 0);
    }
    // Draws the program over the whole target, reading the view heap's texture through table 1.
    void drawReading(ID3D12PipelineState* state)
    {
        ID3D12DescriptorHeap* heaps[] = {views.Get()};
        list->SetDescriptorHeaps(1, heaps);
        list->SetGraphicsRootSignature(root.Get());
        list->SetGraphicsRootDescriptorTable(1, views->GetGPUDescriptorHandleForHeapStart());
        draw(state, {0, 0, 0, 0, 0.5f});
    }
    // The triangle's picture: `inside` where it covers every sample, `edge` on the diagonal
    // where it covers two, `outside` past it.
    static std::vector<uint32_t> triangle(uint32_t inside, uint32_t edge, uint32_t outside)
    {
        std::vector<uint32_t> out(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                out[y * 8 + x] = x + y <= 6 ? inside : x + y == 7 ? edge : outside;
        return out;
    }
    // The RGBA8 texture's 8 × 8 texels, copied into a readback buffer when the list runs.
    ComPtr<ID3D12Resource> copyOut(ID3D12Resource* texture)
    {
        ComPtr<ID3D12Resource> out = buffer(D3D12_HEAP_TYPE_READBACK, 8 * 256);
        D3D12_TEXTURE_COPY_LOCATION to{out.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
        to.PlacedFootprint = {0, {DXGI_FORMAT_R8G8B8A8_UNORM, 8, 8, 1, 256}};
        D3D12_TEXTURE_COPY_LOCATION from{texture, D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
        list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
        return out;
    }
    std::vector<uint32_t> texels(ID3D12Resource* readback)
    {
        std::vector<uint32_t> out(64);
        const std::vector<uint8_t> bytes = read(readback, 8 * 256);
        for (int y = 0; y < 8; ++y)
            std::memcpy(out.data() + y * 8, bytes.data() + y * 256, 32);
        return out;
    }

    ComPtr<ID3D12RootSignature> root;
    ComPtr<ID3D12DescriptorHeap> rtvs, dsvs, views;
};

} // namespace

// A depth format of four-sample targets: its resource's, its view's, its texel's bytes, and
// whether it holds stencil (after the depth's four bytes).
struct DepthCase {
    const char* name;
    DXGI_FORMAT resource, view;
    uint32_t texel;
    bool stencil;
};

class D3D12ExecutorSamplesTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(D3D12ExecutorSamplesTest, FourSampleTargetsAreClearedDrawnReadBySampleAndResolved)
{
    const DepthCase& c = GetParam();
    SamplesRig rig;
    ASSERT_TRUE(rig.executor);
    const ComPtr<ID3D12Resource> colour = rig.make(
        D3D12_HEAP_TYPE_DEFAULT,
        textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 1, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, 4),
        D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    const ComPtr<ID3D12Resource> depth = rig.make(
        D3D12_HEAP_TYPE_DEFAULT, textureDesc12(8, 8, c.resource, 1, D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL, 4),
        D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE);
    const ComPtr<ID3D12Resource> averaged = rig.make(
        D3D12_HEAP_TYPE_DEFAULT,
        textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 1, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET),
        D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    const ComPtr<ID3D12Resource> resolved = rig.make(
        D3D12_HEAP_TYPE_DEFAULT, textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM), D3D12_BARRIER_LAYOUT_COMMON);
    rig.device->CreateRenderTargetView(colour.Get(), nullptr, rig.rtv(0));
    rig.device->CreateRenderTargetView(averaged.Get(), nullptr, rig.rtv(1));
    D3D12_DEPTH_STENCIL_VIEW_DESC dsv{};
    dsv.Format = c.view;
    dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DMS;
    rig.device->CreateDepthStencilView(depth.Get(), &dsv, rig.dsvs->GetCPUDescriptorHandleForHeapStart());
    D3D12_SHADER_RESOURCE_VIEW_DESC srv{};
    srv.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DMS;
    srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    rig.device->CreateShaderResourceView(colour.Get(), &srv, rig.views->GetCPUDescriptorHandleForHeapStart());

    // The device clears both targets' samples; the triangle's samples take its colour
    // and depth, and a whole-target draw behind it colours the samples it left. No draw
    // writes stencil: every sample keeps the one cleared.
    const D3D12_CPU_DESCRIPTOR_HANDLE target = rig.rtv(0);
    const D3D12_CPU_DESCRIPTOR_HANDLE depthView = rig.dsvs->GetCPUDescriptorHandleForHeapStart();
    const float black[4] = {0, 0, 0, 1};
    rig.list->ClearRenderTargetView(target, black, 0, nullptr);
    rig.list->ClearDepthStencilView(depthView, D3D12_CLEAR_FLAG_DEPTH | D3D12_CLEAR_FLAG_STENCIL, 0.75f, 0x5A, 0,
                                    nullptr);
    rig.list->OMSetRenderTargets(1, &target, FALSE, &depthView);
    const ComPtr<ID3D12PipelineState> triangle = rig.pipeline("vsCorner", "psColour", 4, c.view);
    const ComPtr<ID3D12PipelineState> whole = rig.pipeline("vsWhole", "psColour", 4, c.view);
    rig.draw(triangle.Get(), {0.8f, 0.4f, 0, 1, 0.25f});
    rig.draw(whole.Get(), {0, 0, 0.8f, 1, 0.5f});

    // A program averages each pixel's four samples, as the device's resolve does.
    const D3D12_CPU_DESCRIPTOR_HANDLE second = rig.rtv(1);
    rig.list->OMSetRenderTargets(1, &second, FALSE, nullptr);
    const ComPtr<ID3D12PipelineState> average = rig.pipeline("vsWhole", "psAverage", 1);
    rig.drawReading(average.Get());
    rig.list->ResolveSubresource(resolved.Get(), 0, colour.Get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
    const ComPtr<ID3D12Resource> averagedOut = rig.copyOut(averaged.Get());
    const ComPtr<ID3D12Resource> resolvedOut = rig.copyOut(resolved.Get());
    rig.run();

    const uint32_t inside = rgba(204, 102, 0, 255), outside = rgba(0, 0, 204, 255);
    EXPECT_EQ(rig.texels(averagedOut.Get()), SamplesRig::triangle(inside, rgba(102, 51, 102, 255), outside));
    // The device's resolve gives the same mean.
    EXPECT_EQ(rig.texels(resolvedOut.Get()), SamplesRig::triangle(inside, rgba(102, 51, 102, 255), outside));

    // The depth target's memory holds its samples one plane after another.
    const Resource& memory = rig.memoryAfterWork(depth.Get());
    ASSERT_NE(memory.readable(), nullptr);
    const SubresourceLayout l = memory.layout(0);
    const auto at = [&](int s, int y, int x) {
        return memory.readable() + l.offset + s * l.sampleBytes + y * l.rowBytes + x * c.texel;
    };
    for (int s = 0; s < 4; ++s)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                float held = 0;
                std::memcpy(&held, at(s, y, x), 4);
                EXPECT_EQ(held, covered(x, y, s) ? 0.25f : 0.5f) << "sample " << s << " at " << x << "," << y;
                if (c.stencil)
                    EXPECT_EQ(at(s, y, x)[4], 0x5A) << "sample " << s << " at " << x << "," << y;
            }
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_EQ(rig.executor->resolved(), 1u) << "the device resolves the samples where they lie";
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSamplesArrayTest, AnArrayOfFourSampleSlicesIsDrawnASliceAtATimeReadAndResolved)
{
    SamplesRig rig;
    ASSERT_TRUE(rig.executor);
    D3D12_RESOURCE_DESC1 desc = textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 1,
                                              D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, 4);
    desc.DepthOrArraySize = 2;
    const ComPtr<ID3D12Resource> layers = rig.make(D3D12_HEAP_TYPE_DEFAULT, desc, D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    const ComPtr<ID3D12Resource> read = rig.make(
        D3D12_HEAP_TYPE_DEFAULT,
        textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 1, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET),
        D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    const ComPtr<ID3D12Resource> resolved = rig.make(
        D3D12_HEAP_TYPE_DEFAULT, textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM), D3D12_BARRIER_LAYOUT_COMMON);
    ComPtr<ID3D12DescriptorHeap> targets;
    const D3D12_DESCRIPTOR_HEAP_DESC heapDesc{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 3, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&targets)), S_OK);
    const auto target = [&](uint32_t n) {
        D3D12_CPU_DESCRIPTOR_HANDLE at = targets->GetCPUDescriptorHandleForHeapStart();
        at.ptr += n * rig.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
        return at;
    };
    for (uint32_t slice = 0; slice < 2; ++slice) {
        D3D12_RENDER_TARGET_VIEW_DESC rtv{};
        rtv.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DMSARRAY;
        rtv.Texture2DMSArray = {slice, 1};
        rig.device->CreateRenderTargetView(layers.Get(), &rtv, target(slice));
    }
    rig.device->CreateRenderTargetView(read.Get(), nullptr, target(2));
    D3D12_SHADER_RESOURCE_VIEW_DESC srv{};
    srv.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DMSARRAY;
    srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    srv.Texture2DMSArray = {0, 2};
    rig.device->CreateShaderResourceView(layers.Get(), &srv, rig.views->GetCPUDescriptorHandleForHeapStart());

    // Slice 0 cleared blue; slice 1 cleared black, then the triangle drawn into it.
    const float blue[4] = {0, 0, 0.8f, 1}, black[4] = {0, 0, 0, 1};
    rig.list->ClearRenderTargetView(target(0), blue, 0, nullptr);
    rig.list->ClearRenderTargetView(target(1), black, 0, nullptr);
    const D3D12_CPU_DESCRIPTOR_HANDLE second = target(1);
    rig.list->OMSetRenderTargets(1, &second, FALSE, nullptr);
    const ComPtr<ID3D12PipelineState> triangle = rig.pipeline("vsCorner", "psColour", 4);
    rig.draw(triangle.Get(), {0.8f, 0.4f, 0, 1, 0.5f});
    // A program averages slice 1's samples, and takes half of slice 0's third sample's blue.
    const D3D12_CPU_DESCRIPTOR_HANDLE third = target(2);
    rig.list->OMSetRenderTargets(1, &third, FALSE, nullptr);
    const ComPtr<ID3D12PipelineState> mix = rig.pipeline("vsWhole", "psLayers", 1, DXGI_FORMAT_UNKNOWN, R"(
Texture2DMSArray<float4> layers : register(t0);
float4 psLayers(float4 pos : SV_Position) : SV_Target
{
    float4 sum = 0;
    for (int s = 0; s < 4; ++s)
        sum += layers.Load(int3(pos.xy, 1), s);
    return float4(sum.rg / 4.0, layers.Load(int3(pos.xy, 0), 2).b * 0.5, 1);
}
)");
    rig.drawReading(mix.Get());
    // The device resolves slice 1 (subresource 1) from what the executor gave back.
    rig.list->ResolveSubresource(resolved.Get(), 0, layers.Get(), 1, DXGI_FORMAT_R8G8B8A8_UNORM);
    const ComPtr<ID3D12Resource> readOut = rig.copyOut(read.Get());
    const ComPtr<ID3D12Resource> resolvedOut = rig.copyOut(resolved.Get());
    rig.run();

    EXPECT_EQ(rig.texels(readOut.Get()),
              SamplesRig::triangle(rgba(204, 102, 102, 255), rgba(102, 51, 102, 255), rgba(0, 0, 102, 255)));
    EXPECT_EQ(rig.texels(resolvedOut.Get()),
              SamplesRig::triangle(rgba(204, 102, 0, 255), rgba(102, 51, 0, 255), rgba(0, 0, 0, 255)));
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_EQ(rig.executor->resolved(), 1u) << "the device resolves the samples where they lie";
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

// A picture's multisampled target drawn frame after frame: each frame's clear and resolve run
// on the device, so the samples the last frame drew never come back to the host.
TEST(D3D12ExecutorSamplesFramesTest, EachFramesClearAndResolveOfAFourSampleTargetStayOnTheDevice)
{
    SamplesRig rig;
    ASSERT_TRUE(rig.executor);
    const ComPtr<ID3D12Resource> colour = rig.make(
        D3D12_HEAP_TYPE_DEFAULT,
        textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 1, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, 4),
        D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    const ComPtr<ID3D12Resource> resolved = rig.make(
        D3D12_HEAP_TYPE_DEFAULT, textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM), D3D12_BARRIER_LAYOUT_COMMON);
    rig.device->CreateRenderTargetView(colour.Get(), nullptr, rig.rtv(0));
    const D3D12_CPU_DESCRIPTOR_HANDLE target = rig.rtv(0);
    const ComPtr<ID3D12PipelineState> triangle = rig.pipeline("vsCorner", "psColour", 4);
    const float clears[2][4] = {{0, 0, 0.8f, 1}, {0.4f, 0.2f, 0, 1}};
    for (int frame = 0; frame < 2; ++frame) {
        rig.list->ClearRenderTargetView(target, clears[frame], 0, nullptr);
        rig.list->OMSetRenderTargets(1, &target, FALSE, nullptr);
        // The first frame draws the triangle; the second's clear must cover all its samples.
        if (frame == 0)
            rig.draw(triangle.Get(), {0.8f, 0.4f, 0, 1, 0.25f});
        rig.list->ResolveSubresource(resolved.Get(), 0, colour.Get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
        const ComPtr<ID3D12Resource> out = rig.copyOut(resolved.Get());
        rig.run();
        const uint32_t blue = rgba(0, 0, 204, 255), brown = rgba(102, 51, 0, 255);
        EXPECT_EQ(rig.texels(out.Get()),
                  frame == 0 ? SamplesRig::triangle(rgba(204, 102, 0, 255), rgba(102, 51, 102, 255), blue)
                             : SamplesRig::triangle(brown, brown, brown))
            << "frame " << frame;
    }
    EXPECT_EQ(rig.executor->resolved(), 2u);
    EXPECT_EQ(rig.executor->broughtBack(), 0u) << "the target's samples came back to the host";
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

INSTANTIATE_TEST_SUITE_P(DepthFormats, D3D12ExecutorSamplesTest,
                         ::testing::Values(DepthCase{"D32", DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT, 4, false},
                                           DepthCase{"D32S8", DXGI_FORMAT_R32G8X24_TYPELESS,
                                                     DXGI_FORMAT_D32_FLOAT_S8X24_UINT, 8, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace qv::plat::gfx::test
