#pragma once
// The model pass over a square picture and depth of its own, drawing through the Vulkan
// executor, with a frame looking down +z from the origin (one unit across the picture at
// distance 1, the reversed depth's near plane at 1/16). The suite's tests share one shader
// cache folder, so that only its first test compiles the pass's programs.

#include "frame_down_z.h"
#include "render/d3d11/model/d3d11_model_frame.h"
#include "render/d3d11/model/d3d11_model_pass.h"
#include "render/model_pass/model_frame.h"

#include "platform/vulkan_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {

class ModelPassFixture : public plat::gfx::test::VulkanFixture {
protected:
    using Texture = plat::gfx::Ref<plat::gfx::D3d11Texture2D>;

    static void SetUpTestSuite() { cache = std::make_unique<TempFolder>("model_pass_cache"); }
    static void TearDownTestSuite() { cache.reset(); }

    void makeTargets(uint32_t side)
    {
        using namespace plat::gfx;
        this->side = side;
        folderPath = cache->root();
        pass.shaders = ShaderLogHandle{&folderPath, std::make_shared<ShaderLog>()};
        pass.device = device.get();
        pass.context = context.get();
        const auto desc = [&](Format format, uint32_t bind) {
            return plat::gfx::test::textureDesc(side, side, format, bind);
        };
        ASSERT_EQ(device->createTexture2D(desc(DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget | kBindShaderResource),
                                          nullptr, picture),
                  Result::Ok);
        ASSERT_EQ(device->createRenderTargetView(*picture, nullptr, colourView), Result::Ok);
        ASSERT_EQ(device->createTexture2D(desc(DXGI_FORMAT_R32_TYPELESS, kBindDepthStencil | kBindShaderResource),
                                          nullptr, depth),
                  Result::Ok);
        D3d11ViewDesc dsv;
        dsv.format = DXGI_FORMAT_D32_FLOAT;
        dsv.dimension = D3d11ViewDimension::Texture2D;
        ASSERT_EQ(device->createDepthStencilView(*depth, &dsv, depthView), Result::Ok);
        D3d11ViewDesc srv;
        srv.format = DXGI_FORMAT_R32_FLOAT;
        srv.dimension = D3d11ViewDimension::Texture2D;
        ASSERT_EQ(device->createShaderResourceView(*depth, &srv, depthShaderView), Result::Ok);

        lookDownZ(block, side);
        frame.viewport = {0, 0, float(side), float(side)};
        frame.scissor = {0, 0, int32_t(side), int32_t(side)};
        frame.colour = colourView.get();
        frame.picture = picture.get();
        frame.depth = depthView.get();
        frame.depthShaderView = depthShaderView.get();
        frame.block = &block;
    }

    // Lays the console's picture in one colour, and a far depth.
    void clearPicture(const float (&colour)[4])
    {
        context->clearRenderTargetView(*colourView, colour);
        context->clearDepthStencilView(*depthView, plat::gfx::kClearDepth, 0.0f, 0);
    }

    std::array<int, 4> at(const std::vector<uint8_t>& bytes, uint32_t x, uint32_t y) const
    {
        const size_t i = (y * side + x) * 4;
        return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
    }

    static inline std::unique_ptr<TempFolder> cache;
    uint32_t side = 0;
    std::filesystem::path folderPath;
    D3D11ModelPass pass;
    Texture picture, depth;
    plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> colourView;
    plat::gfx::Ref<plat::gfx::D3d11DepthStencilView> depthView;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> depthShaderView;
    ModelFrame block;
    D3D11ModelFrame frame;
};

} // namespace qv::test
