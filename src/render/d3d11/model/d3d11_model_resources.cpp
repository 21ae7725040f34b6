// The model pass's fixed device objects, made once on the first frame that asks for models:
// its programs, blocks, states and samplers, the environment's cubes and targets, the split-
// sum table and the black-body table.
#include "render/d3d11/model/d3d11_model_pass.h"

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "render/d3d11/device/d3d11_device_door.h"
#include "render/model_pass/model_blackbody.h"
#include "render/shaders/shader_log.h"

#include <cstring>

namespace qv {

using namespace plat::gfx;

namespace {

constexpr uint8_t kModelSourceGroup = 8;

constexpr const char* kProgramEntries[kModelProgramCount] = {"vsModel",
                                                             "vsModelShadow",
                                                             "vsModelFull",
                                                             "vsModelBackdrop",
                                                             "vsExhaust",
                                                             "psExhaust",
                                                             "psExhaustHaze",
                                                             "psExhaustHazeApply",
                                                             "psModel",
                                                             "psModelTransparent",
                                                             "psModelWire",
                                                             "psModelShadow",
                                                             "psModelDepthCut",
                                                             "psEnvCapture",
                                                             "psEnvPrefilter",
                                                             "psEnvSh",
                                                             "psDfg",
                                                             "psModelBackdrop",
                                                             "psPhotoBackdrop",
                                                             "psDepthResolve",
                                                             "psAo",
                                                             "psAoBlur",
                                                             "psFloor",
                                                             "psBlur",
                                                             "psPhotoOver",
                                                             "psEdges",
                                                             "psDof",
                                                             "vsTrail",
                                                             "psTrail",
                                                             "psTrailComposite",
                                                             "vsTrailFlame",
                                                             "psTrailFlame",
                                                             "vsTrailStreak",
                                                             "psTrailStreak"};

const std::vector<D3d11InputElement>& modelVertexLayout()
{
    static const std::vector<D3d11InputElement> layout = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0}, {"NORMAL", 0, DXGI_FORMAT_R16G16_SNORM, 0, 12},
        {"TANGENT", 0, DXGI_FORMAT_R16G16_SNORM, 0, 16},    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 20},
        {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 0, 28},   {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 36},
        {"TEXCOORD", 2, DXGI_FORMAT_R32_UINT, 0, 40},       {"TEXCOORD", 4, DXGI_FORMAT_R32_UINT, 0, 44}};
    return layout;
}

D3d11RasterizerDesc rasterizer(D3d11Fill fill, D3d11Cull cull, bool counterClockwise)
{
    D3d11RasterizerDesc desc;
    desc.fill = fill;
    desc.cull = cull;
    desc.frontCounterClockwise = counterClockwise;
    desc.scissor = true;
    desc.multisample = true;
    return desc;
}

D3d11DepthStencilDesc depthState(bool test, bool write, D3d11Comparison comparison)
{
    D3d11DepthStencilDesc desc;
    desc.depthTest = test;
    desc.depthWrite = write;
    desc.depthFunction = comparison;
    return desc;
}

D3d11BlendDesc blend(D3d11Blend source, D3d11Blend destination, D3d11BlendOp op, D3d11Blend sourceAlpha,
                     D3d11Blend destinationAlpha, D3d11BlendOp alphaOp, uint8_t mask)
{
    D3d11BlendDesc desc;
    desc.targets[0] = {true, source, destination, op, sourceAlpha, destinationAlpha, alphaOp, mask};
    return desc;
}

std::array<D3d11BlendDesc, size_t(ModelBlend::count)> blendDescs()
{
    using B = D3d11Blend;
    constexpr auto add = D3d11BlendOp::Add;
    constexpr uint8_t colour = 0x7;
    std::array<D3d11BlendDesc, size_t(ModelBlend::count)> d{};
    d[size_t(ModelBlend::opaque)].independentBlend = true; // targets 0 and 1, no blending
    d[size_t(ModelBlend::glass)] = blend(B::One, B::Src1Color, add, B::Zero, B::One, add, 0xF);
    d[size_t(ModelBlend::crossfade)] = blend(B::InvBlendFactor, B::BlendFactor, add, B::Zero, B::One, add, colour);
    d[size_t(ModelBlend::alpha)] = blend(B::SrcAlpha, B::InvSrcAlpha, add, B::Zero, B::One, add, colour);
    D3d11BlendDesc& two = d[size_t(ModelBlend::alphaTwoTargets)];
    two = blend(B::SrcAlpha, B::InvSrcAlpha, add, B::Zero, B::One, add, 0xF);
    two.independentBlend = true;
    d[size_t(ModelBlend::add)] = blend(B::One, B::One, add, B::Zero, B::One, add, colour);
    d[size_t(ModelBlend::addAll)] = blend(B::One, B::One, add, B::One, B::One, add, 0xF);
    d[size_t(ModelBlend::premultiplied)] = blend(B::One, B::InvSrcAlpha, add, B::One, B::InvSrcAlpha, add, 0xF);
    d[size_t(ModelBlend::premultipliedColour)] = blend(B::One, B::InvSrcAlpha, add, B::Zero, B::One, add, colour);
    d[size_t(ModelBlend::subtract)] = blend(B::One, B::One, D3d11BlendOp::RevSubtract, B::One, B::One, add, 0xF);
    d[size_t(ModelBlend::replaceAddAlpha)] = blend(B::One, B::Zero, add, B::One, B::One, add, 0xF);
    return d;
}

