#include "render/d3d12/pipelines/d3d12_pipeline_desc.h"

#include "render/shaders/shader_digest.h"

#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kDescVersion = 1;
constexpr size_t kMostElements = 32;
constexpr size_t kLongestSemantic = 64;

// Reads words off the front of the bytes; once a read runs past the end every later one
// fails too.
class WordReader {
public:
    WordReader(const uint8_t* bytes, size_t size) : at_(bytes), left_(size) {}
    bool word(uint32_t& out)
    {
        if (left_ < 4) {
            left_ = 0;
            failed_ = true;
            return false;
        }
        out = uint32_t(at_[0]) | uint32_t(at_[1]) << 8 | uint32_t(at_[2]) << 16 | uint32_t(at_[3]) << 24;
        at_ += 4;
        left_ -= 4;
        return true;
    }
    // A word that must fit in a byte (a mask).
    bool byte(uint8_t& out)
    {
        uint32_t w = 0;
        if (!word(w) || w > 255)
            return fail();
        out = uint8_t(w);
        return true;
    }
    template <class Enum>
    bool as(Enum& out)
    {
        uint32_t w = 0;
        if (!word(w))
            return false;
        out = Enum(w);
        return true;
    }
    bool text(std::string& out)
    {
        uint32_t length = 0;
        if (!word(length) || length == 0 || length > kLongestSemantic || length > left_)
            return fail();
        for (uint32_t i = 0; i < length; ++i)
            if (at_[i] < 0x21 || at_[i] > 0x7E)
                return fail();
        out.assign(reinterpret_cast<const char*>(at_), length);
        at_ += length;
        left_ -= length;
        return true;
    }
    bool fail()
    {
        failed_ = true;
        return false;
    }
    bool ok() const { return !failed_; }
    bool atEnd() const { return left_ == 0; }

private:
    const uint8_t* at_;
    size_t left_;
    bool failed_ = false;
};

void appendFloat(std::vector<uint8_t>& bytes, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    appendWord(bytes, bits);
}

void appendStencilFace(std::vector<uint8_t>& bytes, const D3D12_DEPTH_STENCILOP_DESC& face)
{
    appendWord(bytes, face.StencilFailOp);
    appendWord(bytes, face.StencilDepthFailOp);
    appendWord(bytes, face.StencilPassOp);
    appendWord(bytes, face.StencilFunc);
}

bool readStencilFace(WordReader& in, D3D12_DEPTH_STENCILOP_DESC& face)
{
    return in.as(face.StencilFailOp) && in.as(face.StencilDepthFailOp) && in.as(face.StencilPassOp) &&
           in.as(face.StencilFunc);
}

bool readFloat(WordReader& in, float& out)
{
    uint32_t bits = 0;
    if (!in.word(bits))
        return false;
    std::memcpy(&out, &bits, 4);
    return true;
}

bool readBlend(WordReader& in, D3D12_BLEND_DESC& blend)
{
    if (!in.as(blend.AlphaToCoverageEnable) || !in.as(blend.IndependentBlendEnable))
        return false;
    for (D3D12_RENDER_TARGET_BLEND_DESC& t : blend.RenderTarget)
        if (!in.as(t.BlendEnable) || !in.as(t.LogicOpEnable) || !in.as(t.SrcBlend) || !in.as(t.DestBlend) ||
            !in.as(t.BlendOp) || !in.as(t.SrcBlendAlpha) || !in.as(t.DestBlendAlpha) || !in.as(t.BlendOpAlpha) ||
            !in.as(t.LogicOp) || !in.byte(t.RenderTargetWriteMask))
            return false;
    return true;
}

bool readDepthStencil(WordReader& in, D3D12_DEPTH_STENCIL_DESC& d)
{
    return in.as(d.DepthEnable) && in.as(d.DepthWriteMask) && in.as(d.DepthFunc) && in.as(d.StencilEnable) &&
           in.byte(d.StencilReadMask) && in.byte(d.StencilWriteMask) && readStencilFace(in, d.FrontFace) &&
           readStencilFace(in, d.BackFace);
}

bool readRaster(WordReader& in, D3D12_RASTERIZER_DESC& r)
{
    return in.as(r.FillMode) && in.as(r.CullMode) && in.as(r.FrontCounterClockwise) && in.as(r.DepthBias) &&
           readFloat(in, r.DepthBiasClamp) && readFloat(in, r.SlopeScaledDepthBias) && in.as(r.DepthClipEnable) &&
           in.as(r.MultisampleEnable) && in.as(r.AntialiasedLineEnable) && in.word(r.ForcedSampleCount) &&
           in.as(r.ConservativeRaster);
}

