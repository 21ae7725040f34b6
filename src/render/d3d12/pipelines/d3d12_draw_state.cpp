#include "render/d3d12/pipelines/d3d12_draw_state.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace qv {

namespace {

constexpr uint64_t kPrime = 0x100000001B3ull;
constexpr uint64_t kTableStart = 0x14650FB0739D0383ull;
constexpr uint32_t kImageBlockBytes = 80;
constexpr uint32_t kSamplerHeap = 2048;

// Steady-clock nanoseconds, read only while timing is on.
uint64_t nowNs(bool timing)
{
    return timing ? uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count())
                  : 0;
}

uint64_t fold(uint64_t hash, uint64_t first, uint64_t second)
{
    return ((hash ^ first) * kPrime ^ second) * kPrime;
}

D3D12_RENDER_TARGET_BLEND_DESC opaqueWrite()
{
    return {FALSE,
            FALSE,
            D3D12_BLEND_ONE,
            D3D12_BLEND_ZERO,
            D3D12_BLEND_OP_ADD,
            D3D12_BLEND_ONE,
            D3D12_BLEND_ZERO,
            D3D12_BLEND_OP_ADD,
            D3D12_LOGIC_OP_NOOP,
            D3D12_COLOR_WRITE_ENABLE_ALL};
}

D3D12_DEPTH_STENCIL_DESC depthOff()
{
    D3D12_DEPTH_STENCIL_DESC d;
    std::memset(&d, 0, sizeof d);
    d.DepthEnable = FALSE;
    d.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ZERO;
    d.DepthFunc = D3D12_COMPARISON_FUNC_LESS;
    d.StencilEnable = FALSE;
    d.StencilReadMask = 0xFF;
    d.StencilWriteMask = 0xFF;
    d.FrontFace = {D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP, D3D12_COMPARISON_FUNC_ALWAYS};
    d.BackFace = d.FrontFace;
    return d;
}

uint32_t textureCountOf(const D3D12Program* a, const D3D12Program* b)
{
    return std::max(a ? a->textureCount : 0, b ? b->textureCount : 0);
}

bool reads(const D3D12Program* program, uint32_t slot)
{
    return program && slot < program->textureCount && program->textureDims[slot] != 0;
}

// The program whose reflection describes the slot: the first when it reads it.
const D3D12Program* slotOwner(const D3D12Program* first, const D3D12Program* second, uint32_t slot)
{
    return reads(first, slot) || !second ? first : second;
}

} // namespace

TextureSlotList makeTextureSlotList(const D3D12Program* pixel, const D3D12Program* vertex, uint32_t bindingTier)
{
    TextureSlotList list;
    const uint32_t count = textureCountOf(pixel, vertex);
    for (uint32_t slot = 0; slot < count; ++slot) {
        if (bindingTier >= 3 && !reads(pixel, slot) && !reads(vertex, slot))
            continue;
        if (list.runs.empty() || list.runs.back().first + list.runs.back().second != slot)
            list.runs.push_back({slot, 1});
        else
            ++list.runs.back().second;
        list.slots.push_back(uint8_t(slot));
    }
    return list;
}

D3D12DrawState::D3D12DrawState(D3D12Gpu& gpu, D3D12Pipelines& pipelines)
    : depthStencil(depthOff()), gpu_(gpu), pipelines_(pipelines)
{
    std::memset(&blend, 0, sizeof blend);
    for (D3D12_RENDER_TARGET_BLEND_DESC& t : blend.RenderTarget)
        t = opaqueWrite();
}

uint32_t D3D12DrawState::bindingTier() const
{
    return bindingTier_.value_or(gpu_.features().bindingTier);
}

void D3D12DrawState::clearBindings()
{
    std::fill(std::begin(constants), std::end(constants), 0);
    std::fill(std::begin(textures), std::end(textures), nullptr);
    texturesChanged = true;
    for (uint32_t& s : samplers)
        if (s != 0) {
            s = 0;
            samplersChanged = true;
        }
}

void D3D12DrawState::clearTextures()
{
    std::fill(std::begin(textures), std::end(textures), nullptr);
    texturesChanged = true;
}

DrawBindings D3D12DrawState::bindings() const
{
    DrawBindings out;
    std::copy(std::begin(constants), std::end(constants), out.constants);
    std::copy(std::begin(textures), std::end(textures), out.textures);
    std::copy(std::begin(samplers), std::end(samplers), out.samplers);
    return out;
}

