#include "platform/gfx/d3d11_context.h"

#include "platform/gfx/d3d11_deferred.h"

#include "platform/gfx/d3d11_clear_boxes.h"

#include "platform/gfx/d3d11_executor.h"
#include "platform/gfx/transfer.h"

#include <algorithm>
#include <cstring>

namespace qv::plat::gfx {

namespace {

template <class T, size_t N>
void bindSlots(std::array<Ref<T>, N>& slots, uint32_t first, uint32_t count, T* const* objects)
{
    for (uint32_t i = 0; i < count && first + i < N; ++i)
        slots[first + i] = Ref<T>::share(objects ? objects[i] : nullptr);
}

template <class T, size_t N>
Ref<T> slotOf(const std::array<Ref<T>, N>& slots, uint32_t slot)
{
    return slot < N ? slots[slot] : Ref<T>();
}

// Whether binding the objects would leave the slots as they are.
template <class T, size_t N>
bool bindsSame(const std::array<Ref<T>, N>& slots, uint32_t first, uint32_t count, T* const* objects)
{
    for (uint32_t i = 0; i < count && first + i < N; ++i)
        if (slots[first + i].get() != (objects ? objects[i] : nullptr))
            return false;
    return true;
}

const D3d11StageState kNothingBound;

} // namespace

const D3d11StageState& D3d11BoundState::stage(ShaderStage s) const
{
    const auto& held = stages_[size_t(s)];
    return held ? *held : kNothingBound;
}

D3d11StageState& D3d11BoundState::writeStage(ShaderStage s)
{
    auto& held = stages_[size_t(s)];
    if (!held)
        held = std::make_shared<D3d11StageState>();
    else if (held.use_count() > 1)
        held = std::make_shared<D3d11StageState>(*held);
    return *held;
}

D3d11Context::D3d11Context(std::shared_ptr<D3d11Shared> shared) : D3d11Object(std::move(shared)) {}

void D3d11Context::setShader(ShaderStage stage, D3d11Shader* shader)
{
    if (size_t(stage) >= kStageCount)
        return;
    if (shader && shader->stage() != stage) {
        note("a program of another stage was bound and is ignored: \"" + shader->program().entryPoint + "\"");
        return;
    }
    if (state_.stage(stage).shader.get() != shader)
        state_.writeStage(stage).shader = Ref<D3d11Shader>::share(shader);
}

void D3d11Context::setConstantBuffers(ShaderStage stage, uint32_t first, uint32_t count, D3d11Buffer* const* buffers)
{
    if (size_t(stage) < kStageCount && !bindsSame(state_.stage(stage).constants, first, count, buffers))
        bindSlots(state_.writeStage(stage).constants, first, count, buffers);
}

void D3d11Context::setShaderResources(ShaderStage stage, uint32_t first, uint32_t count,
                                      D3d11ShaderResourceView* const* views)
{
    if (size_t(stage) < kStageCount && !bindsSame(state_.stage(stage).resources, first, count, views))
        bindSlots(state_.writeStage(stage).resources, first, count, views);
}

void D3d11Context::setSamplers(ShaderStage stage, uint32_t first, uint32_t count, D3d11SamplerState* const* samplers)
{
    if (size_t(stage) < kStageCount && !bindsSame(state_.stage(stage).samplers, first, count, samplers))
        bindSlots(state_.writeStage(stage).samplers, first, count, samplers);
}

void D3d11Context::setComputeUnordered(uint32_t first, uint32_t count, D3d11UnorderedAccessView* const* views,
                                       const uint32_t* initialCounts)
{
    bindSlots(state_.computeUnordered, first, count, views);
    startCounters(count, views, initialCounts);
}

void D3d11Context::startCounters(uint32_t count, D3d11UnorderedAccessView* const* views, const uint32_t* initialCounts)
{
    D3d11Executor* executor = shared()->executor();
    if (!views || !initialCounts || !executor)
        return;
    for (uint32_t i = 0; i < count; ++i)
        if (views[i] && initialCounts[i] != UINT32_MAX && views[i]->resource().kind() == D3d11ResourceKind::Buffer)
            executor->startCounter(*views[i], initialCounts[i]);
}

void D3d11Context::setInputLayout(D3d11InputLayout* layout)
{
    state_.inputLayout = Ref<D3d11InputLayout>::share(layout);
}

void D3d11Context::setTopology(D3d11Topology topology)
{
    state_.topology = topology;
}

void D3d11Context::setVertexBuffers(uint32_t first, uint32_t count, D3d11Buffer* const* buffers,
                                    const uint32_t* strides, const uint32_t* offsets)
{
    for (uint32_t i = 0; i < count && first + i < kVertexSlots; ++i) {
        D3d11VertexBinding& slot = state_.vertexBuffers[first + i];
        slot.buffer = Ref<D3d11Buffer>::share(buffers ? buffers[i] : nullptr);
        slot.stride = strides ? strides[i] : 0;
        slot.offset = offsets ? offsets[i] : 0;
    }
}

void D3d11Context::setIndexBuffer(D3d11Buffer* buffer, Format format, uint32_t offset)
{
    state_.indexBuffer = Ref<D3d11Buffer>::share(buffer);
    state_.indexFormat = format;
    state_.indexOffset = offset;
}

void D3d11Context::setRenderTargets(uint32_t count, D3d11RenderTargetView* const* targets, D3d11DepthStencilView* depth)
{
    for (uint32_t i = 0; i < kTargetSlots; ++i)
        state_.renderTargets[i] = Ref<D3d11RenderTargetView>::share(i < count && targets ? targets[i] : nullptr);
    state_.depthStencil = Ref<D3d11DepthStencilView>::share(depth);
}

void D3d11Context::setRenderTargetsAndUnordered(uint32_t count, D3d11RenderTargetView* const* targets,
                                                D3d11DepthStencilView* depth, uint32_t firstUnordered,
                                                uint32_t unorderedCount, D3d11UnorderedAccessView* const* views,
                                                const uint32_t* initialCounts)
{
    setRenderTargets(count, targets, depth);
    if (firstUnordered < count) {
        note("unordered views from slot " + std::to_string(firstUnordered) + " overlap the " + std::to_string(count) +
             " render targets and are ignored");
        return;
    }
    for (auto& slot : state_.pixelUnordered)
        slot.reset();
    bindSlots(state_.pixelUnordered, firstUnordered, unorderedCount, views);
    startCounters(unorderedCount, views, initialCounts);
}

void D3d11Context::setBlendState(D3d11BlendState* state, const float factor[4], uint32_t sampleMask)
{
    state_.blend = Ref<D3d11BlendState>::share(state);
    state_.blendFactor = factor ? std::array<float, 4>{factor[0], factor[1], factor[2], factor[3]}
                                : std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f};
    state_.sampleMask = sampleMask;
}