bool validSampleCount(uint32_t count)
{
    return count == 1 || count == 2 || count == 4 || count == 8 || count == 16;
}

bool readTargets(WordReader& in, D3D12PipelineDesc& desc)
{
    if (!in.word(desc.targetCount) || desc.targetCount > 6)
        return in.fail();
    for (uint32_t& format : desc.targetFormats)
        if (!in.word(format))
            return false;
    if (!in.word(desc.depthFormat) || !in.word(desc.sampleCount) || !validSampleCount(desc.sampleCount))
        return in.fail();
    return in.word(desc.topologyType);
}

} // namespace

D3D12PipelineDesc::D3D12PipelineDesc()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    sampleCount = 1;
    topologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
}

void D3D12PipelineDesc::clearPadding()
{
    for (D3D12_RENDER_TARGET_BLEND_DESC& t : blend.RenderTarget) {
        const uint8_t mask = t.RenderTargetWriteMask;
        auto* bytes = reinterpret_cast<uint8_t*>(&t.RenderTargetWriteMask);
        std::memset(bytes, 0,
                    sizeof(D3D12_RENDER_TARGET_BLEND_DESC) -
                        offsetof(D3D12_RENDER_TARGET_BLEND_DESC, RenderTargetWriteMask));
        *bytes = mask;
    }
    auto* masks = reinterpret_cast<uint8_t*>(&depthStencil.StencilReadMask);
    masks[2] = 0;
    masks[3] = 0;
}

bool D3D12PipelineDesc::sameBytes(const D3D12PipelineDesc& other) const
{
    return std::memcmp(this, &other, sizeof *this) == 0;
}

std::vector<D3D12_INPUT_ELEMENT_DESC> inputElementDescs(const D3D12InputLayout& layout)
{
    std::vector<D3D12_INPUT_ELEMENT_DESC> out;
    out.reserve(layout.size());
    for (const D3D12InputElement& e : layout)
        out.push_back({e.semantic.c_str(), e.semanticIndex, DXGI_FORMAT(e.format), e.slot, e.offset,
                       D3D12_INPUT_CLASSIFICATION(e.slotClass), e.stepRate});
    return out;
}

D3D12_GRAPHICS_PIPELINE_STATE_DESC graphicsStateDesc(const D3D12PipelineDesc& desc, ID3D12RootSignature* root,
                                                     D3D12_SHADER_BYTECODE vertex, D3D12_SHADER_BYTECODE pixel,
                                                     const std::vector<D3D12_INPUT_ELEMENT_DESC>& elements)
{
    D3D12_GRAPHICS_PIPELINE_STATE_DESC g{};
    g.pRootSignature = root;
    g.VS = vertex;
    g.PS = pixel;
    g.BlendState = desc.blend;
    g.SampleMask = 0xFFFFFFFF;
    g.RasterizerState = desc.raster;
    g.DepthStencilState = desc.depthStencil;
    g.InputLayout = {elements.empty() ? nullptr : elements.data(), UINT(elements.size())};
    g.IBStripCutValue = D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED;
    g.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE(desc.topologyType);
    g.NumRenderTargets = desc.targetCount;
    for (uint32_t i = 0; i < desc.targetCount && i < 6; ++i)
        g.RTVFormats[i] = DXGI_FORMAT(desc.targetFormats[i]);
    g.DSVFormat = DXGI_FORMAT(desc.depthFormat);
    g.SampleDesc = {desc.sampleCount, 0};
    return g;
}

void appendWord(std::vector<uint8_t>& bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(word >> (8 * i)));
}

void appendText(std::vector<uint8_t>& bytes, const char* text)
{
    if (!text) {
        appendWord(bytes, 0);
        return;
    }
    const size_t length = std::strlen(text);
    appendWord(bytes, uint32_t(length));
    bytes.insert(bytes.end(), text, text + length);
}

