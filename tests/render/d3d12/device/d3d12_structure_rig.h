#pragma once
// A device layer over a software device of a chosen ray tracing tier, for the tests of
// structures: it submits and waits, reads bytes and structure headers at GPU addresses,
// and makes buffers of float triangles.

#include "d3d12_gpu_rig.h"

#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/d3d12_structures.h"

namespace qv::test {

// A device layer over a software device of the given ray tracing tier and highest shader
// model, its features asked.
struct StructureRig : D3D12GpuRig {
    explicit StructureRig(uint32_t tier = D3D12_RAYTRACING_TIER_1_2, uint32_t shaderModel = 0x69,
                          bool underExecutor = false)
        : D3D12GpuRig(configFor(tier, shaderModel, underExecutor), false)
    {
        std::string error;
        EXPECT_TRUE(gpu.checkFloor(&error)) << error;
    }
    static plat::gfx::D3d12Config configFor(uint32_t tier, uint32_t shaderModel, bool underExecutor)
    {
        plat::gfx::D3d12Config config = deviceConfig(true);
        config.raytracingTier = tier;
        config.rayTracingUnderExecutor = underExecutor;
        config.shaderModel = shaderModel;
        return config;
    }
    // Submits what was recorded and waits for it.
    void run()
    {
        gpu.submit(false);
        gpu.finish();
    }
    std::vector<uint8_t> bytesAt(uint64_t address, size_t n)
    {
        uint64_t offset = 0;
        plat::gfx::D3d12Resource* resource = softDevice().resourceAt(address, offset);
        std::vector<uint8_t> out(n);
        EXPECT_NE(resource, nullptr);
        if (resource && resource->memory().readable())
            std::memcpy(out.data(), resource->memory().readable() + offset, n);
        return out;
    }
    plat::gfx::StructureHeader headerAt(uint64_t address)
    {
        plat::gfx::StructureHeader header;
        const std::vector<uint8_t> bytes = bytesAt(address, sizeof header);
        std::memcpy(&header, bytes.data(), sizeof header);
        return header;
    }
    // A buffer of float triangles (three vertices each, stride 12) for bottom levels.
    D3D12HostBuffer triangles(uint32_t count)
    {
        std::string error;
        D3D12HostBuffer buffer = gpu.createUploadBuffer(uint64_t(count) * 36, &error);
        EXPECT_TRUE(buffer.resource) << error;
        for (uint32_t i = 0; buffer.mapped && i < count * 9; ++i) {
            const float value = float(i % 7);
            std::memcpy(buffer.mapped + i * 4, &value, 4);
        }
        return buffer;
    }
};

} // namespace qv::test
