#include "d3d12_fixture.h"

#include "platform/events.h"
#include "platform/gfx/d3d12_queue.h"
#include "platform/gfx/d3d12_resource.h"

#include <thread>

namespace qv::plat::gfx::test {
namespace {

D3D12_TEXTURE_COPY_LOCATION at(ID3D12Resource* resource, UINT subresource)
{
    D3D12_TEXTURE_COPY_LOCATION l{};
    l.pResource = resource;
    l.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    l.SubresourceIndex = subresource;
    return l;
}

D3D12_TEXTURE_COPY_LOCATION at(ID3D12Resource* buffer, const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& footprint)
{
    D3D12_TEXTURE_COPY_LOCATION l{};
    l.pResource = buffer;
    l.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    l.PlacedFootprint = footprint;
    return l;
}

void textureBarrier(D3d12Rig& rig, ID3D12Resource* texture, D3D12_BARRIER_LAYOUT before, D3D12_BARRIER_LAYOUT after,
                    UINT subresource = 0xFFFFFFFFu)
{
    D3D12_TEXTURE_BARRIER b{};
    b.SyncBefore = before == D3D12_BARRIER_LAYOUT_UNDEFINED ? D3D12_BARRIER_SYNC_NONE : D3D12_BARRIER_SYNC_ALL;
    b.SyncAfter = D3D12_BARRIER_SYNC_ALL;
    b.AccessBefore = before == D3D12_BARRIER_LAYOUT_UNDEFINED ? D3D12_BARRIER_ACCESS_NO_ACCESS
                                                              : D3D12_BARRIER_ACCESS_COMMON;
    b.AccessAfter = D3D12_BARRIER_ACCESS_COMMON;
    b.LayoutBefore = before;
    b.LayoutAfter = after;
    b.pResource = texture;
    b.Subresources.IndexOrFirstMipLevel = subresource;
    D3D12_BARRIER_GROUP group{};
    group.Type = D3D12_BARRIER_TYPE_TEXTURE;
    group.NumBarriers = 1;
    group.pTextureBarriers = &b;
    rig.list->Barrier(1, &group);
}

// The rows of one subresource, read back through a footprint in a read-back buffer.
std::vector<std::vector<uint8_t>> readRows(D3d12Rig& rig, ID3D12Resource* texture, UINT subresource)
{
    const D3D12_RESOURCE_DESC desc = texture->GetDesc();
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint{};
    UINT rows = 0;
    UINT64 rowBytes = 0, total = 0;
    rig.device->GetCopyableFootprints(&desc, subresource, 1, 0, &footprint, &rows, &rowBytes, &total);
    ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, total);
    const D3D12_TEXTURE_COPY_LOCATION to = at(readback.Get(), footprint), from = at(texture, subresource);
    rig.list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    rig.run();
    std::vector<std::vector<uint8_t>> out;
    for (UINT r = 0; r < rows; ++r)
        out.push_back(rig.read(readback.Get(), rowBytes, r * footprint.Footprint.RowPitch));
    return out;
}

TEST(D3D12CommandListTest, BufferBytesGoFromUploadThroughDefaultToReadback)
{
    D3d12Rig rig;
    constexpr size_t kBytes = 1 << 20;
    std::vector<uint8_t> pattern(kBytes);
    for (size_t i = 0; i < kBytes; ++i)
        pattern[i] = uint8_t(i * 7 + (i >> 11));
    ComPtr<ID3D12Resource> upload = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, kBytes);
    ComPtr<ID3D12Resource> gpu = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, kBytes);
    ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, kBytes);
    rig.write(upload.Get(), pattern.data(), kBytes);
    rig.list->CopyBufferRegion(gpu.Get(), 0, upload.Get(), 0, kBytes);
    rig.list->CopyBufferRegion(readback.Get(), 0, gpu.Get(), 0, kBytes);
    // Nothing moves before the list runs.
    EXPECT_EQ(rig.read(readback.Get(), 16), std::vector<uint8_t>(16, 0));
    rig.run();
    EXPECT_EQ(rig.fence->GetCompletedValue(), rig.fenceValue);
    EXPECT_EQ(rig.read(readback.Get(), kBytes), pattern);
}