std::vector<uint8_t> writePipelineDesc(const D3D12PipelineDesc& desc, const D3D12InputLayout* layout)
{
    const size_t count = layout ? layout->size() : 0;
    if (count > kMostElements)
        return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(480 + count * 96);
    appendWord(bytes, kDescVersion);
    appendWord(bytes, uint32_t(PipelineKind::Graphics));
    appendWord(bytes, uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        const D3D12InputElement& e = (*layout)[i];
        if (e.semantic.empty() || e.semantic.size() > kLongestSemantic)
            return {};
        appendText(bytes, e.semantic.c_str());
        for (uint32_t word : {e.semanticIndex, e.format, e.slot, e.offset, e.slotClass, e.stepRate})
            appendWord(bytes, word);
    }
    appendWord(bytes, uint32_t(desc.blend.AlphaToCoverageEnable));
    appendWord(bytes, uint32_t(desc.blend.IndependentBlendEnable));
    for (const D3D12_RENDER_TARGET_BLEND_DESC& t : desc.blend.RenderTarget)
        for (uint32_t word :
             {uint32_t(t.BlendEnable), uint32_t(t.LogicOpEnable), uint32_t(t.SrcBlend), uint32_t(t.DestBlend),
              uint32_t(t.BlendOp), uint32_t(t.SrcBlendAlpha), uint32_t(t.DestBlendAlpha), uint32_t(t.BlendOpAlpha),
              uint32_t(t.LogicOp), uint32_t(t.RenderTargetWriteMask)})
            appendWord(bytes, word);
    const D3D12_DEPTH_STENCIL_DESC& d = desc.depthStencil;
    for (uint32_t word : {uint32_t(d.DepthEnable), uint32_t(d.DepthWriteMask), uint32_t(d.DepthFunc),
                          uint32_t(d.StencilEnable), uint32_t(d.StencilReadMask), uint32_t(d.StencilWriteMask)})
        appendWord(bytes, word);
    appendStencilFace(bytes, d.FrontFace);
    appendStencilFace(bytes, d.BackFace);
    const D3D12_RASTERIZER_DESC& r = desc.raster;
    appendWord(bytes, r.FillMode);
    appendWord(bytes, r.CullMode);
    appendWord(bytes, uint32_t(r.FrontCounterClockwise));
    appendWord(bytes, uint32_t(r.DepthBias));
    appendFloat(bytes, r.DepthBiasClamp);
    appendFloat(bytes, r.SlopeScaledDepthBias);
    appendWord(bytes, uint32_t(r.DepthClipEnable));
    appendWord(bytes, uint32_t(r.MultisampleEnable));
    appendWord(bytes, uint32_t(r.AntialiasedLineEnable));
    appendWord(bytes, r.ForcedSampleCount);
    appendWord(bytes, r.ConservativeRaster);
    appendWord(bytes, desc.targetCount);
    for (uint32_t format : desc.targetFormats)
        appendWord(bytes, format);
    appendWord(bytes, desc.depthFormat);
    appendWord(bytes, desc.sampleCount);
    appendWord(bytes, desc.topologyType);
    return bytes;
}

std::vector<uint8_t> computePipelineBytes()
{
    std::vector<uint8_t> bytes;
    appendWord(bytes, kDescVersion);
    appendWord(bytes, uint32_t(PipelineKind::Compute));
    return bytes;
}

bool readPipelineDesc(const uint8_t* bytes, size_t size, PipelineKind& kind, D3D12PipelineDesc& desc,
                      D3D12InputLayout& layout)
{
    desc = D3D12PipelineDesc();
    layout.clear();
    WordReader in(bytes, size);
    uint32_t version = 0;
    uint32_t kindWord = 0;
    if (!in.word(version) || version != kDescVersion || !in.word(kindWord))
        return false;
    if (kindWord == uint32_t(PipelineKind::Compute)) {
        kind = PipelineKind::Compute;
        return in.atEnd();
    }
    if (kindWord != uint32_t(PipelineKind::Graphics))
        return false;
    kind = PipelineKind::Graphics;
    uint32_t count = 0;
    if (!in.word(count) || count > kMostElements)
        return false;
    layout.resize(count);
    for (D3D12InputElement& e : layout)
        if (!in.text(e.semantic) || !in.word(e.semanticIndex) || !in.word(e.format) || !in.word(e.slot) ||
            !in.word(e.offset) || !in.word(e.slotClass) || !in.word(e.stepRate))
            break;
    const bool read = in.ok() && readBlend(in, desc.blend) && readDepthStencil(in, desc.depthStencil) &&
                      readRaster(in, desc.raster) && readTargets(in, desc);
    if (read && in.atEnd())
        return true;
    layout.clear();
    return false;
}

PipelineKey pipelineKey(const std::vector<std::string>& names, const std::vector<uint8_t>& bytes)
{
    ShaderDigest digest;
    for (const std::string& name : names)
        digest.addWord(name.data(), name.size());
    digest.addWord(bytes.data(), bytes.size());
    return PipelineKey{{digest.lanes[0], digest.lanes[1]}};
}

} // namespace qv
