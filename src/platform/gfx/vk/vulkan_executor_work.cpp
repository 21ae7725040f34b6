// The executor's draws and dispatches: what the bound programs read and write is uploaded
// and waited for, the pipeline made or found, the registers bound and the work recorded.
#include "platform/gfx/vk/vulkan_executor.h"

#include "platform/gfx/vk/vulkan_bound_commands.h"
#include "platform/gfx/vk/vulkan_formats.h"
#include "platform/gfx/vk/vulkan_pipelines.h"
#include "platform/gfx/vk/vulkan_submissions.h"

#include <algorithm>

namespace qv::plat::gfx {

namespace {

constexpr ShaderStage kDrawStages[] = {ShaderStage::Vertex, ShaderStage::Pixel, ShaderStage::Geometry,
                                       ShaderStage::Hull, ShaderStage::Domain};

const std::array<Ref<D3d11UnorderedAccessView>, kUnorderedSlots>& unorderedOf(const D3d11BoundState& state,
                                                                              bool compute)
{
    return compute ? state.computeUnordered : state.pixelUnordered;
}

// What a set written by the writes holds: each descriptor's place, type and objects.
std::vector<uint64_t> descriptorContents(const std::vector<VkWriteDescriptorSet>& writes)
{
    std::vector<uint64_t> contents;
    contents.reserve(writes.size() * 4);
    const auto handle = [](auto object) { return uint64_t(reinterpret_cast<uintptr_t>(object)); };
    for (const VkWriteDescriptorSet& w : writes) {
        contents.push_back(uint64_t(w.dstBinding) << 32 | w.dstArrayElement);
        contents.push_back(uint64_t(w.descriptorType));
        if (w.pBufferInfo) {
            contents.push_back(handle(w.pBufferInfo->buffer));
            contents.push_back(w.pBufferInfo->offset);
            contents.push_back(w.pBufferInfo->range);
        } else if (w.pImageInfo) {
            contents.push_back(handle(w.pImageInfo->sampler));
            contents.push_back(handle(w.pImageInfo->imageView));
        } else if (w.pTexelBufferView) {
            contents.push_back(handle(*w.pTexelBufferView));
        }
    }
    return contents;
}

// The part of the bound targets a rendering draws into: the least of their sizes and layers.
struct RenderArea {
    uint32_t width = UINT32_MAX;
    uint32_t height = UINT32_MAX;
    uint32_t layers = UINT32_MAX;
};

RenderArea renderArea(const D3d11BoundState& state)
{
    RenderArea area;
    const auto fit = [&](const D3d11View& view) {
        const SubresourceLayout l = view.resource().memory().layout(view.range().firstMip);
        area.width = std::min(area.width, l.width);
        area.height = std::min(area.height, l.height);
        const bool volume = view.resource().kind() == D3d11ResourceKind::Texture3D;
        area.layers = std::min(area.layers,
                               volume ? std::min(view.range().depthCount, l.depth) : view.range().sliceCount);
    };
    for (const auto& target : state.renderTargets)
        if (target)
            fit(*target);
    if (state.depthStencil)
        fit(*state.depthStencil);
    return area;
}

// Whether a rendering over the area clears all of the view's image as it begins: the view
// is all of it, in its own format, and the rendering writes it.
bool clearsWhole(const D3d11View& view, VkFormat imageFormat, VkFormat viewAs, const RenderArea& area)
{
    const ResourceShape& shape = view.resource().memory().shape();
    const D3d11ViewRange& range = view.range();
    const bool readOnly = view.kind() == D3d11ViewKind::DepthStencil &&
                          (view.desc().readOnlyDepth || view.desc().readOnlyStencil);
    return !readOnly && viewAs == imageFormat && range.firstMip == 0 && range.firstSlice == 0 &&
           area.width == shape.width && area.height == shape.height && area.layers >= shape.arraySize;
}

} // namespace

void VulkanExecutor::work(const WorkArgs& args, const D3d11BoundState& state)
{
    std::lock_guard hold(lock_);
    std::string reason;
    if (args.dispatch() ? dispatch(args, state, reason) : draw(args, state, reason))
        ++executed_;
    else
        fail(reason);
}

bool VulkanExecutor::gather(const D3d11BoundState& state, bool compute, std::vector<Use>& uses, StorageFormats& storage,
                            std::string& reason)
{
    const auto add = [&](D3d11Resource& resource, bool writes) {
        Tracked* t = track(resource);
        if (!t || !prepare(*t)) {
            reason = "the work's " + resource.describe() + " could not be made ready";
            return false;
        }
        recordPendingClear(*t);
        uses.push_back({t, writes});
        return true;
    };
    const auto& unordered = unorderedOf(state, compute);
    for (ShaderStage stage : compute ? std::vector<ShaderStage>{ShaderStage::Compute}
                                     : std::vector<ShaderStage>(std::begin(kDrawStages), std::end(kDrawStages))) {
        const D3d11StageState& bound = state.stage(stage);
        if (!bound.shader)
            continue;
        for (const ShaderBinding& b : bound.shader->program().bindings)
            for (uint32_t slot = b.slot; slot < b.slot + std::max(b.count, 1u); ++slot) {
                switch (b.kind) {
                case BindingKind::ConstantBlock:
                    if (slot < kConstantSlots && bound.constants[slot] && !add(*bound.constants[slot], false))
                        return false;
                    break;
                case BindingKind::Resource:
                    if (slot < kResourceSlots && bound.resources[slot] &&
                        !add(bound.resources[slot]->resource(), false))
                        return false;
                    break;
                case BindingKind::ReadWrite:
                    if (slot < kUnorderedSlots && unordered[slot]) {
                        if (!add(unordered[slot]->resource(), true))
                            return false;
                        if (uses.back().tracked->image.image)
                            storage.formats[slot] = storageFormat(
                                b, viewFormat(unordered[slot]->desc().format, uses.back().tracked->format));
                    }
                    break;
                default: break;
                }
            }
    }
    if (state.arguments && !add(*state.arguments, false))
        return false;
    if (compute)
        return true;
    if (state.inputLayout)
        for (const D3d11InputElement& e : state.inputLayout->elements())
            if (const auto& buffer = state.vertexBuffers[e.slot].buffer; buffer && !add(*buffer, false))
                return false;
    if (state.indexBuffer && !add(*state.indexBuffer, false))
        return false;
    for (const auto& target : state.renderTargets)
        if (target && !track(target->resource()))
            return false;
    return true;
}

void VulkanExecutor::settle(const std::vector<Use>& uses)
{
    const bool wait = std::any_of(uses.begin(), uses.end(), [&](const Use& u) {
        return u.tracked->writeEpoch == epoch_ || (u.writes && u.tracked->readEpoch == epoch_);
    });
    if (wait)
        barrier();
    for (const Use& u : uses) {
        (u.writes ? u.tracked->writeEpoch : u.tracked->readEpoch) = epoch_;
        if (u.tracked->buffer)
            u.tracked->current.lastUse = submissions_->serial();
        if (u.writes)
            u.tracked->resource->setGpuNewer(true);
    }
    submissions_->markUsed();
}

void VulkanExecutor::beginRendering(const D3d11BoundState& state, const std::vector<uint64_t>& views)
{
    std::array<VkRenderingAttachmentInfo, kTargetSlots> colour{};
    uint32_t colourCount = 0;
    const RenderArea area = renderArea(state);
    // The targets' pending clears are the rendering's loads (draw() recorded those it cannot be).
    const auto load = [](Tracked& t, VkImageAspectFlags aspect, VkRenderingAttachmentInfo& a) {
        a.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        if (t.pendingClear && (t.pendingClear->aspects & aspect)) {
            a.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
            a.clearValue = t.pendingClear->value;
        }
    };
    for (uint32_t i = 0; i < kTargetSlots; ++i) {
        colour[i] = vulkanInfo<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
        if (const auto& target = state.renderTargets[i]) {
            Tracked& t = *tracked_.at(&target->resource());
            colour[i].imageView = imageView(t, *target, true);
            colour[i].imageLayout = VK_IMAGE_LAYOUT_GENERAL;
            load(t, VK_IMAGE_ASPECT_COLOR_BIT, colour[i]);
            t.pendingClear.reset();
            colour[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
            colourCount = i + 1;
        }
    }
    auto depth = vulkanInfo<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
    auto stencil = depth;
    auto info = vulkanInfo<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
    if (const auto& target = state.depthStencil) {
        Tracked& t = *tracked_.at(&target->resource());
        depth.imageView = imageView(t, *target, true);
        depth.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
        depth.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        stencil = depth;
        load(t, VK_IMAGE_ASPECT_DEPTH_BIT, depth);
        load(t, VK_IMAGE_ASPECT_STENCIL_BIT, stencil);
        t.pendingClear.reset();
        info.pDepthAttachment = &depth;
        if (t.aspects & VK_IMAGE_ASPECT_STENCIL_BIT)
            info.pStencilAttachment = &stencil;
    }
    info.renderArea = {{0, 0},
                       {area.width == UINT32_MAX ? 1 : area.width, area.height == UINT32_MAX ? 1 : area.height}};
    info.layerCount = area.layers == UINT32_MAX ? 1 : std::max(area.layers, 1u);
    info.colorAttachmentCount = colourCount;
    info.pColorAttachments = colour.data();
    vkCmdBeginRendering(submissions_->commands(), &info);
    rendering_ = true;
    renderingViews_ = views;
}

bool VulkanExecutor::bind(const D3d11BoundState& state, const VulkanPipeline& pipeline, bool compute,
                          std::string& reason)
{
    const VkPipelineBindPoint point = compute ? VK_PIPELINE_BIND_POINT_COMPUTE : VK_PIPELINE_BIND_POINT_GRAPHICS;
    VkCommandBuffer commands = submissions_->commands();
    bound_.follow(submissions_->serial());
    VulkanBoundCommands::Point& held = bound_.point(compute);
    if (VulkanBoundCommands::bindsPipeline(held, pipeline.pipeline, pipeline.sets))
        vkCmdBindPipeline(commands, point, pipeline.pipeline);
    const auto& unordered = unorderedOf(state, compute);
    for (ShaderStage stage : compute ? std::vector<ShaderStage>{ShaderStage::Compute}
                                     : std::vector<ShaderStage>(std::begin(kDrawStages), std::end(kDrawStages))) {
        const D3d11StageState& bound = state.stage(stage);
        if (!bound.shader)
            continue;
        const uint32_t set = stageSet(stage);
        // Every write's information lives until the update, in lists that do not move.
        std::vector<VkWriteDescriptorSet> writes;
        std::vector<VkDescriptorBufferInfo> buffers;
        std::vector<VkDescriptorImageInfo> images;
        std::vector<VkBufferView> texels;
        size_t count = 0;
        for (const ShaderBinding& b : bound.shader->program().bindings)
            count += std::max(b.count, 1u) * std::max<size_t>(b.sites.size(), 1);
        buffers.reserve(count);
        images.reserve(count);
        texels.reserve(count);
        for (const ShaderBinding& b : bound.shader->program().bindings)
            for (const SpirvBindingSite& site : b.sites)
                for (uint32_t i = 0; i < std::max(b.count, 1u); ++i) {
                    const uint32_t slot = b.slot + i;
                    auto write = vulkanInfo<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
                    write.dstBinding = site.counter ? counterBinding(b.slot) : registerBinding(b.kind, b.slot);
                    write.dstArrayElement = i;
                    write.descriptorCount = 1;
                    write.descriptorType = site.counter ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER : descriptorType(b);
                    if (std::any_of(writes.begin(), writes.end(), [&](const VkWriteDescriptorSet& w) {
                            return w.dstBinding == write.dstBinding && w.dstArrayElement == i;
                        }))
                        continue;
                    const D3d11View* view = nullptr;
                    if (b.kind == BindingKind::Resource && slot < kResourceSlots)
                        view = bound.resources[slot].get();
                    else if (b.kind == BindingKind::ReadWrite && slot < kUnorderedSlots)
                        view = unordered[slot].get();
                    if (b.kind == BindingKind::ConstantBlock) {
                        if (slot >= kConstantSlots || !bound.constants[slot])
                            continue;
                        Tracked& t = *tracked_.at(bound.constants[slot].get());
                        buffers.push_back({t.current.buffer.buffer, 0,
                                           std::min<uint64_t>(t.current.buffer.size, kConstantBlockBytes)});
                        write.pBufferInfo = &buffers.back();
                    } else if (b.kind == BindingKind::Sampler) {
                        if (slot >= kSamplerSlots || !bound.samplers[slot])
                            continue;
                        VkSampler sampler = VK_NULL_HANDLE;
                        if (!pipelines_->sampler(bound.samplers[slot]->desc(), sampler, reason))
                            return false;
                        images.push_back({sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED});
                        write.pImageInfo = &images.back();
                    } else if (!view) {
                        continue;
                    } else if (site.counter) {
                        Tracked& t = *tracked_.at(&view->resource());
                        if (!t.counter.buffer && !makeVulkanBuffer(*device_, 16, t.counter, reason))
                            return false;
                        buffers.push_back({t.counter.buffer, 0, 4});
                        write.pBufferInfo = &buffers.back();
                    } else if (write.descriptorType == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER) {
                        Tracked& t = *tracked_.at(&view->resource());
                        const uint64_t element = view->elementBytes();
                        buffers.push_back({t.current.buffer.buffer, view->desc().firstElement * element,
                                           view->desc().elementCount * element});
                        write.pBufferInfo = &buffers.back();
                    } else if (write.descriptorType == VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER ||
                               write.descriptorType == VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER) {
                        texels.push_back(bufferView(*tracked_.at(&view->resource()), *view));
                        if (!texels.back()) {
                            reason = "a buffer view of " + view->resource().describe() + " was refused";
                            return false;
                        }
                        write.pTexelBufferView = &texels.back();
                    } else {
                        Tracked& t = *tracked_.at(&view->resource());
                        if (t.buffer) {
                            reason = "\"" + b.name + "\" reads a texture, but a buffer is bound there";
                            return false;
                        }
                        const VkImageView image = imageView(t, *view, false);
                        if (!image) {
                            reason = "a view of " + view->resource().describe() + " was refused";
                            return false;
                        }
                        images.push_back({VK_NULL_HANDLE, image, VK_IMAGE_LAYOUT_GENERAL});
                        write.pImageInfo = &images.back();
                    }
                    writes.push_back(write);
                }
        // A set holding what the bound one holds is not made again.
        std::vector<uint64_t> contents = descriptorContents(writes);
        if (!VulkanBoundCommands::bindsSet(held, set, contents))
            continue;
        VkDescriptorSet descriptors = VK_NULL_HANDLE;
        if (!submissions_->descriptorSet(pipeline.sets[set], descriptors, reason)) {
            held.sets[set].reset();
            return false;
        }
        for (VkWriteDescriptorSet& write : writes)
            write.dstSet = descriptors;
        vkUpdateDescriptorSets(device_->device(), uint32_t(writes.size()), writes.data(), 0, nullptr);
        vkCmdBindDescriptorSets(commands, point, pipeline.layout, set, 1, &descriptors, 0, nullptr);
    }
    return true;
}

void VulkanExecutor::recordDrawStates(const D3d11BoundState& state)
{
    using Bound = VulkanBoundCommands;
    bound_.follow(submissions_->serial());
    Bound::Draws& held = bound_.draws();
    VkCommandBuffer commands = submissions_->commands();
    const D3d11Viewport& v = state.viewports[0];
    // Upside down: Direct3D's y runs up the picture, Vulkan's down.
    const VkViewport viewport{v.x, v.y + v.height, v.width, -v.height, v.minDepth, v.maxDepth};
    if (Bound::changes(held.viewport,
                       {viewport.x, viewport.y, viewport.width, viewport.height, viewport.minDepth, viewport.maxDepth}))
        vkCmdSetViewport(commands, 0, 1, &viewport);
    VkRect2D scissor{{0, 0}, {16384, 16384}};
    if (state.rasterizer && state.rasterizer->desc().scissor) {
        const D3d11Rect r = state.scissors.empty() ? D3d11Rect{} : state.scissors[0];
        const int32_t left = std::max(r.left, 0);
        const int32_t top = std::max(r.top, 0);
        scissor = {{left, top}, {uint32_t(std::max(r.right - left, 0)), uint32_t(std::max(r.bottom - top, 0))}};
    }
    if (Bound::changes(held.scissor, {scissor.offset.x, scissor.offset.y, scissor.extent.width, scissor.extent.height}))
        vkCmdSetScissor(commands, 0, 1, &scissor);
    if (Bound::changes(held.blend, state.blendFactor))
        vkCmdSetBlendConstants(commands, state.blendFactor.data());
    if (Bound::changes(held.stencil, state.stencilReference))
        vkCmdSetStencilReference(commands, VK_STENCIL_FACE_FRONT_AND_BACK, state.stencilReference);
    if (state.inputLayout)
        for (const D3d11InputElement& e : state.inputLayout->elements()) {
            const D3d11VertexBinding& binding = state.vertexBuffers[e.slot];
            const VkBuffer buffer = tracked_.at(binding.buffer.get())->current.buffer.buffer;
            const VkDeviceSize offset = binding.offset;
            const VkDeviceSize stride = binding.stride;
            if (Bound::changes(held.vertex[e.slot], {uint64_t(reinterpret_cast<uintptr_t>(buffer)), offset, 0, stride}))
                vkCmdBindVertexBuffers2(commands, e.slot, 1, &buffer, &offset, nullptr, &stride);
        }
    if (state.indexBuffer) {
        const VkBuffer buffer = tracked_.at(state.indexBuffer.get())->current.buffer.buffer;
        const VkIndexType type = state.indexFormat == DXGI_FORMAT_R16_UINT ? VK_INDEX_TYPE_UINT16
                                                                           : VK_INDEX_TYPE_UINT32;
        if (Bound::changes(held.index,
                           {uint64_t(reinterpret_cast<uintptr_t>(buffer)), state.indexOffset, uint64_t(type)}))
            vkCmdBindIndexBuffer(commands, buffer, state.indexOffset, type);
    }
}

bool VulkanExecutor::draw(const WorkArgs& args, const D3d11BoundState& state, std::string& reason)
{
    std::vector<Use> uses;
    StorageFormats storage;
    if (!gather(state, false, uses, storage, reason))
        return false;
    if (state.depthStencil && !track(state.depthStencil->resource()))
        return false;
    if (state.viewports.empty())
        return true; // Direct3D draws nothing without a viewport.

    VulkanTargets targets;
    std::vector<uint64_t> views;
    std::vector<Use> attachments;
    for (uint32_t i = 0; i < kTargetSlots; ++i) {
        views.push_back(state.renderTargets[i] ? state.renderTargets[i]->id() : 0);
        if (const auto& target = state.renderTargets[i]) {
            Tracked& t = *tracked_.at(&target->resource());
            if (!prepare(t))
                return false;
            targets.colour[i] = viewFormat(target->desc().format, t.format);
            targets.samples = VkSampleCountFlagBits(target->resource().memory().shape().sampleCount);
            attachments.push_back({&t, true});
        }
    }
    views.push_back(state.depthStencil ? state.depthStencil->id() : 0);
    if (const auto& target = state.depthStencil) {
        Tracked& t = *tracked_.at(&target->resource());
        if (!prepare(t))
            return false;
        targets.depth = t.format;
        targets.samples = VkSampleCountFlagBits(target->resource().memory().shape().sampleCount);
        attachments.push_back({&t, !(target->desc().readOnlyDepth && target->desc().readOnlyStencil)});
    }
    const VulkanPipeline* pipeline = nullptr;
    if (!pipelines_->graphics(state, targets, storage, pipeline, reason))
        return false;
    // A target's pending clear that the rendering does not make as it begins runs first.
    const RenderArea area = renderArea(state);
    for (uint32_t i = 0; i <= kTargetSlots; ++i) {
        const D3d11View* view = i < kTargetSlots ? static_cast<const D3d11View*>(state.renderTargets[i].get())
                                                 : state.depthStencil.get();
        if (!view)
            continue;
        Tracked& t = *tracked_.at(&view->resource());
        const VkFormat as = i < kTargetSlots ? targets.colour[i] : t.format;
        if (t.pendingClear && !clearsWhole(*view, t.format, as, area))
            recordPendingClear(t);
    }

    // Draws into the targets of the rendering begun go on in it: their writes keep their
    // order without a barrier.
    const bool going = rendering_ && renderingViews_ == views;
    if (!going)
        uses.insert(uses.end(), attachments.begin(), attachments.end());
    settle(uses);
    if (going)
        for (const Use& u : attachments) {
            (u.writes ? u.tracked->writeEpoch : u.tracked->readEpoch) = epoch_;
            if (u.writes)
                u.tracked->resource->setGpuNewer(true);
        }
    if (!rendering_ || renderingViews_ != views) {
        endRendering();
        beginRendering(state, views);
    }
    if (!bind(state, *pipeline, false, reason))
        return false;

    recordDrawStates(state);
    VkCommandBuffer commands = submissions_->commands();
    const VkBuffer arguments = state.arguments ? tracked_.at(state.arguments.get())->current.buffer.buffer
                                               : VK_NULL_HANDLE;
    switch (args.kind) {
    case WorkKind::Draw:
    case WorkKind::DrawInstanced:
        vkCmdDraw(commands, args.vertexCount, args.instanceCount, args.startVertex, args.startInstance);
        break;
    case WorkKind::DrawIndexed:
    case WorkKind::DrawIndexedInstanced:
        vkCmdDrawIndexed(commands, args.vertexCount, args.instanceCount, args.startVertex, args.baseVertex,
                         args.startInstance);
        break;
    case WorkKind::DrawInstancedIndirect: vkCmdDrawIndirect(commands, arguments, args.argumentOffset, 1, 0); break;
    default: vkCmdDrawIndexedIndirect(commands, arguments, args.argumentOffset, 1, 0); break;
    }
    return true;
}

bool VulkanExecutor::dispatch(const WorkArgs& args, const D3d11BoundState& state, std::string& reason)
{
    std::vector<Use> uses;
    StorageFormats storage;
    if (!gather(state, true, uses, storage, reason))
        return false;
    const VulkanPipeline* pipeline = nullptr;
    if (!pipelines_->compute(*state.stage(ShaderStage::Compute).shader, storage, pipeline, reason))
        return false;
    endRendering();
    settle(uses);
    if (!bind(state, *pipeline, true, reason))
        return false;
    VkCommandBuffer commands = submissions_->commands();
    if (args.kind == WorkKind::DispatchIndirect)
        vkCmdDispatchIndirect(commands, tracked_.at(state.arguments.get())->current.buffer.buffer, args.argumentOffset);
    else
        vkCmdDispatch(commands, args.groups[0], args.groups[1], args.groups[2]);
    return true;
}

} // namespace qv::plat::gfx
