#include "d3d12_fixture.h"

#include "platform/gfx/d3d12_debug.h"
#include "platform/gfx/d3d12_objects.h"
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/vk/vulkan_d3d12_states.h"

#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <thread>

namespace qv::plat::gfx::test {
namespace {

D3d12Config optionalConfig(bool all)
{
    D3d12Config config;
    config.allOptionalFeatures = all;
    return config;
}

TEST(D3D12DeviceTest, FeaturesAnswerTheFloorOrEveryOptionalFeature)
{
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all optional features" : "the floor");
        D3d12Rig rig(optionalConfig(all));
        ID3D12Device10* device = rig.device.Get();

        D3D12_FEATURE_DATA_SHADER_MODEL model{D3D_SHADER_MODEL_6_9};
        ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_SHADER_MODEL, &model, sizeof model), S_OK);
        EXPECT_EQ(model.HighestShaderModel, D3D_SHADER_MODEL_6_6);
        D3D12_FEATURE_DATA_D3D12_OPTIONS options{};
        ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS, &options, sizeof options), S_OK);
        EXPECT_EQ(options.ResourceBindingTier, D3D12_RESOURCE_BINDING_TIER_3);
        D3D12_FEATURE_DATA_D3D12_OPTIONS12 barriers{};
        ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS12, &barriers, sizeof barriers), S_OK);
        EXPECT_TRUE(barriers.EnhancedBarriersSupported);

        D3D12_FEATURE_DATA_D3D12_OPTIONS5 rays{};
        ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS5, &rays, sizeof rays), S_OK);
        EXPECT_EQ(rays.RaytracingTier >= D3D12_RAYTRACING_TIER_1_1, all);
        D3D12_FEATURE_DATA_D3D12_OPTIONS6 rates{};
        ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS6, &rates, sizeof rates), S_OK);
        EXPECT_EQ(rates.VariableShadingRateTier == D3D12_VARIABLE_SHADING_RATE_TIER_2, all);
        EXPECT_EQ(rates.ShadingRateImageTileSize != 0, all);
        D3D12_FEATURE_DATA_D3D12_OPTIONS7 mesh{};
        ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS7, &mesh, sizeof mesh), S_OK);
        EXPECT_EQ(mesh.MeshShaderTier == D3D12_MESH_SHADER_TIER_1, all);
        D3D12_FEATURE_DATA_D3D12_OPTIONS11 atomics{};
        ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS11, &atomics, sizeof atomics), S_OK);
        EXPECT_EQ(bool(atomics.AtomicInt64OnDescriptorHeapResourceSupported), all);
        D3D12_FEATURE_DATA_D3D12_OPTIONS16 upload{};
        ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS16, &upload, sizeof upload), S_OK);
        EXPECT_EQ(bool(upload.GPUUploadHeapSupported), all);

        const D3D_FEATURE_LEVEL asked[] = {D3D_FEATURE_LEVEL_12_2, D3D_FEATURE_LEVEL_12_1, D3D_FEATURE_LEVEL_12_0};
        D3D12_FEATURE_DATA_FEATURE_LEVELS levels{3, asked, D3D_FEATURE_LEVEL(0)};
        ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_FEATURE_LEVELS, &levels, sizeof levels), S_OK);
        EXPECT_EQ(levels.MaxSupportedFeatureLevel, all ? D3D_FEATURE_LEVEL_12_2 : D3D_FEATURE_LEVEL_12_1);
    }
}

TEST(D3D12DeviceTest, FeatureQueriesTakeOnlyTheirOwnSizeAndTheConfiguredFloor)
{
    D3d12Config config;
    config.shaderModel = D3D_SHADER_MODEL_6_5;
    config.bindingTier = 2;
    config.enhancedBarriers = false;
    D3d12Rig rig(config);
    D3D12_FEATURE_DATA_SHADER_MODEL model{D3D_SHADER_MODEL_6_9};
    EXPECT_EQ(rig.device->CheckFeatureSupport(D3D12_FEATURE_SHADER_MODEL, &model, sizeof model - 1), E_INVALIDARG);
    ASSERT_EQ(rig.device->CheckFeatureSupport(D3D12_FEATURE_SHADER_MODEL, &model, sizeof model), S_OK);
    EXPECT_EQ(model.HighestShaderModel, D3D_SHADER_MODEL_6_5);
    D3D12_FEATURE_DATA_D3D12_OPTIONS12 barriers{};
    ASSERT_EQ(rig.device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS12, &barriers, sizeof barriers), S_OK);
    EXPECT_FALSE(barriers.EnhancedBarriersSupported);
    D3D12_FEATURE_DATA_FORMAT_SUPPORT rgba{DXGI_FORMAT_R32G32B32A32_FLOAT, D3D12_FORMAT_SUPPORT1_NONE,
                                           D3D12_FORMAT_SUPPORT2_NONE};
    ASSERT_EQ(rig.device->CheckFeatureSupport(D3D12_FEATURE_FORMAT_SUPPORT, &rgba, sizeof rgba), S_OK);
    EXPECT_TRUE(rgba.Support2 & D3D12_FORMAT_SUPPORT2_UAV_TYPED_LOAD);
    // A query no caller makes is not answered.
    D3D12_FEATURE_DATA_ARCHITECTURE architecture{};
    EXPECT_EQ(rig.device->CheckFeatureSupport(D3D12_FEATURE_ARCHITECTURE, &architecture, sizeof architecture),
              E_NOTIMPL);
}

struct FootprintCase {
    const char* name;
    D3D12_RESOURCE_DESC1 desc;
    uint32_t subresource;
    uint64_t offset;
    uint32_t rowPitch;
    uint32_t rows;
    uint64_t rowBytes;
};

