#include "platform/gfx/d3d12_command_list.h"

#include "platform/gfx/d3d12_barrier_terms.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/d3d12_objects.h"
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/d3d12_structures.h"
#include "platform/gfx/transfer.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace qv::plat::gfx {

namespace {

Footprint footprintOf(const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& placed)
{
    const D3D12_SUBRESOURCE_FOOTPRINT& f = placed.Footprint;
    return {placed.Offset, f.Format, f.Width, f.Height, f.Depth, f.RowPitch};
}

bool footprintAligned(const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& placed, std::string& reason)
{
    if (placed.Offset % D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT == 0 &&
        placed.Footprint.RowPitch % D3D12_TEXTURE_DATA_PITCH_ALIGNMENT == 0)
        return true;
    reason = "a footprint at " + std::to_string(placed.Offset) + " with rows " +
             std::to_string(placed.Footprint.RowPitch) +
             " bytes apart is not placed at a multiple of 512 with rows "
             "a multiple of 256 apart";
    return false;
}

Box boxOf(const D3D12_BOX& box)
{
    return {box.left, box.top, box.front, box.right, box.bottom, box.back};
}

// The subresources a descriptor's view covers: (subresource, first depth slice, slices).
struct ViewPart {
    uint32_t subresource;
    uint32_t front;
    uint32_t back;
};

std::vector<ViewPart> viewParts(const D3d12Descriptor::View& view)
{
    Resource& memory = view.resource->memory();
    const ResourceShape& shape = memory.shape();
    std::vector<ViewPart> out;
    if (shape.dimension == Dimension::Texture3D) {
        const uint32_t depth = memory.layout(view.texture.mip).depth;
        const uint32_t back = view.texture.slices == UINT_MAX
                                  ? depth
                                  : std::min(depth, view.texture.firstSlice + view.texture.slices);
        out.push_back({view.texture.mip, view.texture.firstSlice, back});
        return out;
    }
    const uint32_t last = view.texture.slices == UINT_MAX
                              ? shape.arraySize
                              : std::min(shape.arraySize, view.texture.firstSlice + view.texture.slices);
    for (uint32_t slice = view.texture.firstSlice; slice < last; ++slice)
        out.push_back({view.texture.mip + slice * shape.mipLevels, 0, 1});
    return out;
}

std::string wideText(const void* data, UINT size)
{
    std::string out;
    const auto* units = static_cast<const uint8_t*>(data);
    for (UINT i = 0; i + 1 < size; i += 2) {
        const uint16_t unit = uint16_t(units[i] | units[i + 1] << 8);
        if (unit == 0)
            break;
        out += unit < 128 ? char(unit) : '?';
    }
    return out;
}

} // namespace

D3d12CommandList::D3d12CommandList(D3d12Device& device, D3D12_COMMAND_LIST_TYPE type, bool open,
                                   ID3D12PipelineState* state)
    : D3d12Child(device), type_(type), open_(open)
{
    bound_.pipelineState = state;
}

void D3d12CommandList::fail(const char* call, const std::string& reason) const
{
    device().note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_UNKNOWN,
                  std::string(call) + " in the list '" + name() + "': " + reason);
}

bool D3d12CommandList::recording(const char* call)
{
    if (open_)
        return true;
    device().note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_COMMAND_LIST_CLOSED,
                  std::string(call) + ": the list '" + name() + "' is closed");
    return false;
}

void D3d12CommandList::record(uint32_t op, std::function<void()> work, bool touchesMemory)
{
    if (op != kNoOperation)
        operations_.push_back(op);
    commands_.push_back({std::move(work), touchesMemory, {}});
}

void D3d12CommandList::record(uint32_t op, std::vector<Touch> touched, std::function<void()> work)
{
    if (op != kNoOperation)
        operations_.push_back(op);
    commands_.push_back({std::move(work), true, std::move(touched)});
}

void D3d12CommandList::recordCopy(uint32_t op, const D3d12Copy& copy, std::function<void()> onHost)
{
    record(
        op,
        [this, copy, onHost = std::move(onHost)] {
            D3d12Executor* executor = device().executor();
            if (executor && executor->copy(copy))
                return;
            if (executor) {
                executor->hostReads(*copy.to);
                executor->hostReads(*copy.from);
            }
            onHost();
        },
        false);
}

void D3d12CommandList::execute(const std::string& queue)
{
    if (open_) {
        device().note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_EXECUTECOMMANDLISTS_OPENCOMMANDLIST,
                      "ExecuteCommandLists: the list '" + name() + "' was not closed");
        return;
    }
    if (device().removed())
        return;
    // The device's own commands work on the memory, so they see the bytes the executor's
    // work before them wrote into the resources they name; the rest of the work runs on.
    D3d12Executor* executor = device().executor();
    for (const Command& command : commands_) {
        if (executor && command.touchesMemory && command.touched.empty())
            executor->sync();
        for (const Touch& touch : command.touched)
            if (executor && touch.whole)
                executor->hostOverwrites(*touch.resource);
            else if (executor)
                executor->hostReads(*touch.resource);
        command.run();
    }
    if (executor)
        executor->submit();
    if (device().config().debug->autoBreadcrumbs)
        device().work().keepBreadcrumbs({name(), queue, operations_, contexts_});
}

HRESULT D3d12CommandList::Close()
{
    if (!open_) {
        device().note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_CLOSE_COMMAND_LIST_OPEN_QUERY,
                      "Close: the list '" + name() + "' is not recording");
        return E_FAIL;
    }
    open_ = false;
    return device().removed() ? device().GetDeviceRemovedReason() : S_OK;
}

HRESULT D3d12CommandList::Reset(ID3D12CommandAllocator* allocator, ID3D12PipelineState* state)
{
    if (!allocator)
        return E_INVALIDARG;
    if (open_) {
        device().note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_COMMAND_LIST_OPEN,
                      "Reset: the list '" + name() + "' is still recording");
        return E_FAIL;
    }
    commands_.clear();
    operations_.clear();
    contexts_.clear();
    bound_ = {};
    bound_.pipelineState = state;
    computeRoot_ = nullptr;
    graphicsArguments_.clear();
    computeArguments_.clear();
    open_ = true;
    return S_OK;
}

D3d12Snapshot D3d12CommandList::snapshot(bool compute) const
{
    D3d12Snapshot state = bound_;
    state.list = name();
    if (compute) {
        state.rootSignature = computeRoot_;
        state.rootArguments = computeArguments_;
    } else {
        state.rootArguments = graphicsArguments_;
    }
    return state;
}

