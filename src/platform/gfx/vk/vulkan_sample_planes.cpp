#include "platform/gfx/vk/vulkan_sample_planes.h"

#include "platform/gfx/glslang_compiler.h"
#include "platform/gfx/resource.h"
#include "platform/gfx/vk/spirv_rewrite.h"
#include "platform/gfx/vk/vulkan_formats.h"
#include "platform/gfx/vk/vulkan_memory.h"
#include "platform/gfx/vk/vulkan_submissions.h"

#include <algorithm>
#include <cstring>

namespace qv::plat::gfx {

namespace {

// KIND names what a texel holds (VulkanSamplePlanes::Kind's numbers), BLOCK its bytes in
// the host's memory. A texel's words are its bytes as the host lays them; a texel smaller
// than a word shares its word with its neighbours in the row.
constexpr const char* kSource = R"(
cbuffer Planes : register(b0)
{
    uint width;
    uint height;
    uint rowBytes;
    uint sampleBytes;
    uint words;
    uint rowWords;
    uint stencilBit;
    uint first; // the slice's first byte
};
static const uint kMask = BLOCK >= 4 ? 0xFFFFFFFFu : (1u << (8 * BLOCK)) - 1u;

#ifdef WRITES
ByteAddressBuffer planes : register(t0);

uint texelWord(uint x, uint y, uint s, uint j)
{
    uint at = first + s * sampleBytes + y * rowBytes + x * BLOCK;
    if (BLOCK >= 4)
        return j * 4 < BLOCK ? planes.Load(at + j * 4) : 0u;
    return (planes.Load(at & ~3u) >> (8 * (at & 3u))) & kMask;
}

float4 vsAll(uint id : SV_VertexID) : SV_Position
{
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv * 2.0 - 1.0, 0.0, 1.0);
}

#if KIND == 0
uint4 psWrite(float4 pos : SV_Position, uint s : SV_SampleIndex) : SV_Target
{
    uint x = uint(pos.x), y = uint(pos.y);
    return uint4(texelWord(x, y, s, 0), texelWord(x, y, s, 1), texelWord(x, y, s, 2), texelWord(x, y, s, 3));
}
#else
// A pass of a stencil bit keeps only the samples whose stencil has the bit.
float psWrite(float4 pos : SV_Position, uint s : SV_SampleIndex) : SV_Depth
{
    uint x = uint(pos.x), y = uint(pos.y);
    uint w = texelWord(x, y, s, 0);
#if KIND >= 3
    uint stencil = KIND == 3 ? texelWord(x, y, s, 1) & 0xFFu : w >> 24;
    if (stencilBit < 8 && ((stencil >> stencilBit) & 1u) == 0)
        discard;
#endif
#if KIND == 1 || KIND == 3
    return asfloat(w);
#elif KIND == 2
    return float(w) / 65535.0;
#else
    return float(w & 0xFFFFFFu) / 16777215.0;
#endif
}
#endif

#else
RWByteAddressBuffer planes : register(u0);
#if KIND == 0
Texture2DMS<uint4> image : register(t0);
#else
Texture2DMS<float> depth : register(t0);
#endif
#if KIND >= 3
Texture2DMS<uint> stencil : register(t1);
#endif

uint texelWord(uint x, uint y, uint s, uint j)
{
    int2 p = int2(x, y);
#if KIND == 0
    uint4 v = image.Load(p, s);
    return j == 0 ? v.x : j == 1 ? v.y : j == 2 ? v.z : v.w;
#elif KIND == 1
    return asuint(depth.Load(p, s));
#elif KIND == 2
    return uint(depth.Load(p, s) * 65535.0 + 0.5);
#elif KIND == 3
    return j == 0 ? asuint(depth.Load(p, s)) : stencil.Load(p, s) & 0xFFu;
#else
    return uint(depth.Load(p, s) * 16777215.0 + 0.5) | (stencil.Load(p, s) << 24);
#endif
}

[numthreads(64, 1, 1)]
void csRead(uint3 id : SV_DispatchThreadID)
{
    uint w = id.y * rowWords + id.x;
    if (w >= words)
        return;
    uint at = w * 4;
    uint s = at / sampleBytes;
    uint r = at - s * sampleBytes;
    uint y = r / rowBytes;
    uint xb = r - y * rowBytes;
    uint word = 0;
    if (BLOCK >= 4) {
        uint x = xb / BLOCK;
        if (x < width && y < height)
            word = texelWord(x, y, s, (xb % BLOCK) / 4);
    } else {
        for (uint k = 0; k < 4 / BLOCK; ++k) {
            uint x = xb / BLOCK + k;
            if (x < width && y < height)
                word |= (texelWord(x, y, s, 0) & kMask) << (8 * BLOCK * k);
        }
    }
    planes.Store(first + at, word);
}
#endif
)";