void D3d11Context::setDepthStencilState(D3d11DepthStencilState* state, uint32_t stencilReference)
{
    state_.depthStencilState = Ref<D3d11DepthStencilState>::share(state);
    state_.stencilReference = stencilReference;
}

void D3d11Context::setRasterizerState(D3d11RasterizerState* state)
{
    state_.rasterizer = Ref<D3d11RasterizerState>::share(state);
}

void D3d11Context::setViewports(uint32_t count, const D3d11Viewport* viewports)
{
    state_.viewports.assign(viewports, viewports + (viewports ? std::min(count, 16u) : 0));
}

void D3d11Context::setScissorRects(uint32_t count, const D3d11Rect* rects)
{
    state_.scissors.assign(rects, rects + (rects ? std::min(count, 16u) : 0));
}

void D3d11Context::clearState()
{
    state_ = D3d11BoundState{};
}

void D3d11Context::executeCommandList(const D3d11CommandList& list, bool keepState)
{
    D3d11BoundState before = std::move(state_);
    state_ = D3d11BoundState{};
    for (const D3d11CommandList::Call& call : list.calls())
        call(*this);
    state_ = keepState ? std::move(before) : D3d11BoundState{};
}

Ref<D3d11Buffer> D3d11Context::constantBuffer(ShaderStage stage, uint32_t slot) const
{
    return slotOf(state_.stage(stage).constants, slot);
}

Ref<D3d11ShaderResourceView> D3d11Context::shaderResource(ShaderStage stage, uint32_t slot) const
{
    return slotOf(state_.stage(stage).resources, slot);
}