void D3d12CommandList::recordWork(const char* call, uint32_t op, const WorkArgs& args, D3d12Snapshot state)
{
    const bool compute = args.kind == WorkKind::Dispatch || args.kind == WorkKind::DispatchIndirect;
    const auto* pipeline = static_cast<const D3d12PipelineState*>(state.pipelineState.Get());
    if (!pipeline) {
        fail(call, "no pipeline state is set");
        return;
    }
    if (pipeline->isCompute() != compute) {
        fail(call, compute ? "the pipeline state set draws, it does not dispatch"
                           : "the pipeline state set dispatches, it does not draw");
        return;
    }
    if (!state.rootSignature) {
        fail(call, compute ? "no compute root signature is set" : "no graphics root signature is set");
        return;
    }
    D3d12Device* device = &this->device();
    // The call is a literal of the list's own methods.
    record(
        op,
        [device, args, state = std::move(state), call] {
            device->work().draws().record(args, state.named());
            D3d12Executor* executor = device->executor();
            if (std::string reason; executor && !executor->work(*device, args, state, reason))
                device->refuseWork(call, std::string(call) + " in the list '" + state.list + "'", reason);
        },
        false);
}

void D3d12CommandList::DrawInstanced(UINT vertices, UINT instances, UINT firstVertex, UINT firstInstance)
{
    if (!recording("DrawInstanced"))
        return;
    WorkArgs args;
    args.kind = WorkKind::DrawInstanced;
    args.vertexCount = vertices;
    args.instanceCount = instances;
    args.startVertex = firstVertex;
    args.startInstance = firstInstance;
    recordWork("DrawInstanced", D3D12_AUTO_BREADCRUMB_OP_DRAWINSTANCED, args, snapshot(false));
}

void D3d12CommandList::DrawIndexedInstanced(UINT indices, UINT instances, UINT firstIndex, INT baseVertex,
                                            UINT firstInstance)
{
    if (!recording("DrawIndexedInstanced"))
        return;
    WorkArgs args;
    args.kind = WorkKind::DrawIndexedInstanced;
    args.vertexCount = indices;
    args.instanceCount = instances;
    args.startVertex = firstIndex;
    args.baseVertex = baseVertex;
    args.startInstance = firstInstance;
    recordWork("DrawIndexedInstanced", D3D12_AUTO_BREADCRUMB_OP_DRAWINDEXEDINSTANCED, args, snapshot(false));
}

void D3d12CommandList::Dispatch(UINT x, UINT y, UINT z)
{
    if (!recording("Dispatch"))
        return;
    WorkArgs args;
    args.kind = WorkKind::Dispatch;
    args.groups[0] = x;
    args.groups[1] = y;
    args.groups[2] = z;
    recordWork("Dispatch", D3D12_AUTO_BREADCRUMB_OP_DISPATCH, args, snapshot(true));
}

void D3d12CommandList::ExecuteIndirect(ID3D12CommandSignature* signature, UINT maxCommands, ID3D12Resource* arguments,
                                       UINT64 argumentOffset, ID3D12Resource* counts, UINT64 countOffset)
{
    if (!recording("ExecuteIndirect"))
        return;
    auto* kept = static_cast<D3d12CommandSignature*>(signature);
    if (!kept || kept->arguments().empty() || !arguments) {
        fail("ExecuteIndirect", "a command signature and an argument buffer are needed");
        return;
    }
    WorkArgs args;
    const bool compute = kept->arguments().back().Type == D3D12_INDIRECT_ARGUMENT_TYPE_DISPATCH;
    switch (kept->arguments().back().Type) {
    case D3D12_INDIRECT_ARGUMENT_TYPE_DRAW: args.kind = WorkKind::DrawInstancedIndirect; break;
    case D3D12_INDIRECT_ARGUMENT_TYPE_DRAW_INDEXED: args.kind = WorkKind::DrawIndexedInstancedIndirect; break;
    default: args.kind = WorkKind::DispatchIndirect; break;
    }
    args.argumentOffset = argumentOffset;
    D3d12Snapshot state = snapshot(compute);
    state.commandSignature = signature;
    state.argumentBuffer = arguments;
    state.countBuffer = counts;
    state.countOffset = countOffset;
    state.maxCommands = maxCommands;
    recordWork("ExecuteIndirect", D3D12_AUTO_BREADCRUMB_OP_EXECUTEINDIRECT, args, std::move(state));
}

void D3d12CommandList::CopyBufferRegion(ID3D12Resource* dest, UINT64 destOffset, ID3D12Resource* source,
                                        UINT64 sourceOffset, UINT64 bytes)
{
    if (!recording("CopyBufferRegion"))
        return;
    D3d12Resource* to = asResource(dest);
    D3d12Resource* from = asResource(source);
    if (!to || !from) {
        fail("CopyBufferRegion", "a copy needs two buffers");
        return;
    }
    D3d12Copy copy;
    copy.to = to;
    copy.from = from;
    copy.toOffset = destOffset;
    copy.fromOffset = sourceOffset;
    copy.size = bytes;
    recordCopy(D3D12_AUTO_BREADCRUMB_OP_COPYBUFFERREGION, copy, [this, to, from, destOffset, sourceOffset, bytes] {
        std::string reason;
        if (!copyBufferRegion(to->memory(), destOffset, from->memory(), sourceOffset, bytes, reason))
            fail("CopyBufferRegion", reason);
    });
}

void D3d12CommandList::CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION* dest, UINT x, UINT y, UINT z,
                                         const D3D12_TEXTURE_COPY_LOCATION* source, const D3D12_BOX* box)
{
    if (!recording("CopyTextureRegion"))
        return;
    if (!dest || !source || !dest->pResource || !source->pResource) {
        fail("CopyTextureRegion", "a copy needs two locations");
        return;
    }
    const D3D12_TEXTURE_COPY_LOCATION to = *dest, from = *source;
    const bool hasBox = box != nullptr;
    const Box region = box ? boxOf(*box) : Box{};
    std::string reason;
    const bool toFootprint = to.Type == D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    const bool fromFootprint = from.Type == D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    if ((toFootprint && !footprintAligned(to.PlacedFootprint, reason)) ||
        (fromFootprint && !footprintAligned(from.PlacedFootprint, reason)) || (toFootprint && fromFootprint)) {
        fail("CopyTextureRegion", reason.empty() ? "a copy between two footprints needs CopyBufferRegion" : reason);
        return;
    }
    D3d12Copy copy;
    copy.kind = D3d12Copy::Kind::Region;
    copy.to = asResource(to.pResource);
    copy.from = asResource(from.pResource);
    copy.toSub = to.SubresourceIndex;
    copy.fromSub = from.SubresourceIndex;
    if (toFootprint)
        copy.toFootprint = footprintOf(to.PlacedFootprint);
    if (fromFootprint)
        copy.fromFootprint = footprintOf(from.PlacedFootprint);
    copy.x = x;
    copy.y = y;
    copy.z = z;
    if (hasBox)
        copy.box = region;
    recordCopy(D3D12_AUTO_BREADCRUMB_OP_COPYTEXTUREREGION, copy, [=, this] {
        Resource& target = asResource(to.pResource)->memory();
        Resource& origin = asResource(from.pResource)->memory();
        const Box* b = hasBox ? &region : nullptr;
        std::string why;
        bool done;
        if (toFootprint)
            done = copyToFootprint(target, footprintOf(to.PlacedFootprint), x, y, z, origin, from.SubresourceIndex, b,
                                   why);
        else if (fromFootprint)
            done = copyFromFootprint(target, to.SubresourceIndex, x, y, z, origin, footprintOf(from.PlacedFootprint), b,
                                     why);
        else
            done = copyRegion(target, to.SubresourceIndex, x, y, z, origin, from.SubresourceIndex, b, why);
        if (!done)
            fail("CopyTextureRegion", why);
    });
}