TEST(D3D12CommandListTest, BlockCompressedLevelsGoThroughFootprintsAndBack)
{
    D3d12Rig rig;
    const D3D12_RESOURCE_DESC1 desc1 = textureDesc12(64, 48, DXGI_FORMAT_BC7_UNORM, 3);
    const D3D12_RESOURCE_DESC desc = narrowDesc(desc1);
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprints[3];
    UINT rows[3];
    UINT64 rowBytes[3], total = 0;
    rig.device->GetCopyableFootprints(&desc, 0, 3, 0, footprints, rows, rowBytes, &total);
    ComPtr<ID3D12Resource> upload = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, total);
    std::vector<std::vector<std::vector<uint8_t>>> sent(3);
    for (UINT level = 0; level < 3; ++level)
        for (UINT r = 0; r < rows[level]; ++r) {
            std::vector<uint8_t> row(rowBytes[level]);
            for (size_t x = 0; x < row.size(); ++x)
                row[x] = uint8_t(level * 89 + r * 31 + x);
            rig.write(upload.Get(), row.data(), row.size(),
                      footprints[level].Offset + r * footprints[level].Footprint.RowPitch);
            sent[level].push_back(row);
        }
    ComPtr<ID3D12Resource> texture = rig.make(D3D12_HEAP_TYPE_DEFAULT, desc1, D3D12_BARRIER_LAYOUT_COPY_DEST);
    for (UINT level = 0; level < 3; ++level) {
        const D3D12_TEXTURE_COPY_LOCATION to = at(texture.Get(), level), from = at(upload.Get(), footprints[level]);
        rig.list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    }
    textureBarrier(rig, texture.Get(), D3D12_BARRIER_LAYOUT_COPY_DEST, D3D12_BARRIER_LAYOUT_COPY_SOURCE);
    rig.run();
    EXPECT_TRUE(rig.soft().messages().empty());
    for (UINT level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(readRows(rig, texture.Get(), level), sent[level]);
    }
}

TEST(D3D12CommandListTest, CopiesThatDoNotFitAreReportedAndMoveNothing)
{
    D3d12Rig rig;
    ComPtr<ID3D12Resource> small = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 256);
    ComPtr<ID3D12Resource> large = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 1024);
    rig.list->SetName(L"frame");
    rig.list->CopyBufferRegion(small.Get(), 0, large.Get(), 0, 1024);
    ComPtr<ID3D12Resource> texture = rig.make(D3D12_HEAP_TYPE_DEFAULT, textureDesc12(8, 8, DXGI_FORMAT_BC1_UNORM),
                                              D3D12_BARRIER_LAYOUT_COMMON);
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT misplaced{};
    misplaced.Offset = 100;
    misplaced.Footprint = {DXGI_FORMAT_BC1_UNORM, 8, 8, 1, 256};
    const D3D12_TEXTURE_COPY_LOCATION to = at(texture.Get(), 0), from = at(large.Get(), misplaced);
    rig.list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    rig.run();
    EXPECT_TRUE(rig.saidSomething("CopyBufferRegion in the list 'frame': a copy of 1024 bytes"));
    EXPECT_TRUE(rig.saidSomething("is not placed at a multiple of 512"));
}

struct ClearCase {
    const char* name;
    DXGI_FORMAT format;
    bool depth;
    float colour[4];
    std::vector<uint8_t> texel;
};