Ref<D3d11SamplerState> D3d11Context::sampler(ShaderStage stage, uint32_t slot) const
{
    return slotOf(state_.stage(stage).samplers, slot);
}

Ref<D3d11RenderTargetView> D3d11Context::renderTarget(uint32_t slot) const
{
    return slotOf(state_.renderTargets, slot);
}

bool D3d11Context::writable(D3d11Resource& resource, const char* call)
{
    if (resource.usage() == D3d11Usage::Immutable) {
        note(std::string(call) + ": " + resource.describe() + " is immutable");
        return false;
    }
    return true;
}

Result D3d11Context::map(D3d11Resource& resource, uint32_t subresource, D3d11MapKind kind, D3d11Mapped& out)
{
    out = {};
    if (failed(shared()->removedReason()))
        return Result::DeviceRemoved;
    const auto refuse = [&](const std::string& why) {
        note("map: " + resource.describe() + " " + why);
        return Result::InvalidArg;
    };
    Resource& memory = resource.memory();
    if (subresource >= memory.subresourceCount())
        return refuse("has no subresource " + std::to_string(subresource));
    if (resource.isMapped(subresource))
        return refuse("is mapped already");
    const bool reads = kind == D3d11MapKind::Read || kind == D3d11MapKind::ReadWrite;
    const bool writes = kind != D3d11MapKind::Read;
    switch (resource.usage()) {
    case D3d11Usage::Dynamic:
        if (kind != D3d11MapKind::WriteDiscard && kind != D3d11MapKind::WriteNoOverwrite)
            return refuse("is dynamic: it is mapped to be written with discard or without overwriting");
        if (kind == D3d11MapKind::WriteNoOverwrite && resource.kind() != D3d11ResourceKind::Buffer)
            return refuse("is a texture: it is mapped with discard");
        break;
    case D3d11Usage::Staging:
        if (kind == D3d11MapKind::WriteDiscard || kind == D3d11MapKind::WriteNoOverwrite)
            return refuse("is a staging resource: it is mapped to be read or written");
        if ((reads && !(resource.cpuAccess() & kCpuRead)) || (writes && !(resource.cpuAccess() & kCpuWrite)))
            return refuse("was not made for the CPU to " + std::string(reads && writes ? "read and write"
                                                                       : reads         ? "read"
                                                                                       : "write"));
        break;
    default: return refuse("is not one the CPU can map");
    }
    if (D3d11Executor* executor = shared()->executor(); executor && kind != D3d11MapKind::WriteDiscard)
        executor->hostReads(resource);
    uint8_t* bytes = memory.writable();
    if (!bytes)
        return Result::OutOfMemory;
    if (writes) {
        resource.noteHostWrite();
        resource.setGpuNewer(false);
    }
    const SubresourceLayout layout = memory.layout(subresource);
    out.data = bytes + layout.offset;
    out.rowPitch = layout.rowBytes;
    out.depthPitch = uint32_t(layout.sliceBytes);
    resource.setMapped(subresource, true);
    return Result::Ok;
}

void D3d11Context::unmap(D3d11Resource& resource, uint32_t subresource)
{
    if (!resource.isMapped(subresource)) {
        note("unmap: subresource " + std::to_string(subresource) + " of " + resource.describe() + " is not mapped");
        return;
    }
    resource.setMapped(subresource, false);
}

void D3d11Context::updateSubresource(D3d11Resource& resource, uint32_t subresource, const Box* box, const void* data,
                                     uint32_t rowPitch, uint32_t slicePitch)
{
    if (!writable(resource, "updateSubresource"))
        return;
    if (resource.usage() == D3d11Usage::Dynamic || (resource.bindFlags() & kBindDepthStencil)) {
        note("updateSubresource: " + resource.describe() + " is written by maps or by the device, not this way");
        return;
    }
    if (D3d11Executor* executor = shared()->executor())
        executor->hostReads(resource);
    std::string reason;
    if (!writeRegion(resource.memory(), subresource, box, data, rowPitch, slicePitch, reason))
        note("updateSubresource: " + resource.describe() + ": " + reason);
    else
        resource.noteHostWrite();
}