void D3d12CommandList::CopyResource(ID3D12Resource* dest, ID3D12Resource* source)
{
    if (!recording("CopyResource"))
        return;
    D3d12Resource* to = asResource(dest);
    D3d12Resource* from = asResource(source);
    if (!to || !from) {
        fail("CopyResource", "a copy needs two resources");
        return;
    }
    D3d12Copy copy;
    copy.kind = D3d12Copy::Kind::Whole;
    copy.to = to;
    copy.from = from;
    recordCopy(D3D12_AUTO_BREADCRUMB_OP_COPYRESOURCE, copy, [this, to, from] {
        std::string reason;
        if (!copyWhole(to->memory(), from->memory(), reason))
            fail("CopyResource", reason);
    });
}

void D3d12CommandList::ResolveSubresource(ID3D12Resource* dest, UINT destSub, ID3D12Resource* source, UINT sourceSub,
                                          DXGI_FORMAT format)
{
    if (!recording("ResolveSubresource"))
        return;
    D3d12Resource* to = asResource(dest);
    D3d12Resource* from = asResource(source);
    if (!to || !from) {
        fail("ResolveSubresource", "a resolve needs two textures");
        return;
    }
    // The device resolves where it can: on the host the source's samples would come back from
    // the device, and the picture go up again, every frame a multisampled target is shown.
    record(
        D3D12_AUTO_BREADCRUMB_OP_RESOLVESUBRESOURCE,
        [=, this] {
            D3d12Executor* executor = device().executor();
            if (executor && executor->resolve(*to, destSub, *from, sourceSub, format))
                return;
            if (executor) {
                executor->hostReads(*to);
                executor->hostReads(*from);
            }
            std::string reason;
            if (!resolveSamples(to->memory(), destSub, from->memory(), sourceSub, format, reason))
                fail("ResolveSubresource", reason);
        },
        false);
}

void D3d12CommandList::clearView(const char* call, uint32_t op, D3D12_CPU_DESCRIPTOR_HANDLE view, const uint8_t* block,
                                 const uint8_t* mask, UINT rects, const D3D12_RECT* rect,
                                 const D3d12TargetClear* onDevice)
{
    const D3d12Descriptor::View target = *viewAt(view);
    const uint32_t bytes = formatInfo(target.format()).blockBytes;
    std::vector<uint8_t> value(block, block + bytes);
    std::vector<uint8_t> bits = mask ? std::vector<uint8_t>(mask, mask + bytes) : std::vector<uint8_t>();
    std::vector<D3D12_RECT> areas(rect, rect + (rect ? rects : 0));
    // A clear of every byte of every subresource leaves nothing of what the work drew.
    const std::vector<ViewPart> parts = viewParts(target);
    const Resource& cleared = target.resource->memory();
    const bool wholeDepth = std::all_of(parts.begin(), parts.end(), [&](const ViewPart& p) {
        return p.front == 0 && p.back == cleared.layout(p.subresource).depth;
    });
    // The host's fill is told every byte is written only of a target of one sample.
    const bool wholeSlices = cleared.shape().sampleCount == 1 && wholeDepth;
    const bool everyByte = areas.empty() && wholeSlices &&
                           std::all_of(bits.begin(), bits.end(), [](uint8_t b) { return b == 0xFF; }) &&
                           parts.size() == cleared.subresourceCount();
    auto fillOnHost = [=, this] {
        Resource& memory = target.resource->memory();
        for (const ViewPart& part : viewParts(target)) {
            const Box whole = memory.fullBox(part.subresource);
            std::vector<Box> boxes;
            for (const D3D12_RECT& r : areas)
                boxes.push_back({uint32_t(std::max<LONG>(r.left, 0)), uint32_t(std::max<LONG>(r.top, 0)), part.front,
                                 std::min(uint32_t(r.right), whole.right), std::min(uint32_t(r.bottom), whole.bottom),
                                 part.back});
            if (areas.empty())
                boxes.push_back({0, 0, part.front, whole.right, whole.bottom, part.back});
            for (const Box& box : boxes) {
                if (box.left >= box.right || box.top >= box.bottom)
                    continue;
                std::string reason;
                if (!fillRegion(memory, part.subresource, &box, value.data(), uint32_t(value.size()), reason,
                                bits.empty() ? nullptr : bits.data()))
                    fail(call, reason);
            }
        }
    };
    if (!onDevice || !wholeDepth) {
        record(op, {{target.resource, everyByte}}, std::move(fillOnHost));
        return;
    }
    // A target's clear of whole subresources, or of rectangles in them, is the device's own
    // work when an executor takes it (a shadow map's cascades, a picture's targets, each of a
    // multisampled target's samples would otherwise come back to the host, be filled there and
    // go up again each frame); the host fills them only when it does not.
    D3d12TargetClear clear = *onDevice;
    clear.areas = areas;
    for (const ViewPart& part : parts)
        clear.subresources.push_back(part.subresource);
    record(
        op,
        [=, this] {
            D3d12Executor* executor = device().executor();
            if (executor && executor->clearTarget(*target.resource, clear))
                return;
            if (executor && everyByte)
                executor->hostOverwrites(*target.resource);
            else if (executor)
                executor->hostReads(*target.resource);
            fillOnHost();
        },
        false);
}

void D3d12CommandList::ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE view, const FLOAT colour[4], UINT rects,
                                             const D3D12_RECT* rect)
{
    if (!recording("ClearRenderTargetView"))
        return;
    const D3d12Descriptor::View* target = viewAt(view);
    uint8_t block[16] = {};
    std::string reason;
    if (!target || target->kind != D3d12Descriptor::Kind::RenderTarget || !target->resource) {
        fail("ClearRenderTargetView", "the handle holds no render-target view");
        return;
    }
    if (!encodeColour(target->format(), colour, block, reason)) {
        fail("ClearRenderTargetView", reason);
        return;
    }
    D3d12TargetClear device;
    device.viewFormat = target->format();
    std::copy(colour, colour + 4, device.colour);
    clearView("ClearRenderTargetView", D3D12_AUTO_BREADCRUMB_OP_CLEARRENDERTARGETVIEW, view, block, nullptr, rects,
              rect, &device);
}