void D3D12DrawState::setBindings(const DrawBindings& bindings)
{
    std::copy(std::begin(bindings.constants), std::end(bindings.constants), constants);
    std::copy(std::begin(bindings.textures), std::end(bindings.textures), textures);
    texturesChanged = true;
    if (!std::equal(std::begin(bindings.samplers), std::end(bindings.samplers), samplers)) {
        std::copy(std::begin(bindings.samplers), std::end(bindings.samplers), samplers);
        samplersChanged = true;
    }
}

void D3D12DrawState::setBlend(const D3D12_BLEND_DESC& state, const float* factor)
{
    std::memcpy(&blend, &state, sizeof blend);
    std::memcpy(&desc.blend, &state, sizeof blend);
    desc.clearPadding();
    for (int i = 0; i < 4; ++i)
        blendFactor[i] = factor ? factor[i] : 1.0f;
}

std::array<float, 20> D3D12DrawState::imageBlock(uint32_t targetWidth, uint32_t targetHeight, float p0, float p1,
                                                 float p2, float sourceWidth, float sourceHeight, const float* record,
                                                 float p3, float p4)
{
    auto inverse = [](float v) { return v == 0.0f ? 0.0f : 1.0f / v; };
    const float w = float(targetWidth);
    const float h = float(targetHeight);
    return {w,
            h,
            inverse(w),
            inverse(h),
            p0,
            p1,
            p2,
            p3,
            sourceWidth,
            sourceHeight,
            inverse(sourceWidth),
            inverse(sourceHeight),
            record ? record[0] : 0.0f,
            record ? record[1] : 0.0f,
            record ? record[2] : 0.0f,
            p4,
            record ? record[3] : 0.0f,
            record ? record[4] : 0.0f,
            0.0f,
            0.0f};
}

void D3D12DrawState::setImageConstants(uint32_t targetWidth, uint32_t targetHeight, float p0, float p1, float p2,
                                       float sourceWidth, float sourceHeight, const float* record, float p3, float p4)
{
    const std::array<float, 20> block = imageBlock(targetWidth, targetHeight, p0, p1, p2, sourceWidth, sourceHeight,
                                                   record, p3, p4);
    const uint32_t largest = pipelines_.programs().largestConstants()[0];
    const D3D12_GPU_VIRTUAL_ADDRESS at = gpu_.uploadConstants(block.data(), kImageBlockBytes,
                                                              std::max(kImageBlockBytes, largest));
    constants[0] = at != 0 ? at : gpu_.zeroBufferAddress();
}

void D3D12DrawState::beginList()
{
    // A new list, or outside code that recorded into this one, leaves nothing bound.
    if (gpu_.lastSignaled() == submissionSeen_ && gpu_.rebinds() == rebindsSeen_)
        return;
    submissionSeen_ = gpu_.lastSignaled();
    rebindsSeen_ = gpu_.rebinds();
    graphicsPipeline_ = nullptr;
    computePipeline_ = nullptr;
    targetsChanged = texturesChanged = samplersChanged = true;
    std::fill(std::begin(rootViewsSet_), std::end(rootViewsSet_), UINT64_MAX);
    std::fill(std::begin(computeViewsSet_), std::end(computeViewsSet_), UINT64_MAX);
    tables_.clear();
    unorderedTables_.clear();
    lastSignature_.clear();
    listStateValid_ = false;
    setVertexBuffer_ = {};
    setIndexBuffer_.reset();
}

void D3D12DrawState::prepareDraw()
{
    beginList();
    const bool plain = targets[0] && !targets[2] && target0View == 0 && pixelAsked;
    bool on = false;
    const ExtraSet* set = &ownSet;
    const D3D12Program* inForce = pixelAsked;
    if (plain && targets[0] == directTarget) {
        on = true;
        set = &directSet;
    } else if (plain && targets[0] == variantTarget) {
        const auto variant = variants.find(pixelAsked->id);
        const D3D12Texture* first = ownSet[0];
        if (variant != variants.end() && first && first->width == targets[0]->width &&
            first->height == targets[0]->height && first->samples == targets[0]->samples) {
            on = true;
            inForce = variant->second;
        }
    }
    if (inForce != pixelProgram)
        texturesChanged = true;
    pixelProgram = inForce;
    desc.pixelProgram = inForce ? inForce->id : 0;
    if (on != extraWasOn_ || (on && set != extraWas_))
        targetsChanged = true;
    extraOutputs = extraWasOn_ = on;
    setInForce = extraWas_ = set;

    auto move = [&](D3D12Texture* t, const D3D12ResourceState& state) {
        if (t && t->resource)
            gpu_.transition(*t, state);
    };
    for (D3D12Texture* t : targets)
        move(t, d3d12_state::renderTarget);
    if (on)
        for (D3D12Texture* t : *set)
            move(t, d3d12_state::renderTarget);
    move(depthTarget, d3d12_state::depthWrite);
    if (!slotListValid_ || slotPixel_ != pixelProgram || slotVertex_ != vertexProgram) {
        slotList_ = makeTextureSlotList(pixelProgram, vertexProgram, bindingTier());
        slotPixel_ = pixelProgram;
        slotVertex_ = vertexProgram;
        slotListValid_ = true;
        // Other programs read other slots: the table bound for the last pair may not hold them.
        texturesChanged = true;
    }
    for (uint8_t slot : slotList_.slots)
        move(textures[slot], d3d12_state::shaderRead);
    if (pixelProgram)
        for (uint32_t slot = 0; slot < pixelProgram->unorderedCount; ++slot)
            if (unordered[slot] && unordered[slot]->unorderedViewSlot != 0 && pixelProgram->unorderedDims[slot] != 0)
                move(unordered[slot], d3d12_state::unordered);
    gpu_.flushBarriers();
}