TEST(D3D12CommandListTest, ClearsFillTheViewsMemory)
{
    const ClearCase cases[] = {
        {"RGBA8", DXGI_FORMAT_R8G8B8A8_UNORM, false, {1.0f, 0.0f, 0.5f, 1.0f}, {0xFF, 0x00, 0x80, 0xFF}},
        {"R32 float", DXGI_FORMAT_R32_FLOAT, false, {2.0f, 0, 0, 0}, {0x00, 0x00, 0x00, 0x40}},
        {"D32", DXGI_FORMAT_D32_FLOAT, true, {1.0f, 0, 0, 0}, {0x00, 0x00, 0x80, 0x3F}},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        D3d12Rig rig;
        const D3D12_RESOURCE_FLAGS flags = c.depth ? D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL
                                                   : D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
        ComPtr<ID3D12Resource> target = rig.make(D3D12_HEAP_TYPE_DEFAULT, textureDesc12(16, 4, c.format, 1, flags),
                                                 D3D12_BARRIER_LAYOUT_COMMON);
        const D3D12_DESCRIPTOR_HEAP_DESC heapDesc{c.depth ? D3D12_DESCRIPTOR_HEAP_TYPE_DSV
                                                          : D3D12_DESCRIPTOR_HEAP_TYPE_RTV,
                                                  1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
        ComPtr<ID3D12DescriptorHeap> heap;
        ASSERT_EQ(rig.device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&heap)), S_OK);
        const D3D12_CPU_DESCRIPTOR_HANDLE view = heap->GetCPUDescriptorHandleForHeapStart();
        // Only the columns 4 to 7 of every row.
        const D3D12_RECT rect{4, 0, 8, 4};
        if (c.depth) {
            rig.device->CreateDepthStencilView(target.Get(), nullptr, view);
            rig.list->ClearDepthStencilView(view, D3D12_CLEAR_FLAG_DEPTH, c.colour[0], 0, 1, &rect);
        } else {
            rig.device->CreateRenderTargetView(target.Get(), nullptr, view);
            rig.list->ClearRenderTargetView(view, c.colour, 1, &rect);
        }
        const auto rows = readRows(rig, target.Get(), 0);
        ASSERT_EQ(rows.size(), 4u);
        const size_t texel = c.texel.size();
        for (const auto& row : rows) {
            EXPECT_EQ(std::vector<uint8_t>(row.begin() + 4 * texel, row.begin() + 5 * texel), c.texel);
            EXPECT_EQ(std::vector<uint8_t>(row.begin() + 7 * texel, row.begin() + 8 * texel), c.texel);
            EXPECT_EQ(std::vector<uint8_t>(row.begin() + 3 * texel, row.begin() + 4 * texel),
                      std::vector<uint8_t>(texel, 0));
            EXPECT_EQ(std::vector<uint8_t>(row.begin() + 8 * texel, row.begin() + 9 * texel),
                      std::vector<uint8_t>(texel, 0));
        }
    }
}

TEST(D3D12CommandListTest, DepthClearKeepsStencilAndUnorderedClearFillsBufferElements)
{
    D3d12Rig rig;
    ComPtr<ID3D12Resource> depth = rig.make(
        D3D12_HEAP_TYPE_DEFAULT,
        textureDesc12(4, 4, DXGI_FORMAT_D24_UNORM_S8_UINT, 1, D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL),
        D3D12_BARRIER_LAYOUT_COMMON);
    const D3D12_DESCRIPTOR_HEAP_DESC dsvDesc{D3D12_DESCRIPTOR_HEAP_TYPE_DSV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    const D3D12_DESCRIPTOR_HEAP_DESC uavDesc{D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE,
                                             0};
    ComPtr<ID3D12DescriptorHeap> dsv, uav;
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&dsvDesc, IID_PPV_ARGS(&dsv)), S_OK);
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&uavDesc, IID_PPV_ARGS(&uav)), S_OK);
    rig.device->CreateDepthStencilView(depth.Get(), nullptr, dsv->GetCPUDescriptorHandleForHeapStart());
    rig.list->ClearDepthStencilView(dsv->GetCPUDescriptorHandleForHeapStart(), D3D12_CLEAR_FLAG_STENCIL, 0, 0x5A, 0,
                                    nullptr);
    rig.list->ClearDepthStencilView(dsv->GetCPUDescriptorHandleForHeapStart(), D3D12_CLEAR_FLAG_DEPTH, 1.0f, 0, 0,
                                    nullptr);
    const auto rows = readRows(rig, depth.Get(), 0);
    EXPECT_EQ(std::vector<uint8_t>(rows[2].begin(), rows[2].begin() + 4),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x5A}));

    ComPtr<ID3D12Resource> words = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 64, D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS);
    D3D12_UNORDERED_ACCESS_VIEW_DESC view{};
    view.Format = DXGI_FORMAT_R32_UINT;
    view.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
    view.Buffer.FirstElement = 2;
    view.Buffer.NumElements = 3;
    rig.device->CreateUnorderedAccessView(words.Get(), nullptr, &view, uav->GetCPUDescriptorHandleForHeapStart());
    const UINT values[4] = {0xDEADBEEF, 0, 0, 0};
    rig.list->ClearUnorderedAccessViewUint({}, uav->GetCPUDescriptorHandleForHeapStart(), words.Get(), values, 0,
                                           nullptr);
    ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 64);
    rig.list->CopyResource(readback.Get(), words.Get());
    rig.run();
    const std::vector<uint8_t> bytes = rig.read(readback.Get(), 24);
    std::vector<uint32_t> got(6);
    std::memcpy(got.data(), bytes.data(), 24);
    EXPECT_EQ(got, (std::vector<uint32_t>{0, 0, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF, 0}));
}