D3d11SamplerDesc sampler(D3d11Filter filter, D3d11Address u, D3d11Address v, D3d11Address w)
{
    D3d11SamplerDesc desc;
    desc.filter = filter;
    desc.addressU = u;
    desc.addressV = v;
    desc.addressW = w;
    return desc;
}

} // namespace

const char* modelProgramEntry(ModelProgram program)
{
    return program < ModelProgram::count ? kProgramEntries[size_t(program)] : "?";
}

bool D3D11ModelPass::compileProgram(const char* entry, const char* profile, Ref<ShaderBlob>& blob)
{
    std::string reason;
    if (shaders.compileShader(kModelSourceGroup, entry, profile, blob, &reason))
        return true;
    error = reason;
    return false;
}

bool D3D11ModelPass::makePrograms()
{
    D3D11ModelObjects& o = objects;
    for (size_t i = 0; i < kModelProgramCount; ++i) {
        const bool vertex = kProgramEntries[i][0] == 'v';
        Ref<ShaderBlob> blob;
        if (!compileProgram(kProgramEntries[i], vertex ? "vs_5_0" : "ps_5_0", blob))
            return false;
        o.programs[i].reset();
        if (failed(device->createShader(vertex ? ShaderStage::Vertex : ShaderStage::Pixel, blob->data(), blob->size(),
                                        o.programs[i])))
            return false;
        if (ModelProgram(i) == ModelProgram::vsModel &&
            failed(device->createInputLayout(modelVertexLayout(), blob->data(), blob->size(), o.layout)))
            return false;
    }
    if (!o.mipChain.create(*device, shaders, error)) {
        if (error.empty())
            error = "the mip chain's state was refused";
        return false;
    }
    return true;
}

bool D3D11ModelPass::makeStates()
{
    D3D11ModelObjects& o = objects;
    for (size_t i = 0; i < o.blocks.size(); ++i) {
        const D3d11BufferDesc desc{kModelBlockBytes[i], D3d11Usage::Dynamic, kBindConstantBuffer, kCpuWrite, 0, 0};
        if (failed(device->createBuffer(desc, nullptr, o.blocks[i])))
            return false;
    }
    using F = D3d11Fill;
    using C = D3d11Cull;
    const D3d11RasterizerDesc rasterizers[] = {
        rasterizer(F::Solid, C::Back, true),     rasterizer(F::Solid, C::Back, false),
        rasterizer(F::Solid, C::None, true),     rasterizer(F::Solid, C::None, false),
        rasterizer(F::Solid, C::Front, true),    rasterizer(F::Solid, C::Front, false),
        rasterizer(F::Wireframe, C::Back, true), rasterizer(F::Wireframe, C::Back, false),
        rasterizer(F::Solid, C::None, false)};
    for (size_t i = 0; i < o.rasterizers.size(); ++i) {
        D3d11RasterizerDesc desc = rasterizers[i];
        if (ModelRasterizer(i) == ModelRasterizer::shadow) {
            desc.depthBias = 100;
            desc.slopeScaledDepthBias = 0.75f;
        }
        if (failed(device->createRasterizerState(desc, o.rasterizers[i])))
            return false;
    }
    using Cmp = D3d11Comparison;
    const D3d11DepthStencilDesc depths[] = {
        depthState(true, true, Cmp::GreaterEqual), depthState(true, false, Cmp::GreaterEqual),
        depthState(true, true, Cmp::Always),       depthState(true, true, Cmp::Less),
        depthState(false, false, Cmp::Always),     depthState(true, false, Cmp::Less)};
    for (size_t i = 0; i < o.depths.size(); ++i)
        if (failed(device->createDepthStencilState(depths[i], o.depths[i])))
            return false;
    const auto blends = blendDescs();
    for (size_t i = 0; i < o.blends.size(); ++i)
        if (failed(device->createBlendState(blends[i], o.blends[i])))
            return false;
    using A = D3d11Address;
    constexpr A kModes[3] = {A::Wrap, A::Clamp, A::Mirror};
    for (size_t i = 0; i < kMaterialSamplers; ++i) {
        D3d11SamplerDesc desc = sampler(D3d11Filter::Anisotropic, kModes[i / 3], kModes[i % 3], A::Wrap);
        desc.maxAnisotropy = 16;
        if (failed(device->createSamplerState(desc, o.samplers[i])))
            return false;
    }
    D3d11SamplerDesc top = sampler(D3d11Filter::Linear, A::Clamp, A::Clamp, A::Clamp);
    top.maxLod = 0.0f;
    D3d11SamplerDesc compare = sampler(D3d11Filter::ComparisonLinear, A::Clamp, A::Clamp, A::Clamp);
    compare.comparison = Cmp::LessEqual;
    compare.maxLod = 0.0f;
    const D3d11SamplerDesc rest[] = {sampler(D3d11Filter::Linear, A::Clamp, A::Clamp, A::Clamp), top, compare};
    for (size_t i = 0; i < 3; ++i)
        if (failed(device->createSamplerState(rest[i], o.samplers[kMaterialSamplers + i])))
            return false;
    return true;
}