void D3d12CommandList::ClearDepthStencilView(D3D12_CPU_DESCRIPTOR_HANDLE view, D3D12_CLEAR_FLAGS flags, FLOAT depth,
                                             UINT8 stencil, UINT rects, const D3D12_RECT* rect)
{
    if (!recording("ClearDepthStencilView"))
        return;
    const D3d12Descriptor::View* target = viewAt(view);
    if (!target || target->kind != D3d12Descriptor::Kind::DepthStencil || !target->resource) {
        fail("ClearDepthStencilView", "the handle holds no depth-stencil view");
        return;
    }
    const float values[4] = {depth, float(stencil), 0, 0};
    uint8_t block[16] = {};
    uint8_t mask[16] = {};
    std::string reason;
    if (!encodeColour(target->format(), values, block, reason)) {
        fail("ClearDepthStencilView", reason);
        return;
    }
    const FormatInfo& info = formatInfo(target->format());
    // Depth lies in the low bytes (3 of D24S8, 4 of D32S8, all of a depth-only format),
    // stencil in the byte after it.
    const uint32_t depthBytes = info.packing == Packing::Depth24Stencil8   ? 3
                                : info.packing == Packing::Depth32Stencil8 ? 4
                                                                           : info.blockBytes;
    for (uint32_t i = 0; i < info.blockBytes; ++i) {
        const bool isDepth = i < depthBytes;
        const bool isStencil = i == depthBytes;
        if ((isDepth && (flags & D3D12_CLEAR_FLAG_DEPTH)) || (isStencil && (flags & D3D12_CLEAR_FLAG_STENCIL)))
            mask[i] = 0xFF;
    }
    D3d12TargetClear device;
    device.planes = flags;
    device.depth = depth;
    device.stencil = stencil;
    clearView("ClearDepthStencilView", D3D12_AUTO_BREADCRUMB_OP_CLEARDEPTHSTENCILVIEW, view, block, mask, rects, rect,
              &device);
}

void D3d12CommandList::clearUnordered(const char* call, D3D12_CPU_DESCRIPTOR_HANDLE cpu, const uint32_t words[4],
                                      bool floats, UINT rects, const D3D12_RECT* rect)
{
    if (!recording(call))
        return;
    const D3d12Descriptor::View* target = viewAt(cpu);
    if (!target || target->kind != D3d12Descriptor::Kind::UnorderedAccess || !target->resource) {
        fail(call, "the handle holds no unordered-access view");
        return;
    }
    uint8_t block[16] = {};
    std::string reason;
    const bool raw = target->format() == DXGI_FORMAT_UNKNOWN || target->format() == DXGI_FORMAT_R32_TYPELESS;
    if (raw) {
        std::memcpy(block, &words[0], 4); // raw and structured buffers take the first value as 32-bit words
    } else {
        float colour[4];
        std::memcpy(colour, words, sizeof colour);
        const bool encoded = floats ? encodeColour(target->format(), colour, block, reason)
                                    : encodeIntegers(target->format(), words, block, reason);
        if (!encoded) {
            fail(call, reason);
            return;
        }
    }
    if (!target->resource->isBuffer()) {
        clearView(call, D3D12_AUTO_BREADCRUMB_OP_CLEARUNORDEREDACCESSVIEW, cpu, block, nullptr, rects, rect);
        return;
    }
    const D3d12Descriptor::View view = *target;
    const uint32_t element = raw ? 4 : formatInfo(view.format()).blockBytes;
    const uint32_t scale = view.stride && raw ? view.stride / 4 : 1;
    std::vector<uint8_t> value(block, block + element);
    record(
        D3D12_AUTO_BREADCRUMB_OP_CLEARUNORDEREDACCESSVIEW,
        [=, this] {
            const Box box{uint32_t(view.buffer.first * scale),
                          0,
                          0,
                          uint32_t((view.buffer.first + view.buffer.count) * scale),
                          1,
                          1};
            // A value of one 32-bit word is filled in on the device, so a buffer the device
            // holds is neither brought back nor sent again for it.
            D3d12Executor* executor = device().executor();
            uint32_t word = 0;
            std::memcpy(&word, value.data(), std::min<size_t>(value.size(), sizeof word));
            if (executor && element == sizeof word &&
                executor->fillBuffer(*view.resource, uint64_t(box.left) * element,
                                     uint64_t(box.right - box.left) * element, word))
                return;
            if (executor)
                executor->hostReads(*view.resource);
            std::string why;
            if (!fillRegion(view.resource->memory(), 0, &box, value.data(), element, why))
                fail(call, why);
        },
        false);
}

void D3d12CommandList::ClearUnorderedAccessViewUint(D3D12_GPU_DESCRIPTOR_HANDLE, D3D12_CPU_DESCRIPTOR_HANDLE cpu,
                                                    ID3D12Resource*, const UINT values[4], UINT rects,
                                                    const D3D12_RECT* rect)
{
    clearUnordered("ClearUnorderedAccessViewUint", cpu, values, false, rects, rect);
}

void D3d12CommandList::ClearUnorderedAccessViewFloat(D3D12_GPU_DESCRIPTOR_HANDLE, D3D12_CPU_DESCRIPTOR_HANDLE cpu,
                                                     ID3D12Resource*, const FLOAT values[4], UINT rects,
                                                     const D3D12_RECT* rect)
{
    uint32_t words[4];
    std::memcpy(words, values, sizeof words);
    clearUnordered("ClearUnorderedAccessViewFloat", cpu, words, true, rects, rect);
}

namespace {

// The executor's counting kind of a query type; none for the types it does not count (a
// binary occlusion answers 0 or 1, which a count copied as it is would not).
std::optional<D3d12Executor::Count> countOf(D3D12_QUERY_TYPE type)
{
    switch (type) {
    case D3D12_QUERY_TYPE_OCCLUSION: return D3d12Executor::Count::Occlusion;
    case D3D12_QUERY_TYPE_PIPELINE_STATISTICS: return D3d12Executor::Count::Statistics;
    default: return std::nullopt;
    }
}

// The counting kind whose answers a heap holds; none for a heap of timestamps.
std::optional<D3d12Executor::Count> countOf(D3D12_QUERY_HEAP_TYPE type)
{
    switch (type) {
    case D3D12_QUERY_HEAP_TYPE_OCCLUSION: return D3d12Executor::Count::Occlusion;
    case D3D12_QUERY_HEAP_TYPE_PIPELINE_STATISTICS: return D3d12Executor::Count::Statistics;
    default: return std::nullopt;
    }
}

} // namespace

void D3d12CommandList::BeginQuery(ID3D12QueryHeap* heap, D3D12_QUERY_TYPE type, UINT index)
{
    if (!recording("BeginQuery"))
        return;
    auto* queries = static_cast<D3d12QueryHeap*>(heap);
    if (!queries || index >= queries->count()) {
        fail("BeginQuery", "the query " + std::to_string(index) + " is not in the heap");
        return;
    }
    const std::optional<D3d12Executor::Count> kind = countOf(type);
    if (!kind)
        return;
    // The executor counts the work from here; its ticket answers the query once ended.
    record(
        kNoOperation,
        [this, queries, kind, index] {
            std::memset(queries->answers().data() + uint64_t(index) * queries->answerBytes(), 0,
                        queries->answerBytes());
            D3d12Executor* executor = device().executor();
            queries->tickets()[index] = executor ? executor->beginCount(*kind) : 0;
        },
        false);
}