void D3d11Context::copyResource(D3d11Resource& destination, D3d11Resource& source)
{
    if (!writable(destination, "copyResource"))
        return;
    // Memory that holds one block everywhere, copied onto memory that holds the same: the
    // copy would change nothing.
    const uint32_t blockBytes = source.memory().format().blockBytes;
    const uint8_t* uniform = source.uniformBlock(blockBytes);
    const uint8_t* held = destination.uniformBlock(blockBytes);
    const bool unchanged = uniform && held && destination.kind() == source.kind() &&
                           copyableWhole(destination.memory(), source.memory()) &&
                           std::memcmp(uniform, held, blockBytes) == 0;
    std::string reason;
    if (!unchanged &&
        (destination.kind() != source.kind() || !copyWhole(destination.memory(), source.memory(), reason))) {
        note("copyResource: " + source.describe() + " to " + destination.describe() + ": " +
             (reason.empty() ? "two kinds of resource" : reason));
        return;
    }
    if (uniform && !unchanged)
        destination.noteUniform(uniform, blockBytes);
    if (D3d11Executor* executor = shared()->executor())
        for (uint32_t sub = 0; sub < source.memory().subresourceCount(); ++sub)
            executor->copy(destination, sub, 0, 0, 0, source, sub, nullptr);
}

void D3d11Context::copySubresourceRegion(D3d11Resource& destination, uint32_t destinationSub, uint32_t x, uint32_t y,
                                         uint32_t z, D3d11Resource& source, uint32_t sourceSub, const Box* box)
{
    if (!writable(destination, "copySubresourceRegion"))
        return;
    std::string reason;
    if (!copyRegion(destination.memory(), destinationSub, x, y, z, source.memory(), sourceSub, box, reason))
        note("copySubresourceRegion: " + source.describe() + " to " + destination.describe() + ": " + reason);
    else if (D3d11Executor* executor = shared()->executor())
        executor->copy(destination, destinationSub, x, y, z, source, sourceSub, box);
}

void D3d11Context::resolveSubresource(D3d11Resource& destination, uint32_t destinationSub, D3d11Resource& source,
                                      uint32_t sourceSub, Format format)
{
    if (!writable(destination, "resolveSubresource"))
        return;
    std::string reason;
    if (source.memory().shape().sampleCount < 2)
        reason = "the source has one sample";
    else if (formatInfo(format).blockBytes != source.memory().format().blockBytes)
        reason = "the format " + formatName(format) + " does not fit the source";
    if (!reason.empty() ||
        !resolveSamples(destination.memory(), destinationSub, source.memory(), sourceSub, format, reason))
        note("resolveSubresource: " + source.describe() + " to " + destination.describe() + ": " + reason);
    else if (D3d11Executor* executor = shared()->executor())
        executor->resolve(destination, destinationSub, source, sourceSub, format);
}

void D3d11Context::clearTargets(D3d11View& view, const uint8_t* block, const uint8_t* mask, const D3d11Clear& clear,
                                const char* call)
{
    // With an executor the clear is the device's work: the memory takes the cleared bytes
    // back from it when the host reads them, so they are not written here as well.
    D3d11Executor* executor = shared()->executor();
    if (!clearMemory(view, block, mask, clear.rects, clear.rectCount, call, !executor))
        return;
    if (executor) {
        D3d11Clear encoded = clear;
        std::memcpy(encoded.block, block, sizeof encoded.block);
        executor->clear(view, encoded);
    }
}

