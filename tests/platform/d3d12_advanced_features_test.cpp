// What the advanced mode asks of the software Direct3D 12 device beyond the floor:
// barriers naming planes and levels, variable-rate shading by tier, and ray-tracing
// structures prebuilt from several threads and built from instances the GPU wrote.

#include "d3d12_fixture.h"

#include "platform/gfx/d3d12_resource.h"

#include <thread>

namespace qv::plat::gfx::test {
namespace {

// One texture barrier over a range of levels, slices and planes.
void rangeBarrier(D3d12Rig& rig, ID3D12Resource* texture, D3D12_BARRIER_LAYOUT before, D3D12_BARRIER_LAYOUT after,
                  const D3D12_BARRIER_SUBRESOURCE_RANGE& range)
{
    D3D12_TEXTURE_BARRIER b{};
    b.SyncBefore = D3D12_BARRIER_SYNC_NONE;
    b.SyncAfter = D3D12_BARRIER_SYNC_ALL;
    b.AccessBefore = D3D12_BARRIER_ACCESS_NO_ACCESS;
    b.AccessAfter = D3D12_BARRIER_ACCESS_COMMON;
    b.LayoutBefore = before;
    b.LayoutAfter = after;
    b.pResource = texture;
    b.Subresources = range;
    const D3D12_BARRIER_GROUP group{D3D12_BARRIER_TYPE_TEXTURE, 1, {.pTextureBarriers = &b}};
    rig.list->Barrier(1, &group);
}

TEST(D3D12AdvancedFeaturesTest, BarriersTrackEachPlaneAndLevelOfADepthStencilTexture)
{
    for (const bool all : {false, true}) {
        D3d12Config config;
        config.allOptionalFeatures = all;
        D3d12Rig rig(config);
        ComPtr<ID3D12Resource> depth = rig.make(
            D3D12_HEAP_TYPE_DEFAULT,
            textureDesc12(16, 16, DXGI_FORMAT_D24_UNORM_S8_UINT, 2, D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL),
            D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE);
        depth->SetName(L"depth");
        rig.list->SetName(L"shadows");
        // The stencil plane's second level moves alone.
        rangeBarrier(rig, depth.Get(), D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE,
                     {1, 1, 0, 1, 1, 1});
        EXPECT_EQ(asResource(depth.Get())->layout(3), D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
        EXPECT_EQ(asResource(depth.Get())->layout(1), D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE);
        EXPECT_TRUE(rig.soft().messages().empty());
        // The depth plane's second level did not: a barrier that says it did is refused whole.
        rangeBarrier(rig, depth.Get(), D3D12_BARRIER_LAYOUT_SHADER_RESOURCE, D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE,
                     {1, 1, 0, 1, 0, 2});
        ASSERT_EQ(rig.soft().messages().size(), 1u);
        EXPECT_EQ(rig.soft().messages()[0],
                  "Barrier in the list 'shadows': the layout change of 'depth' subresource 1 from SHADER_RESOURCE to "
                  "DEPTH_STENCIL_WRITE does not match its layout DEPTH_STENCIL_WRITE, so the barrier is refused");
        EXPECT_EQ(asResource(depth.Get())->layout(3), D3D12_BARRIER_LAYOUT_SHADER_RESOURCE);
        // A range past the planes the format has names nothing.
        rangeBarrier(rig, depth.Get(), D3D12_BARRIER_LAYOUT_UNDEFINED, D3D12_BARRIER_LAYOUT_COMMON, {0, 1, 0, 1, 2, 1});
        EXPECT_TRUE(rig.saidSomething("names none of its subresources"));
    }
}

struct RateCase {
    const char* name;
    uint32_t tier;
    bool combiners;
    DXGI_FORMAT image;   // unknown: no image is set
    const char* refusal; // null: taken
};

TEST(D3D12AdvancedFeaturesTest, ShadingRateCallsBelowTheirTierAreRefused)
{
    const RateCase cases[] = {
        {"rate on the floor", 0, false, DXGI_FORMAT_UNKNOWN, "the device has no variable-rate shading"},
        {"image on the floor", 0, false, DXGI_FORMAT_R8_UINT, "the device has no shading-rate image"},
        {"rate at tier 1", 1, false, DXGI_FORMAT_UNKNOWN, nullptr},
        {"combiners at tier 1", 1, true, DXGI_FORMAT_UNKNOWN, "combiners need variable-rate shading tier 2"},
        {"image at tier 1", 1, false, DXGI_FORMAT_R8_UINT, "the device has no shading-rate image"},
        {"combiners at tier 2", 2, true, DXGI_FORMAT_UNKNOWN, nullptr},
        {"R8_UINT image at tier 2", 2, false, DXGI_FORMAT_R8_UINT, nullptr},
        {"RGBA8 image at tier 2", 2, false, DXGI_FORMAT_R8G8B8A8_UNORM, "is R8G8B8A8_UNORM"},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        D3d12Config config;
        config.allOptionalFeatures = c.tier != 0;
        config.shadingRateTier = c.tier;
        D3d12Rig rig(config);
        D3D12_FEATURE_DATA_D3D12_OPTIONS6 rates{};
        ASSERT_EQ(rig.device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS6, &rates, sizeof rates), S_OK);
        EXPECT_EQ(uint32_t(rates.VariableShadingRateTier), c.tier);
        EXPECT_EQ(rates.ShadingRateImageTileSize, c.tier == 2 ? 8u : 0u);
        if (c.image != DXGI_FORMAT_UNKNOWN) {
            ComPtr<ID3D12Resource> image = rig.make(D3D12_HEAP_TYPE_DEFAULT, textureDesc12(8, 8, c.image),
                                                    D3D12_BARRIER_LAYOUT_SHADING_RATE_SOURCE);
            rig.list->RSSetShadingRateImage(image.Get());
        } else {
            const D3D12_SHADING_RATE_COMBINER combiners[2] = {D3D12_SHADING_RATE_COMBINER_MAX,
                                                              D3D12_SHADING_RATE_COMBINER_PASSTHROUGH};
            rig.list->RSSetShadingRate(D3D12_SHADING_RATE_2X2, c.combiners ? combiners : nullptr);
        }
        if (c.refusal)
            EXPECT_TRUE(rig.saidSomething(c.refusal));
        else
            EXPECT_TRUE(rig.soft().messages().empty()) << rig.soft().messages()[0];
    }
}

D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO
prebuild(ID3D12Device10* device, const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS& in)
{
    D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO info{};
    device->GetRaytracingAccelerationStructurePrebuildInfo(&in, &info);
    return info;
}

TEST(D3D12AdvancedFeaturesTest, StructuresArePrebuiltAlikeFromSeveralThreads)
{
    D3d12Config config;
    config.allOptionalFeatures = true;
    D3d12Rig rig(config);
    D3D12_RAYTRACING_GEOMETRY_DESC geometry{};
    geometry.Type = D3D12_RAYTRACING_GEOMETRY_TYPE_TRIANGLES;
    geometry.Triangles.IndexCount = 3000;
    geometry.Triangles.VertexCount = 1200;
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS bottom{};
    bottom.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL;
    bottom.Flags = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE;
    bottom.NumDescs = 1;
    bottom.pGeometryDescs = &geometry;
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS top{};
    top.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL;
    top.Flags = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_ALLOW_UPDATE;
    top.NumDescs = 40;
    const D3D12_RAYTRACING_OPACITY_MICROMAP_HISTOGRAM_ENTRY histogram[] = {
        {64, 3, D3D12_RAYTRACING_OPACITY_MICROMAP_FORMAT_OC1_4_STATE},
        {16, 1, D3D12_RAYTRACING_OPACITY_MICROMAP_FORMAT_OC1_2_STATE}};
    const D3D12_RAYTRACING_OPACITY_MICROMAP_ARRAY_DESC micromaps{2, histogram, 0, {0, 8}};
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS omm{};
    omm.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_OPACITY_MICROMAP_ARRAY;
    omm.NumDescs = 1;
    omm.pGeometryDescs = reinterpret_cast<const D3D12_RAYTRACING_GEOMETRY_DESC*>(&micromaps);

    const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS* kinds[] = {&bottom, &top, &omm};
    std::vector<D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO> alone;
    for (const auto* in : kinds) {
        alone.push_back(prebuild(rig.device.Get(), *in));
        EXPECT_GT(alone.back().ResultDataMaxSizeInBytes, 0u);
    }
    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (size_t t = 0; t < mismatches.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                for (size_t k = 0; k < 3; ++k) {
                    const auto info = prebuild(rig.device.Get(), *kinds[k]);
                    mismatches[t] += info.ResultDataMaxSizeInBytes != alone[k].ResultDataMaxSizeInBytes ||
                                     info.ScratchDataSizeInBytes != alone[k].ScratchDataSizeInBytes;
                }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
    EXPECT_TRUE(rig.soft().messages().empty());
}

TEST(D3D12AdvancedFeaturesTest, ATopLevelIsBuiltFromInstancesTheGpuWrote)
{
    D3d12Config config;
    config.allOptionalFeatures = true;
    D3d12Rig rig(config);
    D3D12_RAYTRACING_INSTANCE_DESC instances[3]{};
    for (uint32_t i = 0; i < 3; ++i) {
        instances[i].Transform[0][0] = instances[i].Transform[1][1] = instances[i].Transform[2][2] = 1.0f;
        instances[i].InstanceID = 10 + i;
        instances[i].InstanceMask = 0xFF;
    }
    ComPtr<ID3D12Resource> upload = rig.buffer(D3D12_HEAP_TYPE_UPLOAD, sizeof instances);
    rig.write(upload.Get(), instances, sizeof instances);
    ComPtr<ID3D12Resource> written = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, sizeof instances);
    // In the same list: the GPU writes the instances, then the build reads them.
    rig.list->CopyBufferRegion(written.Get(), 0, upload.Get(), 0, sizeof instances);
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS top{};
    top.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL;
    top.NumDescs = 3;
    top.InstanceDescs = written->GetGPUVirtualAddress();
    const auto sizes = prebuild(rig.device.Get(), top);
    ComPtr<ID3D12Resource> tlas = rig.buffer(D3D12_HEAP_TYPE_DEFAULT, sizes.ResultDataMaxSizeInBytes);
    ComPtr<ID3D12Resource> scratch = rig.buffer(D3D12_HEAP_TYPE_DEFAULT,
                                                std::max<uint64_t>(sizes.ScratchDataSizeInBytes, 256));
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC build{};
    build.Inputs = top;
    build.DestAccelerationStructureData = tlas->GetGPUVirtualAddress();
    build.ScratchAccelerationStructureData = scratch->GetGPUVirtualAddress();
    rig.list->BuildRaytracingAccelerationStructure(&build, 0, nullptr);
    ComPtr<ID3D12Resource> back = rig.buffer(D3D12_HEAP_TYPE_READBACK, sizes.ResultDataMaxSizeInBytes);
    rig.list->CopyResource(back.Get(), tlas.Get());
    rig.run();
    EXPECT_TRUE(rig.soft().messages().empty());
    const std::vector<uint8_t> kept = rig.read(back.Get(), sizeof instances, 64);
    EXPECT_EQ(std::memcmp(kept.data(), instances, sizeof instances), 0);

    // A prebuild reads only the count; a build needs the instances.
    build.Inputs.InstanceDescs = 0;
    EXPECT_EQ(prebuild(rig.device.Get(), build.Inputs).ResultDataMaxSizeInBytes, sizes.ResultDataMaxSizeInBytes);
    rig.list->BuildRaytracingAccelerationStructure(&build, 0, nullptr);
    EXPECT_TRUE(rig.saidSomething("a top level of 3 instances has no instance descriptions"));
}

} // namespace
} // namespace qv::plat::gfx::test