TEST(D3D12DeviceTest, CopyableFootprintsPadRowsTo256AndPlaceSubresourcesAt512)
{
    const FootprintCase cases[] = {
        {"RGBA8 100 wide", textureDesc12(100, 10, DXGI_FORMAT_R8G8B8A8_UNORM), 0, 0, 512, 10, 400},
        {"BC7 level 0", textureDesc12(64, 64, DXGI_FORMAT_BC7_UNORM, 3), 0, 0, 256, 16, 256},
        // Level 0 ends at 15 × 256 + 256 = 4096; level 1's 8 rows of 128 bytes follow.
        {"BC7 level 1", textureDesc12(64, 64, DXGI_FORMAT_BC7_UNORM, 3), 1, 4096, 256, 8, 128},
        // Level 1 ends at 4096 + 7 × 256 + 128 = 5920, placed on to 6144.
        {"BC7 level 2", textureDesc12(64, 64, DXGI_FORMAT_BC7_UNORM, 3), 2, 6144, 256, 4, 64},
        {"BC1 with a partial block", textureDesc12(6, 6, DXGI_FORMAT_BC1_UNORM), 0, 0, 256, 2, 16},
    };
    D3d12Rig rig;
    for (const FootprintCase& c : cases) {
        SCOPED_TRACE(c.name);
        const D3D12_RESOURCE_DESC desc = narrowDesc(c.desc);
        std::vector<D3D12_PLACED_SUBRESOURCE_FOOTPRINT> layouts(c.subresource + 1);
        std::vector<UINT> rows(c.subresource + 1);
        std::vector<UINT64> rowBytes(c.subresource + 1);
        UINT64 total = 0;
        rig.device->GetCopyableFootprints(&desc, 0, c.subresource + 1, 0, layouts.data(), rows.data(), rowBytes.data(),
                                          &total);
        EXPECT_EQ(layouts[c.subresource].Offset, c.offset);
        EXPECT_EQ(layouts[c.subresource].Footprint.RowPitch, c.rowPitch);
        EXPECT_EQ(rows[c.subresource], c.rows);
        EXPECT_EQ(rowBytes[c.subresource], c.rowBytes);
        EXPECT_EQ(total, c.offset + uint64_t(c.rowPitch) * (c.rows - 1) + c.rowBytes);
    }
}

TEST(D3D12DeviceTest, AllocationInfoIsDeterministicAndSmallPlacementOnlyForSmallTextures)
{
    D3d12Rig rig;
    D3D12_RESOURCE_DESC small = narrowDesc(textureDesc12(32, 32, DXGI_FORMAT_R8G8B8A8_UNORM));
    small.Alignment = 4096;
    D3D12_RESOURCE_ALLOCATION_INFO info = rig.device->GetResourceAllocationInfo(0, 1, &small);
    EXPECT_EQ(info.Alignment, 4096u);
    EXPECT_EQ(info.SizeInBytes, 4096u);

    small.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    info = rig.device->GetResourceAllocationInfo(0, 1, &small);
    EXPECT_EQ(info.SizeInBytes, UINT64_MAX);
    small.Alignment = 0;
    info = rig.device->GetResourceAllocationInfo(0, 1, &small);
    EXPECT_EQ(info.Alignment, 65536u);
    EXPECT_EQ(info.SizeInBytes, 65536u);

    const D3D12_RESOURCE_DESC buffers[] = {narrowDesc(bufferDesc(100)), narrowDesc(bufferDesc(70000))};
    info = rig.device->GetResourceAllocationInfo(0, 2, buffers);
    EXPECT_EQ(info.SizeInBytes, 65536u + 131072u);
    const D3D12_RESOURCE_DESC bad = narrowDesc(textureDesc12(0, 4, DXGI_FORMAT_R8G8B8A8_UNORM));
    EXPECT_EQ(rig.device->GetResourceAllocationInfo(0, 1, &bad).SizeInBytes, UINT64_MAX);
}

TEST(D3D12DeviceTest, ResourcesMadeFromSeveralThreadsGetTheirOwnAddresses)
{
    D3d12Rig rig;
    const int64_t before = rig.config().tally->live();
    constexpr int kThreads = 4, kEach = 64;
    std::vector<std::vector<ComPtr<ID3D12Resource>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 1000 + i));
        });
    for (std::thread& t : threads)
        t.join();
    std::set<uint64_t> addresses;
    for (const auto& list : made)
        for (const auto& resource : list) {
            ASSERT_TRUE(resource);
            addresses.insert(resource->GetGPUVirtualAddress());
        }
    EXPECT_EQ(addresses.size(), size_t(kThreads * kEach));
    EXPECT_EQ(rig.config().tally->live(), before + kThreads * kEach);
    made.clear();
    EXPECT_EQ(rig.config().tally->live(), before);
}