void D3d12CommandList::EndQuery(ID3D12QueryHeap* heap, D3D12_QUERY_TYPE type, UINT index)
{
    if (!recording("EndQuery"))
        return;
    auto* queries = static_cast<D3d12QueryHeap*>(heap);
    if (!queries || index >= queries->count()) {
        fail("EndQuery", "the query " + std::to_string(index) + " is not in the heap");
        return;
    }
    if (const std::optional<D3d12Executor::Count> kind = countOf(type)) {
        record(
            kNoOperation,
            [this, queries, kind, index] {
                if (D3d12Executor* executor = device().executor())
                    executor->endCount(*kind, queries->tickets()[index]);
            },
            false);
        return;
    }
    // The answer goes to the query heap, no resource's memory. A timestamp is the
    // executor's clock where it keeps one, written as the work runs; else the device counts.
    record(
        kNoOperation,
        [this, queries, type, index] {
            uint8_t* answer = queries->answers().data() + uint64_t(index) * queries->answerBytes();
            std::memset(answer, 0, queries->answerBytes());
            uint64_t& ticket = queries->tickets()[index];
            ticket = 0;
            if (type != D3D12_QUERY_TYPE_TIMESTAMP)
                return;
            if (D3d12Executor* executor = device().executor(); executor && executor->timestampFrequency() != 0)
                ticket = executor->writeTimestamp();
            if (ticket == 0) {
                const uint64_t stamp = device().nextStamp();
                std::memcpy(answer, &stamp, sizeof stamp);
            }
        },
        false);
}

void D3d12CommandList::ResolveQueryData(ID3D12QueryHeap* heap, D3D12_QUERY_TYPE, UINT first, UINT count,
                                        ID3D12Resource* dest, UINT64 offset)
{
    if (!recording("ResolveQueryData"))
        return;
    auto* queries = static_cast<D3d12QueryHeap*>(heap);
    D3d12Resource* to = asResource(dest);
    if (!queries || !to || first > queries->count() || count > queries->count() - first) {
        fail("ResolveQueryData",
             "the queries " + std::to_string(first) + " to " + std::to_string(first + count) + " are not in the heap");
        return;
    }
    record(
        D3D12_AUTO_BREADCRUMB_OP_RESOLVEQUERYDATA,
        [=, this] {
            const uint64_t bytes = uint64_t(count) * queries->answerBytes();
            Resource& memory = to->memory();
            if (offset > memory.byteSize() || bytes > memory.byteSize() - offset) {
                fail("ResolveQueryData", "the answers reach past the end of the buffer");
                return;
            }
            // The executor's timestamps come from its work, after the counted ones went in.
            const std::vector<uint64_t> tickets(queries->tickets().begin() + first,
                                                queries->tickets().begin() + first + count);
            D3d12Executor* executor = device().executor();
            // Answers the work writes every one of are left to it: the host's bytes would first
            // wait for the work before them that wrote the buffer (an earlier resolve into it).
            const bool allFromWork = executor && !countOf(queries->type()) &&
                                     std::none_of(tickets.begin(), tickets.end(), [](uint64_t t) { return t == 0; });
            if (!allFromWork) {
                if (executor)
                    executor->hostReads(*to);
                if (uint8_t* at = memory.writable())
                    std::memcpy(at + offset, queries->answers().data() + uint64_t(first) * queries->answerBytes(),
                                bytes);
            }
            if (std::all_of(tickets.begin(), tickets.end(), [](uint64_t t) { return t == 0; }))
                return;
            // The heap says what its tickets are: a binary occlusion ended leaves none.
            if (const std::optional<D3d12Executor::Count> kind = countOf(queries->type())) {
                if (!executor || !executor->resolveCounts(*kind, tickets, *to, offset))
                    fail("ResolveQueryData", "the device no longer holds the queries' counts");
                return;
            }
            if (!executor || !executor->resolveTimestamps(tickets, *to, offset))
                fail("ResolveQueryData", "the device's clock no longer holds the timestamps' answers");
        },
        false);
}

void D3d12CommandList::checkTransition(const D3D12_RESOURCE_TRANSITION_BARRIER& t)
{
    D3d12Resource* resource = asResource(t.pResource);
    if (!resource) {
        fail("ResourceBarrier", "a transition names no resource");
        return;
    }
    const uint32_t count = resource->barrierSubresources();
    const bool all = t.Subresource == D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    for (uint32_t sub = all ? 0 : t.Subresource; sub < (all ? count : std::min(t.Subresource + 1, count)); ++sub) {
        const D3D12_RESOURCE_STATES now = resource->state(sub);
        if (now != t.StateBefore)
            device().note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_RESOURCE_BARRIER_BEFORE_AFTER_MISMATCH,
                          "ResourceBarrier in the list '" + name() + "': the transition of " + resource->label() +
                              " subresource " + std::to_string(sub) + " from " + stateText(t.StateBefore) + " to " +
                              stateText(t.StateAfter) + " does not match its state " + stateText(now));
        resource->setState(sub, t.StateAfter);
    }
}

void D3d12CommandList::ResourceBarrier(UINT count, const D3D12_RESOURCE_BARRIER* barriers)
{
    if (!recording("ResourceBarrier"))
        return;
    // The barriers name their resources without holding them, as the copies do: Direct3D has
    // the list's user keep them until the list has run, and a swap chain resizes its buffers
    // only while it holds their last references.
    std::vector<D3d12ListBarrier> group;
    for (UINT i = 0; i < count; ++i) {
        const D3D12_RESOURCE_BARRIER& b = barriers[i];
        D3d12ListBarrier out;
        if (b.Type == D3D12_RESOURCE_BARRIER_TYPE_TRANSITION) {
            checkTransition(b.Transition);
            const D3d12Use before = useOfState(b.Transition.StateBefore);
            const D3d12Use after = useOfState(b.Transition.StateAfter);
            out.resource = asResource(b.Transition.pResource);
            if (b.Transition.Subresource != D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES)
                out.subresources = {b.Transition.Subresource};
            out.syncBefore = before.sync, out.syncAfter = after.sync;
            out.accessBefore = before.access, out.accessAfter = after.access;
            out.moves = true;
            out.layoutAfter = after.layout;
        } else if (b.Type == D3D12_RESOURCE_BARRIER_TYPE_UAV) {
            out.resource = asResource(b.UAV.pResource);
            out.syncBefore = out.syncAfter = D3D12_BARRIER_SYNC_ALL_SHADING;
            out.accessBefore = out.accessAfter = D3D12_BARRIER_ACCESS_UNORDERED_ACCESS;
        }
        // An aliasing barrier orders everything: no two resources share memory here.
        group.push_back(std::move(out));
    }
    D3d12Device* device = &this->device();
    record(
        D3D12_AUTO_BREADCRUMB_OP_RESOURCEBARRIER,
        [device, group = std::move(group)] {
            if (D3d12Executor* executor = device->executor(); executor && !group.empty())
                executor->barriers(group);
        },
        false);
}

