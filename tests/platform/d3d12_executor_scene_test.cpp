// The Direct3D 11 executor's exact scenes drawn through the Direct3D 12 device and its
// executor on lavapipe: the same clears, quads, culling, indexed and indirect draws, textures
// (a target drawn among them), depth and stencil, blending, scissor, copies and the executor
// leaving give the same pixels; and an indirect execution draws the count its count buffer
// holds; and draws to a depth target alone write their exact depths; and a pipeline made
// from a stream draws with its states; and geometry, hull and domain programs draw; and a
// draw into one slice of a volume; and a target drawn, moved to shader reads by the list's
// barrier (or by the executor, for a list without one) and sampled; and a depth target moved
// to depth reads and tested there; and a texture only the device reaches keeps no host copy
// of its texels until the host copies into it; and what no draw reached of an array never
// written reads zeros and takes no resident memory.
#include "d3d12_executor_rig.h"
#include "driver_compiles.h"
#include "pixel_quads.h"
#include "vulkan_commands.h"

#include "platform/gfx/d3d12_pipeline_stream.h"
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/glslang_compiler.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace qv::plat::gfx::test {
namespace {

// Quads in pixel coordinates of an 8 × 8 target, in a colour from root constants or read
// from a texture with point sampling.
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
// Each column looks along one of the six axes, +x, -x, +y, -y, +z, -z and again: the upper
// half into a cube, the lower half into the second cube of a cube array, at the level the
// colour's red gives.
TextureCube faces : register(t1);
TextureCubeArray cubes : register(t2);
float4 psCube(Pixel p) : SV_Target
{
    const float3 axes[6] = {float3(1, 0, 0), float3(-1, 0, 0), float3(0, 1, 0),
                            float3(0, -1, 0), float3(0, 0, 1), float3(0, 0, -1)};
    const float3 d = axes[uint(p.pos.x) % 6];
    return p.pos.y < 4 ? faces.SampleLevel(pointClamp, d, colour.x)
                       : cubes.SampleLevel(pointClamp, float4(d, 1), colour.x);
}
)";

// Direct3D 12 keeps blending off unless told, and writes every channel.
D3D12_RENDER_TARGET_BLEND_DESC targetBlend(bool enable, D3D12_BLEND source, D3D12_BLEND destination)
{
    D3D12_RENDER_TARGET_BLEND_DESC t = kOpaqueTargetBlend;
    t.BlendEnable = enable;
    t.SrcBlend = source;
    t.DestBlend = destination;
    return t;
}

class SceneRig : public D3d12VulkanRig {
public:
    // The picture's program reads a texture and a sampler through tables 1 and 2.
    // With a depth format, a depth target of it is drawn with, tested with LESS.
    explicit SceneRig(const D3D12_BLEND_DESC* blend = nullptr, bool picture = false,
                      DXGI_FORMAT depth = DXGI_FORMAT_UNKNOWN)
    {
        if (!executor)
            return;
        D3D12_ROOT_PARAMETER1 colour{};
        colour.ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
        colour.Constants = {0, 0, 4};
        colour.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
        static const D3D12_DESCRIPTOR_RANGE1 ranges[2] = {
            {D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 3, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0},
            {D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_NONE, 0},
        };
        std::vector<D3D12_ROOT_PARAMETER1> parameters = {colour, {}, {}};
        for (int i = 0; i < 2; ++i) {
            parameters[1 + i].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
            parameters[1 + i].DescriptorTable = {1, &ranges[i]};
            parameters[1 + i].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
        }
        const std::vector<uint8_t> bytes = rootBlob(parameters);
        EXPECT_EQ(device->CreateRootSignature(0, bytes.data(), bytes.size(), IID_PPV_ARGS(&root)), S_OK);

        pipeline = makePipeline(picture, blend, depth);
        if (depth != DXGI_FORMAT_UNKNOWN) {
            const D3D12_DESCRIPTOR_HEAP_DESC dsvDesc{D3D12_DESCRIPTOR_HEAP_TYPE_DSV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE,
                                                     0};
            EXPECT_EQ(device->CreateDescriptorHeap(&dsvDesc, IID_PPV_ARGS(&depthViews)), S_OK);
            depthTarget = make(D3D12_HEAP_TYPE_DEFAULT,
                               textureDesc12(8, 8, depth, 1, D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL),
                               D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE);
            device->CreateDepthStencilView(depthTarget.Get(), nullptr,
                                           depthViews->GetCPUDescriptorHandleForHeapStart());
        }

        const D3D12_DESCRIPTOR_HEAP_DESC heapDesc{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE,
                                                  0};
        EXPECT_EQ(device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&targets)), S_OK);
        target = make(D3D12_HEAP_TYPE_DEFAULT,
                      textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 1, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET),
                      D3D12_BARRIER_LAYOUT_RENDER_TARGET);
        device->CreateRenderTargetView(target.Get(), nullptr, view());
        vertices = buffer(D3D12_HEAP_TYPE_UPLOAD, 64 * sizeof(Corner));
        readback = buffer(D3D12_HEAP_TYPE_READBACK, 8 * 256);
        bindState();
    }

    // A pipeline over the root signature: the picture's program or the colour's, blended as
    // given, tested against a depth target of the format with LESS, or as `tests` says.
    // Without a colour target it draws depth alone, its pixel program run only if `shaded`.
    // With `twoColours` the pixel program is kTwoColours'.
    ComPtr<ID3D12PipelineState> makePipeline(bool picture, const D3D12_BLEND_DESC* blend = nullptr,
                                             DXGI_FORMAT depth = DXGI_FORMAT_UNKNOWN,
                                             const D3D12_DEPTH_STENCIL_DESC* tests = nullptr, bool colourTarget = true,
                                             bool shaded = true, bool twoColours = false,
                                             const char* pixelEntry = nullptr)
    {
        std::string reason;
        GlslangCompiler compiler;
        CompiledShader vs, ps;
        EXPECT_TRUE(compiler.compile({kScene, "vsPixels", "vs_5_0", {}, 0}, vs, reason)) << reason;
        const char* const entry = twoColours   ? "psTwoColours"
                                  : pixelEntry ? pixelEntry
                                  : picture    ? "psPicture"
                                               : "psColour";
        EXPECT_TRUE(compiler.compile({twoColours ? kTwoColours : kScene, entry, "ps_5_0", {}, 0}, ps, reason))
            << reason;
        const D3D12_INPUT_ELEMENT_DESC elements[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D12_APPEND_ALIGNED_ELEMENT,
             D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        };
        D3D12_GRAPHICS_PIPELINE_STATE_DESC desc{};
        desc.pRootSignature = root.Get();
        desc.VS = {vs.blob.data(), vs.blob.size()};
        desc.PS = {ps.blob.data(), ps.blob.size()};
        for (D3D12_RENDER_TARGET_BLEND_DESC& t : desc.BlendState.RenderTarget)
            t = kOpaqueTargetBlend;
        if (blend)
            desc.BlendState = *blend;
        desc.SampleMask = UINT_MAX;
        desc.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
        desc.RasterizerState.CullMode = D3D12_CULL_MODE_BACK;
        desc.RasterizerState.DepthClipEnable = TRUE;
        desc.InputLayout = {elements, 2};
        desc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
        desc.NumRenderTargets = colourTarget ? 1 : 0;
        desc.RTVFormats[0] = colourTarget ? DXGI_FORMAT_R8G8B8A8_UNORM : DXGI_FORMAT_UNKNOWN;
        if (!shaded)
            desc.PS = {};
        desc.SampleDesc.Count = 1;
        if (depth != DXGI_FORMAT_UNKNOWN) {
            desc.DepthStencilState.DepthEnable = TRUE;
            desc.DepthStencilState.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
            desc.DepthStencilState.DepthFunc = D3D12_COMPARISON_FUNC_LESS;
            desc.DSVFormat = depth;
        }
        if (tests)
            desc.DepthStencilState = *tests;
        ComPtr<ID3D12PipelineState> made;
        EXPECT_EQ(device->CreateGraphicsPipelineState(&desc, IID_PPV_ARGS(&made)), S_OK);
        return made;
    }

    D3D12_CPU_DESCRIPTOR_HANDLE view() { return targets->GetCPUDescriptorHandleForHeapStart(); }
    // Another target of the rig's target's shape and layout, cleared to black in the list;
    // the handle of its view.
    D3D12_CPU_DESCRIPTOR_HANDLE clearedTarget(ComPtr<ID3D12Resource>& made)
    {
        made = make(D3D12_HEAP_TYPE_DEFAULT,
                    textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 1, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET),
                    D3D12_BARRIER_LAYOUT_RENDER_TARGET);
        const D3D12_DESCRIPTOR_HEAP_DESC heapDesc{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE,
                                                  0};
        ComPtr<ID3D12DescriptorHeap> views;
        EXPECT_EQ(device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&views)), S_OK);
        keptHeaps.push_back(views);
        const D3D12_CPU_DESCRIPTOR_HANDLE handle = views->GetCPUDescriptorHandleForHeapStart();
        device->CreateRenderTargetView(made.Get(), nullptr, handle);
        const float black[4] = {0, 0, 0, 1};
        list->ClearRenderTargetView(handle, black, 0, nullptr);
        return handle;
    }
    // What a list sets before it draws.
    void bindState()
    {
        list->SetPipelineState(pipeline.Get());
        list->SetGraphicsRootSignature(root.Get());
        list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        const D3D12_VIEWPORT viewport{0, 0, 8, 8, 0, 1};
        list->RSSetViewports(1, &viewport);
        const D3D12_RECT whole{0, 0, 8, 8};
        list->RSSetScissorRects(1, &whole);
        const D3D12_CPU_DESCRIPTOR_HANDLE rtv = view();
        D3D12_CPU_DESCRIPTOR_HANDLE dsv{};
        if (depthViews)
            dsv = depthViews->GetCPUDescriptorHandleForHeapStart();
        list->OMSetRenderTargets(1, &rtv, FALSE, depthViews ? &dsv : nullptr);
    }
    void clear(const std::array<float, 4>& colour) { list->ClearRenderTargetView(view(), colour.data(), 0, nullptr); }
    // An 8 × 8 texture of the format whose rows of blocks reach it through the device's copy
    // from an upload buffer, in the list before the work that reads it.
    ComPtr<ID3D12Resource> uploaded(DXGI_FORMAT format, const std::vector<std::vector<uint8_t>>& rows)
    {
        const ComPtr<ID3D12Resource> upload = buffer(D3D12_HEAP_TYPE_UPLOAD, 8 * 256);
        for (size_t y = 0; y < rows.size(); ++y)
            write(upload.Get(), rows[y].data(), rows[y].size(), y * 256);
        ComPtr<ID3D12Resource> out = make(D3D12_HEAP_TYPE_DEFAULT, textureDesc12(8, 8, format),
                                          D3D12_BARRIER_LAYOUT_COPY_DEST);
        D3D12_TEXTURE_COPY_LOCATION to{out.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
        D3D12_TEXTURE_COPY_LOCATION from{upload.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
        from.PlacedFootprint = {0, {format, 8, 8, 1, 256}};
        list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
        kept.push_back(upload);
        return out;
    }
    // Gives the picture's program the texture, point-sampled, through its two tables.
    // The view goes to the table's `slot`-th descriptor (t0, t1 or t2).
    void bindPicture(ID3D12Resource* texture, const D3D12_SHADER_RESOURCE_VIEW_DESC* view = nullptr, uint32_t slot = 0)
    {
        if (!views) {
            const D3D12_DESCRIPTOR_HEAP_DESC viewDesc{D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 4,
                                                      D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
            const D3D12_DESCRIPTOR_HEAP_DESC samplerDesc{D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, 4,
                                                         D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
            ASSERT_EQ(device->CreateDescriptorHeap(&viewDesc, IID_PPV_ARGS(&views)), S_OK);
            ASSERT_EQ(device->CreateDescriptorHeap(&samplerDesc, IID_PPV_ARGS(&samplers)), S_OK);
            D3D12_SAMPLER_DESC point{};
            point.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
            point.AddressU = point.AddressV = point.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
            point.MaxLOD = D3D12_FLOAT32_MAX;
            device->CreateSampler(&point, samplers->GetCPUDescriptorHandleForHeapStart());
        }
        D3D12_CPU_DESCRIPTOR_HANDLE at = views->GetCPUDescriptorHandleForHeapStart();
        at.ptr += size_t(slot) * device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        device->CreateShaderResourceView(texture, view, at);
        ID3D12DescriptorHeap* heaps[] = {views.Get(), samplers.Get()};
        list->SetDescriptorHeaps(2, heaps);
        list->SetGraphicsRootDescriptorTable(1, views->GetGPUDescriptorHandleForHeapStart());
        list->SetGraphicsRootDescriptorTable(2, samplers->GetGPUDescriptorHandleForHeapStart());
    }
    // The corners go to the next place of the vertex buffer, read when the list executes.
    void drawQuad(const std::array<Corner, 6>& corners, const std::array<float, 4>& colour)
    {
        write(vertices.Get(), corners.data(), sizeof corners, used * sizeof(Corner));
        const D3D12_VERTEX_BUFFER_VIEW view{vertices->GetGPUVirtualAddress() + used * sizeof(Corner),
                                            UINT(sizeof corners), sizeof(Corner)};
        used += 6;
        list->IASetVertexBuffers(0, 1, &view);
        list->SetGraphicsRoot32BitConstants(0, 4, colour.data(), 0);
        list->DrawInstanced(6, 1, 0, 0);
    }
    // Runs the list, the target copied into the readback buffer at its end.
    std::vector<uint32_t> pixels()
    {
        D3D12_TEXTURE_COPY_LOCATION to{readback.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
        to.PlacedFootprint = {0, {DXGI_FORMAT_R8G8B8A8_UNORM, 8, 8, 1, 256}};
        D3D12_TEXTURE_COPY_LOCATION from{target.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
        from.SubresourceIndex = 0;
        list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
        run();
        bindState();
        used = 0;
        std::vector<uint32_t> out(64);
        const std::vector<uint8_t> bytes = read(readback.Get(), 8 * 256);
        for (int y = 0; y < 8; ++y)
            std::memcpy(out.data() + y * 8, bytes.data() + y * 256, 32);
        return out;
    }

    ComPtr<ID3D12RootSignature> root;
    ComPtr<ID3D12PipelineState> pipeline;
    ComPtr<ID3D12DescriptorHeap> targets, depthViews, views, samplers;
    std::vector<ComPtr<ID3D12Resource>> kept; // upload buffers, until the rig goes
    std::vector<ComPtr<ID3D12DescriptorHeap>> keptHeaps;
    ComPtr<ID3D12Resource> target, vertices, readback, depthTarget;
    uint32_t used = 0;
};

// A barrier taking every subresource of the texture from one layout to the next, after all
// the work before it.
void textureBarrierOf(SceneRig& rig, ID3D12Resource* texture, D3D12_BARRIER_LAYOUT before, D3D12_BARRIER_LAYOUT after)
{
    D3D12_TEXTURE_BARRIER b{};
    b.SyncBefore = b.SyncAfter = D3D12_BARRIER_SYNC_ALL;
    b.AccessBefore = b.AccessAfter = D3D12_BARRIER_ACCESS_COMMON;
    b.LayoutBefore = before;
    b.LayoutAfter = after;
    b.pResource = texture;
    b.Subresources.IndexOrFirstMipLevel = 0xFFFFFFFFu;
    D3D12_BARRIER_GROUP group{};
    group.Type = D3D12_BARRIER_TYPE_TEXTURE;
    group.NumBarriers = 1;
    group.pTextureBarriers = &b;
    rig.list->Barrier(1, &group);
}

// The 8 × 8 pixels of an RGBA8 texture's first level as its memory holds them.
std::vector<uint32_t> pixelsOf(const Resource& memory)
{
    std::vector<uint32_t> out(64);
    const SubresourceLayout level = memory.layout(0);
    for (uint32_t y = 0; y < 8 && memory.readable(); ++y)
        std::memcpy(out.data() + y * 8, memory.readable() + level.offset + y * level.rowBytes, 32);
    return out;
}

// A view of the format over a resource of the typeless one.
D3D12_SHADER_RESOURCE_VIEW_DESC textureView(DXGI_FORMAT format)
{
    D3D12_SHADER_RESOURCE_VIEW_DESC desc{};
    desc.Format = format;
    desc.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    desc.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    desc.Texture2D.MipLevels = 1;
    return desc;
}

} // namespace

TEST(D3D12ExecutorSceneTest, ClearsAndQuadsOnPixelEdgesCoverExactlyTheirPixels)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    rig.clear({0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(rig.pixels(), std::vector<uint32_t>(64, rgba(64, 128, 191, 255)));
    struct Case {
        float left, top, right, bottom;
    };
    const Case cases[] = {{2, 1, 6, 5}, {0, 0, 8, 8}, {7, 0, 8, 1}, {3, 3, 4, 7}};
    for (const Case& c : cases) {
        rig.clear({0, 0, 0, 1});
        rig.drawQuad(quad(c.left, c.top, c.right, c.bottom, 0.5f), {0, 1, 0, 1});
        EXPECT_EQ(rig.pixels(), picture(rgba(0, 0, 0, 255), rgba(0, 255, 0, 255), int(c.left), int(c.top), int(c.right),
                                        int(c.bottom)))
            << c.left << "," << c.top << " to " << c.right << "," << c.bottom;
    }
    // Several draws in one list, each with its own bytes and colour, in order.
    rig.clear({0, 0, 0, 1});
    rig.drawQuad(quad(0, 0, 4, 4, 0.5f), {1, 0, 0, 1});
    rig.drawQuad(quad(4, 4, 8, 8, 0.5f), {0, 0, 1, 1});
    rig.drawQuad(quad(2, 2, 6, 6, 0.5f), {1, 1, 1, 1});
    std::vector<uint32_t> expected = picture(rgba(0, 0, 0, 255), rgba(255, 0, 0, 255), 0, 0, 4, 4);
    paint(expected, rgba(0, 0, 255, 255), 4, 4, 8, 8);
    paint(expected, rgba(255, 255, 255, 255), 2, 2, 6, 6);
    EXPECT_EQ(rig.pixels(), expected);
    EXPECT_EQ(rig.executor->skipped(), 0u);
    // The pixel program's colour block fits the push constants.
    EXPECT_GT(rig.executor->pushedBlocks(), 0u);
    EXPECT_EQ(rig.executor->ringBlocks(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, ClearsWholeAndInsideRectanglesReadBackExactly)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    rig.clear({0.25f, 0.5f, 0.75f, 1.0f});
    // The second rectangle reaches past the target: it is cut at its edge.
    const D3D12_RECT rects[] = {{1, 2, 3, 4}, {6, 6, 20, 20}};
    const float red[4] = {1, 0, 0, 1};
    rig.list->ClearRenderTargetView(rig.view(), red, 2, rects);
    std::vector<uint32_t> expected(64, rgba(64, 128, 191, 255));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x >= 1 && x < 3 && y >= 2 && y < 4) || (x >= 6 && y >= 6))
                expected[y * 8 + x] = rgba(255, 0, 0, 255);
    EXPECT_EQ(rig.pixels(), expected);
    // A clear after a draw in the same list covers what the draw made; the device clears it
    // and copies it out, into the read-back buffer's own pages: nothing comes back.
    const uint64_t broughtBefore = rig.executor->broughtBack();
    rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 1, 0, 1});
    rig.list->ClearRenderTargetView(rig.view(), red, 1, rects);
    expected.assign(64, rgba(0, 255, 0, 255));
    for (int y = 2; y < 4; ++y)
        for (int x = 1; x < 3; ++x)
            expected[y * 8 + x] = rgba(255, 0, 0, 255);
    EXPECT_EQ(rig.pixels(), expected);
    EXPECT_EQ(rig.executor->broughtBack(), broughtBefore);
    // A whole clear after a draw leaves the target to the device too.
    rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 1, 0, 1});
    rig.clear({0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(rig.pixels(), std::vector<uint32_t>(64, rgba(64, 128, 191, 255)));
    EXPECT_EQ(rig.executor->broughtBack(), broughtBefore);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, APipelineMadeFromAStreamDrawsWithTheStreamsDefaultsAndStates)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    std::string reason;
    GlslangCompiler compiler;
    CompiledShader vs, ps;
    ASSERT_TRUE(compiler.compile({kScene, "vsPixels", "vs_5_0", {}, 0}, vs, reason)) << reason;
    ASSERT_TRUE(compiler.compile({kScene, "psColour", "ps_5_0", {}, 0}, ps, reason)) << reason;
    const D3D12_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D12_APPEND_ALIGNED_ELEMENT,
         D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    };
    // No blend, rasteriser or depth subobject: the defaults blend nothing and cull back faces.
    struct Stream {
        Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_ROOT_SIGNATURE, ID3D12RootSignature*> root;
        Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_VS, D3D12_SHADER_BYTECODE> vs;
        Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_PS, D3D12_SHADER_BYTECODE> ps;
        Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_INPUT_LAYOUT, D3D12_INPUT_LAYOUT_DESC> layout;
        Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_PRIMITIVE_TOPOLOGY, D3D12_PRIMITIVE_TOPOLOGY_TYPE> topology;
        Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_RENDER_TARGET_FORMATS, D3D12_RT_FORMAT_ARRAY> targets;
    } stream{{D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_ROOT_SIGNATURE, rig.root.Get()},
             {D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_VS, {vs.blob.data(), vs.blob.size()}},
             {D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_PS, {ps.blob.data(), ps.blob.size()}},
             {D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_INPUT_LAYOUT, {elements, 2}},
             {D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_PRIMITIVE_TOPOLOGY, D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE},
             {D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_RENDER_TARGET_FORMATS, {{DXGI_FORMAT_R8G8B8A8_UNORM}, 1}}};
    const D3D12_PIPELINE_STATE_STREAM_DESC desc{sizeof stream, &stream};
    ASSERT_EQ(rig.device->CreatePipelineState(&desc, IID_PPV_ARGS(&rig.pipeline)), S_OK);
    rig.bindState();
    rig.clear({0, 0, 0, 1});
    std::array<Corner, 6> back = quad(4, 0, 8, 8, 0.5f);
    std::swap(back[1], back[2]);
    std::swap(back[4], back[5]);
    rig.drawQuad(quad(0, 0, 4, 8, 0.5f), {1, 1, 1, 1});
    rig.drawQuad(back, {1, 1, 1, 1});
    EXPECT_EQ(rig.pixels(), picture(rgba(0, 0, 0, 255), rgba(255, 255, 255, 255), 0, 0, 4, 8));
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, GeometryAndTessellationProgramsDrawWhatTheyMakeOfPointsAndPatches)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    GlslangCompiler compiler;
    const auto program = [&](const char* entry, const char* profile) {
        CompiledShader out;
        std::string reason;
        EXPECT_TRUE(compiler.compile({kStages, entry, profile, {}, 0}, out, reason)) << reason;
        return out;
    };
    const CompiledShader vs = program("vsCorner", "vs_5_0"), ps = program("psColour", "ps_5_0");
    const CompiledShader gs = program("gsTriangle", "gs_5_0"), hs = program("hsCorners", "hs_5_0"),
                         ds = program("dsSquares", "ds_5_0");
    const D3D12_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D12_APPEND_ALIGNED_ELEMENT,
         D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    };
    const auto pipeline = [&](const CompiledShader* geometry, bool patches) {
        D3D12_GRAPHICS_PIPELINE_STATE_DESC desc{};
        desc.pRootSignature = rig.root.Get();
        desc.VS = {vs.blob.data(), vs.blob.size()};
        desc.PS = {ps.blob.data(), ps.blob.size()};
        if (geometry)
            desc.GS = {geometry->blob.data(), geometry->blob.size()};
        if (patches) {
            desc.HS = {hs.blob.data(), hs.blob.size()};
            desc.DS = {ds.blob.data(), ds.blob.size()};
        }
        for (D3D12_RENDER_TARGET_BLEND_DESC& t : desc.BlendState.RenderTarget)
            t = kOpaqueTargetBlend;
        desc.SampleMask = UINT_MAX;
        desc.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
        desc.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
        desc.RasterizerState.DepthClipEnable = TRUE;
        desc.InputLayout = {elements, 2};
        desc.PrimitiveTopologyType = patches ? D3D12_PRIMITIVE_TOPOLOGY_TYPE_PATCH
                                             : D3D12_PRIMITIVE_TOPOLOGY_TYPE_POINT;
        desc.NumRenderTargets = 1;
        desc.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        ComPtr<ID3D12PipelineState> made;
        EXPECT_EQ(rig.device->CreateGraphicsPipelineState(&desc, IID_PPV_ARGS(&made)), S_OK);
        return made;
    };
    const auto draw = [&](const auto& corners, D3D_PRIMITIVE_TOPOLOGY topology) {
        rig.clear({0, 0, 0, 1});
        rig.write(rig.vertices.Get(), corners.data(), sizeof corners, 0);
        const D3D12_VERTEX_BUFFER_VIEW view{rig.vertices->GetGPUVirtualAddress(), UINT(sizeof corners), sizeof(Corner)};
        rig.list->IASetVertexBuffers(0, 1, &view);
        rig.list->IASetPrimitiveTopology(topology);
        rig.list->DrawInstanced(UINT(corners.size()), 1, 0, 0);
        return rig.pixels();
    };

    const ComPtr<ID3D12PipelineState> triangles = pipeline(&gs, false);
    rig.list->SetPipelineState(triangles.Get());
    EXPECT_EQ(draw(stagePoints(), D3D_PRIMITIVE_TOPOLOGY_POINTLIST), stagePointsPicture());
    const ComPtr<ID3D12PipelineState> patch = pipeline(nullptr, true);
    rig.list->SetPipelineState(patch.Get());
    std::string wrong;
    EXPECT_TRUE(isPatchPicture(draw(stagePatch(), D3D_PRIMITIVE_TOPOLOGY_4_CONTROL_POINT_PATCHLIST), wrong)) << wrong;
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, ADrawIntoASliceOfAVolumeColoursThatSliceAlone)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    const ComPtr<ID3D12Resource> volume = rig.make(
        D3D12_HEAP_TYPE_DEFAULT,
        volumeDesc12(8, 8, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET),
        D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    D3D12_RENDER_TARGET_VIEW_DESC rtv{};
    rtv.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE3D;
    rtv.Texture3D = {0, 2, 1};
    rig.device->CreateRenderTargetView(volume.Get(), &rtv, rig.view());
    rig.bindState(); // a list takes its targets' views when they are set
    rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {1, 0, 0, 1});
    rig.drawQuad(quad(2, 1, 6, 5, 0.5f), {0, 1, 0, 1});
    const ComPtr<ID3D12Resource> back = rig.buffer(D3D12_HEAP_TYPE_READBACK, 4 * 8 * 256);
    D3D12_TEXTURE_COPY_LOCATION to{back.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
    to.PlacedFootprint = {0, {DXGI_FORMAT_R8G8B8A8_UNORM, 8, 8, 4, 256}};
    D3D12_TEXTURE_COPY_LOCATION from{volume.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    rig.list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    rig.run();
    const std::vector<uint8_t> bytes = rig.read(back.Get(), 4 * 8 * 256);
    for (uint32_t z = 0; z < 4; ++z) {
        std::vector<uint32_t> slice(64);
        for (int y = 0; y < 8; ++y)
            std::memcpy(slice.data() + y * 8, bytes.data() + (z * 8 + y) * 256, 32);
        EXPECT_EQ(slice, z == 2 ? picture(rgba(255, 0, 0, 255), rgba(0, 255, 0, 255), 2, 1, 6, 5)
                                : std::vector<uint32_t>(64, 0))
            << "slice " << z;
    }
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, BackFacesAreCulledAsDirect3DWindsThem)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    rig.clear({0, 0, 0, 1});
    // Clockwise on the picture: a front face, drawn; the same corners the other way round
    // are culled.
    const std::array<Corner, 6> front = quad(0, 0, 4, 8, 0.5f);
    std::array<Corner, 6> back = quad(4, 0, 8, 8, 0.5f);
    std::swap(back[1], back[2]);
    std::swap(back[4], back[5]);
    rig.drawQuad(front, {1, 1, 1, 1});
    rig.drawQuad(back, {1, 1, 1, 1});
    EXPECT_EQ(rig.pixels(), picture(rgba(0, 0, 0, 255), rgba(255, 255, 255, 255), 0, 0, 4, 8));
}