TEST(D3D12CommandListTest, ResolveGivesTheMeanOfTheSamples)
{
    D3d12Rig rig;
    ComPtr<ID3D12Resource> many = rig.make(
        D3D12_HEAP_TYPE_DEFAULT,
        textureDesc12(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 1, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, 4),
        D3D12_BARRIER_LAYOUT_COMMON);
    ComPtr<ID3D12Resource> one = rig.make(D3D12_HEAP_TYPE_DEFAULT, textureDesc12(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM),
                                          D3D12_BARRIER_LAYOUT_COMMON);
    // The multisampled memory holds its four samples one 4 × 4 plane after another; each
    // sample's bytes 4 above the one before it, so each pixel's mean is 6 above sample 0.
    auto* memory = asResource(many.Get())->memory().writable();
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 64; ++i)
            memory[s * 64 + i] = uint8_t(i + 1 + 4 * s);
    rig.list->ResolveSubresource(one.Get(), 0, many.Get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
    const auto rows = readRows(rig, one.Get(), 0);
    EXPECT_EQ(rows[1][0], 17 + 6);
    EXPECT_EQ(rows[3][15], 64 + 6);
}

TEST(D3D12CommandListTest, TimestampsResolveToTicksOfTheQueuesFrequency)
{
    D3d12Config config;
    config.timestampFrequency = 25'000'000;
    config.ticksPerStamp = 500;
    D3d12Rig rig(config);
    UINT64 frequency = 0;
    ASSERT_EQ(rig.queue->GetTimestampFrequency(&frequency), S_OK);
    EXPECT_EQ(frequency, 25'000'000u);
    const D3D12_QUERY_HEAP_DESC heapDesc{D3D12_QUERY_HEAP_TYPE_TIMESTAMP, 4, 0};
    ComPtr<ID3D12QueryHeap> heap;
    ASSERT_EQ(rig.device->CreateQueryHeap(&heapDesc, IID_PPV_ARGS(&heap)), S_OK);
    ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 64);
    rig.list->EndQuery(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0);
    rig.list->EndQuery(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 1);
    rig.list->ResolveQueryData(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0, 2, readback.Get(), 8);
    rig.list->ResolveQueryData(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 2, 3, readback.Get(), 0);
    rig.run();
    EXPECT_TRUE(rig.saidSomething("the queries 2 to 5 are not in the heap"));
    const std::vector<uint8_t> bytes = rig.read(readback.Get(), 24);
    uint64_t stamps[3];
    std::memcpy(stamps, bytes.data(), sizeof stamps);
    EXPECT_EQ(stamps[0], 0u);
    EXPECT_GT(stamps[1], 0u);
    EXPECT_EQ(stamps[2] - stamps[1], 500u);
}

TEST(D3D12CommandListTest, LegacyBarrierFromTheWrongStateIsReported)
{
    D3d12Rig rig;
    const D3D12_HEAP_PROPERTIES heap{D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                     D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
    const D3D12_RESOURCE_DESC desc = narrowDesc(textureDesc12(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, 2));
    ComPtr<ID3D12Resource> sky;
    ASSERT_EQ(rig.device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_COPY_DEST,
                                                  nullptr, IID_PPV_ARGS(&sky)),
              S_OK);
    sky->SetName(L"sky");
    rig.list->SetName(L"frame");
    D3D12_RESOURCE_BARRIER barrier{};
    barrier.Transition = {sky.Get(), 0, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE};
    rig.list->ResourceBarrier(1, &barrier);
    EXPECT_TRUE(rig.soft().messages().empty());
    barrier.Transition = {sky.Get(), 1, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE};
    rig.list->ResourceBarrier(1, &barrier);
    ASSERT_EQ(rig.soft().messages().size(), 1u);
    EXPECT_EQ(rig.soft().messages()[0],
              "ResourceBarrier in the list 'frame': the transition of 'sky' subresource 1 from RENDER_TARGET to "
              "PIXEL_SHADER_RESOURCE does not match its state COPY_DEST");
}

