// The Direct3D 12 executor's draws and the images they draw into: textures become images
// (a depth format with stencil in its two planes) in the layout they were made in, uploaded
// from the memory when the host or the device's own commands wrote it, and read back when
// the host needs their bytes; a multisampled texture's samples move through the sample
// planes' programs.
#include "platform/gfx/vk/vulkan_d3d12_executor.h"

#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_objects.h"
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/shader_program.h"
#include "platform/gfx/vk/spirv_rewrite.h"
#include "platform/gfx/vk/vulkan_depth_staging.h"
#include "platform/gfx/vk/vulkan_formats.h"
#include "platform/gfx/vk/vulkan_sample_planes.h"
#include "platform/gfx/vk/vulkan_submissions.h"
#include "platform/log.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

namespace qv::plat::gfx {

void VulkanD3d12Executor::release(const VulkanDevice& device, Tracked& t)
{
    for (auto& [key, view] : t.views)
        vkDestroyImageView(device.device(), view, nullptr);
    t.views.clear();
    for (auto& [key, view] : t.texels)
        vkDestroyBufferView(device.device(), view, nullptr);
    t.texels.clear();
    destroyVulkanBuffer(device, t.buffer);
    destroyVulkanBuffer(device, t.back);
    destroyVulkanImage(device, t.image);
}

bool VulkanD3d12Executor::makeImage(Tracked& t, std::string& reason)
{
    D3d12Resource& resource = *t.resource;
    const ResourceShape& shape = resource.memory().shape();
    const bool volume = shape.dimension == Dimension::Texture3D;
    const bool line = shape.dimension == Dimension::Texture1D;
    const bool multisampled = shape.sampleCount > 1;
    if (shape.dimension == Dimension::Buffer) {
        reason = "only 1D, 2D and 3D textures are images here (" + resource.label() + ")";
        return false;
    }
    const bool depthTarget = resource.desc().Flags & D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;
    t.format = imageFormat(shape.format, depthTarget);
    if (t.format == VK_FORMAT_UNDEFINED) {
        reason = "Vulkan has no format for " + formatName(shape.format);
        return false;
    }
    auto info = vulkanInfo<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
    info.imageType = volume ? VK_IMAGE_TYPE_3D : line ? VK_IMAGE_TYPE_1D : VK_IMAGE_TYPE_2D;
    info.format = t.format;
    info.extent = {uint32_t(shape.width), shape.height, volume ? shape.depth : 1};
    info.mipLevels = shape.mipLevels;
    info.arrayLayers = volume ? 1 : shape.arraySize;
    info.samples = VkSampleCountFlagBits(shape.sampleCount);
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = t.usage;
    if (!depthTarget)
        info.flags = VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
    // Direct3D 12 resources carry no cube flag: any square 2D texture of six slices or more
    // may be viewed as cubes.
    if (!volume && !line && !multisampled && shape.width == shape.height && shape.arraySize >= 6)
        info.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    if (volume && (resource.desc().Flags & D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET))
        info.flags |= VK_IMAGE_CREATE_2D_ARRAY_COMPATIBLE_BIT;
    if (!makeVulkanImage(*device_, info, t.image, reason))
        return false;
    // Into the layouts the lists' barriers left it in, or it was made in.
    VulkanBarriers barriers;
    for (uint32_t i = 0; i < t.parts.size(); ++i)
        barriers.image(t.image.image, formatAspects(t.format), i % shape.mipLevels, i / shape.mipLevels,
                       VK_IMAGE_LAYOUT_UNDEFINED, t.parts[i].layout, {}, kAllWork);
    bindingRecording();
    wait(t, barriers, false);
    submissions_->markUsed();
    return true;
}

void VulkanD3d12Executor::uploadImage(Tracked& t)
{
    Resource& memory = t.resource->memory();
    std::string reason;
    if (memory.shape().sampleCount > 1) {
        ownUse(t, VK_IMAGE_LAYOUT_GENERAL, kAllWork);
        recording(); // the planes' passes record into it outside any rendering
        if (!planes_->upload(memory, t.image.image, t.format, reason) && failures_.insert(reason).second)
            logLine("vk", "the bytes of %s were not uploaded: %s", t.resource->label().c_str(), reason.c_str());
        bound_.drop(); // the planes' passes bound states of their own
        ownUseDone(t, VK_IMAGE_LAYOUT_GENERAL, kAllWork);
        return;
    }
    // Memory never written holds zeros. An image made in zeroed pages holds them already, and
    // its slices never drawn into stay unresident; else the device fills it with them, so a
    // large target (a shadow map's slices) takes no staging as big as itself on its first use.
    const bool fresh = t.uploaded == UINT64_MAX;
    if (!memory.readable() && ((fresh && t.image.zeroed()) || clearUnwritten(t)))
        return;
    StagingPlan plan;
    VulkanStaging staging;
    if (!stagePlan(*submissions_, memory, t.format, formatAspects(t.format), plan, staging, reason)) {
        if (failures_.insert(reason).second)
            logLine("vk", "the bytes of %s were not uploaded: %s", t.resource->label().c_str(), reason.c_str());
        return;
    }
    if (!memory.readable())
        std::memset(staging.bytes, 0, plan.bytes);
    else if (combinedDepth(t.format))
        moveCombined(memory.writable(), staging.bytes, memory, t.format, true);
    else
        std::memcpy(staging.bytes, memory.readable(), memory.byteSize());
    const VulkanScope copy{VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT};
    ownUse(t, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, copy);
    vkCmdCopyBufferToImage(recording(), staging.buffer, t.image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                           uint32_t(plan.regions.size()), plan.regions.data());
    ownUseDone(t, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, copy);
    submissions_->markUsed();
}

bool VulkanD3d12Executor::clearUnwritten(Tracked& t)
{
    const VkImageAspectFlags aspects = formatAspects(t.format);
    const bool depth = aspects & (VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT);
    if (!depth && t.resource->memory().format().blockWidth > 1)
        return false; // a compressed format is not cleared
    const VulkanScope clear{VK_PIPELINE_STAGE_2_CLEAR_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT};
    ownUse(t, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, clear);
    // The counts are given whole: lavapipe takes the "remaining" ones as they are written.
    const ResourceShape& shape = t.resource->memory().shape();
    const uint32_t layers = shape.dimension == Dimension::Texture3D ? 1 : shape.arraySize;
    const VkImageSubresourceRange all{aspects, 0, shape.mipLevels, 0, layers};
    if (depth) {
        const VkClearDepthStencilValue zero{0.0f, 0};
        vkCmdClearDepthStencilImage(recording(), t.image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &all);
    } else {
        const VkClearColorValue zero{};
        vkCmdClearColorImage(recording(), t.image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &all);
    }
    ownUseDone(t, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, clear);
    submissions_->markUsed();
    return true;
}

namespace {

// Whether the device writes a colour clear's numbers as the host fills them: into a 2D texture,
// in a format of unorm, snorm or float channels (the host writes an sRGB format's numbers as
// they are given).
bool clearsAsHost(DXGI_FORMAT format, const ResourceShape& shape)
{
    const FormatInfo& info = formatInfo(format);
    const bool numbers = info.type == ChannelType::Unorm || info.type == ChannelType::Snorm ||
                         info.type == ChannelType::Float;
    return shape.dimension == Dimension::Texture2D && numbers && !info.compressed() && !info.depth &&
           std::string_view(info.name).find("SRGB") == std::string_view::npos;
}

} // namespace

bool VulkanD3d12Executor::clearTarget(D3d12Resource& resource, const D3d12TargetClear& clear)
{
    std::lock_guard hold(lock_);
    ++calls_;
    const Resource& memory = resource.memory();
    const ResourceShape& shape = memory.shape();
    const bool colour = clear.planes == D3D12_CLEAR_FLAGS(0);
    const DXGI_FORMAT format = clear.viewFormat == DXGI_FORMAT_UNKNOWN ? shape.format : clear.viewFormat;
    const UINT64 targetFlag = colour ? D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET
                                     : D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;
    if (resource.isBuffer() || clear.subresources.empty() || !(resource.desc().Flags & targetFlag) ||
        (colour && !clearsAsHost(format, shape)))
        return false;
    // A plane's subresources follow the other plane's; both planes are one image here.
    const uint32_t perPlane = shape.mipLevels * memory.slices();
    std::set<std::pair<uint32_t, uint32_t>> levels; // mip, slice
    for (const uint32_t s : clear.subresources)
        levels.insert({s % perPlane % shape.mipLevels, s % perPlane / shape.mipLevels});
    VkImageAspectFlags aspects = VK_IMAGE_ASPECT_COLOR_BIT;
    if (!colour) {
        aspects = formatAspects(imageFormat(shape.format, true));
        if (!(aspects & VK_IMAGE_ASPECT_DEPTH_BIT))
            return false;
        if (!(clear.planes & D3D12_CLEAR_FLAG_DEPTH))
            aspects &= ~VK_IMAGE_ASPECT_DEPTH_BIT;
        if (!(clear.planes & D3D12_CLEAR_FLAG_STENCIL))
            aspects &= ~VK_IMAGE_ASPECT_STENCIL_BIT;
        if (aspects == 0)
            return false;
    }
    // When every byte is cleared what the memory holds need not be uploaded first.
    if (levels.size() == perPlane && clear.areas.empty() &&
        (colour || aspects == formatAspects(imageFormat(shape.format, true))))
        track(resource).uploaded = memory.writeCount();
    std::string reason;
    Tracked* t = prepare(resource, reason);
    if (!t)
        return false;
    VkClearAttachment attachment{aspects, 0, {}};
    if (colour)
        attachment.clearValue.color = {{clear.colour[0], clear.colour[1], clear.colour[2], clear.colour[3]}};
    else
        attachment.clearValue.depthStencil = {clear.depth, clear.stencil};
    // Every clear is made as a target's draws write it, inside a rendering: a multisampled
    // target's samples as its draws do, and the clear waits for the rendering of the next draw
    // into the target.
    return clearAreas(*t, levels, attachment, format, clear.areas);
}

bool VulkanD3d12Executor::clearAreas(Tracked& t, const std::set<std::pair<uint32_t, uint32_t>>& levels,
                                     const VkClearAttachment& attachment, DXGI_FORMAT format,
                                     const std::vector<D3D12_RECT>& areas)
{
    // Each subresource is cleared as a draw's target is drawn into, inside a rendering of it,
    // so only the rectangles' texels are written: an image in zeroed pages keeps the pages
    // outside them unresident.
    const Resource& memory = t.resource->memory();
    const bool colour = attachment.aspectMask == VK_IMAGE_ASPECT_COLOR_BIT;
    for (const auto& [mip, slice] : levels) {
        const SubresourceLayout level = memory.layout(mip);
        std::vector<VkClearRect> rects;
        for (const D3D12_RECT& r : areas) {
            const int32_t left = std::clamp<int32_t>(r.left, 0, int32_t(level.width));
            const int32_t top = std::clamp<int32_t>(r.top, 0, int32_t(level.height));
            const int32_t right = std::clamp<int32_t>(r.right, left, int32_t(level.width));
            const int32_t bottom = std::clamp<int32_t>(r.bottom, top, int32_t(level.height));
            if (right > left && bottom > top)
                rects.push_back({{{left, top}, {uint32_t(right - left), uint32_t(bottom - top)}}, 0, 1});
        }
        if (areas.empty())
            rects.push_back({{{0, 0}, {level.width, level.height}}, 0, 1});
        if (rects.empty())
            continue;
        const VulkanUseKind kind = colour ? VulkanUseKind::ColourTarget : VulkanUseKind::DepthTarget;
        const VkImageView view = colour ? imageView(t, format, mip, slice, ImageViewShape::targetSlice())
                                        : imageView(t, DXGI_FORMAT_UNKNOWN, mip, slice);
        if (!view)
            return false;
        // Into the open rendering when it holds the target, drawn into only as such since the
        // last barrier on it: the rendering keeps its draws and clears in order.
        const auto at = std::find(open_.colour.begin(), open_.colour.end(), view);
        const bool stencil = attachment.aspectMask & VK_IMAGE_ASPECT_STENCIL_BIT;
        const bool inOpen = heldClears_.empty() && !waitingDue_ && open_.serial == submissions_->serial() &&
                            open_.width == level.width && open_.height == level.height &&
                            drawnInOpen(t, kind, mip, slice) &&
                            (colour ? at != open_.colour.end()
                                    : open_.depth == view && open_.depthStore == VK_ATTACHMENT_STORE_OP_STORE &&
                                          (!stencil || open_.stencil));
        if (inOpen) {
            use(t, {kind}, mip, 1, slice, 1, true);
            VkClearAttachment into = attachment;
            into.colorAttachment = colour ? uint32_t(at - open_.colour.begin()) : 0;
            vkCmdClearAttachments(bindingRecording(), 1, &into, uint32_t(rects.size()), rects.data());
            continue;
        }
        // Else held for the rendering of the next draw into the target.
        Rendering wanted;
        const VkImageLayout layout = use(t, {kind}, mip, 1, slice, 1);
        if (colour) {
            wanted.colour = {view};
            wanted.colourLayouts = {layout};
        } else {
            wanted.depth = view;
            wanted.depthLayout = layout;
            wanted.stencil = formatAspects(t.format) & VK_IMAGE_ASPECT_STENCIL_BIT;
        }
        wanted.targets = {{&t, kind, mip, slice}};
        wanted.width = level.width;
        wanted.height = level.height;
        bindingRecording();
        heldClears_.push_back({std::move(wanted), attachment, std::move(rects)});
    }
    submissions_->markUsed();
    t.newer = true;
    t.uploaded = memory.writeCount();
    return true;
}

VkImageView VulkanD3d12Executor::imageView(Tracked& t, DXGI_FORMAT format, uint32_t mip, uint32_t slice,
                                           ImageViewShape asked)
{
    uint32_t slices = asked.slices, mips = asked.mips;
    const bool array = asked.array, target = asked.target;
    bool cube = asked.cube;
    // A target's view of a volume is a 2D view of one of the level's depth slices.
    const ResourceShape& shape = t.resource->memory().shape();
    const bool volume = shape.dimension == Dimension::Texture3D && !target;
    const bool volumeSlice = shape.dimension == Dimension::Texture3D && target;
    const uint32_t layers = volume        ? 1
                            : volumeSlice ? std::max(shape.depth >> std::min(mip, 31u), 1u)
                                          : shape.arraySize;
    if (slice >= layers)
        return VK_NULL_HANDLE;
    cube = cube && !volume;
    const bool layered = (array || cube) && !volume;
    slices = cube && !array ? 6 : layered ? std::min(slices == 0 ? UINT32_MAX : slices, layers - slice) : 1;
    if (cube && (slices == 0 || slices % 6 != 0 || slice + slices > layers))
        return VK_NULL_HANDLE;
    const uint32_t levels = t.resource->memory().shape().mipLevels;
    if (mip >= levels)
        return VK_NULL_HANDLE;
    mips = std::min(std::max(mips, 1u), levels - mip);
    const VkFormat viewed = viewFormat(format == DXGI_FORMAT_UNKNOWN ? t.resource->memory().shape().format : format,
                                       t.format);
    // A view that reads a depth image with stencil sees one of its planes; a target's, both.
    const VkImageAspectFlags aspect = viewAspect(
        format == DXGI_FORMAT_UNKNOWN ? t.resource->memory().shape().format : format, t.format);
    const bool line = t.resource->memory().shape().dimension == Dimension::Texture1D;
    const VkImageViewType type = line ? (array ? VK_IMAGE_VIEW_TYPE_1D_ARRAY : VK_IMAGE_VIEW_TYPE_1D)
                                      : imageViewType(volume, array, cube);
    const auto key = std::tuple{viewed, aspect, mip, slice, layered ? slices : 0, type, mips};
    if (const auto found = t.views.find(key); found != t.views.end())
        return found->second;
    auto info = vulkanInfo<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    info.image = t.image.image;
    info.viewType = type;
    info.format = viewed;
    info.subresourceRange = {aspect, mip, mips, volume ? 0 : slice, volume ? 1 : slices};
    VkImageView view = VK_NULL_HANDLE;
    if (vkCreateImageView(device_->device(), &info, nullptr, &view) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return t.views[key] = view;
}

bool VulkanD3d12Executor::viewedResource(const D3d12Descriptor* d, const ShaderBinding& b, bool writes, bool buffer,
                                         Tracked*& out, std::string& reason)
{
    out = nullptr;
    const auto kind = writes ? D3d12Descriptor::Kind::UnorderedAccess : D3d12Descriptor::Kind::ShaderResource;
    if (!d || d->kind() != kind || (d->view.resource && d->view.resource->isBuffer() != buffer)) {
        reason = "the descriptor for \"" + b.name + "\" is not a " + (writes ? "read-write " : "") +
                 (buffer ? "typed buffer view" : "texture view");
        return false;
    }
    if (d->view.resource)
        return (out = prepare(*d->view.resource, reason)) != nullptr;
    // A null view reads zeros and writes nowhere, as a null descriptor does.
    if (device_->nullDescriptors())
        return true;
    reason = "the descriptor for \"" + b.name + "\" is a null view, which the Vulkan device cannot bind";
    return false;
}

bool VulkanD3d12Executor::viewImage(const D3d12Descriptor* d, const ShaderBinding& b, bool writes,
                                    VkPipelineStageFlags2 stages, VkImageView& out, VkImageLayout& layout,
                                    uint32_t& format, uint32_t& slice, std::string& reason)
{
    Tracked* t = nullptr;
    if (!viewedResource(d, b, writes, false, t, reason))
        return false;
    const D3d12Descriptor::View& v = d->view;
    const bool multisampled = b.dimension == ResourceDimension::Texture2DMS ||
                              b.dimension == ResourceDimension::Texture2DMSArray;
    if (v.resource && multisampled != (v.resource->memory().shape().sampleCount > 1)) {
        reason = "\"" + b.name + "\" reads " + (multisampled ? "a multisampled" : "a single-sampled") +
                 " texture, and " + v.resource->label() + " is not one";
        return false;
    }
    out = VK_NULL_HANDLE;
    if (!t)
        return true;
    if (writes && !(v.resource->desc().Flags & D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS)) {
        reason = "\"" + b.name + "\" writes " + v.resource->label() + ", which was not made for unordered access";
        return false;
    }
    const bool cube = b.dimension == ResourceDimension::TextureCube ||
                      b.dimension == ResourceDimension::TextureCubeArray;
    if (cube != v.texture.cube) {
        reason = "the descriptor for \"" + b.name + "\" is " + (v.texture.cube ? "" : "not ") +
                 "a cube view, and the program reads " + (cube ? "a cube" : "no cube");
        return false;
    }
    const bool line = b.dimension == ResourceDimension::Texture1D || b.dimension == ResourceDimension::Texture1DArray;
    if (line != (v.resource->memory().shape().dimension == Dimension::Texture1D)) {
        reason = "\"" + b.name + "\" reads " + (line ? "a 1D" : "no 1D") + " texture, and " + v.resource->label() +
                 (line ? " is not one" : " is one");
        return false;
    }
    // A Vulkan view holds all of a volume's slices: the program's coordinates are moved to
    // the view's first.
    const bool volume = v.resource->memory().shape().dimension == Dimension::Texture3D;
    slice = volume && writes ? v.texture.firstSlice : 0;
    const bool array = b.dimension == ResourceDimension::Texture2DArray ||
                       b.dimension == ResourceDimension::Texture2DMSArray ||
                       b.dimension == ResourceDimension::TextureCubeArray ||
                       b.dimension == ResourceDimension::Texture1DArray;
    out = imageView(*t, v.format(), v.texture.mip, volume ? 0 : v.texture.firstSlice,
                    {.slices = v.texture.slices, .array = array, .cube = cube, .mips = writes ? 1 : v.texture.mips});
    if (!out) {
        reason = "a view of " + v.resource->label() + " was refused";
        return false;
    }
    const uint32_t layers = volume           ? 1
                            : cube && !array ? 6
                            : array || cube  ? (v.texture.slices == 0 ? UINT32_MAX : v.texture.slices)
                                             : 1;
    layout = use(*t, {writes ? VulkanUseKind::Storage : VulkanUseKind::Sampled, stages}, v.texture.mip,
                 writes ? 1 : (v.texture.mips == 0 ? UINT32_MAX : v.texture.mips), volume ? 0 : v.texture.firstSlice,
                 layers);
    if (writes) {
        const DXGI_FORMAT viewed = v.format() == DXGI_FORMAT_UNKNOWN ? v.resource->memory().shape().format : v.format();
        format = storageFormat(b, viewFormat(viewed, t->format));
        t->newer = true;
    }
    return true;
}

bool VulkanD3d12Executor::makeBack(Tracked& t, uint64_t bytes, std::string& reason)
{
    // Where the image's bytes come back laid out as the memory lays them, the buffer they
    // come back in lies in the resource's own pages: the copy lands in the host's memory.
    // Those pages are kept from then on (the resource is never handed over again).
    Resource& memory = t.resource->memory();
    if (memory.shape().sampleCount == 1 && !combinedDepth(t.format) && device_->hostPageBytes() &&
        memory.pagedBytes()) {
        if (uint8_t* pages = memory.writable()) {
            const VulkanHostPages lent{pages, memory.pagedBytes(), true};
            if (std::string refused; makeVulkanBuffer(*device_, bytes, t.back, refused, &lent)) {
                t.handedOver = true;
                return true;
            }
        }
    }
    return makeVulkanBuffer(*device_, bytes, t.back, reason);
}

void VulkanD3d12Executor::bringBack(const std::vector<Tracked*>& newer)
{
    // Each image is copied into a buffer of its own, kept for the next time; the host reads
    // the buffers the work wrote once it is done.
    constexpr VulkanScope copy{VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_READ_BIT};
    std::vector<Tracked*> copied;
    for (Tracked* t : newer) {
        if (t->resource->isBuffer()) {
            ownUse(*t, VK_IMAGE_LAYOUT_GENERAL, {VK_PIPELINE_STAGE_2_HOST_BIT, VK_ACCESS_2_HOST_READ_BIT});
            submissions_->markUsed();
            copied.push_back(t);
            continue;
        }
        Resource& memory = t->resource->memory();
        const bool multisampled = memory.shape().sampleCount > 1;
        const StagingPlan plan = planStaging(memory, t->format, formatAspects(t->format), 0);
        std::string reason;
        if (!t->back.buffer && !makeBack(*t, multisampled ? memory.byteSize() : plan.bytes, reason)) {
            if (failures_.insert(reason).second)
                logLine("vk", "%s was not read back: %s", t->resource->label().c_str(), reason.c_str());
            continue;
        }
        const VulkanScope scope = multisampled ? kAllWork : copy;
        const VkImageLayout layout = multisampled ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        ownUse(*t, layout, scope);
        // The planes' passes record into it too, outside any rendering.
        VkCommandBuffer commands = recording();
        const bool read = !multisampled || planes_->readBack(memory, t->image.image, t->format, t->back.buffer, reason);
        if (multisampled)
            bound_.drop(); // the planes' passes bound states of their own
        if (!multisampled)
            vkCmdCopyImageToBuffer(commands, t->image.image, layout, t->back.buffer, uint32_t(plan.regions.size()),
                                   plan.regions.data());
        ownUseDone(*t, layout, scope);
        submissions_->markUsed();
        if (!read) {
            if (failures_.insert(reason).second)
                logLine("vk", "%s was not read back: %s", t->resource->label().c_str(), reason.c_str());
            continue;
        }
        copied.push_back(t);
    }
    if (copied.empty())
        return;
    endRendering();
    if (std::string reason; !submissions_->finish(reason) && failures_.insert(reason).second)
        logLine("vk", "the Direct3D 12 device's work did not finish: %s", reason.c_str());
    for (Tracked* t : copied) {
        Resource& memory = t->resource->memory();
        const bool planes = memory.shape().sampleCount > 1; // already as the memory lays them
        uint8_t* from = t->resource->isBuffer() ? t->buffer.mapped : t->back.mapped;
        if (uint8_t* bytes = memory.writable(); bytes && combinedDepth(t->format) && !planes)
            moveCombined(bytes, from, memory, t->format, false);
        else if (bytes && bytes != from)
            std::memcpy(bytes, from, memory.byteSize());
        t->uploaded = memory.writeCount();
        t->newer = false;
        ++broughtBack_;
    }
}

bool VulkanD3d12Executor::drawsOnDevice(const WorkArgs& args, const D3d12Snapshot& state) const
{
    const auto* signature = static_cast<const D3d12CommandSignature*>(state.commandSignature.Get());
    if (!signature || signature->arguments().size() != 1 || !device_->drawIndirectCount() || state.maxCommands == 0)
        return false;
    const D3D12_INDIRECT_ARGUMENT_TYPE type = signature->arguments()[0].Type;
    const uint64_t size = type == D3D12_INDIRECT_ARGUMENT_TYPE_DRAW_INDEXED ? sizeof(VkDrawIndexedIndirectCommand)
                          : type == D3D12_INDIRECT_ARGUMENT_TYPE_DRAW       ? sizeof(VkDrawIndirectCommand)
                                                                            : 0;
    // The device reads the draws' numbers laid out as Direct3D lays them, from offsets of
    // whole words, every one of the most it may run inside the buffer.
    const uint64_t stride = signature->stride();
    const uint64_t end = args.argumentOffset + stride * (state.maxCommands - 1) + size;
    const Resource& arguments = asResource(state.argumentBuffer.Get())->memory();
    if (size == 0 || stride < size || stride % 4 != 0 || args.argumentOffset % 4 != 0 || end > arguments.byteSize())
        return false;
    if (!state.countBuffer)
        return true;
    const Resource& counts = asResource(state.countBuffer.Get())->memory();
    return state.countOffset % 4 == 0 && state.countOffset + 4 <= counts.byteSize();
}

bool VulkanD3d12Executor::draw(D3d12Device& device, const WorkArgs& args, const D3d12Snapshot& state,
                               std::string& reason)
{
    if (state.everyViewport.empty()) {
        reason = "no viewport is set";
        return false;
    }
    // The targets, their images uploaded before any rendering begins.
    VulkanTargets formats;
    std::vector<VkImageView> views;
    std::vector<Rendering::Target> targets; // the colour targets', then the depth target's
    const D3D12_DEPTH_STENCIL_DESC& tests =
        static_cast<const D3d12PipelineState*>(state.pipelineState.Get())->graphics().DepthStencilState;
    uint32_t width = UINT32_MAX, height = UINT32_MAX;
    for (size_t i = 0; i < state.renderTargets.size(); ++i) {
        const D3d12Descriptor::View* d = i < state.targetViews.size() ? &state.targetViews[i] : nullptr;
        if (!d || d->kind != D3d12Descriptor::Kind::RenderTarget || !d->resource) {
            reason = "a render-target handle holds no render-target view";
            return false;
        }
        Tracked* t = prepare(*d->resource, reason);
        if (!t)
            return false;
        const VkImageView view = imageView(*t, d->format(), d->texture.mip, d->texture.firstSlice,
                                           ImageViewShape::targetSlice());
        if (!view) {
            reason = "a view of " + d->resource->label() + " was refused";
            return false;
        }
        const SubresourceLayout level = d->resource->memory().layout(d->texture.mip);
        width = std::min(width, level.width);
        height = std::min(height, level.height);
        if (views.size() == formats.colour.size()) {
            reason = "more render targets are set than a pipeline draws into";
            return false;
        }
        formats.samples = VkSampleCountFlagBits(d->resource->memory().shape().sampleCount);
        formats.colour[views.size()] = viewFormat(
            d->format() == DXGI_FORMAT_UNKNOWN ? d->resource->memory().shape().format : d->format(), t->format);
        views.push_back(view);
        const bool volume = d->resource->memory().shape().dimension == Dimension::Texture3D;
        targets.push_back({t, VulkanUseKind::ColourTarget, d->texture.mip, volume ? 0 : d->texture.firstSlice});
        t->newer = true;
    }
    // A draw may go to a depth target alone (a shadow map's), as Direct3D 12 allows.
    if (views.empty() && !state.depthStencil) {
        reason = "neither a render target nor a depth target is set";
        return false;
    }
    VkImageView depthView = VK_NULL_HANDLE;
    if (state.depthStencil) {
        const D3d12Descriptor::View* d = &state.depthView;
        if (!d || d->kind != D3d12Descriptor::Kind::DepthStencil || !d->resource) {
            reason = "the depth-stencil handle holds no depth-stencil view";
            return false;
        }
        Tracked* t = prepare(*d->resource, reason);
        if (!t)
            return false;
        depthView = imageView(*t, d->format(), d->texture.mip, d->texture.firstSlice);
        if (!depthView) {
            reason = "a view of " + d->resource->label() + " was refused";
            return false;
        }
        const SubresourceLayout level = d->resource->memory().layout(d->texture.mip);
        width = std::min(width, level.width);
        height = std::min(height, level.height);
        formats.depth = t->format;
        formats.samples = VkSampleCountFlagBits(d->resource->memory().shape().sampleCount);
        // A target only tested may stay in the depth-read layout.
        const bool written = (tests.DepthEnable && tests.DepthWriteMask == D3D12_DEPTH_WRITE_MASK_ALL) ||
                             (tests.StencilEnable && tests.StencilWriteMask);
        targets.push_back({t, written ? VulkanUseKind::DepthTarget : VulkanUseKind::DepthReadTarget, d->texture.mip,
                           d->texture.firstSlice});
        t->newer = t->newer || written;
    }
    Pipeline* p = nullptr;
    if (!pipeline(state, formats, p, reason))
        return false;
    // An indirect execution of draws alone runs from its buffers on the device; one that sets
    // root arguments too is read on the host, command by command.
    const bool onDevice = args.indirect() && drawsOnDevice(args, state);
    std::vector<IndirectCommand> indirect;
    if (args.indirect() && !onDevice && !indirectCommands(args, state, indirect, reason))
        return false;
    // Vertex and index buffers: host-visible, so taking them records nothing unless work in
    // flight still reads their bytes of before.
    std::vector<VkBuffer> buffers;
    std::vector<VkDeviceSize> offsets, sizes, strides;
    for (const D3d12VertexBuffer& v : state.vertexBuffers) {
        uint64_t offset = 0;
        D3d12Resource* resource = v.address ? device.resourceAt(v.address, offset) : nullptr;
        Tracked* t = resource ? prepare(*resource, reason) : nullptr;
        if (resource && !t)
            return false;
        if (t)
            use(*t, {VulkanUseKind::Vertices});
        buffers.push_back(t ? t->buffer.buffer : VK_NULL_HANDLE);
        offsets.push_back(offset);
        sizes.push_back(t ? std::min<uint64_t>(v.bytes, resource->memory().byteSize() - offset) : 0);
        strides.push_back(v.stride);
    }
    const bool indexed = args.kind == WorkKind::DrawIndexedInstanced ||
                         args.kind == WorkKind::DrawIndexedInstancedIndirect;
    VkBuffer indexBuffer = VK_NULL_HANDLE;
    uint64_t indexOffset = 0;
    if (indexed) {
        D3d12Resource* resource = device.resourceAt(state.indexBuffer.address, indexOffset);
        Tracked* t = resource ? prepare(*resource, reason) : nullptr;
        if (!t) {
            reason = reason.empty() ? "the index buffer's address is in no buffer" : reason;
            return false;
        }
        use(*t, {VulkanUseKind::Indices});
        indexBuffer = t->buffer.buffer;
    }
    Tracked* arguments = args.indirect() ? prepare(*asResource(state.argumentBuffer.Get()), reason) : nullptr;
    if (args.indirect() && !arguments)
        return false;
    if (arguments)
        use(*arguments, {VulkanUseKind::Arguments});
    Tracked* counts = onDevice && state.countBuffer ? prepare(*asResource(state.countBuffer.Get()), reason) : nullptr;
    if (onDevice && state.countBuffer && !counts)
        return false;
    if (counts)
        use(*counts, {VulkanUseKind::Arguments});
    const uint32_t stride = onDevice ? static_cast<const D3d12CommandSignature*>(state.commandSignature.Get())->stride()
                                     : 0;

    submissions_->markUsed();
    Rendering wanted;
    wanted.colour = views;
    wanted.colourLayouts.resize(views.size());
    wanted.depth = depthView;
    wanted.stencil = depthView && (formatAspects(formats.depth) & VK_IMAGE_ASPECT_STENCIL_BIT);
    wanted.width = width;
    wanted.height = height;
    wanted.targets = targets;
    // Clears held for targets this draw does not take go first, in renderings of their own.
    const bool depthWritten = std::any_of(targets.begin(), targets.end(), [](const Rendering::Target& target) {
        return target.kind == VulkanUseKind::DepthTarget;
    });
    if (!heldClears_.empty() && !heldClearsFit(wanted, depthWritten))
        recordHeldClears();
    const std::vector<D3d12RootArgument>* rootArguments = &state.rootArguments;
    const size_t commandCount = args.indirect() && !onDevice ? indirect.size() : 1;
    for (size_t i = 0; i < commandCount; ++i) {
        if (args.indirect() && !onDevice)
            rootArguments = &indirect[i].arguments;
        if (!bind(device, state, *rootArguments, *p, reason))
            return false;
        // Each draw into the targets follows the one before: in the open rendering when it
        // draws into the same and nothing it uses waits for a barrier, else after one; the
        // rendering then ends, and every target is ordered after the draws it held.
        bool inOpen = !waitingDue_ && open_.serial == submissions_->serial() && open_.colour == views &&
                      open_.depth == depthView && open_.width == width && open_.height == height;
        for (const Rendering::Target& target : targets)
            inOpen = inOpen && drawnInOpen(*target.t, target.kind, target.mip, target.slice);
        for (size_t n = 0; n < targets.size(); ++n) {
            const VkImageLayout layout = use(*targets[n].t, {targets[n].kind}, targets[n].mip, 1, targets[n].slice, 1,
                                             inOpen);
            (n < views.size() ? wanted.colourLayouts[n] : wanted.depthLayout) = layout;
        }
        wanted.depthStore = wanted.depthLayout == VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL
                                ? VK_ATTACHMENT_STORE_OP_NONE
                                : VK_ATTACHMENT_STORE_OP_STORE;
        VkCommandBuffer commands = bindingRecording();
        beginRendering(commands, wanted);
        ++draws_;
        // The states and buffers the recording holds already are not recorded again (the
        // binding above followed its serial). The viewport is turned upside down, so the
        // picture lies as Direct3D lays it.
        using Held = VulkanBoundCommands;
        Held::Draws& held = bound_.draws();
        const auto record = [this](bool changes, const auto& command) {
            if (changes)
                command();
            else
                ++boundAlready_;
        };
        const std::array<float, 6>& v = state.everyViewport[0];
        const VkViewport viewport{v[0], v[1] + v[3], v[2], -v[3], v[4], v[5]};
        record(Held::changes(held.viewport, {viewport.x, viewport.y, viewport.width, viewport.height, viewport.minDepth,
                                             viewport.maxDepth}),
               [&] { vkCmdSetViewport(commands, 0, 1, &viewport); });
        VkRect2D scissor{{0, 0}, {width, height}};
        if (!state.everyScissor.empty()) {
            const std::array<int32_t, 4>& r = state.everyScissor[0];
            const int32_t left = std::clamp<int32_t>(r[0], 0, int32_t(width));
            const int32_t top = std::clamp<int32_t>(r[1], 0, int32_t(height));
            scissor = {{left, top},
                       {uint32_t(std::clamp<int32_t>(r[2], left, int32_t(width)) - left),
                        uint32_t(std::clamp<int32_t>(r[3], top, int32_t(height)) - top)}};
        }
        record(Held::changes(held.scissor,
                             {scissor.offset.x, scissor.offset.y, scissor.extent.width, scissor.extent.height}),
               [&] { vkCmdSetScissor(commands, 0, 1, &scissor); });
        record(Held::changes(held.blend,
                             {state.blendFactor[0], state.blendFactor[1], state.blendFactor[2], state.blendFactor[3]}),
               [&] { vkCmdSetBlendConstants(commands, state.blendFactor); });
        record(Held::changes(held.stencil, uint32_t(state.stencilReference)),
               [&] { vkCmdSetStencilReference(commands, VK_STENCIL_FACE_FRONT_AND_BACK, state.stencilReference); });
        // Slots past those the record keeps are bound at every draw.
        for (uint32_t slot = 0; slot < buffers.size(); ++slot)
            if (buffers[slot])
                record(slot >= kVertexSlots ||
                           Held::changes(held.vertex[slot],
                                         {Held::word(buffers[slot]), offsets[slot], sizes[slot], strides[slot]}),
                       [&] {
                           vkCmdBindVertexBuffers2(commands, slot, 1, &buffers[slot], &offsets[slot], &sizes[slot],
                                                   &strides[slot]);
                       });
        const VkIndexType indexType = state.indexBuffer.stride == DXGI_FORMAT_R16_UINT ? VK_INDEX_TYPE_UINT16
                                                                                       : VK_INDEX_TYPE_UINT32;
        if (indexed)
            record(Held::changes(held.index, {Held::word(indexBuffer), indexOffset, uint64_t(indexType)}),
                   [&] { vkCmdBindIndexBuffer(commands, indexBuffer, indexOffset, indexType); });
        switch (args.kind) {
        case WorkKind::DrawIndexedInstanced:
            vkCmdDrawIndexed(commands, args.vertexCount, args.instanceCount, args.startVertex, args.baseVertex,
                             args.startInstance);
            break;
        case WorkKind::DrawInstancedIndirect:
            if (counts)
                vkCmdDrawIndirectCount(commands, arguments->buffer.buffer, args.argumentOffset, counts->buffer.buffer,
                                       state.countOffset, state.maxCommands, stride);
            else if (onDevice)
                vkCmdDrawIndirect(commands, arguments->buffer.buffer, args.argumentOffset, state.maxCommands, stride);
            else
                vkCmdDrawIndirect(commands, arguments->buffer.buffer, indirect[i].dispatchAt, 1, 0);
            break;
        case WorkKind::DrawIndexedInstancedIndirect:
            if (counts)
                vkCmdDrawIndexedIndirectCount(commands, arguments->buffer.buffer, args.argumentOffset,
                                              counts->buffer.buffer, state.countOffset, state.maxCommands, stride);
            else if (onDevice)
                vkCmdDrawIndexedIndirect(commands, arguments->buffer.buffer, args.argumentOffset, state.maxCommands,
                                         stride);
            else
                vkCmdDrawIndexedIndirect(commands, arguments->buffer.buffer, indirect[i].dispatchAt, 1, 0);
            break;
        default: vkCmdDraw(commands, args.vertexCount, args.instanceCount, args.startVertex, args.startInstance); break;
        }
    }
    return true;
}

} // namespace qv::plat::gfx