bool D3D11ModelPass::makeEnvironmentTargets()
{
    D3D11ModelObjects& o = objects;
    const auto cube = [&](uint32_t levels, Ref<D3d11Texture2D>& texture, Ref<D3d11ShaderResourceView>& view,
                          size_t firstFace) {
        D3d11Texture2DDesc desc;
        desc.width = desc.height = kEnvironmentSide;
        desc.mipLevels = levels;
        desc.arraySize = 6;
        desc.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
        desc.bindFlags = kBindRenderTarget | kBindShaderResource;
        desc.miscFlags = kMiscTextureCube;
        if (failed(device->createTexture2D(desc, nullptr, texture)))
            return false;
        D3d11ViewDesc whole;
        whole.dimension = D3d11ViewDimension::TextureCube;
        if (failed(device->createShaderResourceView(*texture, &whole, view)))
            return false;
        // The source cube draws only its top level; the specular cube every level.
        const uint32_t drawnLevels = firstFace == 0 ? 1 : levels;
        for (uint32_t level = 0; level < drawnLevels; ++level)
            for (uint32_t face = 0; face < 6; ++face) {
                D3d11ViewDesc one;
                one.dimension = D3d11ViewDimension::Texture2DArray;
                one.firstMip = level;
                one.firstSlice = face;
                one.sliceCount = 1;
                if (failed(device->createRenderTargetView(*texture, &one, o.faceViews[firstFace + level * 6 + face])))
                    return false;
            }
        return true;
    };
    return cube(kEnvironmentSourceLevels, o.sourceCube, o.sourceView, 0) &&
           cube(kEnvironmentSpecularLevels, o.specularCube, o.specularView, 6) &&
           ensureTarget(9, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, shTarget) &&
           ensureTarget(kEnvironmentSide, kEnvironmentSide, DXGI_FORMAT_R16G16B16A16_FLOAT, dfgTarget);
}

namespace {

constexpr float kNoMorphRow[4] = {};

} // namespace

bool D3D11ModelPass::makeRowBuffer(std::span<const float> rows, Ref<D3d11Buffer>& buffer,
                                   Ref<D3d11ShaderResourceView>& view)
{
    buffer.reset();
    view.reset();
    const size_t count = rows.size() / 4;
    if (count == 0 || rows.size_bytes() > UINT32_MAX)
        return false;
    const D3d11BufferDesc desc{
        uint32_t(count * 16), D3d11Usage::Immutable, kBindShaderResource, 0, kMiscBufferStructured, 16};
    const D3d11InitialData initial{rows.data(), 0, 0};
    D3d11ViewDesc whole;
    whole.dimension = D3d11ViewDimension::Buffer;
    whole.elementCount = uint32_t(count);
    if (failed(device->createBuffer(desc, &initial, buffer)) ||
        failed(device->createShaderResourceView(*buffer, &whole, view))) {
        buffer.reset();
        view.reset();
        return false;
    }
    return true;
}