TEST(D3D12CommandListTest, SetDescriptorHeapsRefusesANullListOrHeap)
{
    D3d12Rig rig;
    rig.list->SetName(L"frame");
    const D3D12_DESCRIPTOR_HEAP_DESC desc{D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 4,
                                          D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
    ComPtr<ID3D12DescriptorHeap> heap;
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&desc, IID_PPV_ARGS(&heap)), S_OK);
    ID3D12DescriptorHeap* const good[] = {heap.Get()};
    ID3D12DescriptorHeap* const holed[] = {heap.Get(), nullptr};
    const struct {
        UINT count;
        ID3D12DescriptorHeap* const* heaps;
        const char* message;
    } cases[] = {
        {1, good, nullptr},
        {0, nullptr, nullptr},
        {2, nullptr, "SetDescriptorHeaps in the list 'frame': 2 heaps are named, but the list of them is null"},
        {2, holed, "SetDescriptorHeaps in the list 'frame': heap 1 of the list is null"},
    };
    for (const auto& c : cases) {
        const std::size_t before = rig.soft().messages().size();
        rig.list->SetDescriptorHeaps(c.count, c.heaps);
        const std::vector<std::string> after = rig.soft().messages();
        if (!c.message) {
            EXPECT_EQ(after.size(), before) << c.count;
            continue;
        }
        ASSERT_EQ(after.size(), before + 1) << c.message;
        EXPECT_EQ(after.back(), c.message);
    }
}