TEST(D3D12ExecutorSceneTest, IndexedAndIndirectDrawsReadTheirIndicesAndArguments)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    // Four corners of the left half and four of the right, drawn through sixteen-bit indices;
    // the right half's draw takes its numbers from an argument buffer.
    const std::array<Corner, 8> corners = {Corner{0, 0, 0.5f, 0, 0}, Corner{4, 0, 0.5f, 0, 0}, Corner{0, 8, 0.5f, 0, 0},
                                           Corner{4, 8, 0.5f, 0, 0}, Corner{4, 0, 0.5f, 0, 0}, Corner{8, 0, 0.5f, 0, 0},
                                           Corner{4, 8, 0.5f, 0, 0}, Corner{8, 8, 0.5f, 0, 0}};
    rig.write(rig.vertices.Get(), corners.data(), sizeof corners);
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    const ComPtr<ID3D12Resource> index = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 256);
    rig.write(index.Get(), indices, sizeof indices);
    // Index count, instances, first index, base vertex, first instance.
    const int32_t arguments[5] = {6, 1, 0, 4, 0};
    const ComPtr<ID3D12Resource> argumentBuffer = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, sizeof arguments);
    rig.write(argumentBuffer.Get(), arguments, sizeof arguments);
    D3D12_INDIRECT_ARGUMENT_DESC argument{};
    argument.Type = D3D12_INDIRECT_ARGUMENT_TYPE_DRAW_INDEXED;
    const D3D12_COMMAND_SIGNATURE_DESC signatureDesc{20, 1, &argument, 0};
    ComPtr<ID3D12CommandSignature> signature;
    ASSERT_EQ(rig.device->CreateCommandSignature(&signatureDesc, nullptr, IID_PPV_ARGS(&signature)), S_OK);

    const D3D12_VERTEX_BUFFER_VIEW vertexView{rig.vertices->GetGPUVirtualAddress(), UINT(sizeof corners),
                                              sizeof(Corner)};
    const D3D12_INDEX_BUFFER_VIEW indexView{index->GetGPUVirtualAddress(), UINT(sizeof indices), DXGI_FORMAT_R16_UINT};
    rig.clear({0, 0, 0, 1});
    rig.list->IASetVertexBuffers(0, 1, &vertexView);
    rig.list->IASetIndexBuffer(&indexView);
    const float green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    rig.list->SetGraphicsRoot32BitConstants(0, 4, green, 0);
    rig.list->DrawIndexedInstanced(6, 1, 0, 0, 0);
    rig.list->SetGraphicsRoot32BitConstants(0, 4, blue, 0);
    rig.list->ExecuteIndirect(signature.Get(), 1, argumentBuffer.Get(), 0, nullptr, 0);
    EXPECT_EQ(rig.pixels(), picture(rgba(0, 0, 255, 255), rgba(0, 255, 0, 255), 0, 0, 4, 8));
    EXPECT_EQ(rig.executor->executed(), 2u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

// 8 × 8 texels, each its own colour, and their rows of bytes.
std::vector<uint32_t> rampTexels()
{
    std::vector<uint32_t> texels(64);
    for (uint32_t i = 0; i < 64; ++i)
        texels[i] = rgba(uint8_t(i * 4), uint8_t(255 - i * 3), uint8_t(i * 7), 255);
    return texels;
}

std::vector<std::vector<uint8_t>> rowsOf(const std::vector<uint32_t>& texels)
{
    std::vector<std::vector<uint8_t>> rows(8);
    for (int y = 0; y < 8; ++y)
        rows[y].assign(reinterpret_cast<const uint8_t*>(texels.data() + y * 8),
                       reinterpret_cast<const uint8_t*>(texels.data() + y * 8 + 8));
    return rows;
}

TEST(D3D12ExecutorSceneTest, TexturedQuadWithPointSamplingCopiesEachTexel)
{
    SceneRig rig(nullptr, true);
    ASSERT_TRUE(rig.executor);
    // The texels reach their texture through the device's copy from an upload buffer.
    const std::vector<uint32_t> texels = rampTexels();
    const std::vector<std::vector<uint8_t>> rows = rowsOf(texels);
    const ComPtr<ID3D12Resource> source = rig.uploaded(DXGI_FORMAT_R8G8B8A8_UNORM, rows);

    rig.bindPicture(source.Get());
    rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 0, 0, 0});
    EXPECT_EQ(rig.pixels(), texels);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, ATextureTheDeviceHoldsKeepsNoHostCopyWhileACopyPatchesItOnTheDevice)
{
    SceneRig rig(nullptr, true);
    ASSERT_TRUE(rig.executor);
    const std::vector<uint32_t> texels = rampTexels();
    const std::vector<std::vector<uint8_t>> rows = rowsOf(texels);
    const ComPtr<ID3D12Resource> texture = rig.uploaded(DXGI_FORMAT_R8G8B8A8_UNORM, rows);
    const Resource& memory = asResource(texture.Get())->memory();
    // A 2 × 2 patch goes over texels (3, 4) to (4, 5) by a copy into part of the texture, on
    // the device: nothing comes back to the host for it.
    const uint32_t patch = rgba(9, 8, 7, 255);
    const ComPtr<ID3D12Resource> patchUpload = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 2 * 256);
    for (uint32_t y = 0; y < 2; ++y)
        rig.write(patchUpload.Get(), std::array<uint32_t, 2>{patch, patch}.data(), 8, y * 256);
    std::vector<uint32_t> patched = texels;
    for (uint32_t y = 4; y < 6; ++y)
        patched[y * 8 + 3] = patched[y * 8 + 4] = patch;
    struct Step {
        const char* what;
        bool patches;
        const std::vector<uint32_t>& expected;
        bool hostCopy;
    };
    const Step steps[] = {
        {"uploaded and drawn: the image alone holds the texels", false, texels, false},
        {"drawn again", false, texels, false},
        {"a patch copied in", true, patched, false},
        {"drawn again after the patch", false, patched, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.patches) {
            D3D12_TEXTURE_COPY_LOCATION to{texture.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
            D3D12_TEXTURE_COPY_LOCATION from{patchUpload.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
            from.PlacedFootprint = {0, {DXGI_FORMAT_R8G8B8A8_UNORM, 2, 2, 1, 256}};
            rig.list->CopyTextureRegion(&to, 3, 4, 0, &from, nullptr);
        }
        rig.bindPicture(texture.Get());
        rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 0, 0, 0});
        EXPECT_EQ(rig.pixels(), s.expected);
        EXPECT_EQ(memory.backed(), s.hostCopy);
        EXPECT_EQ(rig.executor->broughtBack(), 0u) << "each picture lands in its read-back buffer's pages";
    }
    EXPECT_EQ(rig.executor->copied(), 6u) << "the upload, the patch and the four pictures copied out";
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, CubeAndCubeArrayViewsReadTheFaceOfEachDirectionAtEachLevelAndNullCubesReadZero)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    const ComPtr<ID3D12PipelineState> cube = rig.makePipeline(true, nullptr, DXGI_FORMAT_UNKNOWN, nullptr, true, true,
                                                              false, "psCube");
    // Twelve 2 × 2 faces of two levels, each face and level of its own colour, copied in
    // level by level.
    D3D12_RESOURCE_DESC1 desc = textureDesc12(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, 2);
    desc.DepthOrArraySize = 12;
    const ComPtr<ID3D12Resource> faces = rig.make(D3D12_HEAP_TYPE_DEFAULT, desc, D3D12_BARRIER_LAYOUT_COPY_DEST);
    const ComPtr<ID3D12Resource> upload = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 24 * 512);
    std::array<std::array<uint32_t, 12>, 2> colours{};
    for (uint32_t level = 0; level < 2; ++level)
        for (uint32_t face = 0; face < 12; ++face) {
            const uint32_t c = rgba(uint8_t(20 * face + 10), uint8_t(250 - 20 * face), uint8_t(face & 1 ? 200 : 40),
                                    uint8_t(255 - 100 * level));
            colours[level][face] = c;
            const uint32_t at = (face * 2 + level) * 512;
            const uint32_t row[2] = {c, c};
            rig.write(upload.Get(), row, 8, at);
            rig.write(upload.Get(), row, 8, at + 256);
            D3D12_TEXTURE_COPY_LOCATION to{faces.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
            to.SubresourceIndex = face * 2 + level;
            D3D12_TEXTURE_COPY_LOCATION from{upload.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
            from.PlacedFootprint = {at, {DXGI_FORMAT_R8G8B8A8_UNORM, 2u >> level, 2u >> level, 1, 256}};
            rig.list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
        }
    D3D12_SHADER_RESOURCE_VIEW_DESC one{};
    one.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    one.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBE;
    one.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    one.TextureCube.MipLevels = UINT_MAX;
    D3D12_SHADER_RESOURCE_VIEW_DESC two = one;
    two.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBEARRAY;
    two.TextureCubeArray = {0, UINT_MAX, 0, 2, 0};
    const auto draw = [&](ID3D12Resource* texture, float level) {
        rig.list->SetPipelineState(cube.Get());
        rig.bindPicture(texture, &one, 1);
        rig.bindPicture(texture, &two, 2);
        rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {level, 0, 0, 0});
        return rig.pixels();
    };
    textureBarrierOf(rig, faces.Get(), D3D12_BARRIER_LAYOUT_COPY_DEST, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
    for (uint32_t level = 0; level < 2; ++level) {
        std::vector<uint32_t> expected(64);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                expected[y * 8 + x] = colours[level][(y < 4 ? 0 : 6) + x % 6];
        EXPECT_EQ(draw(faces.Get(), float(level)), expected) << "level " << level;
    }
    // Null views of cube dimension read zeros in every direction.
    EXPECT_EQ(draw(nullptr, 0), std::vector<uint32_t>(64, 0));
    EXPECT_EQ(rig.executor->executed(), 3u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    // A 2D view where the program reads a cube is refused, and says why.
    one = textureView(DXGI_FORMAT_R8G8B8A8_UNORM);
    draw(faces.Get(), 0);
    ASSERT_EQ(rig.soft().messages().size(), 1u);
    EXPECT_NE(rig.soft().messages()[0].find("the descriptor for \"faces\" is not a cube view, and the program reads "
                                            "a cube"),
              std::string::npos)
        << rig.soft().messages()[0];
}

TEST(D3D12ExecutorSceneTest, FormatsUploadedAndSampledGiveTheirTexels)
{
    for (const SampledFormat& c : sampledFormats()) {
        SCOPED_TRACE(c.name);
        SceneRig rig(nullptr, true);
        ASSERT_TRUE(rig.executor);
        const FormatInfo& info = formatInfo(c.format);
        std::vector<uint8_t> row;
        for (uint32_t i = 0; i < 8 / info.blockWidth; ++i)
            row.insert(row.end(), c.texel.begin(), c.texel.end());
        const ComPtr<ID3D12Resource> source = rig.uploaded(
            c.format, std::vector<std::vector<uint8_t>>(8 / info.blockHeight, row));
        rig.bindPicture(source.Get());
        rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 0, 0, 0});
        const std::vector<uint32_t> got = rig.pixels();
        EXPECT_EQ(got, std::vector<uint32_t>(64, c.expected)) << std::hex << got[0];
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

TEST(D3D12ExecutorSceneTest, TypelessTexturesAreDrawnAndReadThroughCastViews)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    const ComPtr<ID3D12PipelineState> sampling = rig.makePipeline(true);
    // Drawn as sRGB (linear 0.25 is stored as 137), read as plain UNORM (137 back).
    const ComPtr<ID3D12Resource> cast = rig.make(
        D3D12_HEAP_TYPE_DEFAULT,
        textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_TYPELESS, 1, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET),
        D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    const D3D12_DESCRIPTOR_HEAP_DESC heapDesc{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    ComPtr<ID3D12DescriptorHeap> castViews;
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&castViews)), S_OK);
    D3D12_RENDER_TARGET_VIEW_DESC srgb{};
    srgb.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    srgb.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2D;
    const D3D12_CPU_DESCRIPTOR_HANDLE castTarget = castViews->GetCPUDescriptorHandleForHeapStart();
    rig.device->CreateRenderTargetView(cast.Get(), &srgb, castTarget);
    rig.list->OMSetRenderTargets(1, &castTarget, FALSE, nullptr);
    rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {0.25f, 0.25f, 0.25f, 1});
    textureBarrierOf(rig, cast.Get(), D3D12_BARRIER_LAYOUT_RENDER_TARGET, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
    rig.bindState();
    rig.list->SetPipelineState(sampling.Get());
    const D3D12_SHADER_RESOURCE_VIEW_DESC plain = textureView(DXGI_FORMAT_R8G8B8A8_UNORM);
    rig.bindPicture(cast.Get(), &plain);
    rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 0, 0, 0});
    EXPECT_EQ(rig.pixels(), std::vector<uint32_t>(64, rgba(137, 137, 137, 255)));
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, DepthDrawnIsReadAsATextureInEachDepthFamily)
{
    struct Case {
        DXGI_FORMAT resource, depth, read;
    };
    const Case cases[] = {
        {DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT, DXGI_FORMAT_R32_FLOAT},
        {DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_R24_UNORM_X8_TYPELESS},
        {DXGI_FORMAT_R32G8X24_TYPELESS, DXGI_FORMAT_D32_FLOAT_S8X24_UINT, DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formatName(c.depth));
        SceneRig rig;
        ASSERT_TRUE(rig.executor);
        const ComPtr<ID3D12PipelineState> tested = rig.makePipeline(false, nullptr, c.depth);
        const ComPtr<ID3D12PipelineState> sampling = rig.makePipeline(true);
        const ComPtr<ID3D12Resource> depth = rig.make(
            D3D12_HEAP_TYPE_DEFAULT, textureDesc12(8, 8, c.resource, 1, D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL),
            D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE);
        const D3D12_DESCRIPTOR_HEAP_DESC dsvDesc{D3D12_DESCRIPTOR_HEAP_TYPE_DSV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
        ComPtr<ID3D12DescriptorHeap> depthViews;
        ASSERT_EQ(rig.device->CreateDescriptorHeap(&dsvDesc, IID_PPV_ARGS(&depthViews)), S_OK);
        D3D12_DEPTH_STENCIL_VIEW_DESC asDepth{};
        asDepth.Format = c.depth;
        asDepth.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2D;
        const D3D12_CPU_DESCRIPTOR_HANDLE depthTarget = depthViews->GetCPUDescriptorHandleForHeapStart();
        rig.device->CreateDepthStencilView(depth.Get(), &asDepth, depthTarget);

        const D3D12_CPU_DESCRIPTOR_HANDLE target = rig.view();
        rig.list->OMSetRenderTargets(1, &target, FALSE, &depthTarget);
        rig.list->SetPipelineState(tested.Get());
        rig.list->ClearDepthStencilView(depthTarget, D3D12_CLEAR_FLAG_DEPTH, 1.0f, 0, 0, nullptr);
        rig.drawQuad(quad(0, 0, 4, 8, 0.0f), {0, 0, 0, 1});
        textureBarrierOf(rig, depth.Get(), D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE,
                         D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
        rig.bindState();
        rig.list->SetPipelineState(sampling.Get());
        const D3D12_SHADER_RESOURCE_VIEW_DESC asRead = textureView(c.read);
        rig.bindPicture(depth.Get(), &asRead);
        rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 0, 0, 0});
        // Depth 0 on the left reads as red 0, depth 1 on the right as red 255.
        EXPECT_EQ(rig.pixels(), picture(rgba(255, 0, 0, 255), rgba(0, 0, 0, 255), 0, 0, 4, 8));
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

TEST(D3D12ExecutorSceneTest, DepthTestKeepsTheNearerQuadInEachDepthFormat)
{
    struct Case {
        DXGI_FORMAT format;
        uint32_t stencilAt; // the stencil's byte in a texel; 0: none
    };
    const Case cases[] = {
        {DXGI_FORMAT_D32_FLOAT, 0},
        {DXGI_FORMAT_D24_UNORM_S8_UINT, 3},
        {DXGI_FORMAT_D16_UNORM, 0},
        {DXGI_FORMAT_D32_FLOAT_S8X24_UINT, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formatName(c.format));
        SceneRig rig(nullptr, false, c.format);
        ASSERT_TRUE(rig.executor);
        rig.clear({0, 0, 0, 1});
        rig.list->ClearDepthStencilView(rig.depthViews->GetCPUDescriptorHandleForHeapStart(),
                                        D3D12_CLEAR_FLAG_DEPTH | D3D12_CLEAR_FLAG_STENCIL, 0.5f, 7, 0, nullptr);
        rig.drawQuad(quad(0, 0, 8, 8, 0.75f), {0, 1, 0, 1}); // behind: hidden
        rig.drawQuad(quad(0, 0, 4, 8, 0.25f), {1, 0, 0, 1}); // in front: drawn
        EXPECT_EQ(rig.pixels(), picture(rgba(0, 0, 0, 255), rgba(255, 0, 0, 255), 0, 0, 4, 8));
        // The depth the draws wrote reaches the memory: the front quad's, and the clear's;
        // a stencil plane comes back beside it as the clear left it.
        const Resource& memory = rig.memoryAfterWork(rig.depthTarget.Get());
        const uint32_t texel = formatInfo(c.format).blockBytes;
        const auto depthAt = [&](uint32_t x) {
            uint32_t word = 0;
            std::memcpy(&word, memory.readable() + x * texel, 4);
            if (c.format == DXGI_FORMAT_D32_FLOAT || c.format == DXGI_FORMAT_D32_FLOAT_S8X24_UINT) {
                float value;
                std::memcpy(&value, &word, 4);
                return double(value);
            }
            return c.format == DXGI_FORMAT_D16_UNORM ? (word & 0xFFFF) / 65535.0 : (word & 0xFFFFFF) / 16777215.0;
        };
        EXPECT_NEAR(depthAt(0), 0.25, 1e-4);
        EXPECT_NEAR(depthAt(7), 0.5, 1e-4);
        if (c.stencilAt) {
            EXPECT_EQ(memory.readable()[c.stencilAt], 7);
            EXPECT_EQ(memory.readable()[7 * texel + c.stencilAt], 7);
        }
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

TEST(D3D12ExecutorSceneTest, DrawsToADepthTargetAloneWriteTheirExactDepths)
{
    // A shadow map's draws: no colour target, with and without a pixel program.
    for (const bool shaded : {false, true}) {
        SCOPED_TRACE(shaded ? "shaded" : "depth only");
        SceneRig rig(nullptr, false, DXGI_FORMAT_D32_FLOAT);
        ASSERT_TRUE(rig.executor);
        const ComPtr<ID3D12PipelineState> depthOnly = rig.makePipeline(false, nullptr, DXGI_FORMAT_D32_FLOAT, nullptr,
                                                                       false, shaded);
        rig.clear({0, 0, 1, 1});
        const D3D12_CPU_DESCRIPTOR_HANDLE depthTarget = rig.depthViews->GetCPUDescriptorHandleForHeapStart();
        rig.list->OMSetRenderTargets(0, nullptr, FALSE, &depthTarget);
        rig.list->SetPipelineState(depthOnly.Get());
        rig.list->ClearDepthStencilView(depthTarget, D3D12_CLEAR_FLAG_DEPTH, 1.0f, 0, 0, nullptr);
        rig.drawQuad(quad(0, 0, 8, 8, 0.75f), {1, 0, 0, 1});
        rig.drawQuad(quad(0, 0, 4, 4, 0.25f), {1, 0, 0, 1});  // nearer: kept
        rig.drawQuad(quad(0, 0, 8, 8, 0.875f), {1, 0, 0, 1}); // behind both: tested away
        rig.drawQuad(quad(6, 6, 8, 8, 0.5f), {1, 0, 0, 1});
        // The colour target, set for the clear only, keeps it.
        EXPECT_EQ(rig.pixels(), std::vector<uint32_t>(64, rgba(0, 0, 255, 255)));
        // The clear of every depth was the device's: no host memory was filled for it.
        EXPECT_FALSE(asResource(rig.depthTarget.Get())->memory().backed());
        const Resource& memory = rig.memoryAfterWork(rig.depthTarget.Get());
        std::vector<float> depths(64), expected(64, 0.75f);
        std::memcpy(depths.data(), memory.readable(), 64 * sizeof(float));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (x < 4 && y < 4)
                    expected[y * 8 + x] = 0.25f;
                else if (x >= 6 && y >= 6)
                    expected[y * 8 + x] = 0.5f;
        EXPECT_EQ(depths, expected);
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

TEST(D3D12ExecutorSceneTest, ADepthClearOfOneSliceOfAnArrayIsTheDevicesAndLeavesTheOtherSlice)
{
    // The shadow cascades' way: one array, each slice cleared and drawn through a view of its own.
    SceneRig rig(nullptr, false, DXGI_FORMAT_D32_FLOAT);
    ASSERT_TRUE(rig.executor);
    const ComPtr<ID3D12PipelineState> depthOnly = rig.makePipeline(false, nullptr, DXGI_FORMAT_D32_FLOAT, nullptr,
                                                                   false, false);
    D3D12_RESOURCE_DESC1 desc = textureDesc12(8, 8, DXGI_FORMAT_R32_TYPELESS, 1,
                                              D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL);
    desc.DepthOrArraySize = 2;
    const ComPtr<ID3D12Resource> cascades = rig.make(D3D12_HEAP_TYPE_DEFAULT, desc,
                                                     D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE);
    const D3D12_DESCRIPTOR_HEAP_DESC dsvDesc{D3D12_DESCRIPTOR_HEAP_TYPE_DSV, 2, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    ComPtr<ID3D12DescriptorHeap> views;
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&dsvDesc, IID_PPV_ARGS(&views)), S_OK);
    const UINT step = rig.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_DSV);
    D3D12_CPU_DESCRIPTOR_HANDLE slice[2];
    for (UINT i = 0; i < 2; ++i) {
        D3D12_DEPTH_STENCIL_VIEW_DESC view{};
        view.Format = DXGI_FORMAT_D32_FLOAT;
        view.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DARRAY;
        view.Texture2DArray = {0, i, 1};
        slice[i] = {views->GetCPUDescriptorHandleForHeapStart().ptr + i * step};
        rig.device->CreateDepthStencilView(cascades.Get(), &view, slice[i]);
    }
    const auto drawInto = [&](UINT i, float clearTo, const std::array<Corner, 6>& corners) {
        rig.list->OMSetRenderTargets(0, nullptr, FALSE, &slice[i]);
        rig.list->SetPipelineState(depthOnly.Get());
        rig.list->ClearDepthStencilView(slice[i], D3D12_CLEAR_FLAG_DEPTH, clearTo, 0, 0, nullptr);
        rig.drawQuad(corners, {1, 0, 0, 1});
    };
    drawInto(0, 1.0f, quad(0, 0, 8, 8, 0.25f));
    drawInto(1, 1.0f, quad(0, 0, 8, 8, 0.125f));
    rig.run();
    rig.bindState();
    // The next frame clears and draws the second slice alone.
    drawInto(1, 0.75f, quad(0, 0, 4, 8, 0.5f));
    rig.run();
    EXPECT_FALSE(asResource(cascades.Get())->memory().backed()) << "no slice came back to the host to be cleared";
    const Resource& memory = rig.memoryAfterWork(cascades.Get());
    std::vector<float> depths(128), expected(128, 0.25f);
    std::memcpy(depths.data(), memory.readable(), depths.size() * sizeof(float));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            expected[64 + y * 8 + x] = x < 4 ? 0.5f : 0.75f;
    EXPECT_EQ(depths, expected);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

// The process's resident memory, from the system's own count.
uint64_t residentBytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    unsigned long long kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %llu kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes * 1024;
}

// How much the resident memory grew since `before`; none when other threads gave pages back.
uint64_t residentGrowth(uint64_t before)
{
    const uint64_t now = residentBytes();
    return now > before ? now - before : 0;
}

// A 32-bit depth array of `slices` with a depth view of each slice, the views in `views`.
ComPtr<ID3D12Resource> depthArray(SceneRig& rig, UINT side, UINT slices, ComPtr<ID3D12DescriptorHeap>& views,
                                  std::vector<D3D12_CPU_DESCRIPTOR_HANDLE>& slice)
{
    D3D12_RESOURCE_DESC1 desc = textureDesc12(side, side, DXGI_FORMAT_R32_TYPELESS, 1,
                                              D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL);
    desc.DepthOrArraySize = UINT16(slices);
    ComPtr<ID3D12Resource> array = rig.make(D3D12_HEAP_TYPE_DEFAULT, desc, D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE);
    const D3D12_DESCRIPTOR_HEAP_DESC dsvDesc{D3D12_DESCRIPTOR_HEAP_TYPE_DSV, slices, D3D12_DESCRIPTOR_HEAP_FLAG_NONE,
                                             0};
    EXPECT_EQ(rig.device->CreateDescriptorHeap(&dsvDesc, IID_PPV_ARGS(&views)), S_OK);
    const UINT step = rig.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_DSV);
    for (UINT i = 0; i < slices; ++i) {
        D3D12_DEPTH_STENCIL_VIEW_DESC view{};
        view.Format = DXGI_FORMAT_D32_FLOAT;
        view.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DARRAY;
        view.Texture2DArray = {0, i, 1};
        slice.push_back({views->GetCPUDescriptorHandleForHeapStart().ptr + i * step});
        rig.device->CreateDepthStencilView(array.Get(), &view, slice.back());
    }
    return array;
}

TEST(D3D12ExecutorSceneTest, ADepthClearOfRectanglesIsTheDevicesAndWritesTheirTexelsAlone)
{
    // A self-shadow slice's way: cleared where its models may draw, the rest left as it was.
    SceneRig rig(nullptr, false, DXGI_FORMAT_D32_FLOAT);
    ASSERT_TRUE(rig.executor);
    const ComPtr<ID3D12PipelineState> depthOnly = rig.makePipeline(false, nullptr, DXGI_FORMAT_D32_FLOAT, nullptr,
                                                                   false, false);
    ComPtr<ID3D12DescriptorHeap> views;
    std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> slice;
    const ComPtr<ID3D12Resource> map = depthArray(rig, 8, 2, views, slice);
    rig.list->OMSetRenderTargets(0, nullptr, FALSE, &slice[1]);
    rig.list->SetPipelineState(depthOnly.Get());
    rig.list->ClearDepthStencilView(slice[1], D3D12_CLEAR_FLAG_DEPTH, 1.0f, 0, 0, nullptr);
    rig.drawQuad(quad(0, 0, 8, 8, 0.25f), {1, 0, 0, 1});
    rig.run();
    rig.bindState();
    // Two rectangles, one of them past the slice's edge, and one that holds no texel.
    const D3D12_RECT areas[] = {{1, 0, 3, 2}, {6, 5, 12, 12}, {4, 4, 4, 8}};
    rig.list->ClearDepthStencilView(slice[1], D3D12_CLEAR_FLAG_DEPTH, 0.75f, 0, 3, areas);
    rig.run();
    EXPECT_FALSE(asResource(map.Get())->memory().backed()) << "the slice came back to the host to be cleared";
    const Resource& memory = rig.memoryAfterWork(map.Get());
    std::vector<float> depths(128), expected(128, 0.0f);
    std::memcpy(depths.data(), memory.readable(), depths.size() * sizeof(float));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool cleared = (x >= 1 && x < 3 && y < 2) || (x >= 6 && y >= 5);
            expected[64 + y * 8 + x] = cleared ? 0.75f : 0.25f;
        }
    EXPECT_EQ(depths, expected);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, ADepthClearOfARectangleOfAnImageNeverWrittenTakesNoResidentMemoryPastIt)
{
    SceneRig rig(nullptr, false, DXGI_FORMAT_D32_FLOAT);
    ASSERT_TRUE(rig.executor);
    if (rig.executor->device().hostPageBytes() == 0)
        GTEST_SKIP() << "the device keeps its images in memory of its own";
    // 64 MiB of depth, of which a 64 x 64 corner is cleared.
    constexpr UINT side = 4096;
    const uint64_t bytes = uint64_t(side) * side * sizeof(float);
    const uint64_t before = residentBytes();
    ComPtr<ID3D12DescriptorHeap> views;
    std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> slice;
    const ComPtr<ID3D12Resource> map = depthArray(rig, side, 1, views, slice);
    const D3D12_RECT corner{0, 0, 64, 64};
    rig.list->ClearDepthStencilView(slice[0], D3D12_CLEAR_FLAG_DEPTH, 1.0f, 0, 1, &corner);
    // A draw into the rig's own target after it: reading that back waits for all the work.
    const D3D12_CPU_DESCRIPTOR_HANDLE own = rig.view();
    rig.list->OMSetRenderTargets(1, &own, FALSE, nullptr);
    rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 1, 0, 1});
    EXPECT_EQ(rig.pixels(), std::vector<uint32_t>(64, rgba(0, 255, 0, 255)));
    EXPECT_LT(residentGrowth(before), bytes / 4) << "the clear wrote the image's pages past its rectangle";
    EXPECT_FALSE(asResource(map.Get())->memory().backed()) << "the image came back to the host to be cleared";
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, AnArraysSlicesNeverWrittenReadZerosAndItsFirstUseTakesNoStagingOfItsSize)
{
    // A self-shadow map's way: four slices made, the first alone cleared and drawn.
    SceneRig rig(nullptr, false, DXGI_FORMAT_D32_FLOAT);
    ASSERT_TRUE(rig.executor);
    const ComPtr<ID3D12PipelineState> depthOnly = rig.makePipeline(false, nullptr, DXGI_FORMAT_D32_FLOAT, nullptr,
                                                                   false, false);
    constexpr UINT side = 256, slices = 4;
    D3D12_RESOURCE_DESC1 desc = textureDesc12(side, side, DXGI_FORMAT_R32_TYPELESS, 1,
                                              D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL);
    desc.DepthOrArraySize = slices;
    const ComPtr<ID3D12Resource> map = rig.make(D3D12_HEAP_TYPE_DEFAULT, desc,
                                                D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE);
    const D3D12_DESCRIPTOR_HEAP_DESC dsvDesc{D3D12_DESCRIPTOR_HEAP_TYPE_DSV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    ComPtr<ID3D12DescriptorHeap> views;
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&dsvDesc, IID_PPV_ARGS(&views)), S_OK);
    D3D12_DEPTH_STENCIL_VIEW_DESC view{};
    view.Format = DXGI_FORMAT_D32_FLOAT;
    view.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DARRAY;
    view.Texture2DArray = {0, 0, 1};
    const D3D12_CPU_DESCRIPTOR_HANDLE first = views->GetCPUDescriptorHandleForHeapStart();
    rig.device->CreateDepthStencilView(map.Get(), &view, first);
    const uint64_t before = rig.executor->videoMemory(MemorySegment::Local).currentUsage;
    rig.list->OMSetRenderTargets(0, nullptr, FALSE, &first);
    rig.list->SetPipelineState(depthOnly.Get());
    rig.list->ClearDepthStencilView(first, D3D12_CLEAR_FLAG_DEPTH, 1.0f, 0, 0, nullptr);
    rig.drawQuad(quad(0, 0, 8, 8, 0.25f), {1, 0, 0, 1});
    rig.run();
    // The recording's staging is held until its slot is taken again, so it would count here.
    const uint64_t bytes = uint64_t(side) * side * slices * sizeof(float);
    EXPECT_LT(rig.executor->videoMemory(MemorySegment::Local).currentUsage - before, bytes + bytes / 2)
        << "the slices never written went up through staging as large as the array";
    const Resource& memory = rig.memoryAfterWork(map.Get());
    std::vector<float> depths(size_t(side) * side * slices);
    std::memcpy(depths.data(), memory.readable(), depths.size() * sizeof(float));
    EXPECT_EQ(depths[0], 0.25f);
    EXPECT_EQ(depths[size_t(side) * side - 1], 1.0f);
    const size_t zeros = size_t(std::count(depths.begin() + size_t(side) * side, depths.end(), 0.0f));
    EXPECT_EQ(zeros, size_t(side) * side * (slices - 1)) << "a slice never written holds other than zeros";
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