bool D3D11ModelPass::makeStandIns()
{
    D3D11ModelObjects& o = objects;
    const auto make = [&](Format format, uint32_t samples, const void* texel, Ref<D3d11Texture2D>& texture,
                          Ref<D3d11ShaderResourceView>& view) {
        D3d11Texture2DDesc desc;
        desc.width = desc.height = 1;
        desc.format = format;
        desc.sampleCount = samples;
        desc.bindFlags = kBindShaderResource;
        const D3d11InitialData initial{texel, 4, 4};
        return succeeded(device->createTexture2D(desc, texel ? &initial : nullptr, texture)) &&
               succeeded(device->createShaderResourceView(*texture, nullptr, view));
    };
    const uint32_t white = 0xFFFFFFFFu;
    const uint32_t clear = 0;
    const float far = 0.0f;
    if (!make(DXGI_FORMAT_R8G8B8A8_UNORM, 1, &white, o.whiteTexel, o.whiteView) ||
        !make(DXGI_FORMAT_R8G8B8A8_UNORM, 1, &clear, o.clearTexel, o.clearView) ||
        !make(DXGI_FORMAT_R32_FLOAT, 1, &far, o.farDepth, o.farDepthView) ||
        !make(DXGI_FORMAT_R32_FLOAT, 2, nullptr, o.farDepthMs, o.farDepthMsView))
        return false;
    const float lit = 1.0f;
    D3d11Texture2DDesc desc;
    desc.width = desc.height = 1;
    desc.format = DXGI_FORMAT_R32_FLOAT;
    desc.bindFlags = kBindShaderResource;
    const D3d11InitialData initial{&lit, 4, 4};
    D3d11ViewDesc array;
    array.format = DXGI_FORMAT_R32_FLOAT;
    array.dimension = D3d11ViewDimension::Texture2DArray;
    if (failed(device->createTexture2D(desc, &initial, o.litShadow)) ||
        failed(device->createShaderResourceView(*o.litShadow, &array, o.litShadowView)))
        return false;
    return makeRowBuffer(std::span<const float>(kNoMorphRow), o.noMorph, o.noMorphView);
}

bool D3D11ModelPass::ensureResources()
{
    if (resourcesTried)
        return resourcesReady;
    resourcesTried = true;
    if (!device || !context) {
        error = "the device would not give the pass its resources";
        return false;
    }
    if (!makePrograms() || !makeStates() || !makeEnvironmentTargets() || !makeStandIns()) {
        if (error.empty())
            error = "the device would not give the pass its resources";
        return false;
    }
    drawFullScreenTo(dfgTarget.targetView.get(), kEnvironmentSide, kEnvironmentSide, ModelProgram::psDfg, nullptr);
    // A refused map leaves the table unfilled and the pass still ready.
    auto table = std::make_unique<ModelBlackbody>();
    fillBlackbodyTable(*table);
    uploadBlock(objects.block(ModelBlock::blackbody), table.get(), sizeof *table);
    resourcesReady = true;
    return true;
}

void D3D11ModelPass::uploadBlock(D3d11Buffer* buffer, const void* bytes, size_t length)
{
    D3d11Mapped mapped;
    if (!buffer || failed(context->map(*buffer, 0, D3d11MapKind::WriteDiscard, mapped)))
        return;
    std::memcpy(mapped.data, bytes, std::min<size_t>(length, buffer->desc().byteWidth));
    context->unmap(*buffer, 0);
}

bool D3D11ModelPass::ensureTarget(uint32_t width, uint32_t height, Format format, Target& target)
{
    if (target.texture && target.width == width && target.height == height)
        return true;
    target = Target{};
    D3d11Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.bindFlags = kBindRenderTarget | kBindShaderResource;
    if (failed(device->createTexture2D(desc, nullptr, target.texture)) ||
        failed(device->createRenderTargetView(*target.texture, nullptr, target.targetView)) ||
        failed(device->createShaderResourceView(*target.texture, nullptr, target.shaderView))) {
        target = Target{};
        return false;
    }
    target.width = width;
    target.height = height;
    return true;
}

bool D3D11ModelPass::ensureDepthTarget(uint32_t width, uint32_t height, Target& target)
{
    if (target.texture && target.width == width && target.height == height)
        return true;
    target = Target{};
    D3d11Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = DXGI_FORMAT_R32_TYPELESS;
    desc.bindFlags = kBindDepthStencil | kBindShaderResource;
    D3d11ViewDesc depthView;
    depthView.format = DXGI_FORMAT_D32_FLOAT;
    depthView.dimension = D3d11ViewDimension::Texture2D;
    D3d11ViewDesc shaderView;
    shaderView.format = DXGI_FORMAT_R32_FLOAT;
    shaderView.dimension = D3d11ViewDimension::Texture2D;
    shaderView.mipCount = 1;
    if (failed(device->createTexture2D(desc, nullptr, target.texture)) ||
        failed(device->createDepthStencilView(*target.texture, &depthView, target.depthView)) ||
        failed(device->createShaderResourceView(*target.texture, &shaderView, target.shaderView))) {
        target = Target{};
        return false;
    }
    target.width = width;
    target.height = height;
    return true;
}

} // namespace qv