TEST(D3D12CommandListTest, EnhancedBarrierFromTheWrongLayoutIsRefused)
{
    D3d12Rig rig;
    ComPtr<ID3D12Resource> picture = rig.make(D3D12_HEAP_TYPE_DEFAULT, textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM),
                                              D3D12_BARRIER_LAYOUT_COMMON);
    picture->SetName(L"picture");
    rig.list->SetName(L"frame");
    textureBarrier(rig, picture.Get(), D3D12_BARRIER_LAYOUT_COMMON, D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    // A discard from UNDEFINED is taken from any layout.
    textureBarrier(rig, picture.Get(), D3D12_BARRIER_LAYOUT_UNDEFINED, D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    EXPECT_TRUE(rig.soft().messages().empty());
    textureBarrier(rig, picture.Get(), D3D12_BARRIER_LAYOUT_COPY_SOURCE, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
    ASSERT_EQ(rig.soft().messages().size(), 1u);
    EXPECT_EQ(rig.soft().messages()[0],
              "Barrier in the list 'frame': the layout change of 'picture' subresource 0 from "
              "COPY_SOURCE to SHADER_RESOURCE does not match its layout RENDER_TARGET, so the barrier is refused");
    EXPECT_EQ(static_cast<D3d12Resource*>(picture.Get())->layout(0), D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    rig.run();
    EXPECT_EQ(rig.soft().work().barrierGroups().size(), 2u);
}

TEST(D3D12CommandListTest, DrawsAndDispatchesKeepTheirBoundState)
{
    D3d12Rig rig;
    const ComPtr<ID3D12RootSignature> root = rig.emptyRoot();
    const ComPtr<ID3D12PipelineState> graphics = rig.placeholderPipeline(false, root.Get());
    const ComPtr<ID3D12PipelineState> compute = rig.placeholderPipeline(true, root.Get());
    const D3D12_DESCRIPTOR_HEAP_DESC heapDesc{D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 8,
                                              D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
    ComPtr<ID3D12DescriptorHeap> heap;
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&heap)), S_OK);
    ComPtr<ID3D12Resource> constants = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, 256);
    ID3D12DescriptorHeap* heaps[] = {heap.Get()};
    rig.list->SetDescriptorHeaps(1, heaps);
    rig.list->SetGraphicsRootSignature(root.Get());
    rig.list->SetComputeRootSignature(root.Get());
    rig.list->SetGraphicsRootConstantBufferView(0, constants->GetGPUVirtualAddress());
    const uint32_t words[2] = {7, 9};
    rig.list->SetGraphicsRoot32BitConstants(2, 2, words, 1);
    rig.list->SetComputeRootDescriptorTable(11, heap->GetGPUDescriptorHandleForHeapStart());
    rig.list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    const D3D12_VIEWPORT viewports[2] = {{0, 0, 64, 32, 0, 1}, {8, 4, 16, 16, 0.25f, 0.5f}};
    rig.list->RSSetViewports(2, viewports);
    const D3D12_RECT scissors[2] = {{0, 0, 64, 32}, {1, 2, 3, 4}};
    rig.list->RSSetScissorRects(2, scissors);
    rig.list->SetPipelineState(graphics.Get());
    rig.list->DrawInstanced(3, 1, 0, 0);
    rig.list->SetPipelineState(compute.Get());
    rig.list->Dispatch(4, 2, 1);
    rig.list->SetPipelineState(graphics.Get());
    D3D12_INDIRECT_ARGUMENT_DESC argument{};
    argument.Type = D3D12_INDIRECT_ARGUMENT_TYPE_DRAW_INDEXED;
    const D3D12_COMMAND_SIGNATURE_DESC signatureDesc{20, 1, &argument, 0};
    ComPtr<ID3D12CommandSignature> signature;
    ASSERT_EQ(rig.device->CreateCommandSignature(&signatureDesc, nullptr, IID_PPV_ARGS(&signature)), S_OK);
    ComPtr<ID3D12Resource> arguments = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 200);
    rig.list->ExecuteIndirect(signature.Get(), 10, arguments.Get(), 40, nullptr, 0);
    EXPECT_EQ(rig.soft().work().draws().size(), 0u); // kept when run
    rig.run();

    const auto records = rig.soft().work().draws().take();
    ASSERT_EQ(records.size(), 3u);
    const D3d12Snapshot& draw = records[0].state;
    EXPECT_EQ(records[0].args.kind, WorkKind::DrawInstanced);
    EXPECT_EQ(draw.rootSignature, root.Get());
    EXPECT_EQ(draw.descriptorHeaps[0], heap.Get());
    EXPECT_EQ(draw.pipelineState, graphics.Get());
    EXPECT_EQ(draw.topology, uint32_t(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST));
    EXPECT_EQ(draw.everyViewport,
              (std::vector<std::array<float, 6>>{{0, 0, 64, 32, 0, 1}, {8, 4, 16, 16, 0.25f, 0.5f}}));
    EXPECT_EQ(draw.everyScissor, (std::vector<std::array<int32_t, 4>>{{0, 0, 64, 32}, {1, 2, 3, 4}}));
    ASSERT_EQ(draw.rootArguments.size(), 3u);
    EXPECT_EQ(draw.rootArguments[0].address, constants->GetGPUVirtualAddress());
    EXPECT_EQ(draw.rootArguments[2].constants, (std::vector<uint32_t>{0, 7, 9}));
    EXPECT_EQ(records[1].args.kind, WorkKind::Dispatch);
    EXPECT_EQ(records[1].args.groups[0], 4u);
    ASSERT_EQ(records[1].state.rootArguments.size(), 12u);
    EXPECT_EQ(records[1].state.rootArguments[11].kind, D3d12RootArgument::Kind::Table);
    EXPECT_EQ(records[2].args.kind, WorkKind::DrawIndexedInstancedIndirect);
    EXPECT_EQ(records[2].args.argumentOffset, 40u);
    EXPECT_EQ(records[2].state.maxCommands, 10u);
    EXPECT_EQ(records[2].state.commandSignature, signature.Get());
}