bool D3d11Context::clearMemory(D3d11View& view, const uint8_t* block, const uint8_t* mask, const D3d11Rect* rects,
                               uint32_t rectCount, const char* call, bool write)
{
    Resource& memory = view.resource().memory();
    std::string reason;
    const auto fill = [&](uint32_t sub, const Box& box, uint32_t size) {
        return write ? fillRegion(memory, sub, &box, block, size, reason, mask)
                     : checkFill(memory, sub, &box, size, reason);
    };
    if (view.resource().kind() == D3d11ResourceKind::Buffer) {
        const uint32_t size = view.desc().raw || (view.resource().miscFlags() & kMiscBufferStructured)
                                  ? 4
                                  : formatInfo(view.desc().format).blockBytes;
        const uint64_t start = uint64_t(view.desc().firstElement) * view.elementBytes();
        const uint64_t bytes = uint64_t(view.desc().elementCount) * view.elementBytes();
        const Box box{uint32_t(start / size), 0, 0, uint32_t((start + bytes) / size), 1, 1};
        if (!fill(0, box, size)) {
            note(std::string(call) + ": " + reason);
            return false;
        }
        return true;
    }
    // A clear of the whole of a one-subresource texture is remembered, and one of memory
    // that holds that value everywhere already is not written again: the frame's targets are
    // cleared every frame, most often to what they hold.
    const uint32_t blockBytes = memory.format().blockBytes;
    const bool whole = write && !rects && !mask && memory.subresourceCount() == 1 &&
                       view.range().depthCount == UINT32_MAX;
    const uint8_t* held = view.resource().uniformBlock(blockBytes);
    if (whole && held && std::memcmp(held, block, blockBytes) == 0)
        return true;
    const bool filled = forEachClearBox(memory, view.range(), rects, rectCount, [&](uint32_t sub, const Box& box) {
        if (fill(sub, box, blockBytes))
            return true;
        note(std::string(call) + ": " + view.resource().describe() + ": " + reason);
        return false;
    });
    if (filled && whole)
        view.resource().noteUniform(block, blockBytes);
    return filled;
}

void D3d11Context::clearRenderTargetView(D3d11RenderTargetView& view, const float colour[4])
{
    clearView(view, colour, nullptr, 0);
}

void D3d11Context::clearDepthStencilView(D3d11DepthStencilView& view, uint32_t flags, float depth, uint8_t stencil)
{
    const Format format = view.desc().format;
    const FormatInfo& info = formatInfo(format);
    const float values[4] = {depth, float(stencil), 0.0f, 0.0f};
    uint8_t block[16] = {};
    uint8_t mask[16] = {};
    std::string reason;
    if (!encodeColour(format, values, block, reason)) {
        note("clearDepthStencilView: " + reason);
        return;
    }
    const bool clearDepth = flags & kClearDepth;
    const bool clearStencil = flags & kClearStencil;
    switch (info.packing) {
    case Packing::Depth24Stencil8:
        std::memset(mask, clearDepth ? 0xFF : 0, 3);
        mask[3] = clearStencil ? 0xFF : 0;
        break;
    case Packing::Depth32Stencil8:
        std::memset(mask, clearDepth ? 0xFF : 0, 4);
        mask[4] = clearStencil ? 0xFF : 0;
        break;
    default: std::memset(mask, clearDepth ? 0xFF : 0, info.blockBytes); break;
    }
    D3d11Clear clear;
    clear.kind = D3d11Clear::Kind::DepthStencil;
    clear.flags = flags;
    clear.depth = depth;
    clear.stencil = stencil;
    clearTargets(view, block, mask, clear, "clearDepthStencilView");
}

void D3d11Context::clearUnorderedAccessViewUint(D3d11UnorderedAccessView& view, const uint32_t values[4])
{
    uint8_t block[16] = {};
    std::string reason;
    const bool words = view.resource().kind() == D3d11ResourceKind::Buffer &&
                       (view.desc().raw || (view.resource().miscFlags() & kMiscBufferStructured));
    if (words)
        std::memcpy(block, values, 4);
    else if (!encodeIntegers(view.desc().format, values, block, reason)) {
        note("clearUnorderedAccessViewUint: " + reason);
        return;
    }
    D3d11Clear clear;
    clear.kind = D3d11Clear::Kind::Integers;
    std::copy(values, values + 4, clear.integers);
    clearTargets(view, block, nullptr, clear, "clearUnorderedAccessViewUint");
}

void D3d11Context::clearUnorderedAccessViewFloat(D3d11UnorderedAccessView& view, const float values[4])
{
    if (view.resource().kind() == D3d11ResourceKind::Buffer &&
        (view.desc().raw || (view.resource().miscFlags() & kMiscBufferStructured))) {
        note("clearUnorderedAccessViewFloat: a raw or structured view is cleared with whole numbers");
        return;
    }
    clearView(view, values, nullptr, 0);
}

