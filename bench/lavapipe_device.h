#pragma once
// The software Direct3D 11 device of the benchmarks whose work runs: the Vulkan executor on
// lavapipe (the loader pointed at it) and the device and context whose work it runs.

#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/gfx/glslang_compiler.h"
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

    // The program `entry` of the HLSL `source` at `profile`, made on the device; null when it
    // does not compile or the device will not take it.
    plat::gfx::Ref<plat::gfx::D3d11Shader> shader(const char* source, plat::gfx::ShaderStage stage, const char* entry,
                                                  const char* profile) const
    {
        namespace gfx = plat::gfx;
        gfx::GlslangCompiler compiler;
        gfx::CompiledShader compiled;
        std::string reason;
        gfx::Ref<gfx::D3d11Shader> out;
        if (compiler.compile({source, entry, profile, {}, 0}, compiled, reason))
            static_cast<void>(device->createShader(stage, compiled.blob.data(), compiled.blob.size(), out));
        return out;
    }
};

} // namespace qv::bench