bool D3d12CommandList::checkTextureBarrier(const D3D12_TEXTURE_BARRIER& b, std::vector<uint32_t>& subs)
{
    D3d12Resource* resource = asResource(b.pResource);
    if (!resource) {
        fail("Barrier", "a texture barrier names no resource");
        return false;
    }
    if (b.SyncBefore == D3D12_BARRIER_SYNC_NONE && b.AccessBefore != D3D12_BARRIER_ACCESS_NO_ACCESS)
        fail("Barrier", "a barrier of " + resource->label() + " with no sync before it must have no access before it");
    const Resource& memory = resource->memory();
    const uint32_t levels = memory.shape().mipLevels;
    const uint32_t slices = memory.slices();
    const uint32_t count = resource->barrierSubresources();
    subs.clear();
    const D3D12_BARRIER_SUBRESOURCE_RANGE& r = b.Subresources;
    if (r.NumMipLevels == 0) {
        if (r.IndexOrFirstMipLevel == 0xFFFFFFFFu)
            for (uint32_t s = 0; s < count; ++s)
                subs.push_back(s);
        else if (r.IndexOrFirstMipLevel < count)
            subs.push_back(r.IndexOrFirstMipLevel);
    } else {
        // Planes, then slices, then levels, each cut to what the resource has.
        const auto end = [](uint32_t first, uint32_t n, uint32_t limit) {
            return uint32_t(std::min<uint64_t>(uint64_t(first) + n, limit));
        };
        for (uint32_t plane = r.FirstPlane; plane < end(r.FirstPlane, r.NumPlanes, resource->planes()); ++plane)
            for (uint32_t slice = r.FirstArraySlice; slice < end(r.FirstArraySlice, r.NumArraySlices, slices); ++slice)
                for (uint32_t mip = r.IndexOrFirstMipLevel; mip < end(r.IndexOrFirstMipLevel, r.NumMipLevels, levels);
                     ++mip)
                    subs.push_back(mip + slice * levels + plane * levels * slices);
    }
    if (subs.empty())
        fail("Barrier", "the barrier of " + resource->label() + " names none of its subresources");
    // A barrier from a layout a subresource is not in is refused whole: no layout changes.
    for (uint32_t sub : subs) {
        const D3D12_BARRIER_LAYOUT now = resource->layout(sub);
        if (b.LayoutBefore != D3D12_BARRIER_LAYOUT_UNDEFINED && now != b.LayoutBefore) {
            device().note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_INCOMPATIBLE_BARRIER_LAYOUT,
                          "Barrier in the list '" + name() + "': the layout change of " + resource->label() +
                              " subresource " + std::to_string(sub) + " from " + layoutText(b.LayoutBefore) + " to " +
                              layoutText(b.LayoutAfter) + " does not match its layout " + layoutText(now) +
                              ", so the barrier is refused");
            return false;
        }
    }
    for (uint32_t sub : subs)
        resource->setLayout(sub, b.LayoutAfter);
    return !subs.empty();
}

void D3d12CommandList::Barrier(UINT32 count, const D3D12_BARRIER_GROUP* groups)
{
    if (!recording("Barrier"))
        return;
    if (!device().config().enhancedBarriers) {
        fail("Barrier", "the device has no enhanced barriers");
        return;
    }
    for (UINT32 g = 0; g < count; ++g) {
        const D3D12_BARRIER_GROUP& group = groups[g];
        std::vector<D3d12BarrierRecord> records;
        std::vector<D3d12ListBarrier> ordered;
        for (UINT32 i = 0; i < group.NumBarriers; ++i) {
            D3d12BarrierRecord r;
            D3d12ListBarrier out;
            r.type = uint32_t(group.Type);
            switch (group.Type) {
            case D3D12_BARRIER_TYPE_GLOBAL: {
                const D3D12_GLOBAL_BARRIER& b = group.pGlobalBarriers[i];
                r.syncBefore = b.SyncBefore, r.syncAfter = b.SyncAfter;
                r.accessBefore = b.AccessBefore, r.accessAfter = b.AccessAfter;
                break;
            }
            case D3D12_BARRIER_TYPE_TEXTURE: {
                const D3D12_TEXTURE_BARRIER& b = group.pTextureBarriers[i];
                if (!checkTextureBarrier(b, out.subresources))
                    continue;
                out.resource = asResource(b.pResource);
                out.moves = true;
                out.layoutAfter = b.LayoutAfter;
                r.resource = reinterpret_cast<uintptr_t>(b.pResource);
                r.syncBefore = b.SyncBefore, r.syncAfter = b.SyncAfter;
                r.accessBefore = b.AccessBefore, r.accessAfter = b.AccessAfter;
                r.layoutBefore = b.LayoutBefore, r.layoutAfter = b.LayoutAfter;
                break;
            }
            case D3D12_BARRIER_TYPE_BUFFER: {
                const D3D12_BUFFER_BARRIER& b = group.pBufferBarriers[i];
                out.resource = asResource(b.pResource);
                r.resource = reinterpret_cast<uintptr_t>(b.pResource);
                r.syncBefore = b.SyncBefore, r.syncAfter = b.SyncAfter;
                r.accessBefore = b.AccessBefore, r.accessAfter = b.AccessAfter;
                if (b.SyncBefore == D3D12_BARRIER_SYNC_NONE && b.AccessBefore != D3D12_BARRIER_ACCESS_NO_ACCESS)
                    fail("Barrier", "a buffer barrier with no sync before it must have no access before it");
                break;
            }
            }
            out.syncBefore = D3D12_BARRIER_SYNC(r.syncBefore), out.syncAfter = D3D12_BARRIER_SYNC(r.syncAfter);
            out.accessBefore = D3D12_BARRIER_ACCESS(r.accessBefore);
            out.accessAfter = D3D12_BARRIER_ACCESS(r.accessAfter);
            records.push_back(r);
            ordered.push_back(std::move(out));
        }
        if (records.empty())
            continue;
        D3d12Device* device = &this->device();
        record(
            D3D12_AUTO_BREADCRUMB_OP_BARRIER,
            [device, records, ordered = std::move(ordered)] {
                device->work().keepBarriers(records);
                if (D3d12Executor* executor = device->executor())
                    executor->barriers(ordered);
            },
            false);
    }
}

void D3d12CommandList::SetPipelineState(ID3D12PipelineState* state)
{
    bound_.pipelineState = state;
}