TEST(D3D12DeviceTest, ResourcesAreCheckedAgainstTheirHeaps)
{
    D3d12Rig rig;
    const D3D12_HEAP_PROPERTIES upload{D3D12_HEAP_TYPE_UPLOAD, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                       D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
    const D3D12_RESOURCE_DESC texture = narrowDesc(textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM));
    ComPtr<ID3D12Resource> out;
    EXPECT_EQ(rig.device->CreateCommittedResource(&upload, D3D12_HEAP_FLAG_NONE, &texture,
                                                  D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(&out)),
              E_INVALIDARG);
    EXPECT_TRUE(rig.saidSomething("only buffers lie in upload and read-back heaps"));
    const D3D12_RESOURCE_DESC buffer = narrowDesc(bufferDesc(256));
    EXPECT_EQ(rig.device->CreateCommittedResource(&upload, D3D12_HEAP_FLAG_NONE, &buffer,
                                                  D3D12_RESOURCE_STATE_COPY_DEST, nullptr, IID_PPV_ARGS(&out)),
              E_INVALIDARG);

    ComPtr<ID3D12Resource> gpuOnly = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 256);
    void* mapped = nullptr;
    EXPECT_EQ(gpuOnly->Map(0, nullptr, &mapped), E_INVALIDARG);

    D3D12_HEAP_DESC heapDesc{};
    heapDesc.SizeInBytes = 1 << 20;
    heapDesc.Properties.Type = D3D12_HEAP_TYPE_DEFAULT;
    ComPtr<ID3D12Heap> heap;
    ASSERT_EQ(rig.device->CreateHeap(&heapDesc, IID_PPV_ARGS(&heap)), S_OK);
    const D3D12_RESOURCE_DESC1 placed = textureDesc12(64, 64, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(rig.device->CreatePlacedResource2(heap.Get(), 65536, &placed, D3D12_BARRIER_LAYOUT_UNDEFINED, nullptr, 0,
                                                nullptr, IID_PPV_ARGS(&out)),
              S_OK);
    EXPECT_EQ(rig.device->CreatePlacedResource2(heap.Get(), 100, &placed, D3D12_BARRIER_LAYOUT_UNDEFINED, nullptr, 0,
                                                nullptr, IID_PPV_ARGS(&out)),
              E_INVALIDARG);
    EXPECT_EQ(rig.device->CreatePlacedResource2(heap.Get(), 1 << 20, &placed, D3D12_BARRIER_LAYOUT_UNDEFINED, nullptr,
                                                0, nullptr, IID_PPV_ARGS(&out)),
              E_INVALIDARG);
}

TEST(D3D12DeviceTest, ScriptedRefusalsAndRemovalAnswerTheirCodes)
{
    D3d12Rig rig;
    rig.soft().script().refuseCall("CreateCommittedResource3");
    const D3D12_HEAP_PROPERTIES heap{D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                     D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
    const D3D12_RESOURCE_DESC1 desc = bufferDesc(256);
    ComPtr<ID3D12Resource> out;
    EXPECT_EQ(rig.device->CreateCommittedResource3(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_BARRIER_LAYOUT_UNDEFINED,
                                                   nullptr, nullptr, 0, nullptr, IID_PPV_ARGS(&out)),
              E_OUTOFMEMORY);
    rig.soft().script().clear();
    rig.soft().script().refuseFormat(DXGI_FORMAT_BC7_UNORM);
    const D3D12_RESOURCE_DESC1 bc7 = textureDesc12(64, 64, DXGI_FORMAT_BC7_UNORM);
    EXPECT_EQ(rig.device->CreateCommittedResource3(&heap, D3D12_HEAP_FLAG_NONE, &bc7, D3D12_BARRIER_LAYOUT_COMMON,
                                                   nullptr, nullptr, 0, nullptr, IID_PPV_ARGS(&out)),
              E_OUTOFMEMORY);
    rig.soft().script().clear();

    EXPECT_EQ(rig.device->GetDeviceRemovedReason(), S_OK);
    rig.soft().removeDevice(HRESULT(0x887A0006));
    EXPECT_EQ(rig.device->GetDeviceRemovedReason(), HRESULT(0x887A0006));
    EXPECT_EQ(rig.device->CreateCommittedResource3(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_BARRIER_LAYOUT_UNDEFINED,
                                                   nullptr, nullptr, 0, nullptr, IID_PPV_ARGS(&out)),
              HRESULT(0x887A0005));
    EXPECT_EQ(rig.fence->GetCompletedValue(), UINT64_MAX);
}

TEST(D3D12DeviceTest, DeviceCreationCanBeRefused)
{
    D3d12Config config;
    config.script->refuseCall("D3D12CreateDevice");
    config.script->setRefusalCode(Result::Unsupported);
    ComPtr<ID3D12Device10> device;
    EXPECT_EQ(createDevice12(config, IID_PPV_ARGS(&device)), HRESULT(Result::Unsupported));
    EXPECT_FALSE(device);
    EXPECT_EQ(config.tally->made(), 0u);
}

TEST(D3D12DeviceTest, TheConfigurationTellsTheSdkVersionAndTheDebugSwitches)
{
    struct Case {
        const char* what;
        uint32_t sdkVersion;
        bool debugLayer;
        bool gpuValidation;
        bool breadcrumbs;
        UINT flags; // UINT_MAX: the interface is not answered
    };
    const Case cases[] = {
        {"a plain device", 614, false, false, false, D3D12_DEVICE_FLAG_NONE},
        {"the debug layer", 715, true, false, false, D3D12_DEVICE_FLAG_DEBUG_LAYER_ENABLED},
        {"GPU validation and breadcrumbs", 614, true, true, true,
         D3D12_DEVICE_FLAG_DEBUG_LAYER_ENABLED | D3D12_DEVICE_FLAG_GPU_BASED_VALIDATION_ENABLED |
             D3D12_DEVICE_FLAG_DRED_AUTO_BREADCRUMBS_ENABLED},
        {"a runtime without the interface", 0, false, false, false, UINT_MAX},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        D3d12Config config;
        config.sdkVersion = k.sdkVersion;
        config.debug->debugLayer = k.debugLayer;
        config.debug->gpuValidation = k.gpuValidation;
        config.debug->autoBreadcrumbs = k.breadcrumbs;
        D3d12Rig rig(config);
        ComPtr<ID3D12DeviceConfiguration> configuration;
        const HRESULT asked = rig.device->QueryInterface(IID_PPV_ARGS(&configuration));
        if (k.flags == UINT_MAX) {
            EXPECT_EQ(asked, E_NOINTERFACE);
            continue;
        }
        ASSERT_EQ(asked, S_OK);
        const D3D12_DEVICE_CONFIGURATION_DESC desc = configuration->GetDesc();
        EXPECT_EQ(desc.SDKVersion, k.sdkVersion);
        EXPECT_EQ(UINT(desc.Flags), k.flags);
        EXPECT_EQ(desc.NumEnabledExperimentalFeatures, 0u);
    }
}

TEST(D3D12DeviceTest, CallsNoCallerMakesAnswerNotImplemented)
{
    D3d12Rig rig;
    HANDLE handle = nullptr;
    EXPECT_EQ(rig.device->CreateSharedHandle(rig.fence.Get(), nullptr, 0, nullptr, &handle), E_NOTIMPL);
    EXPECT_EQ(rig.device->SetStablePowerState(TRUE), E_NOTIMPL);
    EXPECT_EQ(rig.list->SetPrivateData(GUID{}, 0, nullptr), E_NOTIMPL);
}

TEST(D3D12DeviceTest, DescriptorHeapsGiveStartsAndIncrementsAndCopiesKeepViews)
{
    D3d12Rig rig;
    const D3D12_DESCRIPTOR_HEAP_DESC visible{D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 16,
                                             D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
    const D3D12_DESCRIPTOR_HEAP_DESC staging{D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 4, D3D12_DESCRIPTOR_HEAP_FLAG_NONE,
                                             0};
    const D3D12_DESCRIPTOR_HEAP_DESC targets{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 4,
                                             D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
    ComPtr<ID3D12DescriptorHeap> gpu, cpu, rtv;
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&visible, IID_PPV_ARGS(&gpu)), S_OK);
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&staging, IID_PPV_ARGS(&cpu)), S_OK);
    EXPECT_EQ(rig.device->CreateDescriptorHeap(&targets, IID_PPV_ARGS(&rtv)), E_INVALIDARG);
    EXPECT_NE(gpu->GetGPUDescriptorHandleForHeapStart().ptr, 0u);
    EXPECT_EQ(cpu->GetGPUDescriptorHandleForHeapStart().ptr, 0u);
    const UINT step = rig.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    EXPECT_GT(step, 0u);

    ComPtr<ID3D12Resource> texture = rig.make(D3D12_HEAP_TYPE_DEFAULT, textureDesc12(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM),
                                              D3D12_BARRIER_LAYOUT_COMMON);
    D3D12_CPU_DESCRIPTOR_HANDLE source = cpu->GetCPUDescriptorHandleForHeapStart();
    source.ptr += step;
    rig.device->CreateShaderResourceView(texture.Get(), nullptr, source);
    D3D12_CPU_DESCRIPTOR_HANDLE dest = gpu->GetCPUDescriptorHandleForHeapStart();
    dest.ptr += 5 * step;
    rig.device->CopyDescriptorsSimple(1, dest, source, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    const D3d12Descriptor* copied = descriptorAt(dest);
    EXPECT_EQ(copied->kind(), D3d12Descriptor::Kind::ShaderResource);
    EXPECT_EQ(copied->view.resource, asResource(texture.Get()));
    EXPECT_EQ(copied->view.format(), DXGI_FORMAT_R8G8B8A8_UNORM);
}