void D3D12DrawState::fillTargets()
{
    const D3D12Texture* t0 = targets[0];
    desc.targetCount = !t0 ? 0 : extraOutputs ? 6 : targets[2] ? 3 : targets[1] ? 2 : 1;
    std::fill(std::begin(desc.targetFormats), std::end(desc.targetFormats), 0);
    if (t0) {
        desc.targetFormats[0] = t0->format;
        desc.targetFormats[1] = targets[1] ? uint32_t(targets[1]->format) : 0u;
        if (extraOutputs)
            for (int i = 0; i < 4; ++i)
                desc.targetFormats[2 + i] = (*setInForce)[i] ? uint32_t((*setInForce)[i]->format) : 0u;
        else
            desc.targetFormats[2] = targets[2] ? uint32_t(targets[2]->format) : 0u;
    }
    std::memcpy(&desc.blend, &blend, sizeof blend);
    if (extraOutputs) {
        if (!desc.blend.IndependentBlendEnable)
            for (int i = 1; i < 8; ++i)
                desc.blend.RenderTarget[i] = desc.blend.RenderTarget[0];
        desc.blend.IndependentBlendEnable = TRUE;
        for (int i = 2; i < 6; ++i)
            desc.blend.RenderTarget[i] = opaqueWrite();
        if (setInForce == &ownSet)
            ++ownSetCommits;
    }
    if (depthTarget)
        desc.depthFormat = depthTarget->depthViewFormat != DXGI_FORMAT_UNKNOWN ? depthTarget->depthViewFormat
                                                                               : defaultDepthFormat;
    else
        desc.depthFormat = 0;
    desc.sampleCount = t0 ? t0->samples : depthTarget ? depthTarget->samples : 1;
    const D3D12_DEPTH_STENCIL_DESC off = depthOff();
    std::memcpy(&desc.depthStencil, depthTarget ? &depthStencil : &off, sizeof off);
    desc.clearPadding();
}

D3D12_CPU_DESCRIPTOR_HANDLE D3D12DrawState::nullView(uint8_t dimension, bool integer, uint16_t stride, bool raw)
{
    const uint32_t key = ((((uint32_t(stride) * 2) | uint32_t(raw)) * 64 + dimension) * 2) + uint32_t(integer);
    if (const auto found = nullViews_.find(key); found != nullViews_.end())
        return gpu_.viewHandle(found->second.shaderViewSlot);
    D3D12Texture record;
    if (!gpu_.allocCpuView(record, nullptr))
        return {0};
    D3D12_SHADER_RESOURCE_VIEW_DESC view{};
    view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    view.Format = integer ? DXGI_FORMAT_R32_UINT : DXGI_FORMAT_R8G8B8A8_UNORM;
    if (raw && dimension != D3D12Program::accelerationStructure) {
        view.Format = DXGI_FORMAT_R32_TYPELESS;
        view.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
        view.Buffer = {0, 1, 0, D3D12_BUFFER_SRV_FLAG_RAW};
    } else {
        switch (dimension) {
        case 1:
            view.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
            view.Format = stride ? DXGI_FORMAT_UNKNOWN : DXGI_FORMAT_R32_UINT;
            view.Buffer = {0, 1, stride, D3D12_BUFFER_SRV_FLAG_NONE};
            break;
        case 2:
            view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE1D;
            view.Texture1D.MipLevels = 1;
            break;
        case 3:
            view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE1DARRAY;
            view.Texture1DArray.MipLevels = 1;
            view.Texture1DArray.ArraySize = 1;
            break;
        case 5:
            view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DARRAY;
            view.Texture2DArray.MipLevels = 1;
            view.Texture2DArray.ArraySize = 1;
            break;
        case 6: view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DMS; break;
        case 7:
            view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DMSARRAY;
            view.Texture2DMSArray.ArraySize = 1;
            break;
        case 8:
            view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE3D;
            view.Texture3D.MipLevels = 1;
            break;
        case 9:
            view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBE;
            view.TextureCube.MipLevels = 1;
            break;
        case 10:
            view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBEARRAY;
            view.TextureCubeArray.MipLevels = 1;
            view.TextureCubeArray.NumCubes = 1;
            break;
        case D3D12Program::accelerationStructure:
            view.ViewDimension = D3D12_SRV_DIMENSION_RAYTRACING_ACCELERATION_STRUCTURE;
            view.Format = DXGI_FORMAT_UNKNOWN;
            break;
        default:
            view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
            view.Texture2D.MipLevels = 1;
            break;
        }
    }
    const D3D12_CPU_DESCRIPTOR_HANDLE handle = gpu_.viewHandle(record.shaderViewSlot);
    gpu_.device()->CreateShaderResourceView(nullptr, &view, handle);
    nullViews_.emplace(key, std::move(record));
    return handle;
}