void D3d12CommandList::SetDescriptorHeaps(UINT count, ID3D12DescriptorHeap* const* heaps)
{
    if (count > 0 && !heaps) {
        fail("SetDescriptorHeaps", std::to_string(count) + " heaps are named, but the list of them is null");
        return;
    }
    for (UINT i = 0; i < count; ++i) {
        if (!heaps[i]) {
            fail("SetDescriptorHeaps", "heap " + std::to_string(i) + " of the list is null");
            return;
        }
    }
    bound_.descriptorHeaps[0] = bound_.descriptorHeaps[1] = nullptr;
    for (UINT i = 0; i < std::min(count, 2u); ++i)
        bound_.descriptorHeaps[i] = heaps[i];
}

void D3d12CommandList::SetComputeRootSignature(ID3D12RootSignature* root)
{
    if (computeRoot_ != root)
        computeArguments_.clear();
    computeRoot_ = root;
}

void D3d12CommandList::SetGraphicsRootSignature(ID3D12RootSignature* root)
{
    if (bound_.rootSignature != root)
        graphicsArguments_.clear();
    bound_.rootSignature = root;
}

D3d12RootArgument& D3d12CommandList::rootArgument(bool compute, UINT index)
{
    std::vector<D3d12RootArgument>& arguments = compute ? computeArguments_ : graphicsArguments_;
    if (arguments.size() <= index)
        arguments.resize(index + 1);
    return arguments[index];
}

void D3d12CommandList::SetComputeRootDescriptorTable(UINT index, D3D12_GPU_DESCRIPTOR_HANDLE table)
{
    rootArgument(true, index) = {D3d12RootArgument::Kind::Table, table.ptr, {}};
}

void D3d12CommandList::SetGraphicsRootDescriptorTable(UINT index, D3D12_GPU_DESCRIPTOR_HANDLE table)
{
    rootArgument(false, index) = {D3d12RootArgument::Kind::Table, table.ptr, {}};
}

void D3d12CommandList::SetComputeRoot32BitConstant(UINT index, UINT value, UINT offset)
{
    SetComputeRoot32BitConstants(index, 1, &value, offset);
}

void D3d12CommandList::SetGraphicsRoot32BitConstant(UINT index, UINT value, UINT offset)
{
    SetGraphicsRoot32BitConstants(index, 1, &value, offset);
}

void D3d12CommandList::setConstants(bool compute, UINT index, UINT count, const void* values, UINT offset)
{
    D3d12RootArgument& argument = rootArgument(compute, index);
    argument.kind = D3d12RootArgument::Kind::Constants;
    if (argument.constants.size() < offset + count)
        argument.constants.resize(offset + count);
    std::memcpy(argument.constants.data() + offset, values, count * sizeof(uint32_t));
}

void D3d12CommandList::SetComputeRoot32BitConstants(UINT index, UINT count, const void* values, UINT offset)
{
    setConstants(true, index, count, values, offset);
}

void D3d12CommandList::SetGraphicsRoot32BitConstants(UINT index, UINT count, const void* values, UINT offset)
{
    setConstants(false, index, count, values, offset);
}

void D3d12CommandList::SetComputeRootConstantBufferView(UINT index, D3D12_GPU_VIRTUAL_ADDRESS address)
{
    rootArgument(true, index) = {D3d12RootArgument::Kind::ConstantBuffer, address, {}};
}

void D3d12CommandList::SetGraphicsRootConstantBufferView(UINT index, D3D12_GPU_VIRTUAL_ADDRESS address)
{
    rootArgument(false, index) = {D3d12RootArgument::Kind::ConstantBuffer, address, {}};
}

void D3d12CommandList::SetComputeRootShaderResourceView(UINT index, D3D12_GPU_VIRTUAL_ADDRESS address)
{
    rootArgument(true, index) = {D3d12RootArgument::Kind::ShaderResource, address, {}};
}

void D3d12CommandList::SetGraphicsRootShaderResourceView(UINT index, D3D12_GPU_VIRTUAL_ADDRESS address)
{
    rootArgument(false, index) = {D3d12RootArgument::Kind::ShaderResource, address, {}};
}

void D3d12CommandList::SetComputeRootUnorderedAccessView(UINT index, D3D12_GPU_VIRTUAL_ADDRESS address)
{
    rootArgument(true, index) = {D3d12RootArgument::Kind::UnorderedAccess, address, {}};
}

void D3d12CommandList::SetGraphicsRootUnorderedAccessView(UINT index, D3D12_GPU_VIRTUAL_ADDRESS address)
{
    rootArgument(false, index) = {D3d12RootArgument::Kind::UnorderedAccess, address, {}};
}

void D3d12CommandList::IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY topology)
{
    bound_.topology = uint32_t(topology);
}

void D3d12CommandList::IASetIndexBuffer(const D3D12_INDEX_BUFFER_VIEW* view)
{
    bound_.indexBuffer = view ? D3d12VertexBuffer{view->BufferLocation, view->SizeInBytes, uint32_t(view->Format)}
                              : D3d12VertexBuffer{};
}

void D3d12CommandList::IASetVertexBuffers(UINT start, UINT count, const D3D12_VERTEX_BUFFER_VIEW* views)
{
    if (bound_.vertexBuffers.size() < start + count)
        bound_.vertexBuffers.resize(start + count);
    for (UINT i = 0; i < count; ++i)
        bound_.vertexBuffers[start + i] = views ? D3d12VertexBuffer{views[i].BufferLocation, views[i].SizeInBytes,
                                                                    views[i].StrideInBytes}
                                                : D3d12VertexBuffer{};
}

void D3d12CommandList::RSSetViewports(UINT count, const D3D12_VIEWPORT* viewports)
{
    if (count > D3D12_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE || (count > 0 && !viewports)) {
        fail("RSSetViewports", std::to_string(count) + " viewports are named, more than 16 or without their list");
        return;
    }
    bound_.viewports = count;
    bound_.everyViewport.clear();
    for (UINT i = 0; i < count; ++i) {
        const D3D12_VIEWPORT& v = viewports[i];
        bound_.everyViewport.push_back({v.TopLeftX, v.TopLeftY, v.Width, v.Height, v.MinDepth, v.MaxDepth});
    }
    if (count > 0)
        std::copy(bound_.everyViewport[0].begin(), bound_.everyViewport[0].end(), bound_.viewport);
}