// Each kind of descriptor, written into a CPU heap, copied among others into a shader-visible
// heap and read there as the executor reads it: every field a view or sampler was given.
TEST(D3D12DeviceTest, DescriptorsOfEveryKindReadBackThroughAShaderVisibleHeapAsWritten)
{
    D3d12Rig rig;
    ID3D12Device10* device = rig.device.Get();
    const ComPtr<ID3D12Resource> buffer = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 65536);
    const ComPtr<ID3D12Resource> counter = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 8192);
    D3D12_RESOURCE_DESC1 arrayDesc = textureDesc12(16, 16, DXGI_FORMAT_R16G16B16A16_FLOAT, 4,
                                                   D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
    arrayDesc.DepthOrArraySize = 12;
    const ComPtr<ID3D12Resource> array = rig.make(D3D12_HEAP_TYPE_DEFAULT, arrayDesc, D3D12_BARRIER_LAYOUT_COMMON);
    const ComPtr<ID3D12Resource> depth = rig.make(
        D3D12_HEAP_TYPE_DEFAULT,
        textureDesc12(16, 16, DXGI_FORMAT_D24_UNORM_S8_UINT, 1, D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL),
        D3D12_BARRIER_LAYOUT_COMMON);
    const uint64_t bufferAt = buffer->GetGPUVirtualAddress();
    const uint64_t counterAt = counter->GetGPUVirtualAddress();

    using Kind = D3d12Descriptor::Kind;
    using Texture = D3d12Descriptor::View::Texture;
    using Buffer = D3d12Descriptor::View::Buffer;
    struct Case {
        const char* name;
        D3D12_DESCRIPTOR_HEAP_TYPE type;
        std::function<void(D3D12_CPU_DESCRIPTOR_HANDLE)> write;
        Kind kind;
        ID3D12Resource* resource;
        DXGI_FORMAT format;
        uint8_t flags;
        uint32_t stride;
        std::optional<Texture> texture; // else the buffer's part
        Buffer buffer;
    };
    const auto srv = [&](ID3D12Resource* r, D3D12_SHADER_RESOURCE_VIEW_DESC d) {
        d.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        return [=](D3D12_CPU_DESCRIPTOR_HANDLE at) { device->CreateShaderResourceView(r, &d, at); };
    };
    D3D12_SHADER_RESOURCE_VIEW_DESC structured{DXGI_FORMAT_UNKNOWN, D3D12_SRV_DIMENSION_BUFFER};
    structured.Buffer = {3, 5, 16, D3D12_BUFFER_SRV_FLAG_NONE};
    D3D12_SHADER_RESOURCE_VIEW_DESC raw{DXGI_FORMAT_R32_TYPELESS, D3D12_SRV_DIMENSION_BUFFER};
    raw.Buffer = {8, 100, 0, D3D12_BUFFER_SRV_FLAG_RAW};
    D3D12_SHADER_RESOURCE_VIEW_DESC slices{DXGI_FORMAT_R16G16B16A16_FLOAT, D3D12_SRV_DIMENSION_TEXTURE2DARRAY};
    slices.Texture2DArray = {1, 2, 5, 3, 0, 0};
    D3D12_SHADER_RESOURCE_VIEW_DESC cubes{DXGI_FORMAT_R16G16B16A16_FLOAT, D3D12_SRV_DIMENSION_TEXTURECUBEARRAY};
    cubes.TextureCubeArray = {0, UINT_MAX, 6, 1, 0};
    D3D12_UNORDERED_ACCESS_VIEW_DESC counted{DXGI_FORMAT_UNKNOWN, D3D12_UAV_DIMENSION_BUFFER};
    counted.Buffer = {2, 64, 8, 4096, D3D12_BUFFER_UAV_FLAG_NONE};
    D3D12_UNORDERED_ACCESS_VIEW_DESC pastItsEnd = counted;
    pastItsEnd.Buffer.CounterOffsetInBytes = 8190; // two bytes of the counter's four would lie past the end
    D3D12_RENDER_TARGET_VIEW_DESC target{DXGI_FORMAT_R16G16B16A16_FLOAT, D3D12_RTV_DIMENSION_TEXTURE2DARRAY};
    target.Texture2DArray = {2, 7, 1, 0};
    D3D12_DEPTH_STENCIL_VIEW_DESC readOnly{DXGI_FORMAT_D24_UNORM_S8_UINT, D3D12_DSV_DIMENSION_TEXTURE2D,
                                           D3D12_DSV_FLAG_READ_ONLY_DEPTH | D3D12_DSV_FLAG_READ_ONLY_STENCIL};
    const D3D12_CONSTANT_BUFFER_VIEW_DESC constants{bufferAt + 256, 512};
    const Case cases[] = {
        {"a constant buffer",
         D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
         [&](D3D12_CPU_DESCRIPTOR_HANDLE at) { device->CreateConstantBufferView(&constants, at); },
         Kind::ConstantBuffer,
         buffer.Get(),
         DXGI_FORMAT_UNKNOWN,
         0,
         0,
         {},
         {bufferAt + 256, 512, 0}},
        {"a structured buffer",
         D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
         srv(buffer.Get(), structured),
         Kind::ShaderResource,
         buffer.Get(),
         DXGI_FORMAT_UNKNOWN,
         0,
         16,
         {},
         {3, 5, 0}},
        {"a raw buffer",
         D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
         srv(buffer.Get(), raw),
         Kind::ShaderResource,
         buffer.Get(),
         DXGI_FORMAT_R32_TYPELESS,
         D3D12_BUFFER_SRV_FLAG_RAW,
         0,
         {},
         {8, 100, 0}},
        {"levels of an array's slices",
         D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
         srv(array.Get(), slices),
         Kind::ShaderResource,
         array.Get(),
         DXGI_FORMAT_R16G16B16A16_FLOAT,
         0,
         0,
         Texture{1, 5, 3, 2, false},
         {}},
        {"a cube array",
         D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
         srv(array.Get(), cubes),
         Kind::ShaderResource,
         array.Get(),
         DXGI_FORMAT_R16G16B16A16_FLOAT,
         0,
         0,
         Texture{0, 6, 6, UINT_MAX, true},
         {}},
        {"a whole texture",
         D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
         [&](D3D12_CPU_DESCRIPTOR_HANDLE at) { device->CreateShaderResourceView(array.Get(), nullptr, at); },
         Kind::ShaderResource,
         array.Get(),
         DXGI_FORMAT_R16G16B16A16_FLOAT,
         0,
         0,
         Texture{0, 0, UINT_MAX, UINT_MAX, false},
         {}},
        {"a counted buffer",
         D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
         [&](D3D12_CPU_DESCRIPTOR_HANDLE at) {
             device->CreateUnorderedAccessView(buffer.Get(), counter.Get(), &counted, at);
         },
         Kind::UnorderedAccess,
         buffer.Get(),
         DXGI_FORMAT_UNKNOWN,
         0,
         8,
         {},
         {2, 64, counterAt + 4096}},
        {"a counter past its buffer's end",
         D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
         [&](D3D12_CPU_DESCRIPTOR_HANDLE at) {
             device->CreateUnorderedAccessView(buffer.Get(), counter.Get(), &pastItsEnd, at);
         },
         Kind::UnorderedAccess,
         buffer.Get(),
         DXGI_FORMAT_UNKNOWN,
         0,
         8,
         {},
         {2, 64, 0}},
        {"a target's slice",
         D3D12_DESCRIPTOR_HEAP_TYPE_RTV,
         [&](D3D12_CPU_DESCRIPTOR_HANDLE at) { device->CreateRenderTargetView(array.Get(), &target, at); },
         Kind::RenderTarget,
         array.Get(),
         DXGI_FORMAT_R16G16B16A16_FLOAT,
         0,
         0,
         Texture{2, 7, 1, 1, false},
         {}},
        {"a read-only depth target",
         D3D12_DESCRIPTOR_HEAP_TYPE_DSV,
         [&](D3D12_CPU_DESCRIPTOR_HANDLE at) { device->CreateDepthStencilView(depth.Get(), &readOnly, at); },
         Kind::DepthStencil,
         depth.Get(),
         DXGI_FORMAT_D24_UNORM_S8_UINT,
         D3D12_DSV_FLAG_READ_ONLY_DEPTH | D3D12_DSV_FLAG_READ_ONLY_STENCIL,
         0,
         Texture{0, 0, 1, 1, false},
         {}},
    };
    // The shader-visible heap takes the views; the target and depth views are read where
    // they were written, as the lists read them.
    const D3D12_DESCRIPTOR_HEAP_DESC visibleDesc{D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 64,
                                                 D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
    ComPtr<ID3D12DescriptorHeap> visible;
    ASSERT_EQ(device->CreateDescriptorHeap(&visibleDesc, IID_PPV_ARGS(&visible)), S_OK);
    const UINT step = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const D3D12_DESCRIPTOR_HEAP_DESC cpuDesc{c.type, 4, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
        ComPtr<ID3D12DescriptorHeap> cpu;
        ASSERT_EQ(device->CreateDescriptorHeap(&cpuDesc, IID_PPV_ARGS(&cpu)), S_OK);
        D3D12_CPU_DESCRIPTOR_HANDLE written = cpu->GetCPUDescriptorHandleForHeapStart();
        written.ptr += 2 * step;
        c.write(written);
        const D3d12Descriptor* read = descriptorAt(written);
        if (c.type == D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV) {
            D3D12_CPU_DESCRIPTOR_HANDLE into = visible->GetCPUDescriptorHandleForHeapStart();
            into.ptr += (10 + 3 * i) * step;
            const D3D12_CPU_DESCRIPTOR_HANDLE from = cpu->GetCPUDescriptorHandleForHeapStart();
            const UINT three = 3;
            device->CopyDescriptors(1, &into, &three, 1, &from, &three, c.type);
            read = static_cast<D3d12DescriptorHeap*>(visible.Get())
                       ->atGpu(visible->GetGPUDescriptorHandleForHeapStart().ptr + (10 + 3 * i) * step, 2);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read[-1].kind(), Kind::Empty);
        }
        const D3d12Descriptor::View& v = read->view;
        EXPECT_EQ(read->kind(), c.kind);
        EXPECT_EQ(v.resource, asResource(c.resource));
        EXPECT_EQ(v.format(), c.format);
        EXPECT_EQ(v.flags, c.flags);
        EXPECT_EQ(v.stride, c.stride);
        if (c.texture) {
            EXPECT_EQ(v.texture.mip, c.texture->mip);
            EXPECT_EQ(v.texture.firstSlice, c.texture->firstSlice);
            EXPECT_EQ(v.texture.slices, c.texture->slices);
            EXPECT_EQ(v.texture.mips, c.texture->mips);
            EXPECT_EQ(v.texture.cube, c.texture->cube);
        } else {
            EXPECT_EQ(v.buffer.first, c.buffer.first);
            EXPECT_EQ(v.buffer.count, c.buffer.count);
            EXPECT_EQ(v.buffer.counterAddress, c.buffer.counterAddress);
        }
    }
}