TEST(D3D12CommandListTest, WorkWithoutAFittingPipelineOrRootSignatureIsRefused)
{
    struct Case {
        const char* what;
        int pipeline; // 0 none, 1 graphics, 2 compute
        bool root;
        bool dispatch;
        const char* message;
    };
    const Case cases[] = {
        {"a draw with no pipeline", 0, true, false, "DrawInstanced in the list '': no pipeline state is set"},
        {"a dispatch with no pipeline", 0, true, true, "Dispatch in the list '': no pipeline state is set"},
        {"a draw with a compute pipeline", 2, true, false,
         "DrawInstanced in the list '': the pipeline state set dispatches, it does not draw"},
        {"a dispatch with a graphics pipeline", 1, true, true,
         "Dispatch in the list '': the pipeline state set draws, it does not dispatch"},
        {"a draw with no root signature", 1, false, false,
         "DrawInstanced in the list '': no graphics root signature is set"},
        {"a dispatch with no root signature", 2, false, true,
         "Dispatch in the list '': no compute root signature is set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D3d12Rig rig;
        const ComPtr<ID3D12RootSignature> root = rig.emptyRoot();
        const ComPtr<ID3D12PipelineState> pipeline = c.pipeline ? rig.placeholderPipeline(c.pipeline == 2, root.Get())
                                                                : nullptr;
        rig.list->SetPipelineState(pipeline.Get());
        if (c.root) {
            rig.list->SetGraphicsRootSignature(root.Get());
            rig.list->SetComputeRootSignature(root.Get());
        }
        if (c.dispatch)
            rig.list->Dispatch(1, 1, 1);
        else
            rig.list->DrawInstanced(3, 1, 0, 0);
        rig.run();
        EXPECT_EQ(rig.soft().work().draws().size(), 0u);
        ASSERT_EQ(rig.soft().messages().size(), 1u);
        EXPECT_EQ(rig.soft().messages()[0], c.message);
    }
}

TEST(D3D12CommandListTest, AccelerationStructuresHaveSizesInstancesAndCompaction)
{
    D3d12Config config;
    config.allOptionalFeatures = true;
    D3d12Rig rig(config);
    D3D12_RAYTRACING_GEOMETRY_DESC geometry{};
    geometry.Type = D3D12_RAYTRACING_GEOMETRY_TYPE_TRIANGLES;
    geometry.Triangles.IndexCount = 300;
    geometry.Triangles.VertexCount = 200;
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS bottom{};
    bottom.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL;
    bottom.Flags = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_ALLOW_COMPACTION;
    bottom.NumDescs = 1;
    bottom.pGeometryDescs = &geometry;
    D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO sizes{};
    rig.device->GetRaytracingAccelerationStructurePrebuildInfo(&bottom, &sizes);
    ASSERT_GT(sizes.ResultDataMaxSizeInBytes, 0u);
    EXPECT_EQ(sizes.ResultDataMaxSizeInBytes % 256, 0u);

    ComPtr<ID3D12Resource> blas = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, sizes.ResultDataMaxSizeInBytes);
    ComPtr<ID3D12Resource> scratch = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, sizes.ScratchDataSizeInBytes);
    ComPtr<ID3D12Resource> info = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 256);
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC build{};
    build.Inputs = bottom;
    build.DestAccelerationStructureData = blas->GetGPUVirtualAddress();
    build.ScratchAccelerationStructureData = scratch->GetGPUVirtualAddress();
    const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC compacted{
        info->GetGPUVirtualAddress(), D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_COMPACTED_SIZE};
    rig.list->BuildRaytracingAccelerationStructure(&build, 1, &compacted);
    ComPtr<ID3D12Resource> readback = rig.buffer(D3D12_HEAP_TYPE_READBACK, 256);
    rig.list->CopyBufferRegion(readback.Get(), 0, info.Get(), 0, 8);
    rig.run();
    uint64_t compactedBytes = 0;
    std::memcpy(&compactedBytes, rig.read(readback.Get(), 8).data(), 8);
    EXPECT_GT(compactedBytes, 0u);
    EXPECT_LT(compactedBytes, sizes.ResultDataMaxSizeInBytes);

    ComPtr<ID3D12Resource> small = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, compactedBytes);
    rig.list->CopyRaytracingAccelerationStructure(small->GetGPUVirtualAddress(), blas->GetGPUVirtualAddress(),
                                                  D3D12_RAYTRACING_ACCELERATION_STRUCTURE_COPY_MODE_COMPACT);
    const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC current{
        info->GetGPUVirtualAddress(), D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_CURRENT_SIZE};
    const D3D12_GPU_VIRTUAL_ADDRESS smallAddress = small->GetGPUVirtualAddress();
    rig.list->EmitRaytracingAccelerationStructurePostbuildInfo(&current, 1, &smallAddress);
    rig.list->CopyBufferRegion(readback.Get(), 0, info.Get(), 0, 8);
    rig.run();
    uint64_t currentBytes = 0;
    std::memcpy(&currentBytes, rig.read(readback.Get(), 8).data(), 8);
    EXPECT_EQ(currentBytes, compactedBytes);

    // A top level keeps its instances' bytes where it was built.
    D3D12_RAYTRACING_INSTANCE_DESC instances[2]{};
    instances[0].Transform[0][0] = 1.0f;
    instances[0].InstanceID = 5;
    instances[0].AccelerationStructure = small->GetGPUVirtualAddress();
    instances[1].InstanceMask = 0xFF;
    instances[1].AccelerationStructure = blas->GetGPUVirtualAddress();
    ComPtr<ID3D12Resource> instanceBuffer = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, sizeof instances);
    rig.write(instanceBuffer.Get(), instances, sizeof instances);
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS top{};
    top.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL;
    top.NumDescs = 2;
    top.InstanceDescs = instanceBuffer->GetGPUVirtualAddress();
    rig.device->GetRaytracingAccelerationStructurePrebuildInfo(&top, &sizes);
    ComPtr<ID3D12Resource> tlas = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, sizes.ResultDataMaxSizeInBytes);
    build = {};
    build.Inputs = top;
    build.DestAccelerationStructureData = tlas->GetGPUVirtualAddress();
    rig.list->BuildRaytracingAccelerationStructure(&build, 0, nullptr);
    ComPtr<ID3D12Resource> tlasBack = rig.buffer(D3D12_HEAP_TYPE_READBACK, sizes.ResultDataMaxSizeInBytes);
    rig.list->CopyResource(tlasBack.Get(), tlas.Get());
    rig.run();
    EXPECT_TRUE(rig.soft().messages().empty());
    const std::vector<uint8_t> kept = rig.read(tlasBack.Get(), sizeof instances, 64);
    EXPECT_EQ(std::memcmp(kept.data(), instances, sizeof instances), 0);
    ASSERT_EQ(rig.soft().work().builds().size(), 2u);
    EXPECT_EQ(rig.soft().work().builds()[1].count, 2u);
}