uint64_t D3D12DrawState::tableSignature(const D3D12Program* first, const D3D12Program* second,
                                        const TextureSlotList& list, std::vector<uint64_t>& signature) const
{
    signature.clear();
    signature.reserve(list.slots.size() * 2 + 2);
    uint64_t hash = kTableStart;
    for (uint8_t slot : list.slots) {
        const D3D12Program* owner = slotOwner(first, second, slot);
        const D3D12Texture* t = textures[slot];
        uint64_t word = 0;
        uint64_t view = 0;
        if (t && t->shaderViewSlot != 0 && reads(owner, slot)) {
            word = reinterpret_cast<uintptr_t>(t->resource.Get());
            view = t->shaderViewSlot | (t->viewOnly ? 1ull << 32 : 0);
        } else if (owner) {
            view = 1ull << 33 | uint64_t(owner->textureInteger[slot]) | uint64_t(owner->textureDims[slot]) << 1 |
                   uint64_t(owner->textureStrides[slot]) << 16 | (owner->textureRaw[slot] ? 1ull << 34 : 0);
        } else {
            view = 1ull << 33;
        }
        signature.push_back(word);
        signature.push_back(view);
        hash = fold(hash, word, view);
    }
    signature.push_back(reinterpret_cast<uintptr_t>(first));
    signature.push_back(reinterpret_cast<uintptr_t>(second));
    return hash;
}