// A sampler keeps every field it was given; a field outside the known values (a filter's
// bits past any filter's, an address mode, a comparison) reads back as the executor took it.
TEST(D3D12DeviceTest, SamplersReadBackAsGivenAndUnknownFieldsAsTheExecutorTakesThem)
{
    D3d12Rig rig;
    const D3D12_DESCRIPTOR_HEAP_DESC desc{D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, 8,
                                          D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
    ComPtr<ID3D12DescriptorHeap> heap;
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&desc, IID_PPV_ARGS(&heap)), S_OK);
    const UINT step = rig.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
    D3D12_SAMPLER_DESC given{D3D12_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT,
                             D3D12_TEXTURE_ADDRESS_MODE_MIRROR,
                             D3D12_TEXTURE_ADDRESS_MODE_BORDER,
                             D3D12_TEXTURE_ADDRESS_MODE_MIRROR_ONCE,
                             -0.75f,
                             8,
                             D3D12_COMPARISON_FUNC_GREATER_EQUAL,
                             {0.25f, 0.5f, 0.125f, 1.0f},
                             1.5f,
                             9.25f};
    D3D12_SAMPLER_DESC unknown = given;
    // Values no mode or comparison has, each inside what its enumeration can hold (a value
    // past that is no value of the type at all).
    unknown.Filter = D3D12_FILTER(0x1FF); // every bit of the filter's nine
    unknown.AddressU = D3D12_TEXTURE_ADDRESS_MODE(7);
    unknown.AddressV = D3D12_TEXTURE_ADDRESS_MODE(0);
    unknown.ComparisonFunc = D3D12_COMPARISON_FUNC(15);
    D3D12_CPU_DESCRIPTOR_HANDLE at = heap->GetCPUDescriptorHandleForHeapStart();
    rig.device->CreateSampler(&given, at);
    at.ptr += step;
    rig.device->CreateSampler(&unknown, at);
    D3D12_CPU_DESCRIPTOR_HANDLE copy = at;
    copy.ptr += 4 * step;
    const UINT two = 2;
    const D3D12_CPU_DESCRIPTOR_HANDLE start = heap->GetCPUDescriptorHandleForHeapStart();
    rig.device->CopyDescriptors(1, &copy, &two, 1, &start, &two, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
    const auto* held = static_cast<D3d12DescriptorHeap*>(heap.Get());
    const uint64_t gpu = heap->GetGPUDescriptorHandleForHeapStart().ptr;
    const D3d12Descriptor* kept = held->atGpu(gpu + 5 * step, 0);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept[0].kind(), D3d12Descriptor::Kind::Sampler);
    ASSERT_EQ(kept[1].kind(), D3d12Descriptor::Kind::Sampler);
    const D3D12_SAMPLER_DESC back = kept[0].sampler.desc();
    EXPECT_EQ(std::memcmp(&back, &given, sizeof back), 0);
    EXPECT_TRUE(samplerOf(kept[1].sampler.desc()) == samplerOf(unknown));
    const D3D12_SAMPLER_DESC narrowed = kept[1].sampler.desc();
    EXPECT_EQ(narrowed.AddressU, D3D12_TEXTURE_ADDRESS_MODE(0));
    EXPECT_EQ(narrowed.ComparisonFunc, D3D12_COMPARISON_FUNC(0));
}

