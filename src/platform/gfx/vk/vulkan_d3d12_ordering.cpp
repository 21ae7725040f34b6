// The Direct3D 12 executor's ordering of its work: the lists' barriers recorded as Vulkan
// barriers, each subresource's layout, and the barriers of the executor's own where a use
// finds no barrier of the list's before it; each waits, gathered with the others, until the
// work that needs it.
#include "platform/gfx/vk/vulkan_d3d12_executor.h"

#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/vk/vulkan_formats.h"
#include "platform/gfx/vk/vulkan_submissions.h"
#include "platform/log.h"

#include <algorithm>

namespace qv::plat::gfx {

namespace {

constexpr VkAccessFlags2 kWrites = VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT |
                                   VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT |
                                   VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT | VK_ACCESS_2_TRANSFER_WRITE_BIT |
                                   VK_ACCESS_2_MEMORY_WRITE_BIT;

// Whether a barrier that orders work for `visible` orders it for the use too.
bool covers(const VulkanScope& visible, const VulkanScope& use)
{
    const bool stages = (visible.stages & VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT) || !(use.stages & ~visible.stages);
    constexpr VkAccessFlags2 memory = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    const bool access = (visible.access & memory) == memory || !(use.access & ~visible.access);
    return stages && access;
}

uint32_t bitOf(VulkanUseKind kind)
{
    return 1u << uint32_t(kind);
}

// The uses Direct3D orders among themselves with no barrier: a render target's draws, a depth
// target's (tested only or written), and read-write views' work.
uint32_t orderedAmong(VulkanUseKind kind)
{
    switch (kind) {
    case VulkanUseKind::ColourTarget: return bitOf(kind);
    case VulkanUseKind::DepthTarget:
    case VulkanUseKind::DepthReadTarget:
        return bitOf(VulkanUseKind::DepthTarget) | bitOf(VulkanUseKind::DepthReadTarget);
    case VulkanUseKind::Storage: return bitOf(kind);
    default: return 0;
    }
}

VkImageUsageFlags usageOf(D3d12Resource& resource)
{
    const ResourceShape& shape = resource.memory().shape();
    const bool line = shape.dimension == Dimension::Texture1D;
    const bool depthTarget = resource.desc().Flags & D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;
    VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                              VK_IMAGE_USAGE_SAMPLED_BIT;
    // A line is only read and written here: it is never a target; a volume's slices are
    // targets as 2D views of them. A multisampled colour texture's samples are written as a
    // target's.
    if ((resource.desc().Flags & D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET || (shape.sampleCount > 1 && !depthTarget)) &&
        !line)
        usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (depthTarget)
        usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    if (resource.desc().Flags & D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS)
        usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    return usage;
}

} // namespace

uint32_t VulkanD3d12Executor::Tracked::partOf(uint32_t mip, uint32_t slice) const
{
    const uint32_t levels = resource->memory().shape().mipLevels;
    const uint32_t slices = uint32_t(parts.size()) / levels;
    return std::min(mip, levels - 1) + std::min(slice, slices - 1) * levels;
}

VulkanD3d12Executor::Tracked& VulkanD3d12Executor::track(D3d12Resource& resource)
{
    auto [at, fresh] = tracked_.try_emplace(&resource);
    Tracked& t = at->second;
    if (!fresh)
        return t;
    t.resource = &resource;
    Tracked::Part part;
    if (!resource.isBuffer()) {
        t.usage = usageOf(resource);
        part.layout = imageLayoutOf(resource.createdLayout(), t.usage);
    }
    t.parts.assign(resource.isBuffer() ? 1 : resource.memory().subresourceCount(), part);
    return t;
}

VkCommandBuffer VulkanD3d12Executor::recording()
{
    endRendering();
    return bindingRecording();
}

VkCommandBuffer VulkanD3d12Executor::bindingRecording()
{
    VkCommandBuffer commands = submissions_->commands();
    if (orderedSerial_ == submissions_->serial())
        return commands;
    orderedSerial_ = submissions_->serial();
    waiting_.memory({VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, VK_ACCESS_2_MEMORY_WRITE_BIT}, kAllWork);
    waitingDue_ = true;
    for (auto& [key, t] : tracked_)
        for (Tracked::Part& p : t.parts)
            p.ordered(p.layout, kAllWork);
    return commands;
}

void VulkanD3d12Executor::endRendering()
{
    recordHeldClears();
    closeRendering();
}

void VulkanD3d12Executor::closeRendering()
{
    const bool ended = open_.serial == submissions_->serial() && open_.serial != 0;
    if (ended)
        vkCmdEndRendering(submissions_->commands());
    open_.serial = 0;
    std::vector<Rendering::Target> targets;
    if (ended)
        targets.swap(open_.targets);
    open_.targets.clear();
    if (waiting_.empty())
        return;
    // The targets a waiting barrier names are ordered by it.
    VulkanBarriers drawn;
    for (const Rendering::Target& target : targets) {
        Tracked& t = *target.t;
        Tracked::Part& p = t.parts[t.partOf(target.mip, target.slice)];
        if (t.heldIn == batch_ || p.written.access == VK_ACCESS_2_NONE)
            continue;
        const VulkanScope next = scopeOf({target.kind});
        drawn.image(t.image.image, formatAspects(t.format), target.mip, target.slice, p.layout, p.layout, p.waited(),
                    next);
        // Ordered for the uses it had: a use of another kind is still a miss without a barrier.
        p.visible = next;
        p.written = {};
        p.read = VK_PIPELINE_STAGE_2_NONE;
    }
    waiting_.take(drawn);
    waiting_.record(bindingRecording());
    ++batch_;
    waitingDue_ = false;
    waitingList_ = false;
}

void VulkanD3d12Executor::wait(Tracked& t, VulkanBarriers& barriers, bool due)
{
    if (barriers.empty())
        return;
    // Barriers of one subresource in one call would not be ordered among themselves.
    if (t.heldIn == batch_)
        closeRendering();
    waiting_.take(barriers);
    t.heldIn = batch_;
    waitingDue_ = waitingDue_ || due;
}

bool VulkanD3d12Executor::drawnInOpen(const Tracked& t, VulkanUseKind kind, uint32_t mip, uint32_t slice) const
{
    if (t.heldIn == batch_ || !t.image.image || !orderedAmong(kind))
        return false;
    const Tracked::Part& p = t.parts[t.partOf(mip, slice)];
    return takes(kind, p.layout) && (p.since & ~orderedAmong(kind)) == 0;
}

bool VulkanD3d12Executor::Rendering::holds(const Target& target) const
{
    return std::any_of(targets.begin(), targets.end(), [&](const Target& own) {
        return own.t == target.t && own.mip == target.mip && own.slice == target.slice;
    });
}

bool VulkanD3d12Executor::heldClearsFit(const Rendering& wanted, bool depthWritten) const
{
    for (const HeldClear& held : heldClears_) {
        const Rendering& alone = held.alone;
        if (!wanted.holds(alone.targets.front()))
            continue; // held on for a later draw into its target
        if (alone.width != wanted.width || alone.height != wanted.height)
            return false;
        const bool colour = !alone.colour.empty();
        if (colour && std::find(wanted.colour.begin(), wanted.colour.end(), alone.colour[0]) == wanted.colour.end())
            return false;
        if (!colour && (alone.depth != wanted.depth || !depthWritten ||
                        ((held.attachment.aspectMask & VK_IMAGE_ASPECT_STENCIL_BIT) && !wanted.stencil)))
            return false;
    }
    return true;
}

void VulkanD3d12Executor::recordHeldClears()
{
    std::vector<HeldClear> held;
    held.swap(heldClears_);
    for (const HeldClear& clear : held) {
        VkCommandBuffer commands = bindingRecording();
        beginRendering(commands, clear.alone);
        vkCmdClearAttachments(commands, 1, &clear.attachment, uint32_t(clear.rects.size()), clear.rects.data());
    }
}

void VulkanD3d12Executor::recordHeldClearsOf(const Tracked& t)
{
    for (const HeldClear& held : heldClears_)
        if (held.alone.targets.front().t == &t) {
            recordHeldClears();
            return;
        }
}

void VulkanD3d12Executor::beginRendering(VkCommandBuffer commands, const Rendering& wanted)
{
    // The clears held for the rendering's targets go into it; the others stay held.
    std::vector<HeldClear> held;
    const auto into = std::stable_partition(heldClears_.begin(), heldClears_.end(), [&](const HeldClear& clear) {
        return !wanted.holds(clear.alone.targets.front());
    });
    held.assign(std::make_move_iterator(into), std::make_move_iterator(heldClears_.end()));
    heldClears_.erase(into, heldClears_.end());
    if (held.empty() && !waitingDue_ && open_.serial == submissions_->serial() && open_.sameTargets(wanted))
        return;
    closeRendering();
    std::vector<VkRenderingAttachmentInfo> attachments;
    for (size_t i = 0; i < wanted.colour.size(); ++i) {
        auto a = vulkanInfo<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
        a.imageView = wanted.colour[i];
        a.imageLayout = wanted.colourLayouts[i];
        a.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        a.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachments.push_back(a);
    }
    auto rendering = vulkanInfo<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
    rendering.renderArea = {{0, 0}, {wanted.width, wanted.height}};
    rendering.layerCount = 1;
    rendering.colorAttachmentCount = uint32_t(attachments.size());
    rendering.pColorAttachments = attachments.data();
    auto depth = vulkanInfo<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
    depth.imageView = wanted.depth;
    depth.imageLayout = wanted.depthLayout;
    depth.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    depth.storeOp = wanted.depthStore;
    if (wanted.depth)
        rendering.pDepthAttachment = &depth;
    if (wanted.depth && wanted.stencil)
        rendering.pStencilAttachment = &depth;
    vkCmdBeginRendering(commands, &rendering);
    open_ = wanted;
    open_.serial = submissions_->serial();
    ++renderings_;
    // The clears held, in the order they were asked, each to its target's attachment.
    for (HeldClear& clear : held) {
        if (!clear.alone.colour.empty())
            clear.attachment.colorAttachment = uint32_t(
                std::find(wanted.colour.begin(), wanted.colour.end(), clear.alone.colour[0]) - wanted.colour.begin());
        vkCmdClearAttachments(commands, 1, &clear.attachment, uint32_t(clear.rects.size()), clear.rects.data());
        ++clearsHeld_;
    }
}

VkImageLayout VulkanD3d12Executor::use(Tracked& t, const VulkanUse& u, uint32_t mip, uint32_t mips, uint32_t layer,
                                       uint32_t layers, bool inOpenRendering)
{
    // A held clear is recorded before any use of its target but a draw's into it.
    if (!heldClears_.empty() && u.kind != VulkanUseKind::ColourTarget && u.kind != VulkanUseKind::DepthTarget &&
        u.kind != VulkanUseKind::DepthReadTarget)
        recordHeldClearsOf(t);
    // A new recording's full barrier orders everything before this use, not the use itself.
    bindingRecording();
    // A waiting barrier that names the resource is recorded before the work that uses it.
    waitingDue_ = waitingDue_ || t.heldIn == batch_;
    const bool image = t.image.image != VK_NULL_HANDLE;
    const uint32_t levels = image ? t.resource->memory().shape().mipLevels : 1;
    const uint32_t slices = uint32_t(t.parts.size()) / levels;
    mip = std::min(mip, levels - 1);
    layer = std::min(layer, slices - 1);
    mips = std::min(mips, levels - mip);
    layers = std::min(layers, slices - layer);
    const VulkanScope after = scopeOf(u);
    const bool writing = writes(u.kind);
    VulkanBarriers barriers;
    VkImageLayout out = VK_IMAGE_LAYOUT_GENERAL;
    std::string miss;
    for (uint32_t s = layer; s < layer + layers; ++s)
        for (uint32_t m = mip; m < mip + mips; ++m) {
            Tracked::Part& p = t.parts[m + s * levels];
            const bool moves = image && !takes(u.kind, p.layout);
            const bool waits = p.written.access != VK_ACCESS_2_NONE || (writing && p.read != VK_PIPELINE_STAGE_2_NONE);
            // Draws into a target within one rendering are kept in order by the rendering.
            const bool rendered = inOpenRendering && !moves && orderedAmong(u.kind) &&
                                  (p.since & ~orderedAmong(u.kind)) == 0;
            if (!rendered && (moves || waits || !covers(p.visible, after))) {
                const VkImageLayout to = moves ? layoutFor(u.kind) : p.layout;
                if (image)
                    barriers.image(t.image.image, formatAspects(t.format), m, s, p.layout, to, p.waited(), after);
                else
                    barriers.buffer(t.buffer.buffer, p.waited(), after);
                // A barrier that reaches too few stages is widened without a word.
                const bool ordered = !moves &&
                                     (p.since == 0 || (orderedAmong(u.kind) && (p.since & ~orderedAmong(u.kind)) == 0));
                if (miss.empty() && !ordered)
                    miss = moves ? t.resource->label() + " was used as " + useText(u.kind) + " in the " +
                                       layoutText(p.layout) +
                                       " layout, with no barrier to move it there: the executor moved it"
                                 : t.resource->label() + " was used as " + useText(u.kind) + " after its use as " +
                                       useText(p.last) + ", with no barrier between them: the executor ordered them";
                p.ordered(to, after);
            }
            if (writing)
                p.written = {after.stages, after.access & kWrites};
            p.read |= after.stages;
            p.since |= bitOf(u.kind);
            p.last = u.kind;
            out = p.layout;
        }
    // A use that needs no barrier leaves the open rendering open.
    wait(t, barriers, true);
    if (!miss.empty()) {
        ++unbarriered_;
        if (misses_.insert(miss).second)
            logLine("vk", "%s", miss.c_str());
    }
    return out;
}

void VulkanD3d12Executor::ownUse(Tracked& t, VkImageLayout layout, const VulkanScope& scope)
{
    recordHeldClearsOf(t);
    VulkanBarriers barriers;
    const uint32_t levels = t.image.image ? t.resource->memory().shape().mipLevels : 1;
    for (uint32_t i = 0; i < t.parts.size(); ++i) {
        const Tracked::Part& p = t.parts[i];
        if (!t.image.image)
            barriers.buffer(t.buffer.buffer, p.waited(), scope);
        else
            barriers.image(t.image.image, formatAspects(t.format), i % levels, i / levels, p.layout, layout, p.waited(),
                           scope);
    }
    wait(t, barriers, true);
}

void VulkanD3d12Executor::ownUseDone(Tracked& t, VkImageLayout layout, const VulkanScope& scope)
{
    VulkanBarriers barriers;
    const uint32_t levels = t.image.image ? t.resource->memory().shape().mipLevels : 1;
    for (uint32_t i = 0; i < t.parts.size(); ++i) {
        Tracked::Part& p = t.parts[i];
        if (!t.image.image)
            barriers.buffer(t.buffer.buffer, scope, kAllWork);
        else
            barriers.image(t.image.image, formatAspects(t.format), i % levels, i / levels, layout, p.layout, scope,
                           kAllWork);
        p.ordered(p.layout, kAllWork);
        if (!t.image.image)
            break;
    }
    wait(t, barriers, false);
}

void VulkanD3d12Executor::barriers(const std::vector<D3d12ListBarrier>& group)
{
    std::lock_guard hold(lock_);
    ++calls_;
    // Each call of the list's is a call of its own; barriers of the executor's due at the
    // same point join it. A clear held for a target the call does not name stays held.
    if (waitingList_)
        closeRendering();
    VulkanBarriers out;
    std::vector<Tracked*> named;
    bool everything = false;
    for (const D3d12ListBarrier& b : group) {
        VulkanScope before = scopeOf(b.syncBefore, b.accessBefore);
        VulkanScope after = scopeOf(b.syncAfter, b.accessAfter);
        // Work after a barrier that names no sync after it is still ordered after its layout
        // change.
        if (after.stages == VK_PIPELINE_STAGE_2_NONE)
            after.stages = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
        if (!b.resource) {
            // Everything the work did waits, whatever the barrier names.
            recordHeldClears();
            everything = true;
            for (auto& [key, t] : tracked_)
                for (Tracked::Part& p : t.parts) {
                    before.stages |= p.waited().stages;
                    before.access |= p.waited().access;
                    p.ordered(p.layout, after);
                }
            out.memory(before, after);
            continue;
        }
        // A buffer no work has used has nothing to order; a texture's layouts are kept for
        // its image.
        if (b.resource->isBuffer() && !tracked_.count(b.resource))
            continue;
        Tracked& t = track(*b.resource);
        recordHeldClearsOf(t);
        if (t.heldIn == batch_)
            closeRendering();
        named.push_back(&t);
        const uint32_t count = uint32_t(t.parts.size());
        const uint32_t levels = b.resource->isBuffer() ? 1 : b.resource->memory().shape().mipLevels;
        std::vector<bool> parts(count, b.subresources.empty());
        for (const uint32_t sub : b.subresources)
            parts[sub % count] = true; // each plane's subresources are the image's
        for (uint32_t i = 0; i < count; ++i) {
            if (!parts[i])
                continue;
            Tracked::Part& p = t.parts[i];
            const VulkanScope waited{before.stages | p.waited().stages, before.access | p.waited().access};
            const VkImageLayout to = b.moves && b.layoutAfter != D3D12_BARRIER_LAYOUT_UNDEFINED && t.usage
                                         ? imageLayoutOf(b.layoutAfter, t.usage)
                                         : p.layout;
            if (t.image.image)
                out.image(t.image.image, formatAspects(t.format), i % levels, i / levels, p.layout, to, waited, after);
            else if (t.buffer.buffer)
                out.buffer(t.buffer.buffer, waited, after);
            p.ordered(to, after);
        }
    }
    if (out.empty())
        return;
    // The barrier waits for the next work that uses what it names (any work, for a barrier
    // of everything): draws into the open rendering that use none of it go on there.
    bindingRecording();
    waiting_.take(out);
    for (Tracked* t : named)
        t->heldIn = batch_;
    waitingDue_ = waitingDue_ || everything;
    waitingList_ = true;
    submissions_->markUsed();
}

VkImageLayout VulkanD3d12Executor::layoutOf(const D3d12Resource& resource, uint32_t subresource)
{
    std::lock_guard hold(lock_);
    ++calls_;
    const auto found = tracked_.find(&resource);
    if (found == tracked_.end() || found->second.resource->isBuffer() || subresource >= found->second.parts.size())
        return VK_IMAGE_LAYOUT_UNDEFINED;
    return found->second.parts[subresource].layout;
}

} // namespace qv::plat::gfx
