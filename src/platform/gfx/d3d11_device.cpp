#include "platform/gfx/d3d11_device.h"

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_deferred.h"
#include "platform/gfx/d3d11_executor.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/gfx/transfer.h"

#include <algorithm>
#include <cstring>

namespace qv::plat::gfx {

namespace {

uint32_t fullChain(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t largest = std::max({width, height, depth, 1u});
    uint32_t levels = 1;
    while (largest >>= 1)
        ++levels;
    return levels;
}

const char* stageCall(ShaderStage stage)
{
    switch (stage) {
    case ShaderStage::Vertex: return "createVertexShader";
    case ShaderStage::Pixel: return "createPixelShader";
    case ShaderStage::Geometry: return "createGeometryShader";
    case ShaderStage::Hull: return "createHullShader";
    case ShaderStage::Domain: return "createDomainShader";
    case ShaderStage::Compute: return "createComputeShader";
    default: return "createShader";
    }
}

const char* viewCall(D3d11ViewKind kind)
{
    switch (kind) {
    case D3d11ViewKind::ShaderResource: return "createShaderResourceView";
    case D3d11ViewKind::RenderTarget: return "createRenderTargetView";
    case D3d11ViewKind::DepthStencil: return "createDepthStencilView";
    default: return "createUnorderedAccessView";
    }
}

uint32_t viewBindFlag(D3d11ViewKind kind)
{
    switch (kind) {
    case D3d11ViewKind::ShaderResource: return kBindShaderResource;
    case D3d11ViewKind::RenderTarget: return kBindRenderTarget;
    case D3d11ViewKind::DepthStencil: return kBindDepthStencil;
    default: return kBindUnorderedAccess;
    }
}

const char* viewWords(D3d11ViewKind kind)
{
    switch (kind) {
    case D3d11ViewKind::ShaderResource: return "a shader resource view";
    case D3d11ViewKind::RenderTarget: return "a render-target view";
    case D3d11ViewKind::DepthStencil: return "a depth-stencil view";
    default: return "an unordered-access view";
    }
}

// A usage's rules for CPU access and binding, shared by buffers and textures.
bool usageFits(D3d11Usage usage, uint32_t bindFlags, uint32_t cpuAccess, bool hasInitial, std::string& reason)
{
    switch (usage) {
    case D3d11Usage::Default:
        if (cpuAccess != 0)
            reason = "a default resource gives the CPU no access";
        break;
    case D3d11Usage::Immutable:
        if (cpuAccess != 0)
            reason = "an immutable resource gives the CPU no access";
        else if (!hasInitial)
            reason = "an immutable resource needs its bytes when it is made";
        else if (bindFlags & (kBindRenderTarget | kBindDepthStencil | kBindUnorderedAccess))
            reason = "an immutable resource cannot be written by the device";
        break;
    case D3d11Usage::Dynamic:
        if (cpuAccess != kCpuWrite)
            reason = "a dynamic resource is written by the CPU, and only written";
        else if (bindFlags & (kBindRenderTarget | kBindDepthStencil | kBindUnorderedAccess | kBindStreamOutput))
            reason = "a dynamic resource cannot be written by the device";
        break;
    case D3d11Usage::Staging:
        if (bindFlags != 0)
            reason = "a staging resource cannot be bound";
        else if (cpuAccess == 0)
            reason = "a staging resource needs CPU access";
        break;
    }
    return reason.empty();
}

} // namespace

D3d11Device::D3d11Device(std::shared_ptr<D3d11Shared> shared, Ref<DxgiAdapter> adapter)
    : D3d11Object(shared), adapter_(std::move(adapter)), context_(Ref<D3d11Context>::adopt(new D3d11Context(shared)))
{}

D3d11Device::~D3d11Device() = default;

Ref<D3d11Context> D3d11Device::immediateContext() const
{
    return context_;
}

Ref<DxgiAdapter> D3d11Device::adapter() const
{
    return adapter_;
}

Result D3d11Device::refuse(Result code, const std::string& message)
{
    shared()->note(message);
    return code;
}

Result D3d11Device::admit(const CreationAsk& ask)
{
    const Result removed = shared()->removedReason();
    if (failed(removed))
        return refuse(Result::DeviceRemoved, std::string(ask.call) + ": the device was removed");
    std::string reason;
    const Result scripted = script().check(ask, reason);
    if (failed(scripted))
        return refuse(scripted, reason);
    return Result::Ok;
}

Result D3d11Device::fill(D3d11Resource& resource, const D3d11InitialData* initial)
{
    if (!initial)
        return Result::Ok;
    Resource& memory = resource.memory();
    for (uint32_t sub = 0; sub < memory.subresourceCount(); ++sub) {
        const D3d11InitialData& data = initial[sub];
        if (!data.data)
            return refuse(Result::InvalidArg, "the first bytes of subresource " + std::to_string(sub) + " are missing");
        std::string reason;
        const SubresourceLayout layout = memory.layout(sub);
        const uint64_t rowPitch = resource.kind() == D3d11ResourceKind::Buffer ? layout.rowBytes : data.rowPitch;
        if (!writeRegion(memory, sub, nullptr, data.data, rowPitch, data.slicePitch, reason))
            return refuse(Result::InvalidArg, "the first bytes of " + resource.describe() + ": " + reason);
    }
    resource.noteHostWrite();
    return Result::Ok;
}

Result D3d11Device::createBuffer(const D3d11BufferDesc& desc, const D3d11InitialData* initial, Ref<D3d11Buffer>& out)
{
    out.reset();
    const Result admitted = admit({"createBuffer", DXGI_FORMAT_UNKNOWN, 0, desc.bindFlags});
    if (failed(admitted))
        return admitted;
    std::string reason;
    if (desc.byteWidth == 0)
        reason = "a buffer of 0 bytes";
    else if ((desc.bindFlags & kBindConstantBuffer) && (desc.byteWidth % 16 || desc.byteWidth > 65536))
        reason = "a constant buffer of " + std::to_string(desc.byteWidth) + " bytes (a multiple of 16 up to 65536)";
    else if ((desc.bindFlags & kBindConstantBuffer) && (desc.bindFlags & ~kBindConstantBuffer))
        reason = "a constant buffer bound any other way too";
    else if ((desc.miscFlags & kMiscBufferStructured) &&
             (desc.structureStride == 0 || desc.structureStride % 4 || desc.byteWidth % desc.structureStride))
        reason = "a structured buffer of " + std::to_string(desc.byteWidth) + " bytes in elements of " +
                 std::to_string(desc.structureStride);
    else if ((desc.miscFlags & kMiscBufferStructured) && (desc.miscFlags & kMiscBufferAllowRawViews))
        reason = "a structured buffer that also allows raw views";
    if (reason.empty())
        usageFits(desc.usage, desc.bindFlags, desc.cpuAccess, initial != nullptr, reason);
    if (!reason.empty())
        return refuse(Result::InvalidArg, "createBuffer: " + reason);
    auto buffer = Ref<D3d11Buffer>::adopt(new D3d11Buffer(shared(), desc));
    const Result filled = fill(*buffer, initial);
    if (failed(filled))
        return filled;
    out = buffer;
    return Result::Ok;
}

Result D3d11Device::createTexture2D(const D3d11Texture2DDesc& asked, const D3d11InitialData* initial,
                                    Ref<D3d11Texture2D>& out)
{
    out.reset();
    const Result admitted = admit({"createTexture2D", asked.format, asked.sampleCount, asked.bindFlags});
    if (failed(admitted))
        return admitted;
    D3d11Texture2DDesc desc = asked;
    if (desc.mipLevels == 0)
        desc.mipLevels = fullChain(desc.width, desc.height, 1);
    const FormatInfo& format = formatInfo(desc.format);
    std::string reason;
    const ResourceShape shape{Dimension::Texture2D, desc.format,    desc.width,      desc.height, 1,
                              desc.mipLevels,       desc.arraySize, desc.sampleCount};
    const bool shaped = Resource::checkShape(shape, reason);
    if (shaped && desc.sampleCount > 1) {
        uint32_t levels = 0;
        if (failed(takesSamples(desc.format, desc.sampleCount, levels)) || levels == 0)
            reason = formatName(desc.format) + " cannot be drawn with " + std::to_string(desc.sampleCount) + " samples";
        else if (desc.sampleQuality >= levels)
            reason = "sample quality " + std::to_string(desc.sampleQuality) + " is past the " + std::to_string(levels) +
                     " levels";
        else if (desc.usage != D3d11Usage::Default)
            reason = "a multisampled texture is a default one";
    }
    if (reason.empty() && (desc.miscFlags & kMiscTextureCube) && (desc.arraySize % 6 || desc.width != desc.height))
        reason = "a cube of " + std::to_string(desc.width) + " × " + std::to_string(desc.height) + " with " +
                 std::to_string(desc.arraySize) + " slices (square faces, six a cube)";
    if (reason.empty() && (desc.bindFlags & kBindDepthStencil) && format.packing != Packing::Depth24Stencil8 &&
        format.packing != Packing::Depth32Stencil8 && !format.depth && format.type != ChannelType::Typeless)
        reason = formatName(desc.format) + " cannot be a depth target";
    if (reason.empty() && format.compressed() &&
        (desc.bindFlags & (kBindRenderTarget | kBindDepthStencil | kBindUnorderedAccess)))
        reason = "a block-compressed texture cannot be written by the device";
    if (reason.empty())
        usageFits(desc.usage, desc.bindFlags, desc.cpuAccess, initial != nullptr, reason);
    if (!reason.empty())
        return refuse(Result::InvalidArg, "createTexture2D: " + reason);
    auto texture = Ref<D3d11Texture2D>::adopt(new D3d11Texture2D(shared(), desc));
    const Result filled = fill(*texture, initial);
    if (failed(filled))
        return filled;
    out = texture;
    return Result::Ok;
}

Result D3d11Device::createTexture3D(const D3d11Texture3DDesc& asked, const D3d11InitialData* initial,
                                    Ref<D3d11Texture3D>& out)
{
    out.reset();
    const Result admitted = admit({"createTexture3D", asked.format, 1, asked.bindFlags});
    if (failed(admitted))
        return admitted;
    D3d11Texture3DDesc desc = asked;
    if (desc.mipLevels == 0)
        desc.mipLevels = fullChain(desc.width, desc.height, desc.depth);
    std::string reason;
    const ResourceShape shape{Dimension::Texture3D, desc.format,    desc.width, desc.height,
                              desc.depth,           desc.mipLevels, 1,          1};
    if (Resource::checkShape(shape, reason)) {
        if (desc.bindFlags & kBindDepthStencil)
            reason = "a 3D texture cannot be a depth target";
        else
            usageFits(desc.usage, desc.bindFlags, desc.cpuAccess, initial != nullptr, reason);
    }
    if (!reason.empty())
        return refuse(Result::InvalidArg, "createTexture3D: " + reason);
    auto texture = Ref<D3d11Texture3D>::adopt(new D3d11Texture3D(shared(), desc));
    const Result filled = fill(*texture, initial);
    if (failed(filled))
        return filled;
    out = texture;
    return Result::Ok;
}

template <class View>
Result D3d11Device::makeView(D3d11ViewKind kind, D3d11Resource& resource, const D3d11ViewDesc* asked, Ref<View>& out)
{
    out.reset();
    const char* call = viewCall(kind);
    const Format resourceFormat = resource.memory().shape().format;
    D3d11ViewDesc desc = asked ? *asked : D3d11ViewDesc{};
    if (desc.format == DXGI_FORMAT_UNKNOWN)
        desc.format = resourceFormat;
    const Result admitted = admit({call, desc.format, resource.memory().shape().sampleCount, 0});
    if (failed(admitted))
        return admitted;
    const auto fail = [&](const std::string& why) {
        return refuse(Result::InvalidArg,
                      std::string(call) + ": " + viewWords(kind) + " of " + resource.describe() + " " + why);
    };
    if (!(resource.bindFlags() & viewBindFlag(kind)))
        return fail("needs the resource bound that way when it is made");
    const ResourceShape& shape = resource.memory().shape();
    D3d11ViewRange range;
    if (resource.kind() == D3d11ResourceKind::Buffer) {
        const auto& buffer = static_cast<const D3d11Buffer&>(resource).desc();
        uint32_t elementBytes = formatInfo(desc.format).blockBytes;
        if (desc.raw) {
            if (!(buffer.miscFlags & kMiscBufferAllowRawViews) || desc.format != DXGI_FORMAT_R32_TYPELESS)
                return fail("cannot be raw: the buffer must allow raw views and the view be R32_TYPELESS");
            elementBytes = 4;
        } else if (buffer.miscFlags & kMiscBufferStructured) {
            elementBytes = buffer.structureStride;
        }
        if (elementBytes == 0)
            return fail("needs a format or a structure stride");
        const uint64_t whole = shape.width / elementBytes;
        if (desc.elementCount == 0)
            desc.elementCount = uint32_t(whole > desc.firstElement ? whole - desc.firstElement : 0);
        if (desc.elementCount == 0 || uint64_t(desc.firstElement) + desc.elementCount > whole)
            return fail("names elements " + std::to_string(desc.firstElement) + " to " +
                        std::to_string(uint64_t(desc.firstElement) + desc.elementCount) + " of " +
                        std::to_string(whole));
        desc.dimension = D3d11ViewDimension::Buffer;
        out = Ref<View>::adopt(new View(shared(), Ref<D3d11Resource>::share(&resource), desc, range));
        return Result::Ok;
    }
    const FormatInfo& viewFormat = formatInfo(desc.format);
    if (!viewFormat.known() || viewFormat.blockBytes != resource.memory().format().blockBytes ||
        viewFormat.blockWidth != resource.memory().format().blockWidth)
        return fail("cannot see it as " + formatName(desc.format));
    if (viewFormat.type == ChannelType::Typeless)
        return fail("needs a typed format, not " + formatName(desc.format));
    if (kind == D3d11ViewKind::DepthStencil && !viewFormat.depth)
        return fail("needs a depth format, not " + formatName(desc.format));
    if (kind != D3d11ViewKind::DepthStencil && kind != D3d11ViewKind::ShaderResource && viewFormat.depth)
        return fail("cannot be in the depth format " + formatName(desc.format));
    const uint32_t levels = shape.mipLevels;
    const bool volume = resource.kind() == D3d11ResourceKind::Texture3D;
    const uint32_t slices = volume ? 1 : shape.arraySize;
    if (desc.firstMip >= levels)
        return fail("starts at level " + std::to_string(desc.firstMip) + " of " + std::to_string(levels));
    range.firstMip = desc.firstMip;
    if (kind == D3d11ViewKind::ShaderResource)
        range.mipCount = std::min(desc.mipCount, levels - desc.firstMip);
    if (range.mipCount == 0)
        return fail("covers no level");
    const bool sliced = volume && kind != D3d11ViewKind::ShaderResource;
    const uint32_t sliceTotal = sliced ? std::max<uint32_t>(1, shape.depth >> desc.firstMip) : slices;
    if (desc.firstSlice >= sliceTotal)
        return fail("starts at slice " + std::to_string(desc.firstSlice) + " of " + std::to_string(sliceTotal));
    const uint32_t count = std::min(desc.sliceCount, sliceTotal - desc.firstSlice);
    if (sliced) {
        range.firstDepth = desc.firstSlice;
        range.depthCount = count;
    } else {
        range.firstSlice = desc.firstSlice;
        range.sliceCount = count;
    }
    desc.mipCount = range.mipCount;
    desc.sliceCount = count;
    if (desc.dimension == D3d11ViewDimension::Whole) {
        if (volume)
            desc.dimension = D3d11ViewDimension::Texture3D;
        else if (shape.sampleCount > 1)
            desc.dimension = slices > 1 ? D3d11ViewDimension::Texture2DMsArray : D3d11ViewDimension::Texture2DMs;
        else if ((resource.miscFlags() & kMiscTextureCube) && kind == D3d11ViewKind::ShaderResource)
            desc.dimension = slices > 6 ? D3d11ViewDimension::TextureCubeArray : D3d11ViewDimension::TextureCube;
        else
            desc.dimension = slices > 1 ? D3d11ViewDimension::Texture2DArray : D3d11ViewDimension::Texture2D;
    }
    out = Ref<View>::adopt(new View(shared(), Ref<D3d11Resource>::share(&resource), desc, range));
    return Result::Ok;
}

Result D3d11Device::createShaderResourceView(D3d11Resource& resource, const D3d11ViewDesc* desc,
                                             Ref<D3d11ShaderResourceView>& out)
{
    return makeView(D3d11ViewKind::ShaderResource, resource, desc, out);
}

Result D3d11Device::createRenderTargetView(D3d11Resource& resource, const D3d11ViewDesc* desc,
                                           Ref<D3d11RenderTargetView>& out)
{
    return makeView(D3d11ViewKind::RenderTarget, resource, desc, out);
}

Result D3d11Device::createDepthStencilView(D3d11Resource& resource, const D3d11ViewDesc* desc,
                                           Ref<D3d11DepthStencilView>& out)
{
    return makeView(D3d11ViewKind::DepthStencil, resource, desc, out);
}

Result D3d11Device::createUnorderedAccessView(D3d11Resource& resource, const D3d11ViewDesc* desc,
                                              Ref<D3d11UnorderedAccessView>& out)
{
    return makeView(D3d11ViewKind::UnorderedAccess, resource, desc, out);
}

template <class State, class Desc>
Result D3d11Device::makeState(const char* call, const Desc& desc, Ref<State>& out)
{
    out.reset();
    const Result admitted = admit({call});
    if (failed(admitted))
        return admitted;
    out = Ref<State>::adopt(new State(shared(), desc));
    return Result::Ok;
}

Result D3d11Device::createBlendState(const D3d11BlendDesc& desc, Ref<D3d11BlendState>& out)
{
    return makeState("createBlendState", desc, out);
}

Result D3d11Device::createDepthStencilState(const D3d11DepthStencilDesc& desc, Ref<D3d11DepthStencilState>& out)
{
    return makeState("createDepthStencilState", desc, out);
}

Result D3d11Device::createRasterizerState(const D3d11RasterizerDesc& desc, Ref<D3d11RasterizerState>& out)
{
    return makeState("createRasterizerState", desc, out);
}

Result D3d11Device::createSamplerState(const D3d11SamplerDesc& desc, Ref<D3d11SamplerState>& out)
{
    out.reset();
    if (desc.maxAnisotropy > 16 || (desc.filter == D3d11Filter::Anisotropic && desc.maxAnisotropy == 0))
        return refuse(Result::InvalidArg,
                      "createSamplerState: an anisotropy of " + std::to_string(desc.maxAnisotropy) + " (1 to 16)");
    if (desc.minLod > desc.maxLod)
        return refuse(Result::InvalidArg, "createSamplerState: a least level above the most");
    return makeState("createSamplerState", desc, out);
}

Result D3d11Device::createShader(ShaderStage stage, const void* blob, std::size_t size, Ref<D3d11Shader>& out)
{
    out.reset();
    const char* call = stageCall(stage);
    const Result admitted = admit({call});
    if (failed(admitted))
        return admitted;
    ShaderProgram program;
    std::string reason;
    if (!blob || !decodeShaderProgram(blob, size, program, reason))
        return refuse(Result::InvalidArg,
                      std::string(call) + ": the blob is not a program: " + (blob ? reason : "none given"));
    if (program.stage != stage)
        return refuse(Result::InvalidArg, std::string(call) + ": the blob holds the program \"" + program.entryPoint +
                                              "\" of another stage");
    const auto* bytes = static_cast<const uint8_t*>(blob);
    out = Ref<D3d11Shader>::adopt(
        new D3d11Shader(shared(), std::move(program), std::vector<uint8_t>(bytes, bytes + size)));
    return Result::Ok;
}

Result D3d11Device::createInputLayout(const std::vector<D3d11InputElement>& elements, const void* vertexBlob,
                                      std::size_t size, Ref<D3d11InputLayout>& out)
{
    out.reset();
    const Result admitted = admit({"createInputLayout"});
    if (failed(admitted))
        return admitted;
    ShaderProgram program;
    std::string reason;
    if (!vertexBlob || !decodeShaderProgram(vertexBlob, size, program, reason) || program.stage != ShaderStage::Vertex)
        return refuse(Result::InvalidArg, "createInputLayout: the blob given is not a vertex program");
    std::vector<D3d11InputElement> resolved = elements;
    uint32_t next[16] = {};
    for (D3d11InputElement& e : resolved) {
        const FormatInfo& format = formatInfo(e.format);
        if (e.slot >= 16 || !format.known() || format.compressed())
            return refuse(Result::InvalidArg, "createInputLayout: the element \"" + e.semantic + "\" has slot " +
                                                  std::to_string(e.slot) + " and format " + formatName(e.format));
        if (e.offset == kAppendAligned)
            e.offset = next[e.slot];
        next[e.slot] = e.offset + format.blockBytes;
    }
    out = Ref<D3d11InputLayout>::adopt(new D3d11InputLayout(shared(), std::move(resolved)));
    return Result::Ok;
}

Result D3d11Device::createQuery(D3d11QueryKind kind, Ref<D3d11Query>& out)
{
    return makeState("createQuery", kind, out);
}

Result D3d11Device::createDeferredContext(Ref<D3d11DeferredContext>& out)
{
    out.reset();
    const Result admitted = admit({"createDeferredContext"});
    if (failed(admitted))
        return admitted;
    out = Ref<D3d11DeferredContext>::adopt(new D3d11DeferredContext(shared()));
    return Result::Ok;
}

Result D3d11Device::checkMultisampleQualityLevels(Format format, uint32_t sampleCount, uint32_t& levels)
{
    const Result taken = takesSamples(format, sampleCount, levels);
    // The executor's device may draw with fewer counts than the device takes: the answer is
    // what it draws with, while a texture of another count is still made as it asks.
    if (const D3d11Executor* executor = shared()->executor();
        levels != 0 && sampleCount > 1 && executor && !executor->drawsWithSamples(formatInfo(format), sampleCount))
        levels = 0;
    return taken;
}

Result D3d11Device::takesSamples(Format format, uint32_t sampleCount, uint32_t& levels)
{
    levels = 0;
    const FormatInfo& info = formatInfo(format);
    if (!info.known())
        return Result::InvalidArg;
    // A format or count the script refuses is one the device cannot draw with.
    if (script().refusesQuietly({"checkMultisampleQualityLevels", format, sampleCount, 0}))
        return Result::Ok;
    const bool drawable = !info.compressed() && info.packing != Packing::Other;
    if (sampleCount == 1 || (drawable && (sampleCount == 2 || sampleCount == 4 || sampleCount == 8)))
        levels = 1;
    return Result::Ok;
}

} // namespace qv::plat::gfx