TEST(D3D12DeviceTest, DescriptorHeapsPastTheLimitAreOutOfMemory)
{
    const struct {
        D3D12_DESCRIPTOR_HEAP_TYPE type;
        UINT count;
        D3D12_DESCRIPTOR_HEAP_FLAGS flags;
        HRESULT answer;
    } cases[] = {
        {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, D3d12DescriptorHeap::kMostDescriptors,
         D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, S_OK},
        {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, D3d12DescriptorHeap::kMostDescriptors + 1,
         D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, E_OUTOFMEMORY},
        {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, UINT_MAX, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, E_OUTOFMEMORY},
        {D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, 0x80000000u, D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, E_OUTOFMEMORY},
    };
    for (const auto& c : cases) {
        D3d12Rig rig;
        const D3D12_DESCRIPTOR_HEAP_DESC desc{c.type, c.count, c.flags, 0};
        ComPtr<ID3D12DescriptorHeap> heap;
        EXPECT_EQ(rig.device->CreateDescriptorHeap(&desc, IID_PPV_ARGS(&heap)), c.answer) << c.count;
        EXPECT_EQ(heap != nullptr, c.answer == S_OK) << c.count;
        if (c.answer == S_OK)
            continue;
        ASSERT_EQ(rig.soft().messages().size(), 1u);
        EXPECT_EQ(rig.soft().messages()[0], "CreateDescriptorHeap: " + std::to_string(c.count) +
                                                " descriptors are more than the 1000000 a heap holds");
    }
}