void D3d12CommandList::RSSetScissorRects(UINT count, const D3D12_RECT* rects)
{
    if (count > D3D12_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE || (count > 0 && !rects)) {
        fail("RSSetScissorRects", std::to_string(count) + " rectangles are named, more than 16 or without their list");
        return;
    }
    bound_.scissors = count;
    bound_.everyScissor.clear();
    for (UINT i = 0; i < count; ++i)
        bound_.everyScissor.push_back({rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
}

void D3d12CommandList::OMSetBlendFactor(const FLOAT factor[4])
{
    for (int i = 0; i < 4; ++i)
        bound_.blendFactor[i] = factor ? factor[i] : 1.0f;
}

void D3d12CommandList::OMSetStencilRef(UINT reference)
{
    bound_.stencilReference = reference;
}

void D3d12CommandList::OMSetRenderTargets(UINT count, const D3D12_CPU_DESCRIPTOR_HANDLE* targets, BOOL oneRange,
                                          const D3D12_CPU_DESCRIPTOR_HANDLE* depth)
{
    bound_.renderTargets.clear();
    bound_.targetViews.clear();
    for (UINT i = 0; i < count && targets; ++i) {
        bound_.renderTargets.push_back(oneRange ? targets[0].ptr + uint64_t(i) * D3d12DescriptorHeap::kIncrement
                                                : targets[i].ptr);
        const D3d12Descriptor::View* view = viewAt({SIZE_T(bound_.renderTargets.back())});
        bound_.targetViews.push_back(view ? *view : D3d12Descriptor::View{});
    }
    bound_.depthStencil = depth ? depth->ptr : 0;
    const D3d12Descriptor::View* depthView = depth ? viewAt(*depth) : nullptr;
    bound_.depthView = depthView ? *depthView : D3d12Descriptor::View{};
}

void D3d12CommandList::RSSetShadingRate(D3D12_SHADING_RATE rate, const D3D12_SHADING_RATE_COMBINER* combiners)
{
    const uint32_t tier = device().config().shadingRate();
    if (tier == 0) {
        fail("RSSetShadingRate", "the device has no variable-rate shading");
        return;
    }
    const bool combined = combiners && (combiners[0] != D3D12_SHADING_RATE_COMBINER_PASSTHROUGH ||
                                        combiners[1] != D3D12_SHADING_RATE_COMBINER_PASSTHROUGH);
    if (combined && tier < 2) {
        fail("RSSetShadingRate", "shading-rate combiners need variable-rate shading tier 2, and the device has tier 1");
        return;
    }
    switch (rate) {
    case D3D12_SHADING_RATE_1X1:
    case D3D12_SHADING_RATE_1X2:
    case D3D12_SHADING_RATE_2X1:
    case D3D12_SHADING_RATE_2X2:
    case D3D12_SHADING_RATE_2X4:
    case D3D12_SHADING_RATE_4X2:
    case D3D12_SHADING_RATE_4X4: break;
    default: fail("RSSetShadingRate", "the shading rate " + std::to_string(uint32_t(rate)) + " is not one"); return;
    }
    bound_.shadingRate = uint32_t(rate);
    for (int i = 0; i < 2; ++i)
        bound_.shadingRateCombiners[i] = combiners ? uint32_t(combiners[i]) : 0u;
}

void D3d12CommandList::RSSetShadingRateImage(ID3D12Resource* image)
{
    if (device().config().shadingRate() < 2) {
        fail("RSSetShadingRateImage", "the device has no shading-rate image (variable-rate shading tier 2)");
        return;
    }
    if (D3d12Resource* resource = asResource(image);
        resource && (resource->isBuffer() || resource->desc().Format != DXGI_FORMAT_R8_UINT)) {
        fail("RSSetShadingRateImage",
             "a shading-rate image is an R8_UINT texture, and " + resource->label() + " is " +
                 (resource->isBuffer() ? std::string("a buffer") : formatName(resource->desc().Format)));
        return;
    }
    bound_.shadingRateImage = image;
}

void D3d12CommandList::marker(UINT metadata, const void* data, UINT size)
{
    std::string text;
    if (data && metadata == 0)
        text = wideText(data, size);
    else if (data)
        text.assign(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), size));
    contexts_.emplace_back(uint32_t(operations_.size()), text);
}

void D3d12CommandList::SetMarker(UINT metadata, const void* data, UINT size)
{
    if (!recording("SetMarker"))
        return;
    marker(metadata, data, size);
    record(
        D3D12_AUTO_BREADCRUMB_OP_SETMARKER, [] {}, false);
}

void D3d12CommandList::BeginEvent(UINT metadata, const void* data, UINT size)
{
    if (!recording("BeginEvent"))
        return;
    marker(metadata, data, size);
    record(
        D3D12_AUTO_BREADCRUMB_OP_BEGINEVENT, [] {}, false);
}

void D3d12CommandList::EndEvent()
{
    if (recording("EndEvent"))
        record(
            D3D12_AUTO_BREADCRUMB_OP_ENDEVENT, [] {}, false);
}

void D3d12CommandList::BuildRaytracingAccelerationStructure(
    const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC* desc, UINT postbuildCount,
    const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC* postbuild)
{
    if (!recording("BuildRaytracingAccelerationStructure"))
        return;
    if (!device().rayTracing()) {
        fail("BuildRaytracingAccelerationStructure", "the device has no ray tracing");
        return;
    }
    StructureInputs inputs;
    std::string reason;
    if (!desc || !readInputs(desc->Inputs, inputs, reason)) {
        fail("BuildRaytracingAccelerationStructure", desc ? reason : "no description");
        return;
    }
    if (inputs.type == D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL && inputs.count && !inputs.instances) {
        fail("BuildRaytracingAccelerationStructure",
             "a top level of " + std::to_string(inputs.count) + " instances has no instance descriptions");
        return;
    }
    const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC build = *desc;
    record(D3D12_AUTO_BREADCRUMB_OP_BUILDRAYTRACINGACCELERATIONSTRUCTURE, [this, build, inputs] {
        std::string why;
        if (!buildStructure(device(), build, inputs, why))
            fail("BuildRaytracingAccelerationStructure", why);
    });
    for (UINT i = 0; i < postbuildCount; ++i)
        EmitRaytracingAccelerationStructurePostbuildInfo(&postbuild[i], 1, &desc->DestAccelerationStructureData);
}

void D3d12CommandList::EmitRaytracingAccelerationStructurePostbuildInfo(
    const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC* desc, UINT count,
    const D3D12_GPU_VIRTUAL_ADDRESS* sources)
{
    if (!recording("EmitRaytracingAccelerationStructurePostbuildInfo") || !desc || !sources)
        return;
    const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC info = *desc;
    std::vector<uint64_t> from(sources, sources + count);
    record(D3D12_AUTO_BREADCRUMB_OP_EMITRAYTRACINGACCELERATIONSTRUCTUREPOSTBUILDINFO, [this, info, from] {
        std::string why;
        if (!emitPostbuild(device(), info, from, why))
            fail("EmitRaytracingAccelerationStructurePostbuildInfo", why);
    });
}

void D3d12CommandList::CopyRaytracingAccelerationStructure(D3D12_GPU_VIRTUAL_ADDRESS dest,
                                                           D3D12_GPU_VIRTUAL_ADDRESS source,
                                                           D3D12_RAYTRACING_ACCELERATION_STRUCTURE_COPY_MODE mode)
{
    if (!recording("CopyRaytracingAccelerationStructure"))
        return;
    record(D3D12_AUTO_BREADCRUMB_OP_COPYRAYTRACINGACCELERATIONSTRUCTURE, [this, dest, source, mode] {
        std::string why;
        if (!copyStructure(device(), dest, source, mode, why))
            fail("CopyRaytracingAccelerationStructure", why);
    });
}

} // namespace qv::plat::gfx