// The constants the programs take, as their block lays them out.
struct PlanesConstants {
    uint32_t width, height, rowBytes, sampleBytes, words, rowWords, stencilBit, first;
};

// The stencil bit of the pass that writes depth alone.
constexpr uint32_t kDepthPass = 8;

constexpr uint32_t kGroupsAcross = 65535;

// The unsigned format a colour texel of `block` bytes is written through.
VkFormat wordFormat(uint32_t block)
{
    switch (block) {
    case 1: return VK_FORMAT_R8_UINT;
    case 2: return VK_FORMAT_R16_UINT;
    case 4: return VK_FORMAT_R32_UINT;
    case 8: return VK_FORMAT_R32G32_UINT;
    case 16: return VK_FORMAT_R32G32B32A32_UINT;
    default: return VK_FORMAT_UNDEFINED;
    }
}

} // namespace

VulkanSamplePlanes::~VulkanSamplePlanes()
{
    VkDevice device = device_.device();
    for (auto& [key, p] : programs_) {
        vkDestroyPipeline(device, p.pipeline, nullptr);
        vkDestroyPipelineLayout(device, p.layout, nullptr);
        vkDestroyDescriptorSetLayout(device, p.set, nullptr);
    }
}

bool VulkanSamplePlanes::shapeOf(const Resource& memory, VkFormat format, Shape& out, std::string& reason)
{
    out = {memory.layout(0), memory.format().blockBytes, memory.shape().sampleCount, Kind::Colour};
    switch (format) {
    case VK_FORMAT_D32_SFLOAT: out.kind = Kind::Depth32; return true;
    case VK_FORMAT_D16_UNORM: out.kind = Kind::Depth16; return true;
    case VK_FORMAT_D32_SFLOAT_S8_UINT: out.kind = Kind::Depth32Stencil; return true;
    case VK_FORMAT_D24_UNORM_S8_UINT: out.kind = Kind::Depth24Stencil; return true;
    default: break;
    }
    if (isDepthFormat(format) || wordFormat(out.block) == VK_FORMAT_UNDEFINED) {
        reason = "the samples of a texture of " + std::to_string(out.block) +
                 "-byte texels in this format are not moved";
        return false;
    }
    return true;
}

bool VulkanSamplePlanes::view(VkImage image, VkFormat format, VkImageAspectFlags aspects, uint32_t slice,
                              VkImageView& out, std::string& reason)
{
    auto info = vulkanInfo<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    info.image = image;
    info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    info.format = format;
    info.subresourceRange = {aspects, 0, 1, slice, 1};
    if (const VkResult result = vkCreateImageView(device_.device(), &info, nullptr, &out); result != VK_SUCCESS) {
        reason = "a view of a multisampled image was refused (" + vulkanResultText(result) + ")";
        return false;
    }
    VkDevice device = device_.device();
    submissions_.keep([device, made = out] { vkDestroyImageView(device, made, nullptr); });
    return true;
}

bool VulkanSamplePlanes::program(bool writes, Kind kind, uint32_t block, VkFormat attachment, uint32_t samples,
                                 const Program*& out, std::string& reason)
{
    const auto key = std::tuple{writes, kind, block, attachment, samples};
    if (const auto found = programs_.find(key); found != programs_.end()) {
        out = &found->second;
        return true;
    }
    Program made;
    if (!makeProgram(writes, kind, block, attachment, samples, made, reason)) {
        VkDevice device = device_.device();
        vkDestroyPipelineLayout(device, made.layout, nullptr);
        vkDestroyDescriptorSetLayout(device, made.set, nullptr);
        return false;
    }
    out = &(programs_[key] = made);
    return true;
}