// An array of RGBA8 slices drawn into (without a clear) through a view of one slice, with
// the quad's 8 x 8 corner on it; the view lies in `views`.
ComPtr<ID3D12Resource> drawnSliceOfArray(SceneRig& rig, UINT side, UINT slices, UINT drawn,
                                         ComPtr<ID3D12DescriptorHeap>& views)
{
    D3D12_RESOURCE_DESC1 desc = textureDesc12(side, side, DXGI_FORMAT_R8G8B8A8_UNORM, 1,
                                              D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
    desc.DepthOrArraySize = UINT16(slices);
    ComPtr<ID3D12Resource> array = rig.make(D3D12_HEAP_TYPE_DEFAULT, desc, D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    const D3D12_DESCRIPTOR_HEAP_DESC heapDesc{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    EXPECT_EQ(rig.device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&views)), S_OK);
    D3D12_RENDER_TARGET_VIEW_DESC one{};
    one.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    one.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DARRAY;
    one.Texture2DArray = {0, drawn, 1, 0};
    const D3D12_CPU_DESCRIPTOR_HANDLE handle = views->GetCPUDescriptorHandleForHeapStart();
    rig.device->CreateRenderTargetView(array.Get(), &one, handle);
    rig.list->OMSetRenderTargets(1, &handle, FALSE, nullptr);
    rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {1, 0, 0, 1});
    return array;
}