TEST(D3D12DeviceTest, ObjectsAreKeptAsGiven)
{
    D3d12Rig rig;
    const std::vector<uint8_t> rootBytes = rootBlob();
    ComPtr<ID3D12RootSignature> root;
    ASSERT_EQ(rig.device->CreateRootSignature(0, rootBytes.data(), rootBytes.size(), IID_PPV_ARGS(&root)), S_OK);
    EXPECT_EQ(static_cast<D3d12RootSignature*>(root.Get())->blob(), rootBytes);

    const uint8_t program[] = {9, 8, 7};
    D3D12_COMPUTE_PIPELINE_STATE_DESC compute{};
    compute.pRootSignature = root.Get();
    compute.CS = {program, sizeof program};
    ComPtr<ID3D12PipelineState> pipeline;
    ASSERT_EQ(rig.device->CreateComputePipelineState(&compute, IID_PPV_ARGS(&pipeline)), S_OK);
    const auto* kept = static_cast<D3d12PipelineState*>(pipeline.Get());
    EXPECT_EQ(kept->form(), D3d12PipelineState::Form::Compute);
    EXPECT_EQ(kept->compute().pRootSignature, root.Get());
    ASSERT_EQ(kept->programs().size(), 1u);
    EXPECT_EQ(kept->programs()[0], std::vector<uint8_t>(program, program + 3));
    EXPECT_NE(kept->compute().CS.pShaderBytecode, static_cast<const void*>(program));

    D3D12_INDIRECT_ARGUMENT_DESC argument{};
    argument.Type = D3D12_INDIRECT_ARGUMENT_TYPE_DRAW_INDEXED;
    const D3D12_COMMAND_SIGNATURE_DESC signatureDesc{20, 1, &argument, 0};
    ComPtr<ID3D12CommandSignature> signature;
    ASSERT_EQ(rig.device->CreateCommandSignature(&signatureDesc, nullptr, IID_PPV_ARGS(&signature)), S_OK);
    EXPECT_EQ(static_cast<D3d12CommandSignature*>(signature.Get())->stride(), 20u);
}

