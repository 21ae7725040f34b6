// Small makers the world's uploads share.
#include "render/d3d11/ground/d3d11_ground.h"

#include "platform/gfx/d3d11_device.h"

#include <limits>

namespace qv {

namespace gfx = plat::gfx;

bool makeChainedTexture(gfx::D3d11Device& device, uint32_t width, uint32_t height, uint32_t slices, gfx::Format format,
                        gfx::Ref<gfx::D3d11Texture2D>& texture, gfx::Ref<gfx::D3d11ShaderResourceView>* view)
{
    texture = nullptr;
    gfx::D3d11Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.mipLevels = 0;
    desc.arraySize = slices;
    desc.format = format;
    desc.bindFlags = gfx::kBindShaderResource | gfx::kBindRenderTarget;
    if (gfx::failed(device.createTexture2D(desc, nullptr, texture))) {
        texture = nullptr;
        return false;
    }
    if (!view)
        return true;
    *view = nullptr;
    return gfx::succeeded(device.createShaderResourceView(*texture, nullptr, *view));
}

gfx::Ref<gfx::D3d11SamplerState> anisotropicSampler(gfx::D3d11Device& device, gfx::D3d11Address address)
{
    gfx::D3d11SamplerDesc desc;
    desc.filter = gfx::D3d11Filter::Anisotropic;
    desc.addressU = desc.addressV = desc.addressW = address;
    desc.maxAnisotropy = 8;
    desc.minLod = 0;
    desc.maxLod = std::numeric_limits<float>::max();
    gfx::Ref<gfx::D3d11SamplerState> sampler;
    if (gfx::failed(device.createSamplerState(desc, sampler)))
        return nullptr;
    return sampler;
}

void D3D11Ground::releaseDeviceObjects()
{
    D3D11ShaderBatch keptBatch = std::move(batch);
    // Assets handed over were dropped once uploaded: the next start builds them again.
    const bool handedOver = treesHandedOver;
    TreeAssetsSlot keptTrees;
    if (!handedOver)
        keptTrees = std::move(trees);
    std::function<TreeAssets()> maker = std::move(makeTrees);
    *this = D3D11Ground{};
    batch = std::move(keptBatch);
    if (!handedOver)
        trees = std::move(keptTrees);
    makeTrees = std::move(maker);
}

} // namespace qv
