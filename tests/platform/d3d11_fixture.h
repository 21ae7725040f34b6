#pragma once
// A software Direct3D 11 device for tests, and program blobs made without the compiler:
// a program with the bindings a test names and a token of SPIR-V.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/gfx/shader_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::plat::gfx::test {

inline std::vector<uint8_t> programBlob(ShaderStage stage, const std::string& entry,
                                        const std::vector<ShaderBinding>& bindings = {})
{
    ShaderProgram program;
    program.stage = stage;
    program.entryPoint = entry;
    program.bindings = bindings;
    if (stage == ShaderStage::Compute)
        program.threadGroup[0] = program.threadGroup[1] = program.threadGroup[2] = 8;
    program.spirv = {0x07230203u, 0x00010000u, 0u, 1u, 0u};
    return encodeShaderProgram(program);
}

inline ShaderBinding binding(BindingKind kind, uint32_t slot, const std::string& name, uint32_t size = 0)
{
    ShaderBinding b;
    b.kind = kind;
    b.slot = slot;
    b.name = name;
    b.size = size;
    return b;
}

inline D3d11Texture2DDesc textureDesc(uint32_t width, uint32_t height, Format format, uint32_t bind,
                                      D3d11Usage usage = D3d11Usage::Default, uint32_t cpu = 0)
{
    D3d11Texture2DDesc d;
    d.width = width;
    d.height = height;
    d.format = format;
    d.bindFlags = bind;
    d.usage = usage;
    d.cpuAccess = cpu;
    return d;
}

class D3d11Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory = DxgiFactory::create();
        ASSERT_EQ(factory->enumAdapters(0, adapter), Result::Ok);
        ASSERT_EQ(adapter->createD3d11Device(device, context), Result::Ok);
    }

    Ref<D3d11Shader> shader(ShaderStage stage, const std::string& entry,
                            const std::vector<ShaderBinding>& bindings = {})
    {
        const std::vector<uint8_t> blob = programBlob(stage, entry, bindings);
        Ref<D3d11Shader> out;
        EXPECT_EQ(device->createShader(stage, blob.data(), blob.size(), out), Result::Ok);
        return out;
    }

    Ref<D3d11Texture2D> texture(uint32_t width, uint32_t height, Format format, uint32_t bind,
                                D3d11Usage usage = D3d11Usage::Default, uint32_t cpu = 0)
    {
        Ref<D3d11Texture2D> out;
        EXPECT_EQ(device->createTexture2D(textureDesc(width, height, format, bind, usage, cpu), nullptr, out),
                  Result::Ok);
        return out;
    }

    std::string lastMessage() const
    {
        const auto all = device->messages();
        return all.empty() ? std::string() : all.back();
    }

    Ref<DxgiFactory> factory;
    Ref<DxgiAdapter> adapter;
    Ref<D3d11Device> device;
    Ref<D3d11Context> context;
};

} // namespace qv::plat::gfx::test