bool D3D12DrawState::writeViewTable(const D3D12Program* first, const D3D12Program* second, const TextureSlotList& list,
                                    uint32_t count, const std::vector<uint64_t>& signature, uint64_t hash,
                                    D3D12_GPU_DESCRIPTOR_HANDLE& table)
{
    if (const auto found = tables_.find(hash); found != tables_.end() && found->second.signature == signature) {
        table = found->second.handle;
        ++tablesReused;
        return true;
    }
    D3D12_CPU_DESCRIPTOR_HANDLE start{};
    if (!gpu_.allocRingViews(count, &start, &table)) {
        failure = "the frame's view ring is full";
        return false;
    }
    std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> sources;
    sources.reserve(list.slots.size());
    for (uint8_t slot : list.slots) {
        const D3D12Program* owner = slotOwner(first, second, slot);
        const D3D12Texture* t = textures[slot];
        if (t && t->shaderViewSlot != 0 && reads(owner, slot)) {
            sources.push_back(gpu_.viewHandle(t->shaderViewSlot));
            continue;
        }
        const D3D12_CPU_DESCRIPTOR_HANDLE none = owner ? nullView(owner->textureDims[slot], owner->textureInteger[slot],
                                                                  owner->textureStrides[slot], owner->textureRaw[slot])
                                                       : nullView(0, false, 0, false);
        if (none.ptr == 0) {
            failure = "the device's view heap has no room for a null view";
            return false;
        }
        sources.push_back(none);
    }
    // The view-heap increment: the distance between two neighbouring slots' handles.
    const SIZE_T increment = gpu_.viewHandle(2).ptr - gpu_.viewHandle(1).ptr;
    std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> ranges;
    std::vector<UINT> rangeSizes;
    for (const auto& [slot, length] : list.runs) {
        ranges.push_back({start.ptr + slot * increment});
        rangeSizes.push_back(length);
    }
    const std::vector<UINT> ones(sources.size(), 1);
    gpu_.device()->CopyDescriptors(UINT(ranges.size()), ranges.data(), rangeSizes.data(), UINT(sources.size()),
                                   sources.data(), ones.data(), D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    tables_[hash] = {signature, table};
    ++tablesWritten;
    return true;
}

bool D3D12DrawState::bindTextures(uint32_t count)
{
    if (gpu_.counters().flushes != flushesAtBind_)
        texturesChanged = true;
    if (count == 0 || !texturesChanged)
        return true;
    std::vector<uint64_t> signature;
    const uint64_t hash = tableSignature(pixelProgram, vertexProgram, slotList_, signature);
    bool again = false;
    if (signature == lastSignature_) {
        if (gpu_.counters().flushes == flushesAtBind_) {
            ++tablesReused;
            texturesChanged = false;
            return true;
        }
        again = true;
    }
    D3D12_GPU_DESCRIPTOR_HANDLE table{};
    const uint64_t pairHash = fold(hash, reinterpret_cast<uintptr_t>(pixelProgram),
                                   reinterpret_cast<uintptr_t>(vertexProgram));
    if (!writeViewTable(pixelProgram, vertexProgram, slotList_, count, signature, pairHash, table)) {
        lastSignature_.clear();
        ++refused;
        return false;
    }
    lastSignature_ = std::move(signature);
    gpu_.list()->SetGraphicsRootDescriptorTable(11, table);
    texturesChanged = false;
    sameSetAgain += again;
    flushesAtBind_ = gpu_.counters().flushes;
    return true;
}

D3D12_CPU_DESCRIPTOR_HANDLE D3D12DrawState::nullUnorderedView(uint8_t dimension, uint8_t kind, uint16_t stride,
                                                              bool integer)
{
    const uint32_t formatClass = integer ? 1 : 0; // R32_FLOAT or R32_UINT
    const uint32_t key = formatClass << 11 | (uint32_t(stride) << 4 | kind) << 8 | dimension;
    // Kept apart from the shader views' keys by the top bit.
    const uint32_t mapKey = key | 0x80000000u;
    if (const auto found = nullViews_.find(mapKey); found != nullViews_.end())
        return gpu_.viewHandle(found->second.shaderViewSlot);
    D3D12Texture record;
    if (!gpu_.allocCpuView(record, nullptr))
        return {0};
    D3D12_UNORDERED_ACCESS_VIEW_DESC view{};
    if (kind == 3) {
        view.Format = DXGI_FORMAT_R32_TYPELESS;
        view.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
        view.Buffer.NumElements = 1;
        view.Buffer.Flags = D3D12_BUFFER_UAV_FLAG_RAW;
    } else if (kind == 2) {
        view.Format = DXGI_FORMAT_UNKNOWN;
        view.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
        view.Buffer.NumElements = 1;
        view.Buffer.StructureByteStride = stride ? stride : 4;
    } else {
        view.Format = DXGI_FORMAT(DXGI_FORMAT_R32_FLOAT + formatClass);
        switch (dimension) {
        case 2: view.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE1D; break;
        case 3:
            view.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE1DARRAY;
            view.Texture1DArray.ArraySize = 1;
            break;
        case 4: view.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2D; break;
        case 5:
            view.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2DARRAY;
            view.Texture2DArray.ArraySize = 1;
            break;
        case 8:
            view.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE3D;
            view.Texture3D.WSize = 1;
            break;
        default:
            view.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
            view.Buffer.NumElements = 1;
            break;
        }
    }
    const D3D12_CPU_DESCRIPTOR_HANDLE handle = gpu_.viewHandle(record.shaderViewSlot);
    gpu_.device()->CreateUnorderedAccessView(nullptr, nullptr, &view, handle);
    nullViews_.emplace(mapKey, std::move(record));
    return handle;
}

bool D3D12DrawState::unorderedTable(const D3D12Program* program, D3D12_GPU_DESCRIPTOR_HANDLE& table)
{
    constexpr uint64_t kStart = 0x100000001B3ull;
    constexpr uint64_t kMultiplier = 0x14650FB0739D0383ull;
    std::vector<uint64_t> pairs;
    uint64_t key = kStart;
    for (uint32_t slot = 0; slot < program->unorderedCount; ++slot) {
        const D3D12Texture* t = unordered[slot];
        const bool used = program->unorderedDims[slot] != 0;
        uint64_t first = 0;
        uint64_t second = 0;
        if (t && t->unorderedViewSlot != 0 && used) {
            first = reinterpret_cast<uintptr_t>(t->resource.Get());
            second = t->unorderedViewSlot;
        } else {
            second = (uint64_t(program->unorderedStrides[slot]) + 0x20000) << 16 |
                     uint64_t(program->unorderedKinds[slot]) << 8 | program->unorderedDims[slot] |
                     (program->unorderedInteger[slot] ? 1ull << 32 : 0);
        }
        pairs.push_back(first);
        pairs.push_back(second);
        key = ((key ^ first) * kMultiplier ^ second) * kMultiplier;
    }
    if (const auto found = unorderedTables_.find(key);
        found != unorderedTables_.end() && found->second.signature == pairs) {
        table = found->second.handle;
        return true;
    }
    D3D12_CPU_DESCRIPTOR_HANDLE start{};
    if (!gpu_.allocRingViews(program->unorderedCount, &start, &table)) {
        failure = "the frame's view ring is full";
        return false;
    }
    std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> sources;
    for (uint32_t slot = 0; slot < program->unorderedCount; ++slot) {
        const D3D12Texture* t = unordered[slot];
        D3D12_CPU_DESCRIPTOR_HANDLE source{};
        if (t && t->unorderedViewSlot != 0 && program->unorderedDims[slot] != 0)
            source = gpu_.viewHandle(t->unorderedViewSlot);
        else
            source = nullUnorderedView(std::max<uint8_t>(program->unorderedDims[slot], 1),
                                       std::max<uint8_t>(program->unorderedKinds[slot], 1),
                                       program->unorderedStrides[slot], program->unorderedInteger[slot]);
        if (source.ptr == 0) {
            failure = "the device's view heap has no room for a null view";
            return false;
        }
        sources.push_back(source);
    }
    UINT count = program->unorderedCount;
    const std::vector<UINT> ones(count, 1);
    gpu_.device()->CopyDescriptors(1, &start, &count, count, sources.data(), ones.data(),
                                   D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    unorderedTables_[key] = {std::move(pairs), table};
    return true;
}

bool D3D12DrawState::dispatchCompute(const D3D12Program* program, uint32_t x, uint32_t y, uint32_t z)
{
    if (!program || x == 0 || y == 0 || z == 0)
        return true;
    gpu_.reserveRingViews(program->textureCount + program->unorderedCount);
    gpu_.openCommandList();
    beginList();
    for (uint32_t slot = 0; slot < program->textureCount; ++slot)
        if (textures[slot] && textures[slot]->resource && reads(program, slot))
            gpu_.transition(*textures[slot], d3d12_state::shaderRead);
    for (uint32_t slot = 0; slot < program->unorderedCount; ++slot)
        if (unordered[slot] && unordered[slot]->resource && unordered[slot]->unorderedViewSlot != 0 &&
            program->unorderedDims[slot] != 0)
            gpu_.transition(*unordered[slot], d3d12_state::unordered);
    gpu_.flushBarriers();

    ID3D12GraphicsCommandList7* list = gpu_.list();
    ID3D12PipelineState* pipeline = pipelines_.computePipeline(program, &failure);
    if (!pipeline) {
        ++refused;
        return false;
    }
    if (pipeline != computePipeline_)
        list->SetPipelineState(pipeline);
    computePipeline_ = pipeline;
    graphicsPipeline_ = nullptr; // the next draw sets its own again
    for (UINT slot = 0; slot < D3D12Program::constantSlots; ++slot) {
        if (program->constantSizes[slot] == 0)
            continue;
        const uint64_t address = constants[slot] ? constants[slot] : gpu_.zeroBufferAddress();
        if (address != computeViewsSet_[slot]) {
            list->SetComputeRootConstantBufferView(slot, address);
            computeViewsSet_[slot] = address;
        }
    }
    if (program->textureCount > 0) {
        const TextureSlotList slots = makeTextureSlotList(program, nullptr, bindingTier());
        std::vector<uint64_t> signature;
        const uint64_t hash = fold(tableSignature(program, nullptr, slots, signature),
                                   reinterpret_cast<uintptr_t>(program), 0);
        D3D12_GPU_DESCRIPTOR_HANDLE table{};
        if (!writeViewTable(program, nullptr, slots, program->textureCount, signature, hash, table)) {
            ++refused;
            return false;
        }
        list->SetComputeRootDescriptorTable(11, table);
    }
    if (program->unorderedCount > 0) {
        D3D12_GPU_DESCRIPTOR_HANDLE table{};
        if (!unorderedTable(program, table)) {
            ++refused;
            return false;
        }
        list->SetComputeRootDescriptorTable(12, table);
    }
    if (program->samplerCount > 0) {
        std::array<uint32_t, 16> ids;
        std::copy(std::begin(samplers), std::end(samplers), ids.begin());
        list->SetComputeRootDescriptorTable(13, samplerTable(ids));
    }
    list->Dispatch(x, y, z);
    ++dispatches;
    return true;
}

D3D12_GPU_DESCRIPTOR_HANDLE D3D12DrawState::samplerTable(const std::array<uint32_t, 16>& ids)
{
    ID3D12DescriptorHeap* heap = gpu_.samplerTableHeap();
    const UINT increment = gpu_.device()->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
    auto at = [&](uint32_t position) {
        return D3D12_GPU_DESCRIPTOR_HANDLE{heap->GetGPUDescriptorHandleForHeapStart().ptr +
                                           uint64_t(position) * increment};
    };
    if (const auto found = samplerTables_.find(ids); found != samplerTables_.end())
        return found->second;
    if (samplerTablesNext_ + 16 > kSamplerHeap) {
        ++samplerRefused;
        return at(samplerTablesNext_ - 16);
    }
    const SIZE_T start = heap->GetCPUDescriptorHandleForHeapStart().ptr + SIZE_T(samplerTablesNext_) * increment;
    for (uint32_t i = 0; i < 16; ++i)
        gpu_.device()->CopyDescriptorsSimple(1, {start + SIZE_T(i) * increment},
                                             gpu_.samplerHandle(ids[i] ? ids[i] : gpu_.defaultSampler()),
                                             D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
    const D3D12_GPU_DESCRIPTOR_HANDLE table = at(samplerTablesNext_);
    samplerTablesNext_ += 16;
    samplerTables_.emplace(ids, table);
    return table;
}

bool D3D12DrawState::bindTargets()
{
    D3D12_CPU_DESCRIPTOR_HANDLE handles[6] = {};
    for (uint32_t i = 0; i < desc.targetCount; ++i) {
        D3D12Texture* t = i >= 2 && extraOutputs ? (*setInForce)[i - 2] : targets[i];
        uint32_t slot = i == 0 && target0View != 0 ? target0View : t ? t->targetViewSlot : 0;
        if (slot == 0 && t) {
            // A texture without a view (its heap was full when it was made) is not drawn
            // into through a view made here.
            failure = "colour target " + std::to_string(i) + " has no render-target view";
            return false;
        }
        if (slot == 0) {
            // An absent target between bound ones writes nowhere: a view of no resource.
            if (!nullTarget_.targetViewSlot) {
                D3D12TextureDesc one;
                one.width = one.height = 1;
                one.format = DXGI_FORMAT_R8_UNORM;
                one.renderTarget = true;
                if (gpu_.createCommittedTexture(one, nullTarget_, nullptr) && nullTarget_.targetViewSlot) {
                    D3D12_RENDER_TARGET_VIEW_DESC view{};
                    view.Format = DXGI_FORMAT_R8_UNORM;
                    view.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2D;
                    gpu_.device()->CreateRenderTargetView(nullptr, &view,
                                                          gpu_.targetHandle(nullTarget_.targetViewSlot));
                }
            }
            slot = nullTarget_.targetViewSlot;
            if (slot == 0) {
                failure = "the device would not give an absent colour target its empty view";
                return false;
            }
        }
        handles[i] = gpu_.targetHandle(slot);
    }
    D3D12_CPU_DESCRIPTOR_HANDLE depth{};
    const uint32_t depthSlot = depthTarget ? (depthView ? depthView : depthTarget->depthViewSlot) : 0;
    if (depthTarget && depthSlot == 0) {
        failure = "the depth target has no depth view";
        return false;
    }
    if (depthSlot)
        depth = gpu_.depthHandle(depthSlot);
    gpu_.list()->OMSetRenderTargets(desc.targetCount, desc.targetCount ? handles : nullptr, FALSE,
                                    depthSlot ? &depth : nullptr);
    targetsChanged = false;
    return true;
}

bool D3D12DrawState::commit()
{
    gpu_.reserveRingViews(textureCountOf(pixelAsked, vertexProgram));
    gpu_.openCommandList();
    const uint64_t started = nowNs(timing);
    prepareDraw();
    const uint64_t prepared = nowNs(timing);
    barrierNs += prepared - started;
    const uint32_t count = textureCountOf(pixelProgram, vertexProgram);
    fillTargets();
    ID3D12GraphicsCommandList7* list = gpu_.list();

    if (!graphicsPipeline_ || !desc.sameBytes(lastDesc_)) {
        ID3D12PipelineState* pipeline = pipelines_.graphicsPipeline(desc, &failure);
        if (!pipeline) {
            ++refused;
            return false;
        }
        if (pipeline != graphicsPipeline_)
            list->SetPipelineState(pipeline);
        graphicsPipeline_ = pipeline;
        computePipeline_ = nullptr; // a dispatch sets its own again
        lastDesc_ = desc;
    }
    const uint64_t piped = nowNs(timing);
    pipelineNs += piped - prepared;
    for (UINT slot = 0; slot < D3D12Program::constantSlots; ++slot) {
        const bool used = (vertexProgram && vertexProgram->constantSizes[slot]) ||
                          (pixelProgram && pixelProgram->constantSizes[slot]);
        if (!used)
            continue;
        const uint64_t address = constants[slot] ? constants[slot] : gpu_.zeroBufferAddress();
        if (address != rootViewsSet_[slot]) {
            list->SetGraphicsRootConstantBufferView(slot, address);
            rootViewsSet_[slot] = address;
        }
    }
    if (!bindTextures(count))
        return false;
    // A pixel program that reads or writes unordered views takes their table as a dispatch
    // does: the bound ones, a null view in each slot left empty.
    if (pixelProgram && pixelProgram->unorderedCount > 0) {
        D3D12_GPU_DESCRIPTOR_HANDLE table{};
        if (!unorderedTable(pixelProgram, table)) {
            ++refused;
            return false;
        }
        list->SetGraphicsRootDescriptorTable(12, table);
    }
    const uint32_t samplerCount = std::max(vertexProgram ? vertexProgram->samplerCount : 0,
                                           pixelProgram ? pixelProgram->samplerCount : 0);
    if (samplerCount > 0 && samplersChanged) {
        std::array<uint32_t, 16> ids;
        std::copy(std::begin(samplers), std::end(samplers), ids.begin());
        list->SetGraphicsRootDescriptorTable(13, samplerTable(ids));
        samplersChanged = false;
    }
    if (targetsChanged && !bindTargets()) {
        ++refused;
        return false;
    }
    if (!listStateValid_ || std::memcmp(&viewport, &setViewport_, sizeof viewport) != 0) {
        list->RSSetViewports(1, &viewport);
        setViewport_ = viewport;
    }
    if (!listStateValid_ || std::memcmp(&scissor, &setScissor_, sizeof scissor) != 0) {
        list->RSSetScissorRects(1, &scissor);
        setScissor_ = scissor;
    }
    if (!listStateValid_ || std::memcmp(blendFactor, setBlendFactor_, sizeof blendFactor) != 0) {
        list->OMSetBlendFactor(blendFactor);
        std::memcpy(setBlendFactor_, blendFactor, sizeof blendFactor);
    }
    if (!listStateValid_ || stencilRef != setStencilRef_) {
        list->OMSetStencilRef(stencilRef);
        setStencilRef_ = stencilRef;
    }
    if (!listStateValid_)
        list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    if (desc.inputLayout != 0 && vertexBuffer.BufferLocation != 0 &&
        (!listStateValid_ || std::memcmp(&vertexBuffer, &setVertexBuffer_, sizeof vertexBuffer) != 0)) {
        list->IASetVertexBuffers(0, 1, &vertexBuffer);
        setVertexBuffer_ = vertexBuffer;
    }
    listStateValid_ = true;
    bindingNs += nowNs(timing) - piped;
    return true;
}

bool D3D12DrawState::draw(uint32_t vertexCount, uint32_t firstVertex)
{
    return drawInstanced(vertexCount, 1, firstVertex);
}

bool D3D12DrawState::drawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t firstVertex)
{
    if (vertexCount == 0 || instanceCount == 0)
        return true;
    if (!commit())
        return false;
    gpu_.list()->DrawInstanced(vertexCount, instanceCount, firstVertex, 0);
    ++draws;
    return true;
}

void D3D12DrawState::applyIndexBuffer()
{
    if (!setIndexBuffer_ || setIndexBuffer_->BufferLocation != indexBuffer.BufferLocation ||
        setIndexBuffer_->SizeInBytes != indexBuffer.SizeInBytes || setIndexBuffer_->Format != indexBuffer.Format) {
        gpu_.list()->IASetIndexBuffer(&indexBuffer);
        setIndexBuffer_ = indexBuffer;
    }
}

bool D3D12DrawState::drawIndexed(uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex, int32_t baseVertex,
                                 uint32_t firstInstance)
{
    if (indexCount == 0 || instanceCount == 0)
        return true;
    if (!commit())
        return false;
    const uint64_t started = nowNs(timing);
    applyIndexBuffer();
    gpu_.list()->DrawIndexedInstanced(indexCount, instanceCount, firstIndex, baseVertex, firstInstance);
    ++draws;
    if (timing) {
        callNs += nowNs(true) - started;
        ++timedDraws;
    }
    return true;
}

} // namespace qv
