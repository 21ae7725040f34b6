// The executor's resources: their images and buffers, uploads of the host's writes, read
// backs, and the copies, resolves and clears of the device.
#include "platform/gfx/vk/vulkan_executor.h"

#include "platform/gfx/d3d11_clear_boxes.h"
#include "platform/gfx/late_pictures.h"
#include "platform/log.h"

#include "platform/gfx/vk/vulkan_depth_staging.h"
#include "platform/gfx/vk/vulkan_formats.h"
#include "platform/gfx/vk/vulkan_pipelines.h"
#include "platform/gfx/vk/vulkan_sample_planes.h"
#include "platform/gfx/vk/vulkan_submissions.h"
#include "platform/gfx/vk/vulkan_timestamps.h"
#include "platform/gfx/vk/vulkan_work_watch.h"

#include <algorithm>
#include <cstring>

namespace qv::plat::gfx {

namespace {

VkImageSubresourceLayers layers(VkImageAspectFlags aspect, uint32_t mip, uint32_t slice)
{
    return {aspect, mip, slice, 1};
}

} // namespace

void VulkanExecutor::stopWaitsWith(DeviceWaitStop* stop)
{
    std::lock_guard hold(lock_);
    submissions_->stopWith(stop);
}

bool VulkanExecutor::open(std::unique_ptr<VulkanExecutor>& out, std::string& reason,
                          const SoftwareRasterThreads& threads)
{
    out.reset();
    std::unique_ptr<VulkanExecutor> made(new VulkanExecutor);
    if (!VulkanDevice::open(made->device_, reason, threads))
        return false;
    made->submissions_ = std::make_unique<VulkanSubmissions>(*made->device_);
    if (!made->submissions_->start(reason))
        return false;
    made->pipelines_ = std::make_unique<VulkanPipelines>(*made->device_);
    made->planes_ = std::make_unique<VulkanSamplePlanes>(*made->device_, *made->submissions_);
    made->watch_ = std::make_unique<VulkanWorkWatch>(*made->submissions_);
    made->timestamps_ = std::make_unique<VulkanTimestamps>(*made->device_, *made->submissions_);
    if (!made->timestamps_->start(reason))
        return false;
    made->submissions_->closeWith(
        [timestamps = made->timestamps_.get()](VkCommandBuffer commands) { timestamps->keepWritten(commands); });
    logLine("vk", "the device's work runs on %s", made->device_->name().c_str());
    if (!made->device_->heldBack().empty())
        logLine("vk", "%s", made->device_->heldBack().c_str());
    if (made->device_->cpu())
        logLine("vk", "%s", made->device_->rasterThreads().c_str());
    out = std::move(made);
    return true;
}

VulkanExecutor::~VulkanExecutor()
{
    leave();
    planes_.reset();
    watch_.reset();
    submissions_.reset();
    timestamps_.reset();
    pipelines_.reset();
}

void VulkanExecutor::fail(const std::string& reason)
{
    ++skipped_;
    if (failures_.size() < 256 && failures_.insert(reason).second)
        logLine("vk", "%s", reason.c_str());
}

bool VulkanExecutor::finish(std::string& reason)
{
    std::lock_guard hold(lock_);
    endRendering();
    return submissions_->finish(reason);
}

VulkanExecutor::Tracked* VulkanExecutor::track(D3d11Resource& resource)
{
    if (const auto found = tracked_.find(&resource); found != tracked_.end())
        return found->second.get();
    auto t = std::make_unique<Tracked>();
    t->resource = &resource;
    t->buffer = resource.kind() == D3d11ResourceKind::Buffer;
    std::string reason;
    if (t->buffer ? !makeVulkanBuffer(*device_, resource.memory().byteSize(), t->current.buffer, reason)
                  : !makeImage(*t, reason)) {
        fail(resource.describe() + " has no Vulkan side: " + reason);
        return nullptr;
    }
    return (tracked_[&resource] = std::move(t)).get();
}

bool VulkanExecutor::makeImage(Tracked& t, std::string& reason)
{
    const D3d11Resource& resource = *t.resource;
    const ResourceShape& shape = resource.memory().shape();
    const bool depthTarget = resource.bindFlags() & kBindDepthStencil;
    t.format = imageFormat(shape.format, depthTarget);
    if (t.format == VK_FORMAT_UNDEFINED) {
        reason = "Vulkan has no format for " + formatName(shape.format);
        return false;
    }
    t.aspects = formatAspects(t.format);
    auto info = vulkanInfo<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
    const bool volume = resource.kind() == D3d11ResourceKind::Texture3D;
    info.imageType = volume ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
    info.format = t.format;
    info.extent = {uint32_t(shape.width), shape.height, volume ? shape.depth : 1};
    info.mipLevels = shape.mipLevels;
    info.arrayLayers = volume ? 1 : shape.arraySize;
    info.samples = VkSampleCountFlagBits(shape.sampleCount);
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    // A multisampled colour texture's samples are moved in as a target's are drawn.
    if ((resource.bindFlags() & kBindRenderTarget) || (shape.sampleCount > 1 && !depthTarget))
        info.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (depthTarget)
        info.usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    if (resource.bindFlags() & kBindUnorderedAccess)
        info.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    if (!isDepthFormat(t.format))
        info.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
    if (resource.miscFlags() & kMiscTextureCube)
        info.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    if (volume)
        info.flags |= VK_IMAGE_CREATE_2D_ARRAY_COMPATIBLE_BIT;
    if (!makeVulkanImage(*device_, info, t.image, reason))
        return false;
    endRendering();
    recordToGeneral(submissions_->commands(), t.image.image, t.aspects);
    submissions_->markUsed();
    return true;
}

void VulkanExecutor::barrier()
{
    endRendering();
    recordFullBarrier(submissions_->commands());
    ++epoch_;
}

void VulkanExecutor::use(Tracked& t, bool writes)
{
    recordPendingClear(t);
    stamp(t, writes);
}

void VulkanExecutor::stamp(Tracked& t, bool writes)
{
    if (t.writeEpoch == epoch_ || (writes && t.readEpoch == epoch_))
        barrier();
    (writes ? t.writeEpoch : t.readEpoch) = epoch_;
    submissions_->markUsed();
}

void VulkanExecutor::endRendering()
{
    if (!rendering_)
        return;
    vkCmdEndRendering(submissions_->commands());
    rendering_ = false;
    renderingViews_.clear();
}

bool VulkanExecutor::prepare(Tracked& t)
{
    if (t.uploaded == t.resource->hostGeneration())
        return true;
    if (t.buffer) {
        uploadBuffer(t);
        return true;
    }
    std::string reason;
    if (!uploadImage(t, reason)) {
        fail("the bytes of " + t.resource->describe() + " were not uploaded: " + reason);
        return false;
    }
    return true;
}

void VulkanExecutor::uploadBuffer(Tracked& t)
{
    const uint64_t done = submissions_->completed();
    if (t.current.lastUse > done) {
        // Recorded work still reads this version: the host's bytes go into another.
        t.spare.push_back(t.current);
        const auto free = std::find_if(t.spare.begin(), t.spare.end() - 1,
                                       [&](const BufferVersion& v) { return v.lastUse <= done; });
        if (free != t.spare.end() - 1) {
            t.current = *free;
            t.spare.erase(free);
        } else {
            std::string reason;
            if (!makeVulkanBuffer(*device_, t.current.buffer.size, t.current.buffer, reason)) {
                t.current = t.spare.back();
                t.spare.pop_back();
                fail("a new version of " + t.resource->describe() + " was refused: " + reason);
                return;
            }
            t.current.lastUse = 0;
        }
    }
    const Resource& memory = t.resource->memory();
    if (const uint8_t* bytes = memory.readable())
        std::memcpy(t.current.buffer.mapped, bytes, memory.byteSize());
    else
        std::memset(t.current.buffer.mapped, 0, memory.byteSize());
    t.uploaded = t.resource->hostGeneration();
}

bool VulkanExecutor::uploadImage(Tracked& t, std::string& reason)
{
    const Resource& memory = t.resource->memory();
    const ResourceShape& shape = memory.shape();
    use(t, true);
    endRendering();
    VkCommandBuffer commands = submissions_->commands();
    const VkImageSubresourceRange whole{t.aspects, 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
    const uint8_t* bytes = memory.readable();
    if (bytes && shape.sampleCount > 1) {
        // The samples' planes are drawn into the image, with pipelines of their own.
        bound_.drop();
        if (!planes_->upload(memory, t.image.image, t.format, reason))
            return false;
        t.uploaded = t.resource->hostGeneration();
        return true;
    }
    if (!bytes && !memory.format().compressed()) {
        // Never written by the host: zeros, as the memory reads.
        if (isDepthFormat(t.format)) {
            const VkClearDepthStencilValue zero{0.0f, 0};
            vkCmdClearDepthStencilImage(commands, t.image.image, VK_IMAGE_LAYOUT_GENERAL, &zero, 1, &whole);
        } else {
            const VkClearColorValue zero{};
            vkCmdClearColorImage(commands, t.image.image, VK_IMAGE_LAYOUT_GENERAL, &zero, 1, &whole);
        }
        t.uploaded = t.resource->hostGeneration();
        return true;
    }
    StagingPlan plan;
    VulkanStaging staging;
    if (!stagePlan(*submissions_, memory, t.format, t.aspects, plan, staging, reason))
        return false;
    if (combinedDepth(t.format))
        moveCombined(t.resource->memory().writable(), staging.bytes, memory, t.format, true);
    else if (bytes)
        std::memcpy(staging.bytes, bytes, plan.bytes);
    else
        std::memset(staging.bytes, 0, plan.bytes);
    vkCmdCopyBufferToImage(commands, staging.buffer, t.image.image, VK_IMAGE_LAYOUT_GENERAL,
                           uint32_t(plan.regions.size()), plan.regions.data());
    t.uploaded = t.resource->hostGeneration();
    return true;
}

// A read back recorded and not yet done: where the image's bytes will be.
struct VulkanExecutor::Readback {
    Tracked* tracked = nullptr;
    StagingPlan plan;
    VulkanStaging staging;
    VulkanBuffer planes; // a multisampled image's samples, as the memory lays them
};

bool VulkanExecutor::recordReadback(Tracked& t, Readback& out, std::string& reason)
{
    out.tracked = &t;
    const Resource& memory = t.resource->memory();
    if (t.buffer)
        return true; // read straight from the buffer's memory once the work is done
    if (memory.shape().sampleCount > 1) {
        use(t, false);
        endRendering();
        bound_.drop();
        return makeVulkanBuffer(*device_, memory.byteSize(), out.planes, reason) &&
               planes_->readBack(memory, t.image.image, t.format, out.planes.buffer, reason);
    }
    if (!stagePlan(*submissions_, memory, t.format, t.aspects, out.plan, out.staging, reason))
        return false;
    use(t, false);
    endRendering();
    vkCmdCopyImageToBuffer(submissions_->commands(), t.image.image, VK_IMAGE_LAYOUT_GENERAL, out.staging.buffer,
                           uint32_t(out.plan.regions.size()), out.plan.regions.data());
    return true;
}

bool VulkanExecutor::completeReadback(const Readback& readback, std::string& reason)
{
    Tracked& t = *readback.tracked;
    Resource& memory = t.resource->memory();
    uint8_t* bytes = memory.writable();
    if (!bytes) {
        reason = "the host has no memory for it";
        return false;
    }
    if (t.buffer)
        std::memcpy(bytes, t.current.buffer.mapped, memory.byteSize());
    else if (readback.planes.buffer)
        std::memcpy(bytes, readback.planes.mapped, memory.byteSize());
    else if (combinedDepth(t.format))
        moveCombined(bytes, readback.staging.bytes, memory, t.format, false);
    else
        std::memcpy(bytes, readback.staging.bytes, readback.plan.bytes);
    t.resource->setGpuNewer(false);
    t.uploaded = t.resource->hostGeneration();
    return true;
}

void VulkanExecutor::readBack(const std::vector<Tracked*>& newer)
{
    std::vector<Readback> readbacks(newer.size());
    std::vector<bool> recorded(newer.size());
    std::string reason;
    for (size_t i = 0; i < newer.size(); ++i) {
        recorded[i] = recordReadback(*newer[i], readbacks[i], reason);
        if (!recorded[i]) {
            fail(newer[i]->resource->describe() + " was not read back: " + reason);
            newer[i]->resource->setGpuNewer(false);
        }
    }
    endRendering();
    if (!submissions_->finish(reason)) {
        fail(reason);
        return;
    }
    for (size_t i = 0; i < newer.size(); ++i)
        if (recorded[i] && !completeReadback(readbacks[i], reason))
            fail(newer[i]->resource->describe() + " was not read back: " + reason);
    for (Readback& r : readbacks)
        destroyVulkanBuffer(*device_, r.planes);
}

void VulkanExecutor::hostReads(D3d11Resource& resource)
{
    std::lock_guard hold(lock_);
    if (!resource.gpuNewer())
        return;
    if (const auto found = tracked_.find(&resource); found != tracked_.end())
        readBack({found->second.get()});
}

bool VulkanExecutor::recordLate(Tracked& t, std::string& reason)
{
    size_t slot = 0;
    while (slot < t.late.size() && std::find(t.latePending.begin(), t.latePending.end(), slot) != t.latePending.end())
        ++slot;
    if (slot == t.late.size()) {
        t.late.emplace_back();
        t.lateSerial.push_back(0);
    }
    const Resource& memory = t.resource->memory();
    StagingPlan plan = planStaging(memory, t.format, t.aspects, 0);
    VulkanBuffer& into = t.late[slot];
    if (into.size != plan.bytes) {
        destroyVulkanBuffer(*device_, into);
        if (!makeVulkanBuffer(*device_, plan.bytes, into, reason))
            return false;
    }
    use(t, false);
    endRendering();
    vkCmdCopyImageToBuffer(submissions_->commands(), t.image.image, VK_IMAGE_LAYOUT_GENERAL, into.buffer,
                           uint32_t(plan.regions.size()), plan.regions.data());
    t.lateSerial[slot] = submissions_->serial();
    t.latePending.push_back(slot);
    return true;
}

bool VulkanExecutor::giveLate(Tracked& t, size_t among, size_t left, const uint8_t*& given, std::string& reason)
{
    given = nullptr;
    std::vector<size_t>& pending = t.latePending;
    const uint64_t completed = submissions_->completed();
    std::vector<bool> done;
    for (const size_t slot : pending)
        done.push_back(t.lateSerial[slot] <= completed);
    const size_t count = latePicturesToGive(done, among, left); // the last of them is shown
    if (count == 0)
        return true;
    const size_t slot = pending[count - 1];
    pending.erase(pending.begin(), pending.begin() + ptrdiff_t(count));
    // The bytes are read as the texture's memory lays them out.
    if (t.late[slot].size != t.resource->memory().byteSize()) {
        reason = "the late read back has not the texture's size";
        return false;
    }
    if (!submissions_->waitFor(t.lateSerial[slot], reason))
        return false;
    given = static_cast<const uint8_t*>(t.late[slot].mapped);
    return true;
}

const uint8_t* VulkanExecutor::readLate(D3d11Resource& texture, uint32_t behind)
{
    std::lock_guard hold(lock_);
    const auto found = tracked_.find(&texture);
    Tracked* t = found != tracked_.end() ? found->second.get() : nullptr;
    std::string reason;
    // The read backs from before this present, which the one recorded now does not count in.
    const size_t earlier = t ? t->latePending.size() : 0;
    bool recorded = false;
    if (t && texture.gpuNewer()) {
        // Only a plain colour texture is copied as it lies; any other is read back at once.
        const bool plain = !t->buffer && texture.memory().shape().sampleCount == 1 && !combinedDepth(t->format);
        if (plain && recordLate(*t, reason))
            recorded = true;
        else if (plain)
            fail(texture.describe() + " was not copied for its late read back: " + reason);
    }
    endRendering();
    if (submissions_->recorded() && !submissions_->submit(reason))
        fail(reason);
    if (!t)
        return nullptr;
    if (!recorded && texture.gpuNewer())
        readBack({t});
    const uint8_t* given = nullptr;
    if (earlier > 0 && texture.gpuNewer()) {
        // Without a copy of its own the texture's memory is newest, and no older one is kept.
        const size_t left = recorded ? std::max<size_t>(behind, 1) : 0;
        if (!giveLate(*t, earlier, left, given, reason))
            fail(texture.describe() + " was not read back: " + reason);
    }
    if (!recorded || !texture.gpuNewer())
        t->latePending.clear();
    return given;
}

const uint8_t* VulkanExecutor::readLatest(D3d11Resource& texture)
{
    std::lock_guard hold(lock_);
    const auto found = tracked_.find(&texture);
    if (found == tracked_.end() || found->second->latePending.empty())
        return nullptr;
    endRendering();
    std::string reason;
    const uint8_t* given = nullptr;
    if (giveLate(*found->second, SIZE_MAX, 0, given, reason))
        return given;
    fail(texture.describe() + " was not read back: " + reason);
    return nullptr;
}

void VulkanExecutor::whenDone(std::function<void()> then)
{
    std::lock_guard hold(lock_);
    const uint64_t last = submissions_->handedOver();
    watch_->after(last, submissions_->completed() >= last, std::move(then));
}

void VulkanExecutor::copy(D3d11Resource& destination, uint32_t destinationSub, uint32_t x, uint32_t y, uint32_t z,
                          D3d11Resource& source, uint32_t sourceSub, const Box* box)
{
    std::lock_guard hold(lock_);
    Tracked* to = track(destination);
    Tracked* from = track(source);
    if (!to || !from || !prepare(*to) || !prepare(*from))
        return;
    recordPendingClear(*to);
    recordPendingClear(*from);
    endRendering();
    const Box whole = source.memory().fullBox(sourceSub);
    const Box b = box ? *box : whole;
    if (&destination == &source)
        barrier();
    if (to == from) {
        use(*to, true);
    } else {
        if (to->writeEpoch == epoch_ || to->readEpoch == epoch_ || from->writeEpoch == epoch_)
            barrier();
        to->writeEpoch = from->readEpoch = epoch_;
        submissions_->markUsed();
    }
    VkCommandBuffer commands = submissions_->commands();
    if (to->buffer) {
        const VkBufferCopy r{b.left, x, uint64_t(b.right) - b.left};
        vkCmdCopyBuffer(commands, from->current.buffer.buffer, to->current.buffer.buffer, 1, &r);
        from->current.lastUse = to->current.lastUse = submissions_->serial();
    } else {
        const uint32_t sourceLevels = source.memory().shape().mipLevels;
        const uint32_t destinationLevels = destination.memory().shape().mipLevels;
        VkImageCopy r{};
        r.srcSubresource = layers(from->aspects, sourceSub % sourceLevels, sourceSub / sourceLevels);
        r.srcOffset = {int32_t(b.left), int32_t(b.top), int32_t(b.front)};
        r.dstSubresource = layers(to->aspects, destinationSub % destinationLevels, destinationSub / destinationLevels);
        r.dstOffset = {int32_t(x), int32_t(y), int32_t(z)};
        r.extent = {b.right - b.left, b.bottom - b.top, b.back - b.front};
        vkCmdCopyImage(commands, from->image.image, VK_IMAGE_LAYOUT_GENERAL, to->image.image, VK_IMAGE_LAYOUT_GENERAL,
                       1, &r);
    }
    destination.setGpuNewer(true);
}

void VulkanExecutor::resolve(D3d11Resource& destination, uint32_t destinationSub, D3d11Resource& source,
                             uint32_t sourceSub, Format)
{
    std::lock_guard hold(lock_);
    Tracked* to = track(destination);
    Tracked* from = track(source);
    if (!to || !from || to->buffer || from->buffer || !prepare(*to) || !prepare(*from))
        return;
    recordPendingClear(*to);
    recordPendingClear(*from);
    endRendering();
    if (to->writeEpoch == epoch_ || to->readEpoch == epoch_ || from->writeEpoch == epoch_)
        barrier();
    to->writeEpoch = from->readEpoch = epoch_;
    submissions_->markUsed();
    const uint32_t sourceLevels = source.memory().shape().mipLevels;
    const uint32_t destinationLevels = destination.memory().shape().mipLevels;
    const SubresourceLayout l = destination.memory().layout(destinationSub);
    VkImageResolve r{};
    r.srcSubresource = layers(from->aspects, sourceSub % sourceLevels, sourceSub / sourceLevels);
    r.dstSubresource = layers(to->aspects, destinationSub % destinationLevels, destinationSub / destinationLevels);
    r.extent = {l.width, l.height, 1};
    vkCmdResolveImage(submissions_->commands(), from->image.image, VK_IMAGE_LAYOUT_GENERAL, to->image.image,
                      VK_IMAGE_LAYOUT_GENERAL, 1, &r);
    destination.setGpuNewer(true);
}

void VulkanExecutor::fillImage(Tracked& t, uint32_t subresource, const Box& box, const uint8_t* block,
                               uint32_t blockBytes)
{
    const uint64_t texels = uint64_t(box.right - box.left) * (box.bottom - box.top) * (box.back - box.front);
    VulkanStaging staging;
    std::string reason;
    if (!submissions_->stage(texels * blockBytes, staging, reason)) {
        fail("a clear of " + t.resource->describe() + " was not run: " + reason);
        return;
    }
    for (uint64_t i = 0; i < texels; ++i)
        std::memcpy(staging.bytes + i * blockBytes, block, blockBytes);
    const uint32_t levels = t.resource->memory().shape().mipLevels;
    VkBufferImageCopy r{};
    r.bufferOffset = staging.offset;
    r.imageSubresource = layers(t.aspects, subresource % levels, subresource / levels);
    r.imageOffset = {int32_t(box.left), int32_t(box.top), int32_t(box.front)};
    r.imageExtent = {box.right - box.left, box.bottom - box.top, box.back - box.front};
    vkCmdCopyBufferToImage(submissions_->commands(), staging.buffer, t.image.image, VK_IMAGE_LAYOUT_GENERAL, 1, &r);
}

void VulkanExecutor::startCounter(D3d11View& view, uint32_t count)
{
    std::lock_guard hold(lock_);
    Tracked* t = track(view.resource());
    if (!t || !t->buffer)
        return;
    std::string reason;
    if (!t->counter.buffer && !makeVulkanBuffer(*device_, 16, t->counter, reason)) {
        fail("the counter of " + view.resource().describe() + " was not set: " + reason);
        return;
    }
    // The count is written after the work before it and before the work after it.
    barrier();
    vkCmdFillBuffer(submissions_->commands(), t->counter.buffer, 0, 4, count);
    barrier();
    submissions_->markUsed();
}

void VulkanExecutor::clear(D3d11View& view, const D3d11Clear& clear)
{
    std::lock_guard hold(lock_);
    D3d11Resource& resource = view.resource();
    Tracked* t = track(resource);
    if (!t || !prepare(*t))
        return;
    const D3d11ViewDesc& desc = view.desc();
    const D3d11ViewRange& range = view.range();
    // A whole clear in the image's own format waits for the rendering that follows it.
    VkClearValue value{};
    VkImageAspectFlags aspects = 0;
    if (!t->buffer && clear.kind == D3d11Clear::Kind::DepthStencil) {
        value.depthStencil = {clear.depth, clear.stencil};
        aspects = ((clear.flags & kClearDepth) ? VK_IMAGE_ASPECT_DEPTH_BIT : 0u) |
                  ((clear.flags & kClearStencil) ? VK_IMAGE_ASPECT_STENCIL_BIT : 0u);
        aspects &= t->aspects;
    } else if (!t->buffer && clear.kind == D3d11Clear::Kind::Colour && !clear.rects &&
               vulkanFormat(desc.format) == t->format && range.depthCount == UINT32_MAX) {
        const FormatInfo& info = formatInfo(desc.format);
        if (info.type == ChannelType::Uint || info.type == ChannelType::Sint)
            for (int i = 0; i < 4; ++i)
                value.color.int32[i] = int32_t(clear.colour[i]);
        else
            std::memcpy(value.color.float32, clear.colour, sizeof value.color.float32);
        aspects = VK_IMAGE_ASPECT_COLOR_BIT;
    }
    if (aspects && keepClear(*t, view, value, aspects)) {
        endRendering();
        resource.setGpuNewer(true);
        return;
    }
    use(*t, true);
    endRendering();
    VkCommandBuffer commands = submissions_->commands();
    if (t->buffer) {
        const auto& buffer = static_cast<const D3d11Buffer&>(resource).desc();
        const bool words = desc.raw || (buffer.miscFlags & kMiscBufferStructured);
        const uint32_t element = view.elementBytes();
        const uint64_t start = uint64_t(desc.firstElement) * element;
        const uint64_t bytes = uint64_t(desc.elementCount) * element;
        const uint32_t blockBytes = words ? 4 : formatInfo(desc.format).blockBytes;
        if (blockBytes == 4) {
            uint32_t word;
            std::memcpy(&word, clear.block, 4);
            vkCmdFillBuffer(commands, t->current.buffer.buffer, start, bytes & ~uint64_t(3), word);
        } else {
            VulkanStaging staging;
            std::string reason;
            if (!submissions_->stage(bytes, staging, reason)) {
                fail("a clear of " + resource.describe() + " was not run: " + reason);
                return;
            }
            for (uint64_t i = 0; i + blockBytes <= bytes; i += blockBytes)
                std::memcpy(staging.bytes + i, clear.block, blockBytes);
            const VkBufferCopy r{staging.offset, start, bytes};
            vkCmdCopyBuffer(commands, staging.buffer, t->current.buffer.buffer, 1, &r);
        }
        t->current.lastUse = submissions_->serial();
        resource.setGpuNewer(true);
        return;
    }
    const Resource& memory = resource.memory();
    if (clear.kind == D3d11Clear::Kind::DepthStencil) {
        if (aspects) {
            const VkImageSubresourceRange r{aspects, range.firstMip, 1, range.firstSlice, range.sliceCount};
            vkCmdClearDepthStencilImage(commands, t->image.image, VK_IMAGE_LAYOUT_GENERAL, &value.depthStencil, 1, &r);
        }
        resource.setGpuNewer(true);
        return;
    }
    // A colour is written as the device wrote it into memory: the block of the view's
    // format, copied over the cleared part. A whole clear in the image's own format is
    // the device's own clear.
    if (aspects) {
        const VkImageSubresourceRange r{VK_IMAGE_ASPECT_COLOR_BIT, range.firstMip, range.mipCount, range.firstSlice,
                                        range.sliceCount};
        vkCmdClearColorImage(commands, t->image.image, VK_IMAGE_LAYOUT_GENERAL, &value.color, 1, &r);
        resource.setGpuNewer(true);
        return;
    }
    if (memory.shape().sampleCount > 1 && view.kind() == D3d11ViewKind::RenderTarget)
        clearSampledRects(*t, view, clear);
    else
        forEachClearBox(memory, range, clear.rects, clear.rectCount, [&](uint32_t sub, const Box& box) {
            fillImage(*t, sub, box, clear.block, memory.format().blockBytes);
            return true;
        });
    resource.setGpuNewer(true);
}

void VulkanExecutor::clearSampledRects(Tracked& t, const D3d11View& view, const D3d11Clear& clear)
{
    const Resource& memory = t.resource->memory();
    const D3d11ViewRange& range = view.range();
    const uint32_t levels = memory.shape().mipLevels;
    std::vector<VkClearRect> rects;
    forEachClearBox(memory, range, clear.rects, clear.rectCount, [&](uint32_t sub, const Box& box) {
        rects.push_back({{{int32_t(box.left), int32_t(box.top)}, {box.right - box.left, box.bottom - box.top}},
                         sub / levels - range.firstSlice,
                         1});
        return true;
    });
    if (rects.empty())
        return;
    VkClearAttachment attachment{VK_IMAGE_ASPECT_COLOR_BIT, 0, {}};
    const FormatInfo& info = formatInfo(view.desc().format);
    if (info.type == ChannelType::Uint || info.type == ChannelType::Sint)
        for (int i = 0; i < 4; ++i)
            attachment.clearValue.color.int32[i] = int32_t(clear.colour[i]);
    else
        std::memcpy(attachment.clearValue.color.float32, clear.colour, sizeof attachment.clearValue.color.float32);
    auto colour = vulkanInfo<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
    colour.imageView = imageView(t, view, true);
    colour.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
    colour.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    const Box whole = memory.fullBox(range.firstMip + range.firstSlice * levels);
    auto rendering = vulkanInfo<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
    rendering.renderArea = {{0, 0}, {whole.right, whole.bottom}};
    rendering.layerCount = std::max(1u, range.sliceCount);
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachments = &colour;
    VkCommandBuffer commands = submissions_->commands();
    vkCmdBeginRendering(commands, &rendering);
    vkCmdClearAttachments(commands, 1, &attachment, uint32_t(rects.size()), rects.data());
    vkCmdEndRendering(commands);
}

bool VulkanExecutor::keepClear(Tracked& t, const D3d11View& view, const VkClearValue& value, VkImageAspectFlags aspects)
{
    const ResourceShape& shape = t.resource->memory().shape();
    const D3d11ViewRange& range = view.range();
    if (t.resource->kind() == D3d11ResourceKind::Texture3D || shape.mipLevels != 1 || range.firstMip != 0 ||
        range.firstSlice != 0 || range.sliceCount < shape.arraySize)
        return false;
    if (t.pendingClear && (t.pendingClear->aspects & ~aspects)) {
        // A clear of the depth alone after one of the stencil, or the other way round: one
        // clear of both.
        PendingClear& kept = *t.pendingClear;
        if (aspects & VK_IMAGE_ASPECT_DEPTH_BIT)
            kept.value.depthStencil.depth = value.depthStencil.depth;
        if (aspects & VK_IMAGE_ASPECT_STENCIL_BIT)
            kept.value.depthStencil.stencil = value.depthStencil.stencil;
        kept.aspects |= aspects;
        return true;
    }
    t.pendingClear = PendingClear{aspects, value};
    return true;
}

void VulkanExecutor::recordPendingClear(Tracked& t)
{
    if (!t.pendingClear)
        return;
    const PendingClear pending = *t.pendingClear;
    t.pendingClear.reset();
    stamp(t, true);
    endRendering();
    const VkImageSubresourceRange whole{pending.aspects, 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
    if (pending.aspects & VK_IMAGE_ASPECT_COLOR_BIT)
        vkCmdClearColorImage(submissions_->commands(), t.image.image, VK_IMAGE_LAYOUT_GENERAL, &pending.value.color, 1,
                             &whole);
    else
        vkCmdClearDepthStencilImage(submissions_->commands(), t.image.image, VK_IMAGE_LAYOUT_GENERAL,
                                    &pending.value.depthStencil, 1, &whole);
}

void VulkanExecutor::endFrame()
{
    std::lock_guard hold(lock_);
    endRendering();
    if (!submissions_->recorded())
        return;
    std::string reason;
    if (!submissions_->submit(reason))
        fail(reason);
}

bool VulkanExecutor::drawsWithSamples(const FormatInfo& format, uint32_t sampleCount) const
{
    return device_->drawsWithSamples(format.depth, sampleCount);
}

uint64_t VulkanExecutor::timestampFrequency() const
{
    return timestamps_->frequency();
}

uint64_t VulkanExecutor::writeTimestamp()
{
    std::lock_guard hold(lock_);
    return timestamps_->write(submissions_->commands());
}

Result VulkanExecutor::readTimestamp(uint64_t ticket, bool flush, uint64_t& ticks)
{
    std::lock_guard hold(lock_);
    const uint64_t recording = timestamps_->recordingOf(ticket);
    if (recording == 0)
        return Result::InvalidCall;
    if (flush && recording == submissions_->serial()) {
        endRendering();
        std::string reason;
        if (!submissions_->submit(reason))
            fail(reason);
    }
    if (submissions_->completed() < recording)
        return Result::False;
    return timestamps_->read(ticket, ticks) ? Result::Ok : Result::InvalidCall;
}

void VulkanExecutor::retire(Tracked& t)
{
    // The objects go once the work recorded so far is done.
    VulkanDevice& device = *device_;
    submissions_->keep([&device, owned = std::make_shared<Tracked>(std::move(t))] {
        VkDevice d = device.device();
        for (auto& [key, view] : owned->views)
            vkDestroyImageView(d, view, nullptr);
        for (auto& [key, view] : owned->bufferViews)
            vkDestroyBufferView(d, view, nullptr);
        destroyVulkanImage(device, owned->image);
        destroyVulkanBuffer(device, owned->current.buffer);
        destroyVulkanBuffer(device, owned->counter);
        for (VulkanBuffer& late : owned->late)
            destroyVulkanBuffer(device, late);
        for (BufferVersion& v : owned->spare)
            destroyVulkanBuffer(device, v.buffer);
    });
}

void VulkanExecutor::forget(const D3d11Resource& resource)
{
    std::lock_guard hold(lock_);
    const auto found = tracked_.find(&resource);
    if (found == tracked_.end())
        return;
    retire(*found->second);
    tracked_.erase(found);
}

void VulkanExecutor::leave()
{
    std::lock_guard hold(lock_);
    std::vector<Tracked*> newer;
    for (auto& [resource, t] : tracked_)
        if (resource->gpuNewer())
            newer.push_back(t.get());
    readBack(newer);
    std::string reason;
    endRendering();
    for (auto& [resource, t] : tracked_)
        retire(*t);
    tracked_.clear();
    if (!submissions_->finish(reason))
        fail(reason);
}

VkImageView VulkanExecutor::imageView(Tracked& t, const D3d11View& view, bool target)
{
    const D3d11ViewDesc& desc = view.desc();
    const D3d11ViewRange& range = view.range();
    using Shape = D3d11ViewDimension;
    VkImageViewType type = imageViewType(
        desc.dimension == Shape::Texture3D,
        desc.dimension == Shape::Texture2DArray || desc.dimension == Shape::Texture2DMsArray ||
            desc.dimension == Shape::TextureCubeArray,
        desc.dimension == Shape::TextureCube || desc.dimension == Shape::TextureCubeArray);
    uint32_t firstSlice = range.firstSlice;
    uint32_t slices = range.sliceCount;
    if (type == VK_IMAGE_VIEW_TYPE_3D && target) {
        // A target of a volume draws into its depth slices as layers.
        type = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
        firstSlice = range.firstDepth;
        const uint32_t depth = std::max(1u, t.resource->memory().shape().depth >> range.firstMip);
        slices = std::min(range.depthCount, depth - range.firstDepth);
    }
    const VkFormat format = viewFormat(desc.format, t.format);
    const VkImageAspectFlags aspect = target ? t.aspects : viewAspect(desc.format, t.format);
    const uint32_t mips = target ? 1 : range.mipCount;
    const ViewKey key{format, type, aspect, range.firstMip, mips, firstSlice, slices};
    if (const auto found = t.views.find(key); found != t.views.end())
        return found->second;
    auto info = vulkanInfo<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    info.image = t.image.image;
    info.viewType = type;
    info.format = format;
    info.subresourceRange = {aspect, range.firstMip, mips, firstSlice, slices};
    VkImageView made = VK_NULL_HANDLE;
    const VkResult result = vkCreateImageView(device_->device(), &info, nullptr, &made);
    if (result != VK_SUCCESS) {
        fail("a view of " + t.resource->describe() + " as " + formatName(desc.format) + " was refused (" +
             vulkanResultText(result) + ")");
        return VK_NULL_HANDLE;
    }
    return t.views[key] = made;
}

VkBufferView VulkanExecutor::bufferView(Tracked& t, const D3d11View& view)
{
    const D3d11ViewDesc& desc = view.desc();
    const VkFormat format = vulkanFormat(desc.format);
    const uint64_t element = formatInfo(desc.format).blockBytes;
    const auto key = std::tuple{t.current.buffer.buffer, format, desc.firstElement * element,
                                uint64_t(desc.elementCount) * element};
    if (const auto found = t.bufferViews.find(key); found != t.bufferViews.end())
        return found->second;
    auto info = vulkanInfo<VkBufferViewCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO);
    info.buffer = t.current.buffer.buffer;
    info.format = format;
    info.offset = std::get<2>(key);
    info.range = std::get<3>(key);
    VkBufferView made = VK_NULL_HANDLE;
    const VkResult result = vkCreateBufferView(device_->device(), &info, nullptr, &made);
    if (result != VK_SUCCESS) {
        fail("a view of " + t.resource->describe() + " as " + formatName(desc.format) + " was refused (" +
             vulkanResultText(result) + ")");
        return VK_NULL_HANDLE;
    }
    return t.bufferViews[key] = made;
}

} // namespace qv::plat::gfx