TEST(D3D12ExecutorSceneTest, AnArrayNeverWrittenReadsZerosWhereNoDrawReachedIt)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    constexpr UINT side = 64, slices = 3, drawn = 1;
    ComPtr<ID3D12DescriptorHeap> views;
    const ComPtr<ID3D12Resource> array = drawnSliceOfArray(rig, side, slices, drawn, views);
    rig.run();
    const Resource& memory = rig.memoryAfterWork(array.Get());
    ASSERT_NE(memory.readable(), nullptr);
    std::vector<uint32_t> texels(size_t(side) * side * slices);
    std::memcpy(texels.data(), memory.readable(), texels.size() * sizeof(uint32_t));
    // The drawn slice holds the quad in its corner and zeros past it; the others zeros alone.
    for (UINT slice = 0; slice < slices; ++slice)
        for (UINT y = 0; y < side; ++y)
            for (UINT x = 0; x < side; ++x) {
                const bool quadHere = slice == drawn && x < 8 && y < 8;
                const uint32_t texel = texels[(size_t(slice) * side + y) * side + x];
                ASSERT_EQ(texel, quadHere ? rgba(255, 0, 0, 255) : 0u) << "slice " << slice << " at " << x << "," << y;
            }
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, WhatNoDrawReachesOfAnImageNeverWrittenTakesNoResidentMemory)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    if (rig.executor->device().hostPageBytes() == 0)
        GTEST_SKIP() << "the device keeps its images in memory of its own";
    // 128 MiB of slices, of which the quad reaches an 8 x 8 corner of one.
    constexpr UINT side = 4096, slices = 2;
    const uint64_t bytes = uint64_t(side) * side * slices * 4;
    const uint64_t before = residentBytes();
    ComPtr<ID3D12DescriptorHeap> views;
    const ComPtr<ID3D12Resource> array = drawnSliceOfArray(rig, side, slices, 0, views);
    // A draw into the rig's own target after it: reading that back waits for all the work.
    const D3D12_CPU_DESCRIPTOR_HANDLE own = rig.view();
    rig.list->OMSetRenderTargets(1, &own, FALSE, nullptr);
    rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 1, 0, 1});
    EXPECT_EQ(rig.pixels(), std::vector<uint32_t>(64, rgba(0, 255, 0, 255)));
    EXPECT_LT(residentGrowth(before), bytes / 4) << "the image's pages were filled on its first use";
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, TheStencilMarksWhereTheNextDrawMayGo)
{
    SceneRig rig(nullptr, false, DXGI_FORMAT_D24_UNORM_S8_UINT);
    ASSERT_TRUE(rig.executor);
    // The first draw writes the reference where it covers; the second draws only there.
    D3D12_DEPTH_STENCIL_DESC marking{};
    marking.StencilEnable = TRUE;
    marking.StencilReadMask = marking.StencilWriteMask = 0xFF;
    marking.FrontFace = {D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_REPLACE,
                         D3D12_COMPARISON_FUNC_ALWAYS};
    marking.BackFace = marking.FrontFace;
    D3D12_DEPTH_STENCIL_DESC marked = marking;
    marked.FrontFace = {D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP,
                        D3D12_COMPARISON_FUNC_EQUAL};
    marked.BackFace = marked.FrontFace;
    const ComPtr<ID3D12PipelineState> mark = rig.makePipeline(false, nullptr, DXGI_FORMAT_D24_UNORM_S8_UINT, &marking);
    const ComPtr<ID3D12PipelineState> within = rig.makePipeline(false, nullptr, DXGI_FORMAT_D24_UNORM_S8_UINT, &marked);
    rig.clear({0, 0, 0, 1});
    rig.list->ClearDepthStencilView(rig.depthViews->GetCPUDescriptorHandleForHeapStart(),
                                    D3D12_CLEAR_FLAG_DEPTH | D3D12_CLEAR_FLAG_STENCIL, 1.0f, 0, 0, nullptr);
    rig.list->OMSetStencilRef(5);
    rig.list->SetPipelineState(mark.Get());
    rig.drawQuad(quad(2, 2, 6, 6, 0.5f), {1, 0, 0, 1});
    // A clear of the depth plane alone keeps the marks, on the device: nothing comes back.
    rig.list->ClearDepthStencilView(rig.depthViews->GetCPUDescriptorHandleForHeapStart(), D3D12_CLEAR_FLAG_DEPTH, 1.0f,
                                    0, 0, nullptr);
    rig.list->SetPipelineState(within.Get());
    rig.drawQuad(quad(0, 0, 4, 8, 0.5f), {0, 1, 0, 1});
    std::vector<uint32_t> expected = picture(rgba(0, 0, 0, 255), rgba(255, 0, 0, 255), 2, 2, 6, 6);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 4; ++x)
            expected[y * 8 + x] = rgba(0, 255, 0, 255);
    EXPECT_EQ(rig.pixels(), expected);
    EXPECT_EQ(rig.executor->broughtBack(), 0u) << "the target is copied out on the device";
    const Resource& memory = rig.memoryAfterWork(rig.depthTarget.Get());
    EXPECT_EQ(memory.readable()[(2 * 8 + 2) * 4 + 3], 5) << "the reference written where the first draw went";
    EXPECT_EQ(memory.readable()[3], 0) << "the clear's stencil elsewhere";
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, BlendingMixesBySourceAlpha)
{
    D3D12_BLEND_DESC blend{};
    for (D3D12_RENDER_TARGET_BLEND_DESC& t : blend.RenderTarget)
        t = targetBlend(true, D3D12_BLEND_SRC_ALPHA, D3D12_BLEND_INV_SRC_ALPHA);
    SceneRig rig(&blend);
    ASSERT_TRUE(rig.executor);
    rig.clear({0, 0, 1, 1});
    rig.drawQuad(quad(0, 0, 4, 8, 0.5f), {1, 0, 0, 51.0f / 255.0f});
    EXPECT_EQ(rig.pixels(), picture(rgba(0, 0, 255, 255), rgba(51, 0, 204, 51), 0, 0, 4, 8));
}