bool VulkanSamplePlanes::makeProgram(bool writes, Kind kind, uint32_t block, VkFormat attachment, uint32_t samples,
                                     Program& out, std::string& reason)
{
    const GlslangCompiler compiler;
    const std::vector<ShaderDefine> defines = {{"KIND", std::to_string(uint32_t(kind))},
                                               {"BLOCK", std::to_string(block)},
                                               {writes ? "WRITES" : "READS", "1"}};
    const auto compile = [&](const char* entry, const char* profile, std::vector<uint32_t>& words) {
        CompiledShader compiled;
        if (!compiler.compile({kSource, entry, profile, defines, 0}, compiled, reason))
            return false;
        const ShaderProgram& p = compiled.program;
        // The buffer is binding 0, the image (or its depth) 1, its stencil 2.
        std::vector<uint32_t> numbers;
        uint32_t constants = 0;
        for (const ShaderBinding& b : p.bindings) {
            numbers.push_back(b.name == "planes" ? 0 : b.name == "stencil" ? 2 : 1);
            if (b.kind == BindingKind::ConstantBlock)
                constants = b.sites.empty() ? 0 : b.sites[0].variable;
        }
        return placeBindings(p, 0, numbers, words, reason) &&
               (!constants || makePushConstantBlock(words, constants, reason));
    };
    std::vector<uint32_t> first, second;
    if (!(writes ? compile("vsAll", "vs_5_0", first) && compile("psWrite", "ps_5_0", second)
                 : compile("csRead", "cs_5_0", first))) {
        reason = "the executor's sample-plane program did not compile: " + reason;
        return false;
    }

    VkDevice device = device_.device();
    const VkShaderStageFlags stage = writes ? VK_SHADER_STAGE_FRAGMENT_BIT : VK_SHADER_STAGE_COMPUTE_BIT;
    std::vector<VkDescriptorSetLayoutBinding> bindings = {{0, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, stage, nullptr}};
    if (!writes) {
        bindings.push_back({1, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1, stage, nullptr});
        if (kind == Kind::Depth32Stencil || kind == Kind::Depth24Stencil)
            bindings.push_back({2, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1, stage, nullptr});
    }
    auto setInfo = vulkanInfo<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
    setInfo.bindingCount = uint32_t(bindings.size());
    setInfo.pBindings = bindings.data();
    VkResult result = vkCreateDescriptorSetLayout(device, &setInfo, nullptr, &out.set);
    const VkPushConstantRange range{stage, 0, sizeof(PlanesConstants)};
    if (result == VK_SUCCESS) {
        auto layoutInfo = vulkanInfo<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
        layoutInfo.setLayoutCount = 1;
        layoutInfo.pSetLayouts = &out.set;
        layoutInfo.pushConstantRangeCount = 1;
        layoutInfo.pPushConstantRanges = &range;
        result = vkCreatePipelineLayout(device, &layoutInfo, nullptr, &out.layout);
    }
    std::vector<VkShaderModule> modules;
    for (const std::vector<uint32_t>* words : {&first, &second}) {
        if (words->empty() || result != VK_SUCCESS)
            continue;
        auto moduleInfo = vulkanInfo<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
        moduleInfo.codeSize = words->size() * 4;
        moduleInfo.pCode = words->data();
        result = vkCreateShaderModule(device, &moduleInfo, nullptr, &modules.emplace_back());
    }
    const auto stageInfo = [&](size_t n, VkShaderStageFlagBits bit, const char* entry) {
        auto s = vulkanInfo<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
        s.stage = bit;
        s.module = modules[n];
        s.pName = entry;
        return s;
    };
    if (result == VK_SUCCESS && !writes) {
        auto info = vulkanInfo<VkComputePipelineCreateInfo>(VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO);
        info.stage = stageInfo(0, VK_SHADER_STAGE_COMPUTE_BIT, "csRead");
        info.layout = out.layout;
        result = vkCreateComputePipelines(device, device_.pipelineCache(), 1, &info, nullptr, &out.pipeline);
    } else if (result == VK_SUCCESS) {
        const VkPipelineShaderStageCreateInfo stages[] = {stageInfo(0, VK_SHADER_STAGE_VERTEX_BIT, "vsAll"),
                                                          stageInfo(1, VK_SHADER_STAGE_FRAGMENT_BIT, "psWrite")};
        const bool depth = kind != Kind::Colour;
        auto rendering = vulkanInfo<VkPipelineRenderingCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO);
        rendering.colorAttachmentCount = depth ? 0 : 1;
        rendering.pColorAttachmentFormats = &attachment;
        rendering.depthAttachmentFormat = depth ? attachment : VK_FORMAT_UNDEFINED;
        rendering.stencilAttachmentFormat = (formatAspects(attachment) & VK_IMAGE_ASPECT_STENCIL_BIT)
                                                ? attachment
                                                : VK_FORMAT_UNDEFINED;
        auto input = vulkanInfo<VkPipelineVertexInputStateCreateInfo>(
            VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
        auto assembly = vulkanInfo<VkPipelineInputAssemblyStateCreateInfo>(
            VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
        assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
        auto viewport = vulkanInfo<VkPipelineViewportStateCreateInfo>(
            VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
        viewport.viewportCount = 1;
        viewport.scissorCount = 1;
        auto raster = vulkanInfo<VkPipelineRasterizationStateCreateInfo>(
            VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
        raster.cullMode = VK_CULL_MODE_NONE;
        raster.lineWidth = 1.0f;
        auto multisample = vulkanInfo<VkPipelineMultisampleStateCreateInfo>(
            VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
        multisample.rasterizationSamples = VkSampleCountFlagBits(samples);
        multisample.sampleShadingEnable = VK_TRUE;
        multisample.minSampleShading = 1.0f;
        // Every sample takes the planes' depth whatever it held, and its stencil a bit a
        // pass (the write mask and reference are set for each).
        const VkStencilOpState replace{
            VK_STENCIL_OP_REPLACE, VK_STENCIL_OP_REPLACE, VK_STENCIL_OP_REPLACE, VK_COMPARE_OP_ALWAYS, 0xFF, 0xFF, 0};
        auto depthStencil = vulkanInfo<VkPipelineDepthStencilStateCreateInfo>(
            VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO);
        depthStencil.depthTestEnable = depth;
        depthStencil.depthWriteEnable = depth;
        depthStencil.depthCompareOp = VK_COMPARE_OP_ALWAYS;
        depthStencil.stencilTestEnable = rendering.stencilAttachmentFormat != VK_FORMAT_UNDEFINED;
        depthStencil.front = depthStencil.back = replace;
        const VkPipelineColorBlendAttachmentState blendTarget{VK_FALSE,
                                                              VK_BLEND_FACTOR_ONE,
                                                              VK_BLEND_FACTOR_ZERO,
                                                              VK_BLEND_OP_ADD,
                                                              VK_BLEND_FACTOR_ONE,
                                                              VK_BLEND_FACTOR_ZERO,
                                                              VK_BLEND_OP_ADD,
                                                              0xF};
        auto blend = vulkanInfo<VkPipelineColorBlendStateCreateInfo>(
            VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
        blend.attachmentCount = depth ? 0 : 1;
        blend.pAttachments = &blendTarget;
        const VkDynamicState dynamics[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                           VK_DYNAMIC_STATE_DEPTH_WRITE_ENABLE, VK_DYNAMIC_STATE_STENCIL_WRITE_MASK,
                                           VK_DYNAMIC_STATE_STENCIL_REFERENCE};
        auto dynamic = vulkanInfo<VkPipelineDynamicStateCreateInfo>(
            VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
        dynamic.dynamicStateCount = uint32_t(std::size(dynamics));
        dynamic.pDynamicStates = dynamics;
        auto info = vulkanInfo<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO,
                                                             &rendering);
        info.stageCount = 2;
        info.pStages = stages;
        info.pVertexInputState = &input;
        info.pInputAssemblyState = &assembly;
        info.pViewportState = &viewport;
        info.pRasterizationState = &raster;
        info.pMultisampleState = &multisample;
        info.pDepthStencilState = &depthStencil;
        info.pColorBlendState = &blend;
        info.pDynamicState = &dynamic;
        info.layout = out.layout;
        result = vkCreateGraphicsPipelines(device, device_.pipelineCache(), 1, &info, nullptr, &out.pipeline);
    }
    for (VkShaderModule module : modules)
        vkDestroyShaderModule(device, module, nullptr);
    if (result != VK_SUCCESS) {
        reason = "the executor's sample-plane pipeline was refused (" + vulkanResultText(result) + ")";
        return false;
    }
    return true;
}

bool VulkanSamplePlanes::upload(const Resource& memory, VkImage image, VkFormat format, std::string& reason)
{
    Shape shape;
    if (!shapeOf(memory, format, shape, reason))
        return false;
    const auto [l, block, samples, kind] = shape;
    const VkFormat attachment = kind == Kind::Colour ? wordFormat(block) : format;
    const Program* p = nullptr;
    VulkanBuffer planes;
    if (!program(true, kind, block, attachment, samples, p, reason) ||
        !makeVulkanBuffer(device_, std::max<uint64_t>(memory.byteSize(), 4), planes, reason))
        return false;
    const VulkanDevice* device = &device_;
    submissions_.keep([device, planes]() mutable { destroyVulkanBuffer(*device, planes); });
    if (const uint8_t* bytes = memory.readable())
        std::memcpy(planes.mapped, bytes, memory.byteSize());
    else
        std::memset(planes.mapped, 0, planes.size);
    // Each slice is drawn from its planes, one pass at a time.
    const uint32_t slices = memory.shape().arraySize, levels = memory.shape().mipLevels;
    const bool stencil = formatAspects(attachment) & VK_IMAGE_ASPECT_STENCIL_BIT;
    for (uint32_t slice = 0; slice < slices; ++slice) {
        const uint64_t first = memory.layout(slice * levels).offset;
        VkImageView target = VK_NULL_HANDLE;
        VkDescriptorSet set = VK_NULL_HANDLE;
        if (!view(image, attachment, formatAspects(attachment), slice, target, reason) ||
            !submissions_.descriptorSet(p->set, set, reason))
            return false;
        const VkDescriptorBufferInfo buffer{planes.buffer, 0, VK_WHOLE_SIZE};
        auto write = vulkanInfo<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
        write.dstSet = set;
        write.descriptorCount = 1;
        write.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        write.pBufferInfo = &buffer;
        vkUpdateDescriptorSets(device_.device(), 1, &write, 0, nullptr);

        VkCommandBuffer commands = submissions_.commands();
        if (stencil) {
            // The bits' passes set the ones the planes hold over a stencil of zeros.
            recordFullBarrier(commands);
            const VkClearDepthStencilValue zero{0, 0};
            const VkImageSubresourceRange range{VK_IMAGE_ASPECT_STENCIL_BIT, 0, 1, slice, 1};
            vkCmdClearDepthStencilImage(commands, image, VK_IMAGE_LAYOUT_GENERAL, &zero, 1, &range);
        }
        recordFullBarrier(commands);
        auto a = vulkanInfo<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
        a.imageView = target;
        a.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
        a.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        a.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        auto rendering = vulkanInfo<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
        rendering.renderArea = {{0, 0}, {l.width, l.height}};
        rendering.layerCount = 1;
        const bool depth = kind != Kind::Colour;
        rendering.colorAttachmentCount = depth ? 0 : 1;
        rendering.pColorAttachments = &a;
        rendering.pDepthAttachment = depth ? &a : nullptr;
        rendering.pStencilAttachment = stencil ? &a : nullptr;
        vkCmdBeginRendering(commands, &rendering);
        const VkViewport viewport{0, 0, float(l.width), float(l.height), 0, 1};
        const VkRect2D scissor{{0, 0}, {l.width, l.height}};
        vkCmdSetViewport(commands, 0, 1, &viewport);
        vkCmdSetScissor(commands, 0, 1, &scissor);
        vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, p->pipeline);
        vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, p->layout, 0, 1, &set, 0, nullptr);
        vkCmdSetStencilReference(commands, VK_STENCIL_FACE_FRONT_AND_BACK, 0xFF);
        // The colour or depth pass, then one for each stencil bit.
        for (uint32_t pass = 0; pass < (stencil ? 9u : 1u); ++pass) {
            const uint32_t bit = pass == 0 ? kDepthPass : pass - 1;
            vkCmdSetDepthWriteEnable(commands, pass == 0);
            vkCmdSetStencilWriteMask(commands, VK_STENCIL_FACE_FRONT_AND_BACK, pass == 0 ? 0 : 1u << bit);
            const PlanesConstants constants{l.width, l.height, l.rowBytes, uint32_t(l.sampleBytes),
                                            0,       0,        bit,        uint32_t(first)};
            vkCmdPushConstants(commands, p->layout, VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof constants, &constants);
            vkCmdDraw(commands, 3, 1, 0, 0);
        }
        vkCmdEndRendering(commands);
        recordFullBarrier(commands);
    }
    submissions_.markUsed();
    return true;
}

bool VulkanSamplePlanes::readBack(const Resource& memory, VkImage image, VkFormat format, VkBuffer planes,
                                  std::string& reason)
{
    Shape shape;
    if (!shapeOf(memory, format, shape, reason))
        return false;
    const auto [l, block, samples, kind] = shape;
    const Program* p = nullptr;
    const bool colour = kind == Kind::Colour;
    if (!program(false, kind, block, VK_FORMAT_UNDEFINED, samples, p, reason))
        return false;
    // Each slice is read into its planes, up to the next slice's (the last to the memory's end).
    const uint32_t slices = memory.shape().arraySize, levels = memory.shape().mipLevels;
    for (uint32_t slice = 0; slice < slices; ++slice) {
        const uint64_t first = memory.layout(slice * levels).offset;
        const uint64_t end = slice + 1 < slices ? memory.layout((slice + 1) * levels).offset : memory.byteSize();
        VkDescriptorSet set = VK_NULL_HANDLE;
        VkImageView samplesView = VK_NULL_HANDLE, stencil = VK_NULL_HANDLE;
        if (!view(image, colour ? wordFormat(block) : format,
                  colour ? VK_IMAGE_ASPECT_COLOR_BIT : VK_IMAGE_ASPECT_DEPTH_BIT, slice, samplesView, reason) ||
            ((formatAspects(format) & VK_IMAGE_ASPECT_STENCIL_BIT) &&
             !view(image, format, VK_IMAGE_ASPECT_STENCIL_BIT, slice, stencil, reason)) ||
            !submissions_.descriptorSet(p->set, set, reason))
            return false;
        const VkDescriptorBufferInfo buffer{planes, 0, VK_WHOLE_SIZE};
        const VkDescriptorImageInfo images[] = {{VK_NULL_HANDLE, samplesView, VK_IMAGE_LAYOUT_GENERAL},
                                                {VK_NULL_HANDLE, stencil, VK_IMAGE_LAYOUT_GENERAL}};
        std::vector<VkWriteDescriptorSet> writes(
            stencil ? 3 : 2, vulkanInfo<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET));
        for (uint32_t n = 0; n < writes.size(); ++n) {
            writes[n].dstSet = set;
            writes[n].dstBinding = n;
            writes[n].descriptorCount = 1;
            writes[n].descriptorType = n == 0 ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER : VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
            writes[n].pBufferInfo = &buffer;
            writes[n].pImageInfo = &images[n ? n - 1 : 0];
        }
        vkUpdateDescriptorSets(device_.device(), uint32_t(writes.size()), writes.data(), 0, nullptr);
        const uint32_t words = uint32_t((end - first) / 4);
        const uint32_t groups = (words + 63) / 64;
        const uint32_t across = std::max(std::min(groups, kGroupsAcross), 1u);
        const PlanesConstants constants{l.width, l.height,    l.rowBytes, uint32_t(l.sampleBytes),
                                        words,   across * 64, kDepthPass, uint32_t(first)};
        VkCommandBuffer commands = submissions_.commands();
        recordFullBarrier(commands);
        vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_COMPUTE, p->pipeline);
        vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_COMPUTE, p->layout, 0, 1, &set, 0, nullptr);
        vkCmdPushConstants(commands, p->layout, VK_SHADER_STAGE_COMPUTE_BIT, 0, sizeof constants, &constants);
        vkCmdDispatch(commands, across, (groups + across - 1) / across, 1);
        recordFullBarrier(commands);
    }
    submissions_.markUsed();
    return true;
}

} // namespace qv::plat::gfx
