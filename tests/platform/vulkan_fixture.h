#pragma once
// A software Direct3D 11 device with the Vulkan executor installed, on Mesa's software
// driver (lavapipe, which every test program points the loader at: lavapipe_pin.cpp), with
// programs compiled from HLSL and pictures read back through a staging texture as the host
// reads them.

#include "platform/gfx/d3d11_executor.h"
#include "platform/gfx/glslang_compiler.h"
#include "platform/gfx/vk/vulkan_executor.h"

#include "d3d11_fixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qv::plat::gfx::test {

class VulkanFixture : public D3d11Fixture {
protected:
    void SetUp() override
    {
        D3d11Fixture::SetUp();
        std::string reason;
        ASSERT_TRUE(VulkanExecutor::open(executor, reason)) << reason;
        scope = std::make_unique<D3d11ExecutorScope>(*device, *executor);
    }

    void TearDown() override
    {
        EXPECT_EQ(executor->skipped(), 0u) << "work the executor could not run";
        scope.reset();
    }

    Ref<D3d11Shader> compile(ShaderStage stage, const std::string& source, const std::string& entry,
                             std::vector<uint8_t>* blobOut = nullptr)
    {
        const char* profile = stage == ShaderStage::Vertex     ? "vs_5_0"
                              : stage == ShaderStage::Pixel    ? "ps_5_0"
                              : stage == ShaderStage::Geometry ? "gs_5_0"
                              : stage == ShaderStage::Hull     ? "hs_5_0"
                              : stage == ShaderStage::Domain   ? "ds_5_0"
                                                               : "cs_5_0";
        CompiledShader compiled;
        std::string reason;
        EXPECT_TRUE(compiler.compile({source, entry, profile, {}, 0}, compiled, reason)) << reason;
        if (blobOut)
            *blobOut = compiled.blob;
        Ref<D3d11Shader> out;
        EXPECT_EQ(device->createShader(stage, compiled.blob.data(), compiled.blob.size(), out), Result::Ok)
            << lastMessage();
        return out;
    }

    Ref<D3d11Buffer> buffer(uint32_t bytes, uint32_t bind, const void* data, D3d11Usage usage = D3d11Usage::Default,
                            uint32_t misc = 0, uint32_t stride = 0)
    {
        D3d11BufferDesc desc{bytes, usage, bind, usage == D3d11Usage::Dynamic ? kCpuWrite : 0u, misc, stride};
        const D3d11InitialData initial{data, 0, 0};
        Ref<D3d11Buffer> out;
        EXPECT_EQ(device->createBuffer(desc, data ? &initial : nullptr, out), Result::Ok) << lastMessage();
        return out;
    }

    // Subresource `sub` of the texture, read back as the host reads it: copied into a
    // staging texture, which is mapped for reading. Rows tightly packed.
    std::vector<uint8_t> readBack(D3d11Texture2D& texture, uint32_t sub = 0)
    {
        D3d11Texture2DDesc desc = texture.desc();
        desc.usage = D3d11Usage::Staging;
        desc.bindFlags = 0;
        desc.cpuAccess = kCpuRead;
        desc.miscFlags = 0;
        Ref<D3d11Texture2D> staging;
        EXPECT_EQ(device->createTexture2D(desc, nullptr, staging), Result::Ok) << lastMessage();
        context->copyResource(*staging, texture);
        D3d11Mapped mapped;
        EXPECT_EQ(context->map(*staging, sub, D3d11MapKind::Read, mapped), Result::Ok) << lastMessage();
        const SubresourceLayout layout = staging->memory().layout(sub);
        std::vector<uint8_t> bytes(mapped.data, mapped.data + layout.sliceBytes);
        context->unmap(*staging, sub);
        return bytes;
    }

    // The pixels of an 8-bit RGBA subresource as 0xAABBGGRR words.
    std::vector<uint32_t> pixels(D3d11Texture2D& texture, uint32_t sub = 0)
    {
        const std::vector<uint8_t> bytes = readBack(texture, sub);
        std::vector<uint32_t> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }

    GlslangCompiler compiler;
    std::unique_ptr<VulkanExecutor> executor;
    std::unique_ptr<D3d11ExecutorScope> scope;
};

} // namespace qv::plat::gfx::test