TEST(D3D12FenceTest, EventIsSetWhenAnotherThreadSignalsTheValue)
{
    D3d12Rig rig;
    Event reached(Event::Reset::automatic);
    ASSERT_EQ(rig.fence->SetEventOnCompletion(5, eventHandle(reached)), S_OK);
    std::thread signaller([&] { rig.fence->Signal(5); });
    EXPECT_TRUE(reached.wait());
    signaller.join();
    EXPECT_EQ(rig.fence->GetCompletedValue(), 5u);
    // A value already reached sets the event at once.
    ASSERT_EQ(rig.fence->SetEventOnCompletion(3, eventHandle(reached)), S_OK);
    EXPECT_TRUE(reached.wait(0));
}

TEST(D3D12FenceTest, TimedWaitForAValueNeverSignalledExpires)
{
    D3d12Rig rig;
    Event reached(Event::Reset::automatic);
    ASSERT_EQ(rig.fence->SetEventOnCompletion(10, eventHandle(reached)), S_OK);
    rig.fence->Signal(9);
    EXPECT_FALSE(reached.wait(1'000'000));
    rig.fence->Signal(10);
    EXPECT_TRUE(reached.wait(0));
}

} // namespace
} // namespace qv::plat::gfx::test

namespace qv::plat::gfx::test {
namespace {

TEST(D3D12CommandListTest, TargetViewsAreTakenWhenSetNotWhenTheWorkRuns)
{
    D3d12Rig rig;
    const ComPtr<ID3D12RootSignature> root = rig.emptyRoot();
    const ComPtr<ID3D12PipelineState> graphics = rig.placeholderPipeline(false, root.Get());
    const auto target = [&] {
        return rig.make(D3D12_HEAP_TYPE_DEFAULT,
                        textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 1, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET),
                        D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    };
    ComPtr<ID3D12Resource> first = target(), second = target();
    const D3D12_DESCRIPTOR_HEAP_DESC heapDesc{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    ComPtr<ID3D12DescriptorHeap> heap;
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&heap)), S_OK);
    const D3D12_CPU_DESCRIPTOR_HANDLE view = heap->GetCPUDescriptorHandleForHeapStart();
    rig.device->CreateRenderTargetView(first.Get(), nullptr, view);
    rig.list->SetGraphicsRootSignature(root.Get());
    rig.list->OMSetRenderTargets(1, &view, FALSE, nullptr);
    // The slot is written again before the list runs, as a pass that gives its view back does.
    rig.device->CreateRenderTargetView(second.Get(), nullptr, view);
    rig.list->SetPipelineState(graphics.Get());
    rig.list->DrawInstanced(3, 1, 0, 0);
    rig.run();
    const auto records = rig.soft().work().draws().take();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].state.targetViews.size(), 1u);
    EXPECT_EQ(records[0].state.targetViews[0].resource, static_cast<D3d12Resource*>(first.Get()));
}

} // namespace
} // namespace qv::plat::gfx::test
