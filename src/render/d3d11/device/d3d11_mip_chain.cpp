#include "render/d3d11/device/d3d11_mip_chain.h"

#include "render/d3d11/device/d3d11_program.h"
#include "render/d3d11/device/d3d11_state_snapshot.h"
#include "render/shaders/shader_log.h"

#include <cstring>

namespace qv {

using namespace plat::gfx;

namespace {

constexpr uint8_t kMipSource = 9;
constexpr uint32_t kBlockBytes = 32;

} // namespace

uint32_t D3D11MipChain::levelSide(uint32_t side, uint32_t level)
{
    if (level >= 32)
        return 1;
    const uint32_t shifted = side >> level;
    return shifted > 0 ? shifted : 1;
}

bool D3D11MipChain::create(D3d11Device& device, const ShaderLogHandle& shaders, std::string& error)
{
    ready_ = false;
    device_ = Ref<D3d11Device>::share(&device);
    const auto refused = [&] {
        if (error.empty())
            error = "the mip chain's state was refused";
        return false;
    };
    if (!makeProgram(device, shaders, kMipSource, ShaderStage::Vertex, "vsMip", "vs_5_0", vertexProgram_, error) ||
        !makeProgram(device, shaders, kMipSource, ShaderStage::Pixel, "psMip", "ps_5_0", pixelProgram_, error) ||
        !makeProgram(device, shaders, kMipSource, ShaderStage::Pixel, "psMipThree", "ps_5_0", threePixelProgram_,
                     error))
        return refused();

    D3d11SamplerDesc sampler;
    sampler.filter = D3d11Filter::Linear;
    sampler.addressU = sampler.addressV = sampler.addressW = D3d11Address::Clamp;
    D3d11BufferDesc block;
    block.byteWidth = kBlockBytes;
    block.usage = D3d11Usage::Dynamic;
    block.bindFlags = kBindConstantBuffer;
    block.cpuAccess = kCpuWrite;
    D3d11RasterizerDesc rasterizer;
    rasterizer.fill = D3d11Fill::Solid;
    rasterizer.cull = D3d11Cull::None;
    rasterizer.depthClip = true;
    rasterizer.scissor = false;
    D3d11DepthStencilDesc depth;
    depth.depthTest = false;
    depth.depthWrite = false;
    D3d11BlendDesc blend; // no blending, all four channels written

    sampler_.reset();
    block_.reset();
    rasterizer_.reset();
    depthState_.reset();
    blend_.reset();
    if (failed(device.createSamplerState(sampler, sampler_)) || failed(device.createBuffer(block, nullptr, block_)) ||
        failed(device.createRasterizerState(rasterizer, rasterizer_)) ||
        failed(device.createDepthStencilState(depth, depthState_)) || failed(device.createBlendState(blend, blend_)))
        return refused();
    ready_ = true;
    return true;
}

namespace {

bool sameShape(const D3d11Texture2DDesc& a, const D3d11Texture2DDesc& b)
{
    return a.width == b.width && a.height == b.height && a.mipLevels == b.mipLevels && a.arraySize == b.arraySize &&
           a.format == b.format && a.bindFlags == b.bindFlags;
}

} // namespace

bool D3D11MipChain::build(D3d11Context* context, D3d11Texture2D* texture)
{
    D3d11Texture2D* const one[1] = {texture};
    return buildChains(context, one, pixelProgram_.get());
}

bool D3D11MipChain::buildThree(D3d11Context* context, const std::array<D3d11Texture2D*, 3>& textures)
{
    const bool alike = textures[0] && textures[1] && textures[2] &&
                       sameShape(textures[0]->desc(), textures[1]->desc()) &&
                       sameShape(textures[0]->desc(), textures[2]->desc());
    if (alike)
        return buildChains(context, textures, threePixelProgram_.get());
    bool built = true;
    for (D3d11Texture2D* texture : textures)
        built = build(context, texture) && built;
    return built;
}

bool D3D11MipChain::buildChains(D3d11Context* context, std::span<D3d11Texture2D* const> textures, D3d11Shader* pixel)
{
    D3d11Texture2D* first = textures.front();
    if (!ready_ || !context || !first)
        return false;
    const D3d11Texture2DDesc& desc = first->desc();
    if (desc.mipLevels < 2)
        return true;
    const uint32_t needs = kBindRenderTarget | kBindShaderResource;
    if ((desc.bindFlags & needs) != needs)
        return false;

    const D3D11StateSnapshot snapshot(*context);
    context->setInputLayout(nullptr);
    context->setTopology(D3d11Topology::TriangleList);
    context->setShader(ShaderStage::Vertex, vertexProgram_.get());
    context->setShader(ShaderStage::Pixel, pixel);
    D3d11SamplerState* sampler = sampler_.get();
    context->setSamplers(ShaderStage::Pixel, 0, 1, &sampler);
    D3d11Buffer* block = block_.get();
    context->setConstantBuffers(ShaderStage::Pixel, 0, 1, &block);
    context->setRasterizerState(rasterizer_.get());
    context->setDepthStencilState(depthState_.get(), 0);
    context->setBlendState(blend_.get(), nullptr, 0xFFFFFFFF);

    bool built = true;
    for (uint32_t level = 1; level < desc.mipLevels && built; ++level)
        built = buildLevel(*context, textures, level);
    chainsBuilt_ += textures.size();
    return built;
}

bool D3D11MipChain::buildLevel(D3d11Context& context, std::span<D3d11Texture2D* const> textures, uint32_t level)
{
    const uint32_t count = uint32_t(textures.size());
    const D3d11Texture2DDesc& desc = textures.front()->desc();
    std::array<Ref<D3d11ShaderResourceView>, kMostTogether> sources;
    for (uint32_t k = 0; k < count; ++k) {
        D3d11ViewDesc above;
        above.format = desc.format;
        above.dimension = D3d11ViewDimension::Texture2DArray;
        above.firstMip = level - 1;
        above.mipCount = 1;
        above.firstSlice = 0;
        above.sliceCount = desc.arraySize;
        if (failed(device_->createShaderResourceView(*textures[k], &above, sources[k])))
            return false;
    }

    const uint32_t width = levelSide(desc.width, level);
    const uint32_t height = levelSide(desc.height, level);
    const D3d11Viewport viewport{0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    const D3d11Rect scissor{0, 0, int32_t(width), int32_t(height)};
    context.setViewports(1, &viewport);
    context.setScissorRects(1, &scissor);

    for (uint32_t slice = 0; slice < desc.arraySize; ++slice) {
        std::array<Ref<D3d11RenderTargetView>, kMostTogether> targets;
        for (uint32_t k = 0; k < count; ++k) {
            D3d11ViewDesc into;
            into.format = desc.format;
            into.dimension = D3d11ViewDimension::Texture2DArray;
            into.firstMip = level;
            into.firstSlice = slice;
            into.sliceCount = 1;
            if (failed(device_->createRenderTargetView(*textures[k], &into, targets[k])))
                return false;
        }
        D3d11Mapped mapped;
        if (failed(context.map(*block_, 0, D3d11MapKind::WriteDiscard, mapped)))
            return false;
        const float values[8] = {float(width),
                                 float(height),
                                 0.0f,
                                 float(slice),
                                 float(levelSide(desc.width, level - 1)),
                                 float(levelSide(desc.height, level - 1)),
                                 0.0f,
                                 0.0f};
        std::memcpy(mapped.data, values, sizeof(values));
        context.unmap(*block_, 0);

        std::array<D3d11RenderTargetView*, kMostTogether> into{};
        std::array<D3d11ShaderResourceView*, kMostTogether> views{};
        for (uint32_t k = 0; k < count; ++k) {
            into[k] = targets[k].get();
            views[k] = sources[k].get();
        }
        context.setRenderTargets(count, into.data(), nullptr);
        context.setShaderResources(ShaderStage::Pixel, 0, count, views.data());
        context.draw(3, 0);
        const std::array<D3d11ShaderResourceView*, kMostTogether> none{};
        context.setShaderResources(ShaderStage::Pixel, 0, count, none.data());
        context.setRenderTargets(0, nullptr, nullptr);
    }
    return true;
}

} // namespace qv