TEST(D3D12ExecutorSceneTest, BlendingWithTheSecondColourKeepsWhatItSays)
{
    // Colour: source + destination × second colour; alpha: destination × (1 − second alpha).
    D3D12_BLEND_DESC blend{};
    for (D3D12_RENDER_TARGET_BLEND_DESC& t : blend.RenderTarget) {
        t = targetBlend(true, D3D12_BLEND_ONE, D3D12_BLEND_SRC1_COLOR);
        t.SrcBlendAlpha = D3D12_BLEND_ZERO;
        t.DestBlendAlpha = D3D12_BLEND_INV_SRC1_ALPHA;
    }
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    rig.pipeline = rig.makePipeline(false, &blend, DXGI_FORMAT_UNKNOWN, nullptr, true, true, true);
    rig.bindState();
    rig.clear({200.0f / 255.0f, 100.0f / 255.0f, 40.0f / 255.0f, 200.0f / 255.0f});
    rig.drawQuad(quad(0, 0, 4, 8, 0.5f), {51.0f / 255.0f, 102.0f / 255.0f, 153.0f / 255.0f, 1.0f});
    EXPECT_EQ(rig.pixels(), picture(rgba(200, 100, 40, 200), rgba(151, 127, 153, 100), 0, 0, 4, 8));
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, PipelinesDifferingInStatesTheirTargetsDoNotTakeDrawWithOneCompiledPipeline)
{
    // The rig draws into one colour target and no depth target: the blend of the other seven
    // targets and the depth and stencil tests are nothing its pipeline is made of.
    struct Case {
        const char* name;
        void (*change)(D3D12_BLEND_DESC& blend, D3D12_DEPTH_STENCIL_DESC& tests);
        bool anotherPipeline;
        uint32_t pixel;
    };
    const Case cases[] = {
        {"a blend of its own for a target not bound",
         [](D3D12_BLEND_DESC& b, D3D12_DEPTH_STENCIL_DESC&) {
             b.IndependentBlendEnable = TRUE;
             b.RenderTarget[3] = targetBlend(true, D3D12_BLEND_ONE, D3D12_BLEND_ONE);
             b.RenderTarget[3].RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_RED;
         },
         false, rgba(51, 102, 153, 255)},
        {"the other targets' blends, not independent",
         [](D3D12_BLEND_DESC& b, D3D12_DEPTH_STENCIL_DESC&) {
             for (int i = 1; i < 8; ++i)
                 b.RenderTarget[i] = targetBlend(true, D3D12_BLEND_ZERO, D3D12_BLEND_ONE);
         },
         false, rgba(51, 102, 153, 255)},
        {"depth and stencil tests without a depth target",
         [](D3D12_BLEND_DESC&, D3D12_DEPTH_STENCIL_DESC& t) {
             t.DepthFunc = D3D12_COMPARISON_FUNC_GREATER;
             t.StencilReadMask = 0x0F;
             t.FrontFace.StencilPassOp = D3D12_STENCIL_OP_REPLACE;
         },
         false, rgba(51, 102, 153, 255)},
        {"the bound target's write mask",
         [](D3D12_BLEND_DESC& b, D3D12_DEPTH_STENCIL_DESC&) {
             b.RenderTarget[0].RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_GREEN;
         },
         true, rgba(0, 102, 0, 0)},
    };
    const std::array<float, 4> colour{51.0f / 255.0f, 102.0f / 255.0f, 153.0f / 255.0f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneRig rig;
        ASSERT_TRUE(rig.executor);
        rig.clear({0, 0, 0, 0});
        rig.drawQuad(quad(0, 0, 8, 8, 0.5f), colour);
        ASSERT_EQ(rig.pixels(), picture(0, rgba(51, 102, 153, 255), 0, 0, 8, 8));
        const uint64_t compiled = qv::test::driverCompiles();
        D3D12_BLEND_DESC blend{};
        for (D3D12_RENDER_TARGET_BLEND_DESC& t : blend.RenderTarget)
            t = kOpaqueTargetBlend;
        D3D12_DEPTH_STENCIL_DESC tests{};
        tests.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
        tests.DepthFunc = D3D12_COMPARISON_FUNC_LESS;
        c.change(blend, tests);
        rig.pipeline = rig.makePipeline(false, &blend, DXGI_FORMAT_UNKNOWN, &tests);
        rig.bindState();
        rig.clear({0, 0, 0, 0});
        rig.drawQuad(quad(0, 0, 8, 8, 0.5f), colour);
        EXPECT_EQ(rig.pixels(), picture(0, c.pixel, 0, 0, 8, 8));
        EXPECT_EQ(qv::test::driverCompiles() > compiled, c.anotherPipeline) << qv::test::driverCompiles() - compiled;
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

TEST(D3D12ExecutorSceneTest, DrawsIntoTheSameTargetsShareARenderingUntilABarrierOfThemOrAnotherTargetComesBetween)
{
    // Three overlapping quads drawn in turn into the rig's target, the third blended half
    // over what the two before left; the order of the draws shows wherever they overlap.
    // A barrier of a texture the draws do not use waits for the work that uses it (here the
    // copy out), in that work's call: it ends no rendering and takes no call of its own. The
    // other target's clear was an earlier list's, which the recording's first barrier orders:
    // only the draw back into the rig's target wants one of the executor's.
    enum class Between { Nothing, Barrier, OtherBarrier, OtherTarget };
    struct Case {
        const char* name;
        Between between; // what comes between the second draw and the third
        uint64_t renderings;
        uint64_t moreCalls; // barrier calls past those of the list with nothing between
    };
    std::map<Between, uint64_t> calls;
    for (const Case& c : {Case{"nothing between", Between::Nothing, 1, 0}, Case{"a barrier", Between::Barrier, 2, 1},
                          Case{"a barrier of another texture", Between::OtherBarrier, 1, 0},
                          Case{"a draw into another target", Between::OtherTarget, 3, 1}}) {
        SCOPED_TRACE(c.name);
        SceneRig rig;
        ASSERT_TRUE(rig.executor);
        D3D12_BLEND_DESC half{};
        for (D3D12_RENDER_TARGET_BLEND_DESC& t : half.RenderTarget)
            t = targetBlend(true, D3D12_BLEND_SRC_ALPHA, D3D12_BLEND_INV_SRC_ALPHA);
        const ComPtr<ID3D12PipelineState> blended = rig.makePipeline(false, &half);
        ComPtr<ID3D12Resource> other;
        const D3D12_CPU_DESCRIPTOR_HANDLE otherTarget = rig.clearedTarget(other);

        rig.clear({0, 0, 0, 1});
        // The clears are renderings of their own, run before the draws counted.
        rig.run();
        rig.bindState();
        const uint64_t before = rig.executor->renderings();
        const uint64_t renderingsBefore = qv::test::vulkanRenderings();
        const uint64_t callsBefore = qv::test::vulkanBarrierCalls();
        const uint64_t drawsBefore = rig.executor->draws();
        rig.drawQuad(quad(0, 0, 6, 6, 0.5f), {1, 0, 0, 1});
        rig.drawQuad(quad(2, 2, 8, 8, 0.5f), {0, 1, 0, 1});
        if (c.between == Between::Barrier) {
            textureBarrierOf(rig, rig.target.Get(), D3D12_BARRIER_LAYOUT_RENDER_TARGET,
                             D3D12_BARRIER_LAYOUT_RENDER_TARGET);
        } else if (c.between == Between::OtherBarrier) {
            textureBarrierOf(rig, other.Get(), D3D12_BARRIER_LAYOUT_RENDER_TARGET,
                             D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
        } else if (c.between == Between::OtherTarget) {
            rig.list->OMSetRenderTargets(1, &otherTarget, FALSE, nullptr);
            rig.drawQuad(quad(1, 1, 3, 3, 0.5f), {1, 1, 1, 1});
            rig.bindState();
        }
        rig.list->SetPipelineState(blended.Get());
        rig.drawQuad(quad(4, 0, 8, 4, 0.5f), {0, 0, 1, 0.6f});

        std::vector<uint32_t> expected = picture(rgba(0, 0, 0, 255), rgba(255, 0, 0, 255), 0, 0, 6, 6);
        paint(expected, rgba(0, 255, 0, 255), 2, 2, 8, 8);
        // 0.6 of blue over red, over green and over black; the alpha the draw's own.
        for (int y = 0; y < 4; ++y)
            for (int x = 4; x < 8; ++x) {
                const bool red = x < 6 && y < 2;
                const bool green = y >= 2;
                expected[y * 8 + x] = rgba(red ? 102 : 0, green ? 102 : 0, 153, 153);
            }
        EXPECT_EQ(rig.pixels(), expected);
        EXPECT_EQ(rig.executor->renderings() - before, c.renderings);
        EXPECT_EQ(qv::test::vulkanRenderings() - renderingsBefore, c.renderings);
        calls[c.between] = qv::test::vulkanBarrierCalls() - callsBefore;
        EXPECT_EQ(calls[c.between] - calls[Between::Nothing], c.moreCalls);
        EXPECT_EQ(rig.executor->draws() - drawsBefore, c.between == Between::OtherTarget ? 4u : 3u);
        if (c.between == Between::OtherTarget)
            EXPECT_EQ(pixelsOf(rig.memoryAfterWork(other.Get())),
                      picture(rgba(0, 0, 0, 255), rgba(255, 255, 255, 255), 1, 1, 3, 3));
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

// A target's clears wait for the rendering of the next draw into it and are recorded inside
// it, so a pass that clears its colour and depth targets and draws begins one rendering in
// place of three. A clear of a target the next draw does not take, or one followed by no
// draw, is recorded in a rendering of its own before whatever comes next; a clear of the
// open rendering's own target goes into it. The pictures are those of the clears made at once.
TEST(D3D12ExecutorSceneTest, ATargetsClearsGoIntoTheRenderingOfTheNextDrawIntoIt)
{
    enum class Then { DrawIntoBoth, DrawElsewhere, Nothing, ClearAgainInOpen };
    struct Case {
        const char* name;
        Then then;
        uint64_t renderings;
        uint64_t held; // clears recorded inside the draw's rendering
    };
    for (const Case& c :
         {Case{"a draw into both targets", Then::DrawIntoBoth, 1, 3},
          Case{"a draw into other targets", Then::DrawElsewhere, 3, 0}, Case{"no draw", Then::Nothing, 2, 0},
          Case{"a clear of the open rendering's target", Then::ClearAgainInOpen, 1, 3}}) {
        SCOPED_TRACE(c.name);
        SceneRig rig(nullptr, false, DXGI_FORMAT_D32_FLOAT);
        ASSERT_TRUE(rig.executor);
        ComPtr<ID3D12Resource> other;
        const D3D12_CPU_DESCRIPTOR_HANDLE otherTarget = rig.clearedTarget(other);
        rig.run();
        rig.bindState();
        const uint64_t before = rig.executor->renderings(), heldBefore = rig.executor->clearsHeld();
        const D3D12_CPU_DESCRIPTOR_HANDLE depth = rig.depthViews->GetCPUDescriptorHandleForHeapStart();
        rig.clear({0, 0, 1, 1});
        // Nearer than either quad on the left, farther on the right: a quad is drawn only
        // where the clear made the depth farther.
        const D3D12_RECT left{0, 0, 4, 8}, right{4, 0, 8, 8};
        rig.list->ClearDepthStencilView(depth, D3D12_CLEAR_FLAG_DEPTH, 0.25f, 0, 1, &left);
        rig.list->ClearDepthStencilView(depth, D3D12_CLEAR_FLAG_DEPTH, 1.0f, 0, 1, &right);
        std::vector<uint32_t> expected = picture(rgba(0, 0, 255, 255), rgba(0, 0, 255, 255), 0, 0, 0, 0);
        if (c.then == Then::DrawIntoBoth || c.then == Then::ClearAgainInOpen) {
            rig.drawQuad(quad(0, 0, 8, 4, 0.5f), {1, 0, 0, 1});
            paint(expected, rgba(255, 0, 0, 255), 4, 0, 8, 4);
        }
        if (c.then == Then::ClearAgainInOpen) {
            rig.clear({0, 1, 0, 1});
            rig.drawQuad(quad(0, 4, 8, 8, 0.5f), {1, 1, 1, 1});
            expected = picture(rgba(0, 255, 0, 255), rgba(255, 255, 255, 255), 4, 4, 8, 8);
        }
        if (c.then == Then::DrawElsewhere) {
            rig.list->OMSetRenderTargets(1, &otherTarget, FALSE, nullptr);
            rig.drawQuad(quad(1, 1, 3, 3, 0.5f), {1, 1, 1, 1});
        }
        EXPECT_EQ(rig.pixels(), expected);
        EXPECT_EQ(rig.executor->renderings() - before, c.renderings);
        EXPECT_EQ(rig.executor->clearsHeld() - heldBefore, c.held);
        if (c.then == Then::DrawElsewhere)
            EXPECT_EQ(pixelsOf(rig.memoryAfterWork(other.Get())),
                      picture(rgba(0, 0, 0, 255), rgba(255, 255, 255, 255), 1, 1, 3, 3));
        // The depth the clears left, where no quad wrote it.
        const Resource& depthMemory = rig.memoryAfterWork(rig.depthTarget.Get());
        ASSERT_TRUE(depthMemory.readable());
        const SubresourceLayout level = depthMemory.layout(0);
        float at[2];
        std::memcpy(&at[0], depthMemory.readable() + level.offset + 7 * level.rowBytes, 4);
        std::memcpy(&at[1], depthMemory.readable() + level.offset + 7 * level.rowBytes + 7 * 4, 4);
        EXPECT_EQ(at[0], 0.25f);
        EXPECT_EQ(at[1], c.then == Then::ClearAgainInOpen ? 0.5f : 1.0f);
        EXPECT_EQ(rig.executor->skipped(), 0u);
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

TEST(D3D12ExecutorSceneTest, ADrawRecordsOnlyTheBindingsThatDifferFromTheDrawBeforeIt)
{
    // Three quads side by side, in columns 0-1, 3-4 and 6-7; the cases change what the second
    // and third draws bind. What a draw binds as the one before it did is not recorded
    // again (no descriptor set is made for it either), and the picture shows every change.
    using qv::test::VulkanCall;
    enum class Change { Nothing, Colour, Pipeline, Viewport, Texture };
    struct Case {
        const char* name;
        Change change;
        uint64_t pipelines, sets, pushes, viewports;
    };
    const std::array<float, 4> red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    for (const Case& c : {Case{"nothing", Change::Nothing, 1, 1, 1, 1}, Case{"the colour", Change::Colour, 1, 1, 3, 1},
                          Case{"the pipeline, and back", Change::Pipeline, 3, 3, 3, 1},
                          Case{"the viewport", Change::Viewport, 1, 1, 1, 3},
                          Case{"the table's texture", Change::Texture, 1, 3, 1, 1}}) {
        SCOPED_TRACE(c.name);
        SceneRig rig;
        ASSERT_TRUE(rig.executor);
        const bool textured = c.change == Change::Texture;
        const uint32_t green = rgba(0, 255, 0, 255), grey = rgba(128, 128, 128, 255);
        const std::vector<uint8_t> greenRow(32, 0), greyRow(32, 128);
        std::vector<std::vector<uint8_t>> greens(8, greenRow), greys(8, greyRow);
        for (std::vector<uint8_t>& row : greens)
            for (size_t x = 0; x < 8; ++x)
                row[x * 4 + 1] = row[x * 4 + 3] = 255;
        for (std::vector<uint8_t>& row : greys)
            for (size_t x = 0; x < 8; ++x)
                row[x * 4 + 3] = 255;
        ComPtr<ID3D12Resource> textures[2];
        if (textured) {
            textures[0] = rig.uploaded(DXGI_FORMAT_R8G8B8A8_UNORM, greens);
            textures[1] = rig.uploaded(DXGI_FORMAT_R8G8B8A8_UNORM, greys);
            for (const ComPtr<ID3D12Resource>& t : textures)
                textureBarrierOf(rig, t.Get(), D3D12_BARRIER_LAYOUT_COPY_DEST, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
            rig.pipeline = rig.makePipeline(true);
            rig.bindState();
        }
        // The pipeline the second draw may take blends its colour over black by its alpha.
        D3D12_BLEND_DESC half{};
        for (D3D12_RENDER_TARGET_BLEND_DESC& t : half.RenderTarget)
            t = targetBlend(true, D3D12_BLEND_SRC_ALPHA, D3D12_BLEND_INV_SRC_ALPHA);
        const ComPtr<ID3D12PipelineState> blended = rig.makePipeline(false, &half);
        rig.clear({0, 0, 0, 1});
        rig.run();
        rig.bindState();
        if (textured) {
            rig.bindPicture(textures[1].Get(), nullptr, 1);
            rig.bindPicture(textures[0].Get(), nullptr, 0);
        }
        const std::array<uint64_t, qv::test::kVulkanCalls> before = qv::test::vulkanCalls();
        const uint64_t skippedBefore = rig.executor->boundAlready();
        std::vector<uint32_t> expected = picture(rgba(0, 0, 0, 255), rgba(0, 0, 0, 255), 0, 0, 0, 0);
        for (int n = 0; n < 3; ++n) {
            std::array<float, 4> colour = red;
            uint32_t shown = rgba(255, 0, 0, 255);
            if (c.change == Change::Colour && n > 0) {
                colour = n == 1 ? blue : std::array<float, 4>{1, 1, 1, 1};
                shown = n == 1 ? rgba(0, 0, 255, 255) : rgba(255, 255, 255, 255);
            }
            if (c.change == Change::Pipeline && n == 1) {
                rig.list->SetPipelineState(blended.Get());
                colour = {1, 0, 0, 0.6f};
                shown = rgba(153, 0, 0, 153); // the alpha the draw's own
            }
            if (c.change == Change::Pipeline && n == 2)
                rig.list->SetPipelineState(rig.pipeline.Get());
            if (c.change == Change::Viewport) {
                // Each draw's own viewport: the quad over the whole of it lands in its third.
                const D3D12_VIEWPORT third{float(n * 3), 0, 2, 8, 0, 1};
                rig.list->RSSetViewports(1, &third);
            }
            if (textured) {
                // The table starts at the texture's view: the first and third draws' the
                // green one, the second's the grey one.
                D3D12_GPU_DESCRIPTOR_HANDLE table = rig.views->GetGPUDescriptorHandleForHeapStart();
                table.ptr += (n % 2) *
                             rig.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
                rig.list->SetGraphicsRootDescriptorTable(1, table);
                shown = n % 2 ? grey : green;
            }
            if (c.change == Change::Viewport)
                rig.drawQuad(quad(0, 0, 8, 8, 0.5f), colour);
            else
                rig.drawQuad(quad(n * 3, 0, n * 3 + 2, 8, 0.5f), colour);
            paint(expected, shown, n * 3, 0, n * 3 + 2, 8);
        }
        EXPECT_EQ(rig.pixels(), expected);
        const std::array<uint64_t, qv::test::kVulkanCalls> after = qv::test::vulkanCalls();
        const auto made = [&](VulkanCall kind) { return after[size_t(kind)] - before[size_t(kind)]; };
        EXPECT_EQ(made(VulkanCall::Draws), 3u);
        EXPECT_EQ(made(VulkanCall::Pipelines), c.pipelines);
        EXPECT_EQ(made(VulkanCall::SetBinds), c.sets);
        EXPECT_EQ(made(VulkanCall::SetsMade), c.sets);
        // The picture's program reads no root constants.
        EXPECT_EQ(made(VulkanCall::Pushes), textured ? 0u : c.pushes);
        EXPECT_EQ(made(VulkanCall::Viewports), c.viewports);
        EXPECT_EQ(made(VulkanCall::Scissors), 1u);
        // Every draw binds its own part of the vertex buffer.
        EXPECT_EQ(made(VulkanCall::VertexBinds), 3u);
        EXPECT_GT(rig.executor->boundAlready(), skippedBefore);
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

TEST(D3D12ExecutorSceneTest, DrawsWhoseConstantBlocksLieInOneBufferShareADescriptorSet)
{
    // The colour comes from a root constant buffer view, each draw's 256 bytes further into
    // one upload buffer (as a frame's blocks lie in a ring), the third draw's back at the
    // first's: one set serves all three, bound again with each block's offset, and each quad
    // shows its own block's colour.
    using qv::test::VulkanCall;
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    D3D12_ROOT_PARAMETER1 block{};
    block.ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV;
    block.Descriptor = {0, 0, D3D12_ROOT_DESCRIPTOR_FLAG_NONE};
    block.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
    const std::vector<uint8_t> bytes = rootBlob({block});
    ASSERT_EQ(rig.device->CreateRootSignature(0, bytes.data(), bytes.size(), IID_PPV_ARGS(&rig.root)), S_OK);
    rig.pipeline = rig.makePipeline(false);
    const ComPtr<ID3D12Resource> blocks = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 1024);
    const float colours[3][4] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}};
    for (int n = 0; n < 3; ++n)
        rig.write(blocks.Get(), colours[n], sizeof colours[n], n * 256);
    rig.clear({0, 0, 0, 1});
    rig.run();
    rig.bindState();
    const std::array<uint64_t, qv::test::kVulkanCalls> before = qv::test::vulkanCalls();
    for (int n = 0; n < 4; ++n) {
        rig.list->SetGraphicsRootConstantBufferView(0, blocks->GetGPUVirtualAddress() + (n % 3) * 256);
        // The rig's quads without its root constants, which this root signature has not.
        const std::array<Corner, 6> corners = quad(n * 2, 0, n * 2 + 2, 8, 0.5f);
        rig.write(rig.vertices.Get(), corners.data(), sizeof corners, rig.used * sizeof(Corner));
        const D3D12_VERTEX_BUFFER_VIEW view{rig.vertices->GetGPUVirtualAddress() + rig.used * sizeof(Corner),
                                            UINT(sizeof corners), sizeof(Corner)};
        rig.used += 6;
        rig.list->IASetVertexBuffers(0, 1, &view);
        rig.list->DrawInstanced(6, 1, 0, 0);
    }
    std::vector<uint32_t> expected = picture(rgba(0, 0, 0, 255), rgba(255, 0, 0, 255), 0, 0, 2, 8);
    paint(expected, rgba(0, 0, 255, 255), 2, 0, 4, 8);
    paint(expected, rgba(0, 255, 0, 255), 4, 0, 6, 8);
    paint(expected, rgba(255, 0, 0, 255), 6, 0, 8, 8);
    EXPECT_EQ(rig.pixels(), expected);
    const std::array<uint64_t, qv::test::kVulkanCalls> after = qv::test::vulkanCalls();
    const auto made = [&](VulkanCall kind) { return after[size_t(kind)] - before[size_t(kind)]; };
    EXPECT_EQ(made(VulkanCall::Draws), 4u);
    EXPECT_EQ(made(VulkanCall::SetsMade), 1u);
    EXPECT_EQ(made(VulkanCall::SetWrites), 1u);
    EXPECT_EQ(made(VulkanCall::SetBinds), 4u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, ADrawBackIntoATargetAndItsDepthOrdersBothAfterTheirEarlierDrawsInOneCall)
{
    // A red quad near the eye into the target and its depth, a green one on the left half,
    // a blue one behind the red (tested away) and a white one nearer still on the upper
    // right: the depth the first left shows in the last two wherever the second went.
    struct Case {
        const char* name;
        bool secondAlone; // the second quad goes into the target alone
        uint64_t renderings;
        uint64_t moreCalls; // barrier calls past those of the list drawn into both throughout
    };
    std::vector<uint64_t> calls;
    for (const Case& c :
         {Case{"every quad into both", false, 1, 0}, Case{"the second into the target alone", true, 3, 2}}) {
        SCOPED_TRACE(c.name);
        SceneRig rig(nullptr, false, DXGI_FORMAT_D32_FLOAT);
        ASSERT_TRUE(rig.executor);
        const ComPtr<ID3D12PipelineState> colourOnly = rig.makePipeline(false);
        const D3D12_CPU_DESCRIPTOR_HANDLE depth = rig.depthViews->GetCPUDescriptorHandleForHeapStart();
        rig.clear({0, 0, 0, 1});
        rig.list->ClearDepthStencilView(depth, D3D12_CLEAR_FLAG_DEPTH, 1.0f, 0, 0, nullptr);
        rig.run();
        rig.bindState();
        const uint64_t renderingsBefore = qv::test::vulkanRenderings();
        const uint64_t callsBefore = qv::test::vulkanBarrierCalls();
        rig.drawQuad(quad(0, 0, 8, 8, 0.25f), {1, 0, 0, 1});
        if (c.secondAlone) {
            const D3D12_CPU_DESCRIPTOR_HANDLE target = rig.view();
            rig.list->OMSetRenderTargets(1, &target, FALSE, nullptr);
            rig.list->SetPipelineState(colourOnly.Get());
        }
        rig.drawQuad(quad(0, 0, 4, 8, 0.125f), {0, 1, 0, 1});
        rig.bindState();
        rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 0, 1, 1});
        rig.drawQuad(quad(4, 0, 8, 4, 0.1875f), {1, 1, 1, 1});

        std::vector<uint32_t> expected = picture(rgba(255, 0, 0, 255), rgba(0, 255, 0, 255), 0, 0, 4, 8);
        paint(expected, rgba(255, 255, 255, 255), 4, 0, 8, 4);
        EXPECT_EQ(rig.pixels(), expected);
        EXPECT_EQ(qv::test::vulkanRenderings() - renderingsBefore, c.renderings);
        calls.push_back(qv::test::vulkanBarrierCalls() - callsBefore);
        EXPECT_EQ(calls.back() - calls.front(), c.moreCalls);
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

TEST(D3D12ExecutorSceneTest, DrawsIntoTwoTargetsInTurnOrderEachTargetsDrawsInTheCallOfTheOthersReturn)
{
    // Four quads, each into the rig's target or another, both cleared by a list run before.
    // Going back into a target orders its draws before, and in the same call those of the
    // target left, so that the return to that one takes no call of its own.
    struct Case {
        const char* name;
        bool inTurn; // the second and fourth quads go into the other target
        uint64_t renderings;
        uint64_t moreCalls; // barrier calls past those of the list drawing into one target
    };
    std::vector<uint64_t> calls;
    for (const Case& c : {Case{"every quad into one target", false, 1, 0}, Case{"into the two in turn", true, 4, 1}}) {
        SCOPED_TRACE(c.name);
        SceneRig rig;
        ASSERT_TRUE(rig.executor);
        ComPtr<ID3D12Resource> other;
        const D3D12_CPU_DESCRIPTOR_HANDLE otherTarget = rig.clearedTarget(other);
        rig.clear({0, 0, 0, 1});
        rig.run();
        rig.bindState();
        const uint64_t renderingsBefore = qv::test::vulkanRenderings();
        const uint64_t callsBefore = qv::test::vulkanBarrierCalls();
        const D3D12_CPU_DESCRIPTOR_HANDLE target = rig.view();
        const std::array<std::array<int, 4>, 4> rectangles{{{0, 0, 4, 4}, {4, 0, 8, 4}, {0, 4, 4, 8}, {4, 4, 8, 8}}};
        const std::array<std::array<float, 4>, 4> colours{{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}}};
        std::vector<uint32_t> inTarget(64, rgba(0, 0, 0, 255)), inOther = inTarget;
        for (size_t i = 0; i < 4; ++i) {
            const bool toOther = c.inTurn && i % 2 == 1;
            rig.list->OMSetRenderTargets(1, toOther ? &otherTarget : &target, FALSE, nullptr);
            const std::array<int, 4>& r = rectangles[i];
            rig.drawQuad(quad(float(r[0]), float(r[1]), float(r[2]), float(r[3]), 0.5f), colours[i]);
            paint(toOther ? inOther : inTarget,
                  rgba(uint8_t(colours[i][0] * 255), uint8_t(colours[i][1] * 255), uint8_t(colours[i][2] * 255), 255),
                  r[0], r[1], r[2], r[3]);
        }
        EXPECT_EQ(rig.pixels(), inTarget);
        EXPECT_EQ(pixelsOf(rig.memoryAfterWork(other.Get())), inOther);
        EXPECT_EQ(qv::test::vulkanRenderings() - renderingsBefore, c.renderings);
        calls.push_back(qv::test::vulkanBarrierCalls() - callsBefore);
        EXPECT_EQ(calls.back() - calls.front(), c.moreCalls);
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

TEST(D3D12ExecutorSceneTest, ScissorKeepsTheDrawInsideItsRectangle)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    const D3D12_RECT rect{2, 3, 5, 7};
    rig.list->RSSetScissorRects(1, &rect);
    rig.clear({0, 0, 0, 1});
    rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {1, 1, 0, 1});
    EXPECT_EQ(rig.pixels(), picture(rgba(0, 0, 0, 255), rgba(255, 255, 0, 255), 2, 3, 5, 7));
}

TEST(D3D12ExecutorSceneTest, AnExecutorLeavingGivesTheDeviceWhatItDrewAndDrawsNoMore)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    rig.clear({0, 0, 0, 1});
    rig.drawQuad(quad(0, 0, 4, 8, 0.5f), {1, 0, 0, 1});
    const std::vector<uint32_t> drawn = picture(rgba(0, 0, 0, 255), rgba(255, 0, 0, 255), 0, 0, 4, 8);
    EXPECT_EQ(rig.pixels(), drawn);
    rig.scope.reset();
    // The device alone now: its memory holds the drawn picture, and a draw is only recorded.
    rig.drawQuad(quad(4, 0, 8, 8, 0.5f), {0, 1, 0, 1});
    EXPECT_EQ(rig.pixels(), drawn);
    EXPECT_EQ(rig.executor->executed(), 1u);
    EXPECT_EQ(rig.soft().work().draws().total(), 2u);
}

TEST(D3D12ExecutorSceneTest, ListsRunOnUntilTheHostReadsWhatTheyDrewAndKeepTheBytesTheyWereGiven)
{
    SceneRig rig(nullptr, false, DXGI_FORMAT_D32_FLOAT);
    ASSERT_TRUE(rig.executor);
    const D3D12_CPU_DESCRIPTOR_HANDLE depth = rig.depthViews->GetCPUDescriptorHandleForHeapStart();
    const uint32_t red = rgba(255, 0, 0, 255), green = rgba(0, 255, 0, 255);
    // Each step is a list of its own; the host rewrites the vertex buffer's first quad for
    // each while the lists before may still be running, and reads the target only when the
    // step copies it out. What the lists left in the depth target stays on the device.
    struct Step {
        const char* what;
        bool clearsDepth;
        std::array<Corner, 6> corners;
        std::array<float, 4> colour;
        bool copiedOut;
        std::vector<uint32_t> expected; // when copied out
    };
    const std::vector<uint32_t> leftRedRightGreen = picture(green, red, 0, 0, 4, 8);
    const Step steps[] = {
        {"the near left half", true, quad(0, 0, 4, 8, 0.25f), {1, 0, 0, 1}, false, {}},
        {"the whole, behind the left half", false, quad(0, 0, 8, 8, 0.5f), {0, 1, 0, 1}, true, leftRedRightGreen},
        {"the whole, behind both", false, quad(0, 0, 8, 8, 0.75f), {0, 0, 1, 1}, true, leftRedRightGreen},
        {"the whole after a clear of every depth",
         true,
         quad(0, 0, 8, 8, 0.75f),
         {0, 1, 0, 1},
         true,
         std::vector<uint32_t>(64, green)},
    };
    rig.clear({0, 0, 0, 1});
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.clearsDepth)
            rig.list->ClearDepthStencilView(depth, D3D12_CLEAR_FLAG_DEPTH, 1.0f, 0, 0, nullptr);
        rig.used = 0;
        rig.drawQuad(s.corners, s.colour);
        if (s.copiedOut)
            EXPECT_EQ(rig.pixels(), s.expected);
        else {
            rig.run();
            rig.bindState();
        }
        EXPECT_EQ(rig.executor->broughtBack(), 0u) << "the pictures land in the read-back buffer's own pages";
    }
    // The depth comes back when the host reads it: the last clear's, then the last quad's.
    const Resource& memory = rig.memoryAfterWork(rig.depthTarget.Get());
    std::vector<float> depths(64);
    std::memcpy(depths.data(), memory.readable(), 64 * sizeof(float));
    EXPECT_EQ(depths, std::vector<float>(64, 0.75f));
    EXPECT_EQ(rig.executor->broughtBack(), 1u);
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, CopiesMoveWhatTheDeviceDrew)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    rig.clear({0, 0, 0, 1});
    rig.drawQuad(quad(0, 0, 2, 2, 0.5f), {1, 0, 1, 1});
    // The drawn corner goes to another texture at (5, 6), which then comes back whole over the
    // target, cleared meanwhile: both copies are the device's own, after the draw in the list.
    const ComPtr<ID3D12Resource> other = rig.make(
        D3D12_HEAP_TYPE_DEFAULT, textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM), D3D12_BARRIER_LAYOUT_COPY_DEST);
    D3D12_TEXTURE_COPY_LOCATION otherAt{other.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    D3D12_TEXTURE_COPY_LOCATION targetAt{rig.target.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    const D3D12_BOX corner{0, 0, 0, 2, 2, 1};
    rig.list->CopyTextureRegion(&otherAt, 5, 6, 0, &targetAt, &corner);
    rig.clear({0, 0, 0, 0});
    rig.list->CopyTextureRegion(&targetAt, 0, 0, 0, &otherAt, nullptr);
    EXPECT_EQ(rig.pixels(), picture(0, rgba(255, 0, 255, 255), 5, 6, 7, 8));
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, ExecuteIndirectDrawsTheCountInItsCountBufferOnTheDevice)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    // Three quads one after another in the vertex buffer; the count buffer says two, as the
    // device's own copy left it there: the draws read it on the device, with no read back.
    std::vector<Corner> corners;
    for (const auto& q : {quad(0, 0, 2, 8, 0.5f), quad(2, 0, 4, 8, 0.5f), quad(4, 0, 6, 8, 0.5f)})
        corners.insert(corners.end(), q.begin(), q.end());
    rig.write(rig.vertices.Get(), corners.data(), corners.size() * sizeof(Corner));
    const D3D12_VERTEX_BUFFER_VIEW vertexView{rig.vertices->GetGPUVirtualAddress(),
                                              UINT(corners.size() * sizeof(Corner)), sizeof(Corner)};
    const uint32_t records[12] = {6, 1, 0, 0, 6, 1, 6, 0, 6, 1, 12, 0};
    const ComPtr<ID3D12Resource> arguments = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, sizeof records);
    rig.write(arguments.Get(), records, sizeof records);
    const uint32_t two = 2;
    const ComPtr<ID3D12Resource> staged = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 4);
    rig.write(staged.Get(), &two, 4);
    const ComPtr<ID3D12Resource> counts = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 4);
    rig.list->CopyBufferRegion(counts.Get(), 0, staged.Get(), 0, 4);
    D3D12_INDIRECT_ARGUMENT_DESC argument{};
    argument.Type = D3D12_INDIRECT_ARGUMENT_TYPE_DRAW;
    const D3D12_COMMAND_SIGNATURE_DESC signatureDesc{16, 1, &argument, 0};
    ComPtr<ID3D12CommandSignature> signature;
    ASSERT_EQ(rig.device->CreateCommandSignature(&signatureDesc, nullptr, IID_PPV_ARGS(&signature)), S_OK);

    rig.clear({0, 0, 0, 1});
    rig.list->IASetVertexBuffers(0, 1, &vertexView);
    const float white[4] = {1, 1, 1, 1};
    rig.list->SetGraphicsRoot32BitConstants(0, 4, white, 0);
    rig.list->ExecuteIndirect(signature.Get(), 3, arguments.Get(), 0, counts.Get(), 0);
    EXPECT_EQ(rig.pixels(), picture(rgba(0, 0, 0, 255), rgba(255, 255, 255, 255), 0, 0, 4, 8));
    EXPECT_EQ(rig.executor->broughtBack(), 0u) << "nothing comes back: the picture lands in its buffer's pages";
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

TEST(D3D12ExecutorSceneTest, ATargetMovedToShaderReadsIsSampledInThatLayoutAndOneLeftUnmovedIsMovedByTheExecutor)
{
    enum class Barriers { Legacy, Enhanced, None };
    for (const Barriers barriers : {Barriers::Legacy, Barriers::Enhanced, Barriers::None}) {
        SCOPED_TRACE(int(barriers));
        SceneRig rig;
        ASSERT_TRUE(rig.executor);
        const ComPtr<ID3D12PipelineState> sampling = rig.makePipeline(true);
        const D3D12_RESOURCE_DESC1 desc = textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 1,
                                                        D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
        ComPtr<ID3D12Resource> first;
        if (barriers == Barriers::Legacy) {
            const D3D12_HEAP_PROPERTIES heap{D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                             D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
            const D3D12_RESOURCE_DESC narrow{desc.Dimension,        desc.Alignment, desc.Width,  desc.Height,
                                             desc.DepthOrArraySize, desc.MipLevels, desc.Format, desc.SampleDesc,
                                             desc.Layout,           desc.Flags};
            ASSERT_EQ(rig.device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &narrow,
                                                          D3D12_RESOURCE_STATE_RENDER_TARGET, nullptr,
                                                          IID_PPV_ARGS(&first)),
                      S_OK);
        } else {
            first = rig.make(D3D12_HEAP_TYPE_DEFAULT, desc, D3D12_BARRIER_LAYOUT_RENDER_TARGET);
        }
        const D3D12_DESCRIPTOR_HEAP_DESC heapDesc{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE,
                                                  0};
        ComPtr<ID3D12DescriptorHeap> firstViews;
        ASSERT_EQ(rig.device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&firstViews)), S_OK);
        const D3D12_CPU_DESCRIPTOR_HANDLE firstTarget = firstViews->GetCPUDescriptorHandleForHeapStart();
        rig.device->CreateRenderTargetView(first.Get(), nullptr, firstTarget);

        // Two draws into the first target, then its picture drawn into the rig's own.
        rig.list->OMSetRenderTargets(1, &firstTarget, FALSE, nullptr);
        const float black[4] = {0, 0, 0, 1};
        rig.list->ClearRenderTargetView(firstTarget, black, 0, nullptr);
        rig.drawQuad(quad(1, 1, 3, 7, 0.5f), {0, 0, 1, 1});
        rig.drawQuad(quad(3, 1, 5, 7, 0.5f), {0, 0, 1, 1});
        if (barriers == Barriers::Legacy) {
            D3D12_RESOURCE_BARRIER b{};
            b.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
            b.Transition = {first.Get(), 0, D3D12_RESOURCE_STATE_RENDER_TARGET,
                            D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE};
            rig.list->ResourceBarrier(1, &b);
        } else if (barriers == Barriers::Enhanced) {
            textureBarrierOf(rig, first.Get(), D3D12_BARRIER_LAYOUT_RENDER_TARGET,
                             D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
        }
        rig.bindState();
        rig.list->SetPipelineState(sampling.Get());
        rig.bindPicture(first.Get());
        rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {0, 0, 0, 0});
        EXPECT_EQ(rig.pixels(), picture(rgba(0, 0, 0, 255), rgba(0, 0, 255, 255), 1, 1, 5, 7));
        EXPECT_EQ(rig.executor->executed(), 3u);

        EXPECT_EQ(rig.executor->layoutOf(*asResource(first.Get()), 0), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        EXPECT_EQ(rig.executor->layoutOf(*asResource(rig.target.Get()), 0), VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
        // The second draw into the target follows the first with no barrier, as Direct3D
        // has it; the read wants the list's barrier.
        EXPECT_EQ(rig.executor->unbarriered(), barriers == Barriers::None ? 1u : 0u);
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

TEST(D3D12ExecutorSceneTest, ADepthTargetMovedToDepthReadsIsTestedThereAndKeepsItsDepths)
{
    // With the barrier the target is tested in the depth-read layout; without one in the
    // depth-write layout it stays in, which takes tests as well.
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(moved);
        SceneRig rig(nullptr, false, DXGI_FORMAT_D32_FLOAT);
        ASSERT_TRUE(rig.executor);
        D3D12_DEPTH_STENCIL_DESC testsOnly{};
        testsOnly.DepthEnable = TRUE;
        testsOnly.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ZERO;
        testsOnly.DepthFunc = D3D12_COMPARISON_FUNC_LESS;
        const ComPtr<ID3D12PipelineState> tested = rig.makePipeline(false, nullptr, DXGI_FORMAT_D32_FLOAT, &testsOnly);
        rig.clear({0, 0, 0, 1});
        rig.list->ClearDepthStencilView(rig.depthViews->GetCPUDescriptorHandleForHeapStart(), D3D12_CLEAR_FLAG_DEPTH,
                                        1.0f, 0, 0, nullptr);
        rig.drawQuad(quad(0, 0, 4, 8, 0.25f), {0, 1, 0, 1});
        if (moved)
            textureBarrierOf(rig, rig.depthTarget.Get(), D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE,
                             D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_READ);
        rig.list->SetPipelineState(tested.Get());
        rig.drawQuad(quad(0, 0, 8, 8, 0.5f), {1, 0, 0, 1}); // behind the left half, before the cleared right
        EXPECT_EQ(rig.pixels(), picture(rgba(255, 0, 0, 255), rgba(0, 255, 0, 255), 0, 0, 4, 8));
        EXPECT_EQ(rig.executor->layoutOf(*asResource(rig.depthTarget.Get()), 0),
                  moved ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL
                        : VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
        // The tested draw wrote no depth: the first quad's and the clear's are kept.
        const Resource& memory = rig.memoryAfterWork(rig.depthTarget.Get());
        float left = 0, right = 0;
        std::memcpy(&left, memory.readable(), 4);
        std::memcpy(&right, memory.readable() + 7 * 4, 4);
        EXPECT_EQ(left, 0.25f);
        EXPECT_EQ(right, 1.0f);
        EXPECT_EQ(rig.executor->unbarriered(), 0u);
        EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
    }
}

TEST(D3D12ExecutorSceneTest, TimestampsAroundADrawResolveTheDevicesClockInOrderAtTheQueuesFrequency)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    UINT64 frequency = 0;
    ASSERT_EQ(rig.queue->GetTimestampFrequency(&frequency), S_OK);
    EXPECT_EQ(frequency, rig.executor->timestampFrequency());
    ASSERT_NE(frequency, 0u) << "lavapipe keeps timestamps";
    const D3D12_QUERY_HEAP_DESC heapDesc{D3D12_QUERY_HEAP_TYPE_TIMESTAMP, 4, 0};
    ComPtr<ID3D12QueryHeap> heap;
    ASSERT_EQ(rig.device->CreateQueryHeap(&heapDesc, IID_PPV_ARGS(&heap)), S_OK);
    ComPtr<ID3D12Resource> stamps = rig.buffer(D3D12_HEAP_TYPE_READBACK, 32);
    // The quad covers the target in 20,000 layers, so the draw costs the software device
    // well over a tenth of a millisecond; a counted stamp would differ by its fixed step.
    const std::array<Corner, 6> whole = quad(0, 0, 8, 8, 0.5f);
    rig.write(rig.vertices.Get(), whole.data(), sizeof whole, 0);
    const D3D12_VERTEX_BUFFER_VIEW view{rig.vertices->GetGPUVirtualAddress(), UINT(sizeof whole), sizeof(Corner)};
    rig.list->IASetVertexBuffers(0, 1, &view);
    const std::array<float, 4> green{0, 1, 0, 1};
    rig.list->SetGraphicsRoot32BitConstants(0, 4, green.data(), 0);
    rig.list->EndQuery(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 1);
    rig.list->DrawInstanced(6, 20'000, 0, 0);
    rig.list->EndQuery(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 2);
    // Query 0 was never ended: its answer is the zero the heap holds, beside the clock's.
    rig.list->ResolveQueryData(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0, 3, stamps.Get(), 8);
    rig.run();
    const std::vector<uint8_t> bytes = rig.read(stamps.Get(), 32);
    uint64_t ticks[4];
    std::memcpy(ticks, bytes.data(), sizeof ticks);
    EXPECT_EQ(ticks[0], 0u) << "the bytes before the resolve's are left";
    EXPECT_EQ(ticks[1], 0u);
    ASSERT_GT(ticks[3], ticks[2]);
    const double ms = double(ticks[3] - ticks[2]) * 1000.0 / double(frequency);
    EXPECT_GT(ms, 0.1) << "the draw took " << ms << " ms by the device's clock";
    EXPECT_LT(ms, 60'000.0);
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

// A span of two stamps holding one piece of work alone reads that work's time, whatever its
// kind: a clear, a resolve or a copy the executor records as a rendering begins and ends, or
// outside one, as much as a draw.
TEST(D3D12ExecutorSceneTest, AStampAfterWorkOfEveryKindReadsItsTime)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    UINT64 frequency = 0;
    ASSERT_EQ(rig.queue->GetTimestampFrequency(&frequency), S_OK);
    ASSERT_NE(frequency, 0u);
    const D3D12_QUERY_HEAP_DESC heapDesc{D3D12_QUERY_HEAP_TYPE_TIMESTAMP, 2, 0};
    ComPtr<ID3D12QueryHeap> heap;
    ASSERT_EQ(rig.device->CreateQueryHeap(&heapDesc, IID_PPV_ARGS(&heap)), S_OK);
    ComPtr<ID3D12Resource> stamps = rig.buffer(D3D12_HEAP_TYPE_READBACK, 16);
    // Large enough that clearing, resolving or copying one takes the software device well over
    // a tenth of a millisecond.
    constexpr uint32_t kSide = 1024;
    const auto target = [&](uint32_t samples, D3D12_BARRIER_LAYOUT layout) {
        return rig.make(D3D12_HEAP_TYPE_DEFAULT,
                        textureDesc12(kSide, kSide, DXGI_FORMAT_R8G8B8A8_UNORM, 1,
                                      D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, samples),
                        layout);
    };
    const ComPtr<ID3D12Resource> big = target(1, D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    const ComPtr<ID3D12Resource> many = target(4, D3D12_BARRIER_LAYOUT_RESOLVE_SOURCE);
    const ComPtr<ID3D12Resource> resolved = target(1, D3D12_BARRIER_LAYOUT_RESOLVE_DEST);
    const ComPtr<ID3D12Resource> copied = target(1, D3D12_BARRIER_LAYOUT_COPY_DEST);
    const D3D12_DESCRIPTOR_HEAP_DESC viewsDesc{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    ComPtr<ID3D12DescriptorHeap> views;
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&viewsDesc, IID_PPV_ARGS(&views)), S_OK);
    const D3D12_CPU_DESCRIPTOR_HANDLE bigView = views->GetCPUDescriptorHandleForHeapStart();
    rig.device->CreateRenderTargetView(big.Get(), nullptr, bigView);
    const std::array<Corner, 6> whole = quad(0, 0, 8, 8, 0.5f);
    rig.write(rig.vertices.Get(), whole.data(), sizeof whole, 0);
    const D3D12_VERTEX_BUFFER_VIEW vertexView{rig.vertices->GetGPUVirtualAddress(), UINT(sizeof whole), sizeof(Corner)};
    const std::array<float, 4> green{0, 1, 0, 1};
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};

    struct Case {
        const char* between;
        std::function<void()> step;
    };
    const std::vector<Case> cases = {
        {"a clear", [&] { rig.list->ClearRenderTargetView(bigView, grey, 0, nullptr); }},
        {"a resolve",
         [&] { rig.list->ResolveSubresource(resolved.Get(), 0, many.Get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM); }},
        {"a copy", [&] { rig.list->CopyResource(copied.Get(), big.Get()); }},
        {"a draw",
         [&] {
             rig.list->IASetVertexBuffers(0, 1, &vertexView);
             rig.list->SetGraphicsRoot32BitConstants(0, 4, green.data(), 0);
             rig.list->DrawInstanced(6, 20'000, 0, 0);
         }},
    };
    for (const Case& c : cases) {
        rig.list->EndQuery(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0);
        c.step();
        rig.list->EndQuery(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 1);
        rig.list->ResolveQueryData(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0, 2, stamps.Get(), 0);
        rig.run();
        rig.bindState();
        const std::vector<uint8_t> bytes = rig.read(stamps.Get(), 16);
        uint64_t ticks[2];
        std::memcpy(ticks, bytes.data(), sizeof ticks);
        ASSERT_NE(ticks[0], 0u) << c.between;
        const double ms = (double(ticks[1]) - double(ticks[0])) * 1000.0 / double(frequency);
        EXPECT_GT(ms, 0.1) << c.between << " took " << ms << " ms by the device's clock";
        EXPECT_LT(ms, 60'000.0) << c.between;
    }
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

// Two spans back to back, each a stamp before its work and one after, the first's end and
// the second's beginning with nothing between: the two are one instant, so the spans sum to
// the time of both, and each reads its own work, whether that is the vertex programs' (draws
// of no area) or the pixels' and whether a rendering into the target was open before them.
// One stamp is written for the two.
TEST(D3D12ExecutorSceneTest, AdjacentSpansShareTheirStampAndEachReadsItsOwnWork)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    UINT64 frequency = 0;
    ASSERT_EQ(rig.queue->GetTimestampFrequency(&frequency), S_OK);
    ASSERT_NE(frequency, 0u);
    const D3D12_QUERY_HEAP_DESC heapDesc{D3D12_QUERY_HEAP_TYPE_TIMESTAMP, 4, 0};
    ComPtr<ID3D12QueryHeap> heap;
    ASSERT_EQ(rig.device->CreateQueryHeap(&heapDesc, IID_PPV_ARGS(&heap)), S_OK);
    ComPtr<ID3D12Resource> stamps = rig.buffer(D3D12_HEAP_TYPE_READBACK, 32);
    constexpr uint32_t kSide = 1024;
    const ComPtr<ID3D12Resource> big = rig.make(
        D3D12_HEAP_TYPE_DEFAULT,
        textureDesc12(kSide, kSide, DXGI_FORMAT_R8G8B8A8_UNORM, 1, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET),
        D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    const D3D12_DESCRIPTOR_HEAP_DESC viewsDesc{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    ComPtr<ID3D12DescriptorHeap> views;
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&viewsDesc, IID_PPV_ARGS(&views)), S_OK);
    const D3D12_CPU_DESCRIPTOR_HANDLE bigView = views->GetCPUDescriptorHandleForHeapStart();
    rig.device->CreateRenderTargetView(big.Get(), nullptr, bigView);
    // The whole target, then a quad of no area.
    std::array<Corner, 12> corners{};
    const std::array<Corner, 6> whole = quad(0, 0, 8, 8, 0.5f);
    const std::array<Corner, 6> none = quad(1, 1, 1, 1, 0.5f);
    std::copy(whole.begin(), whole.end(), corners.begin());
    std::copy(none.begin(), none.end(), corners.begin() + 6);
    rig.write(rig.vertices.Get(), corners.data(), sizeof corners, 0);
    const D3D12_VERTEX_BUFFER_VIEW vertexView{rig.vertices->GetGPUVirtualAddress(), UINT(sizeof corners),
                                              sizeof(Corner)};
    const std::array<float, 4> green{0, 1, 0, 1};
    const auto intoBig = [&] {
        rig.bindState();
        const D3D12_VIEWPORT viewport{0, 0, float(kSide), float(kSide), 0, 1};
        rig.list->RSSetViewports(1, &viewport);
        const D3D12_RECT all{0, 0, LONG(kSide), LONG(kSide)};
        rig.list->RSSetScissorRects(1, &all);
        rig.list->OMSetRenderTargets(1, &bigView, FALSE, nullptr);
        rig.list->IASetVertexBuffers(0, 1, &vertexView);
        rig.list->SetGraphicsRoot32BitConstants(0, 4, green.data(), 0);
    };
    const auto pixels = [&] { rig.list->DrawInstanced(6, 24, 0, 0); };
    const auto vertices = [&] { rig.list->DrawInstanced(6, 100'000, 6, 0); };

    struct Case {
        const char* name;
        bool openBefore; // a draw into the target before the first span
        std::function<void()> work;
    };
    const std::vector<Case> cases = {
        {"vertex programs", false, vertices},
        {"vertex programs after a draw", true, vertices},
        {"pixels after a draw", true, pixels},
    };
    for (const Case& c : cases) {
        intoBig();
        if (c.openBefore)
            pixels();
        const std::array<uint64_t, qv::test::kVulkanCalls> before = qv::test::vulkanCalls();
        for (uint32_t query = 0; query < 4; ++query) {
            rig.list->EndQuery(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, query);
            if (query != 1)
                c.work();
        }
        rig.list->ResolveQueryData(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0, 4, stamps.Get(), 0);
        rig.run();
        const std::array<uint64_t, qv::test::kVulkanCalls> after = qv::test::vulkanCalls();
        const std::vector<uint8_t> bytes = rig.read(stamps.Get(), 32);
        uint64_t ticks[4];
        std::memcpy(ticks, bytes.data(), sizeof ticks);
        EXPECT_EQ(ticks[1], ticks[2]) << c.name << ": the first span's end is the second's beginning";
        ASSERT_GT(ticks[3], ticks[0]) << c.name;
        const double first = double(ticks[1] - ticks[0]), second = double(ticks[3] - ticks[2]);
        const double both = double(ticks[3] - ticks[0]);
        EXPECT_GT(both * 1000.0 / double(frequency), 0.2) << c.name;
        // The same work in each span: each holds a good share of the whole, however unevenly a
        // loaded machine's cores split it (18% seen), where a stamp read away from its work
        // leaves a span next to nothing (under 1%).
        EXPECT_GT(first, both / 10) << c.name << ": " << first << " of " << both << " ticks in the first span";
        EXPECT_GT(second, both / 10) << c.name << ": " << second << " of " << both << " ticks in the second span";
        const auto calls = [&](qv::test::VulkanCall kind) { return after[size_t(kind)] - before[size_t(kind)]; };
        EXPECT_EQ(calls(qv::test::VulkanCall::Stamps) + calls(qv::test::VulkanCall::StampsInRenderings), 3u) << c.name;
    }
    EXPECT_EQ(rig.executor->skipped(), 0u);
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();
}

// An occlusion query and a statistics query around a draw over the left half of the 8 x 8
// target count what the device did: its 32 samples, its six vertices and two triangles, and
// at least a pixel program run a sample; a query never begun answers the heap's zero.
TEST(D3D12ExecutorSceneTest, CountingQueriesAroundADrawResolveItsSamplesAndStatistics)
{
    SceneRig rig;
    ASSERT_TRUE(rig.executor);
    ASSERT_TRUE(rig.executor->counts(D3d12Executor::Count::Occlusion)) << "lavapipe counts samples";
    ASSERT_TRUE(rig.executor->counts(D3d12Executor::Count::Statistics));
    const D3D12_QUERY_HEAP_DESC occlusionDesc{D3D12_QUERY_HEAP_TYPE_OCCLUSION, 2, 0};
    const D3D12_QUERY_HEAP_DESC statisticsDesc{D3D12_QUERY_HEAP_TYPE_PIPELINE_STATISTICS, 1, 0};
    ComPtr<ID3D12QueryHeap> occlusion, statistics;
    ASSERT_EQ(rig.device->CreateQueryHeap(&occlusionDesc, IID_PPV_ARGS(&occlusion)), S_OK);
    ASSERT_EQ(rig.device->CreateQueryHeap(&statisticsDesc, IID_PPV_ARGS(&statistics)), S_OK);
    constexpr size_t kStatisticsAt = 16;
    ComPtr<ID3D12Resource> answers = rig.buffer(D3D12_HEAP_TYPE_READBACK,
                                                kStatisticsAt + sizeof(D3D12_QUERY_DATA_PIPELINE_STATISTICS));
    rig.clear({0, 0, 0, 1});
    rig.list->BeginQuery(occlusion.Get(), D3D12_QUERY_TYPE_OCCLUSION, 1);
    rig.list->BeginQuery(statistics.Get(), D3D12_QUERY_TYPE_PIPELINE_STATISTICS, 0);
    rig.drawQuad(quad(0, 0, 4, 8, 0.5f), {0, 1, 0, 1});
    rig.list->EndQuery(statistics.Get(), D3D12_QUERY_TYPE_PIPELINE_STATISTICS, 0);
    rig.list->EndQuery(occlusion.Get(), D3D12_QUERY_TYPE_OCCLUSION, 1);
    rig.list->ResolveQueryData(occlusion.Get(), D3D12_QUERY_TYPE_OCCLUSION, 0, 2, answers.Get(), 0);
    rig.list->ResolveQueryData(statistics.Get(), D3D12_QUERY_TYPE_PIPELINE_STATISTICS, 0, 1, answers.Get(),
                               kStatisticsAt);
    rig.run();
    const std::vector<uint8_t> bytes = rig.read(answers.Get(), kStatisticsAt + 88);
    uint64_t samples[2];
    std::memcpy(samples, bytes.data(), sizeof samples);
    EXPECT_EQ(samples[0], 0u) << "never begun";
    EXPECT_EQ(samples[1], 32u);
    D3D12_QUERY_DATA_PIPELINE_STATISTICS counted{};
    std::memcpy(&counted, bytes.data() + kStatisticsAt, sizeof counted);
    EXPECT_EQ(counted.IAVertices, 6u);
    EXPECT_EQ(counted.IAPrimitives, 2u);
    EXPECT_GE(counted.VSInvocations, 4u);
    EXPECT_LE(counted.VSInvocations, 6u);
    EXPECT_EQ(counted.CInvocations, 2u);
    EXPECT_GE(counted.PSInvocations, 32u);
    EXPECT_EQ(counted.GSInvocations, 0u);
    EXPECT_EQ(counted.CSInvocations, 0u);
    EXPECT_EQ(rig.pixels(), picture(rgba(0, 0, 0, 255), rgba(0, 255, 0, 255), 0, 0, 4, 8));
    EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages().front();

    // The kinds nothing counts are refused rather than answered with zeros.
    for (const D3D12_QUERY_HEAP_TYPE type :
         {D3D12_QUERY_HEAP_TYPE_SO_STATISTICS, D3D12_QUERY_HEAP_TYPE_PIPELINE_STATISTICS1}) {
        const D3D12_QUERY_HEAP_DESC desc{type, 1, 0};
        ComPtr<ID3D12QueryHeap> refused;
        EXPECT_EQ(rig.device->CreateQueryHeap(&desc, IID_PPV_ARGS(&refused)), E_NOTIMPL) << int(type);
    }
}

} // namespace qv::plat::gfx::test