TEST(D3D12DeviceTest, InfoQueueStoresValidationMessagesExceptDeniedIds)
{
    D3d12Config config;
    ComPtr<ID3D12Debug1> debug;
    ASSERT_EQ(getDebugInterface12(config, IID_PPV_ARGS(&debug)), S_OK);
    debug->EnableDebugLayer();
    D3d12Rig rig(config);
    ComPtr<ID3D12InfoQueue> queue;
    ASSERT_EQ(rig.device->QueryInterface(IID_PPV_ARGS(&queue)), S_OK);

    D3D12_MESSAGE_ID denied[] = {D3D12_MESSAGE_ID_CREATERESOURCE_INVALIDDESC};
    D3D12_INFO_QUEUE_FILTER filter{};
    filter.DenyList.NumIDs = 1;
    filter.DenyList.pIDList = denied;
    ASSERT_EQ(queue->AddStorageFilterEntries(&filter), S_OK);
    ComPtr<ID3D12Resource> out;
    const D3D12_HEAP_PROPERTIES heap{D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                     D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
    const D3D12_RESOURCE_DESC1 empty = bufferDesc(0);
    EXPECT_EQ(rig.device->CreateCommittedResource3(&heap, D3D12_HEAP_FLAG_NONE, &empty, D3D12_BARRIER_LAYOUT_UNDEFINED,
                                                   nullptr, nullptr, 0, nullptr, IID_PPV_ARGS(&out)),
              E_INVALIDARG);
    EXPECT_EQ(queue->GetNumStoredMessages(), 0u);

    ComPtr<ID3D12Resource> texture = rig.make(D3D12_HEAP_TYPE_DEFAULT, textureDesc12(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM),
                                              D3D12_BARRIER_LAYOUT_COMMON);
    D3D12_RESOURCE_BARRIER barrier{};
    barrier.Transition = {texture.Get(), 0, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE};
    rig.list->ResourceBarrier(1, &barrier);
    ASSERT_EQ(queue->GetNumStoredMessages(), 1u);
    SIZE_T bytes = 0;
    ASSERT_EQ(queue->GetMessage(0, nullptr, &bytes), S_OK);
    std::vector<uint8_t> storage(bytes);
    auto* message = reinterpret_cast<D3D12_MESSAGE*>(storage.data());
    ASSERT_EQ(queue->GetMessage(0, message, &bytes), S_OK);
    EXPECT_EQ(message->Severity, D3D12_MESSAGE_SEVERITY_ERROR);
    EXPECT_NE(std::string(message->pDescription).find("does not match its state COMMON"), std::string::npos);
    queue->ClearStoredMessages();
    EXPECT_EQ(queue->GetNumStoredMessages(), 0u);
}

TEST(D3D12DeviceTest, RemovalDataReportTheListsRunAndTheFaultingResource)
{
    D3d12Config config;
    ComPtr<ID3D12DeviceRemovedExtendedDataSettings1> dred;
    ASSERT_EQ(getDebugInterface12(config, IID_PPV_ARGS(&dred)), S_OK);
    dred->SetAutoBreadcrumbsEnablement(D3D12_DRED_ENABLEMENT_FORCED_ON);
    dred->SetPageFaultEnablement(D3D12_DRED_ENABLEMENT_FORCED_ON);
    dred->SetBreadcrumbContextEnablement(D3D12_DRED_ENABLEMENT_FORCED_ON);
    D3d12Rig rig(config);
    ASSERT_EQ(rig.list->SetName(L"qv part 1"), S_OK);
    ComPtr<ID3D12Resource> target = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, 4096);
    ASSERT_EQ(target->SetName(L"the world"), S_OK);
    const char16_t event[] = u"sky";
    const ComPtr<ID3D12RootSignature> root = rig.emptyRoot();
    const ComPtr<ID3D12PipelineState> pipeline = rig.placeholderPipeline(true, root.Get());
    rig.list->SetPipelineState(pipeline.Get());
    rig.list->SetComputeRootSignature(root.Get());
    rig.list->BeginEvent(0, event, sizeof event);
    rig.list->Dispatch(1, 1, 1);
    rig.list->EndEvent();
    rig.run();

    ComPtr<ID3D12DeviceRemovedExtendedData2> data;
    ASSERT_EQ(rig.device->QueryInterface(IID_PPV_ARGS(&data)), S_OK);
    D3D12_DRED_AUTO_BREADCRUMBS_OUTPUT1 crumbs{};
    EXPECT_NE(data->GetAutoBreadcrumbsOutput1(&crumbs), S_OK); // not while the device lives
    rig.soft().removeDevice(HRESULT(0x887A0006), target->GetGPUVirtualAddress() + 100);
    EXPECT_EQ(data->GetDeviceState(), D3D12_DRED_DEVICE_STATE_HUNG);
    ASSERT_EQ(data->GetAutoBreadcrumbsOutput1(&crumbs), S_OK);
    const D3D12_AUTO_BREADCRUMB_NODE1* node = crumbs.pHeadAutoBreadcrumbNode;
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->pCommandListDebugNameA, "qv part 1");
    ASSERT_EQ(node->BreadcrumbCount, 3u);
    EXPECT_EQ(node->pCommandHistory[0], D3D12_AUTO_BREADCRUMB_OP_BEGINEVENT);
    EXPECT_EQ(node->pCommandHistory[1], D3D12_AUTO_BREADCRUMB_OP_DISPATCH);
    EXPECT_EQ(node->pCommandHistory[2], D3D12_AUTO_BREADCRUMB_OP_ENDEVENT);
    ASSERT_EQ(node->BreadcrumbContextsCount, 1u);
    EXPECT_EQ(std::wstring(node->pBreadcrumbContexts[0].pContextString), L"sky");

    D3D12_DRED_PAGE_FAULT_OUTPUT1 fault{};
    ASSERT_EQ(data->GetPageFaultAllocationOutput1(&fault), S_OK);
    EXPECT_EQ(fault.PageFaultVA, target->GetGPUVirtualAddress() + 100);
    ASSERT_NE(fault.pHeadExistingAllocationNode, nullptr);
    EXPECT_STREQ(fault.pHeadExistingAllocationNode->ObjectNameA, "the world");
}

} // namespace
} // namespace qv::plat::gfx::test