void D3d11Context::clearView(D3d11View& view, const float colour[4], const D3d11Rect* rects, uint32_t rectCount)
{
    if (view.kind() != D3d11ViewKind::RenderTarget && view.kind() != D3d11ViewKind::UnorderedAccess) {
        note("clearView: only render-target and unordered views are cleared this way");
        return;
    }
    uint8_t block[16] = {};
    std::string reason;
    if (!encodeColour(view.desc().format, colour, block, reason)) {
        note("clearView: " + reason);
        return;
    }
    D3d11Clear clear;
    std::copy(colour, colour + 4, clear.colour);
    clear.rects = rects;
    clear.rectCount = rectCount;
    clearTargets(view, block, nullptr, clear, "clearView");
}

void D3d11Context::begin(D3d11Query& query)
{
    if (query.kind() == D3d11QueryKind::Event || query.kind() == D3d11QueryKind::Timestamp) {
        note("begin: an event or timestamp query is only ended");
        return;
    }
    query.phase = D3d11Query::Phase::Begun;
    if (query.kind() == D3d11QueryKind::TimestampDisjoint) {
        query.clock = shared()->executor();
        query.missedAtBegin = shared()->missedStamps();
    }
}

void D3d11Context::end(D3d11Query& query)
{
    if (query.kind() == D3d11QueryKind::TimestampDisjoint && query.phase != D3d11Query::Phase::Begun) {
        note("end: the query was not begun");
        return;
    }
    query.phase = D3d11Query::Phase::Ended;
    query.readsSinceEnd = 0;
    D3d11Executor* executor = shared()->executor();
    const uint64_t frequency = executor ? executor->timestampFrequency() : 0;
    if (query.kind() == D3d11QueryKind::Timestamp) {
        // The executor's clock times the work where it runs; without one the device counts.
        query.clock = executor;
        query.ticket = frequency != 0 ? executor->writeTimestamp() : 0;
        if (frequency != 0 && query.ticket == 0)
            shared()->missStamp();
        if (query.ticket == 0)
            query.stamp = shared()->nextStamp();
    }
    // The frame's timestamps can be trusted when one clock took every one of them.
    if (query.kind() == D3d11QueryKind::TimestampDisjoint)
        query.frequency = query.clock == executor && shared()->missedStamps() == query.missedAtBegin ? frequency : 0;
}

Result D3d11Context::getData(D3d11Query& query, void* data, uint32_t size, uint32_t flags)
{
    const D3d11QueryScript script = shared()->queryScript();
    if (failed(script.failure))
        return script.failure;
    if (failed(shared()->removedReason()))
        return Result::DeviceRemoved;
    if (query.phase != D3d11Query::Phase::Ended) {
        note("getData: the query has not been ended");
        return Result::InvalidCall;
    }
    if (query.readsSinceEnd < script.notReadyReads) {
        ++query.readsSinceEnd;
        return Result::False;
    }
    uint8_t answer[16] = {};
    uint32_t answerSize = 8;
    uint64_t stamp = query.stamp;
    if (query.kind() == D3d11QueryKind::Timestamp && query.ticket != 0) {
        D3d11Executor* executor = shared()->executor();
        if (executor != query.clock) {
            note("getData: the executor that took the timestamp has left");
            return Result::InvalidCall;
        }
        const Result read = executor->readTimestamp(query.ticket, !(flags & kGetDataDoNotFlush), stamp);
        if (read == Result::InvalidCall)
            note("getData: the timestamp's answer was taken by newer ones before it was read");
        if (read != Result::Ok)
            return read;
    }
    switch (query.kind()) {
    case D3d11QueryKind::Event: {
        const uint32_t done = 1;
        std::memcpy(answer, &done, 4);
        answerSize = 4;
        break;
    }
    case D3d11QueryKind::Timestamp: std::memcpy(answer, &stamp, 8); break;
    case D3d11QueryKind::TimestampDisjoint: {
        const D3d11TimestampDisjoint d = query.frequency != 0
                                             ? D3d11TimestampDisjoint{query.frequency, 0, 0}
                                             : D3d11TimestampDisjoint{script.frequency, script.disjoint ? 1u : 0u, 0};
        std::memcpy(answer, &d, sizeof d);
        answerSize = sizeof d;
        break;
    }
    }
    if (data && size != answerSize) {
        note("getData: " + std::to_string(size) + " bytes given for an answer of " + std::to_string(answerSize));
        return Result::InvalidArg;
    }
    if (data)
        std::memcpy(data, answer, answerSize);
    return Result::Ok;
}

} // namespace qv::plat::gfx
