#pragma once
// A device layer over a software Direct3D 12 device, floor-only or with every optional
// feature, with its direct queue (whose signals a test can hold back) and helpers that
// read a host buffer and the device's messages.

#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_queue.h"
#include "render/d3d12/device/d3d12_gpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qv::test {

inline plat::gfx::D3d12Config deviceConfig(bool allFeatures)
{
    plat::gfx::D3d12Config config;
    config.allOptionalFeatures = allFeatures;
    return config;
}

// A device whose timestamps the test reads as times: the device itself keeps no clock and
// tells no frequency.
inline plat::gfx::D3d12Config clockedConfig(bool allFeatures)
{
    plat::gfx::D3d12Config config = deviceConfig(allFeatures);
    config.timestampFrequency = 10'000'000;
    return config;
}

class D3D12GpuRig {
public:
    explicit D3D12GpuRig(bool allFeatures, bool debugFlag = false) : D3D12GpuRig(deviceConfig(allFeatures), debugFlag)
    {}
    D3D12GpuRig(const plat::gfx::D3d12Config& config, bool debugFlag) : config_(config)
    {
        EXPECT_EQ(plat::gfx::createDevice12(config_, IID_PPV_ARGS(&device)), S_OK);
        const D3D12_COMMAND_QUEUE_DESC desc{D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
        EXPECT_EQ(device->CreateCommandQueue(&desc, IID_PPV_ARGS(&queue)), S_OK);
        std::string error;
        gpu.holdDevice(device.Get(), debugFlag);
        EXPECT_TRUE(gpu.makeDeviceObjects(queue.Get(), error)) << error;
    }

    plat::gfx::D3d12CommandQueue& softQueue() { return *static_cast<plat::gfx::D3d12CommandQueue*>(queue.Get()); }
    plat::gfx::D3d12Device& softDevice() { return *static_cast<plat::gfx::D3d12Device*>(device.Get()); }
    const plat::gfx::D3d12Config& config() const { return config_; }

    // A committed RGBA8 texture with a shader view (and a render-target view when asked).
    D3D12Texture committed(uint32_t width, uint32_t height, uint32_t levels = 1, bool renderTarget = false)
    {
        D3D12TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.mipLevels = levels;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.shaderView = true;
        desc.renderTarget = renderTarget;
        D3D12Texture out;
        std::string error;
        EXPECT_TRUE(gpu.createCommittedTexture(desc, out, &error)) << error;
        return out;
    }
    std::vector<uint8_t> read(D3D12HostBuffer& host, size_t bytes)
    {
        void* mapped = nullptr;
        EXPECT_EQ(host.resource->Map(0, nullptr, &mapped), S_OK);
        std::vector<uint8_t> out(bytes);
        if (mapped)
            std::memcpy(out.data(), mapped, bytes);
        host.resource->Unmap(0, nullptr);
        return out;
    }
    bool saidSomething(const std::string& words)
    {
        for (const std::string& m : softDevice().messages())
            if (m.find(words) != std::string::npos)
                return true;
        return false;
    }

    D3D12Held<ID3D12Device10> device;
    D3D12Held<ID3D12CommandQueue> queue;
    D3D12Gpu gpu;

private:
    plat::gfx::D3d12Config config_;
};

// Runs a test on the floor-only device and on the device with every optional feature.
class D3D12GpuOnEachDevice : public ::testing::TestWithParam<bool> {};

inline std::string deviceName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "AllFeatures" : "FloorOnly";
}

} // namespace qv::test
