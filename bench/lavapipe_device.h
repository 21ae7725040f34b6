#pragma once
// The software Direct3D 11 device of the benchmarks whose work runs: the Vulkan executor on
// lavapipe (the loader pointed at it) and the device and context whose work it runs.

#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/gfx/vk/vulkan_executor.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace qv::bench {

struct LavapipeDevice {
    std::unique_ptr<plat::gfx::VulkanExecutor> executor;
    plat::gfx::Ref<plat::gfx::D3d11Device> device;
    plat::gfx::Ref<plat::gfx::D3d11Context> context;

    // Opens the executor and makes the device; false with the reason.
    [[nodiscard]] bool open(std::string& reason)
    {
        namespace gfx = plat::gfx;
        setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
        if (!gfx::VulkanExecutor::open(executor, reason))
            return false;
        const gfx::Ref<gfx::DxgiFactory> factory = gfx::DxgiFactory::create();
        gfx::Ref<gfx::DxgiAdapter> adapter;
        if (gfx::failed(factory->enumAdapters(0, adapter)) ||
            gfx::failed(adapter->createD3d11Device(device, context))) {
            reason = "no device";
            return false;
        }
        return true;
    }
};

} // namespace qv::bench
