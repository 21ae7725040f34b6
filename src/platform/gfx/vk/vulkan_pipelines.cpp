#include "platform/gfx/vk/vulkan_pipelines.h"

#include "platform/gfx/vk/vulkan_formats.h"

#include <algorithm>
#include <cstring>

namespace qv::plat::gfx {

namespace {

using Shape = ResourceDimension;

constexpr VkBlendFactor kBlendFactors[] = {
    VK_BLEND_FACTOR_ZERO,
    VK_BLEND_FACTOR_ONE,
    VK_BLEND_FACTOR_SRC_COLOR,
    VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR,
    VK_BLEND_FACTOR_SRC_ALPHA,
    VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,
    VK_BLEND_FACTOR_DST_ALPHA,
    VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA,
    VK_BLEND_FACTOR_DST_COLOR,
    VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR,
    VK_BLEND_FACTOR_SRC_ALPHA_SATURATE,
    VK_BLEND_FACTOR_CONSTANT_COLOR,
    VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR,
    VK_BLEND_FACTOR_SRC1_COLOR,
    VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR,
    VK_BLEND_FACTOR_SRC1_ALPHA,
    VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA,
};

constexpr VkBlendOp kBlendOps[] = {VK_BLEND_OP_ADD, VK_BLEND_OP_SUBTRACT, VK_BLEND_OP_REVERSE_SUBTRACT, VK_BLEND_OP_MIN,
                                   VK_BLEND_OP_MAX};

// Direct3D's comparisons and stencil operations are in Vulkan's order.
VkCompareOp compareOp(D3d11Comparison c)
{
    return VkCompareOp(uint32_t(c));
}

VkStencilOpState stencilFace(const D3d11StencilFace& face, const D3d11DepthStencilDesc& desc)
{
    VkStencilOpState s{};
    s.failOp = VkStencilOp(uint32_t(face.fail));
    s.passOp = VkStencilOp(uint32_t(face.pass));
    s.depthFailOp = VkStencilOp(uint32_t(face.depthFail));
    s.compareOp = compareOp(face.test);
    s.compareMask = desc.stencilReadMask;
    s.writeMask = desc.stencilWriteMask;
    return s;
}

VkPrimitiveTopology topologyOf(D3d11Topology t)
{
    switch (t) {
    case D3d11Topology::PointList: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case D3d11Topology::LineList: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case D3d11Topology::LineStrip: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case D3d11Topology::TriangleStrip: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    default:
        if (patchControlPoints(t))
            return VK_PRIMITIVE_TOPOLOGY_PATCH_LIST;
        return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    }
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// The storage formats a module is made with, as a key.
std::vector<uint32_t> storageKey(const StorageFormats& storage)
{
    return std::vector<uint32_t>(std::begin(storage.formats), std::end(storage.formats));
}

} // namespace

VkShaderStageFlagBits stageBit(ShaderStage stage)
{
    switch (stage) {
    case ShaderStage::Vertex: return VK_SHADER_STAGE_VERTEX_BIT;
    case ShaderStage::Pixel: return VK_SHADER_STAGE_FRAGMENT_BIT;
    case ShaderStage::Geometry: return VK_SHADER_STAGE_GEOMETRY_BIT;
    case ShaderStage::Hull: return VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT;
    case ShaderStage::Domain: return VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT;
    default: return VK_SHADER_STAGE_COMPUTE_BIT;
    }
}

VkDescriptorType descriptorType(const ShaderBinding& b)
{
    switch (b.kind) {
    case BindingKind::ConstantBlock: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    case BindingKind::Sampler: return VK_DESCRIPTOR_TYPE_SAMPLER;
    case BindingKind::Resource:
        if (b.dimension == Shape::TypedBuffer)
            return VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER;
        return b.dimension == Shape::StructuredBuffer ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER
                                                      : VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    default:
        if (b.dimension == Shape::TypedBuffer)
            return VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
        return b.dimension == Shape::StructuredBuffer ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER
                                                      : VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
    }
}

int VulkanPipelines::GraphicsKey::compare(const GraphicsKey& o) const
{
    const auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    if (int c = order(shaders, o.shaders))
        return c;
    if (int c = order(std::array{inputLayout, blend, depthStencil, rasterizer},
                      std::array{o.inputLayout, o.blend, o.depthStencil, o.rasterizer}))
        return c;
    if (int c = order(std::pair{uint32_t(topology), sampleMask}, std::pair{uint32_t(o.topology), o.sampleMask}))
        return c;
    if (int c = order(std::tuple{targets.colour, targets.depth, targets.samples},
                      std::tuple{o.targets.colour, o.targets.depth, o.targets.samples}))
        return c;
    return order(storageKey(storage), storageKey(o.storage));
}

// What one graphics pipeline is made from.
struct VulkanPipelines::GraphicsParts : VulkanGraphicsStates {
    std::array<const ShaderProgram*, kStageSets> programs{};
    std::array<uint64_t, kStageSets> keys{};
    StorageFormats storage;
};

VulkanPipelines::~VulkanPipelines()
{
    VkDevice device = device_.device();
    for (auto& [key, p] : graphics_)
        destroy(p);
    for (auto& [key, p] : compute_)
        destroy(p);
    for (VulkanPipeline& p : loose_)
        destroy(p);
    for (auto& [key, m] : modules_)
        vkDestroyShaderModule(device, m, nullptr);
    for (auto& [key, l] : setLayouts_)
        vkDestroyDescriptorSetLayout(device, l, nullptr);
    for (auto& [key, s] : samplers_)
        vkDestroySampler(device, s, nullptr);
}

void VulkanPipelines::destroy(VulkanPipeline& p)
{
    vkDestroyPipeline(device_.device(), p.pipeline, nullptr);
    vkDestroyPipelineLayout(device_.device(), p.layout, nullptr);
    p = {};
}

bool VulkanPipelines::module(uint64_t key, const ShaderProgram& program, const StorageFormats& storage,
                             bool secondColour, VkShaderModule& out, std::string& reason)
{
    auto cacheKey = std::pair{key, storageKey(storage)};
    cacheKey.second.push_back(secondColour);
    if (const auto found = modules_.find(cacheKey); found != modules_.end()) {
        out = found->second;
        return true;
    }
    std::vector<uint32_t> words;
    if (!rewriteProgram(program, storage, words, reason) || !readConstantBlocksAsStorage(words, reason) ||
        (secondColour && !pairSecondColour(words, reason))) {
        reason = "the program \"" + program.entryPoint + "\": " + reason;
        return false;
    }
    auto info = vulkanInfo<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
    info.codeSize = words.size() * 4;
    info.pCode = words.data();
    const VkResult result = vkCreateShaderModule(device_.device(), &info, nullptr, &out);
    if (result != VK_SUCCESS) {
        reason = "the program \"" + program.entryPoint + "\" was refused as a shader module (" +
                 vulkanResultText(result) + ")";
        return false;
    }
    modules_[cacheKey] = out;
    return true;
}

bool VulkanPipelines::setLayout(const ShaderProgram* program, VkDescriptorSetLayout& out, std::string& reason)
{
    // The key: binding, type and count of each binding of the set.
    std::vector<uint32_t> key;
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    if (program) {
        const VkShaderStageFlags stage = stageBit(program->stage);
        for (const ShaderBinding& b : program->bindings)
            for (const SpirvBindingSite& site : b.sites) {
                const uint32_t binding = site.counter ? counterBinding(b.slot) : registerBinding(b.kind, b.slot);
                const VkDescriptorType type = site.counter ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER : descriptorType(b);
                if (std::any_of(bindings.begin(), bindings.end(),
                                [&](const VkDescriptorSetLayoutBinding& d) { return d.binding == binding; }))
                    continue;
                bindings.push_back({binding, type, std::max(b.count, 1u), stage, nullptr});
                key.insert(key.end(), {binding, uint32_t(type), std::max(b.count, 1u), uint32_t(stage)});
            }
    }
    if (const auto found = setLayouts_.find(key); found != setLayouts_.end()) {
        out = found->second;
        return true;
    }
    auto info = vulkanInfo<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
    info.bindingCount = uint32_t(bindings.size());
    info.pBindings = bindings.data();
    const VkResult result = vkCreateDescriptorSetLayout(device_.device(), &info, nullptr, &out);
    if (result != VK_SUCCESS) {
        reason = "a descriptor set layout was refused (" + vulkanResultText(result) + ")";
        return false;
    }
    setLayouts_[key] = out;
    return true;
}

bool VulkanPipelines::layout(VulkanPipeline& pipeline, const std::array<const ShaderProgram*, kStageSets>& programs,
                             std::string& reason)
{
    for (uint32_t set = 0; set < kStageSets; ++set)
        if (!setLayout(programs[set], pipeline.sets[set], reason))
            return false;
    auto info = vulkanInfo<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
    info.setLayoutCount = kStageSets;
    info.pSetLayouts = pipeline.sets.data();
    const VkResult result = vkCreatePipelineLayout(device_.device(), &info, nullptr, &pipeline.layout);
    if (result != VK_SUCCESS) {
        reason = "a pipeline layout was refused (" + vulkanResultText(result) + ")";
        return false;
    }
    return true;
}

bool VulkanPipelines::makeGraphics(const GraphicsParts& parts, VulkanPipeline& out, std::string& reason)
{
    out = {};
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    for (uint32_t set = 0; set < kStageSets; ++set) {
        const ShaderProgram* program = parts.programs[set];
        if (!program)
            continue;
        VkShaderModule shader = VK_NULL_HANDLE;
        const bool pixel = program->stage == ShaderStage::Pixel;
        if (!module(parts.keys[set], *program, pixel ? parts.storage : StorageFormats{},
                    pixel && blendsSecondColour(parts), shader, reason))
            return false;
        auto stage = vulkanInfo<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
        stage.stage = stageBit(program->stage);
        stage.module = shader;
        stage.pName = program->entryPoint.c_str();
        stages.push_back(stage);
    }
    if (!layout(out, parts.programs, reason))
        return false;
    if (!makeGraphicsPipeline(device_, parts, stages, *parts.programs[0], out.layout, out.pipeline, reason,
                              parts.programs[stageSet(ShaderStage::Pixel)])) {
        destroy(out);
        return false;
    }
    return true;
}

bool blendsSecondColour(const VulkanGraphicsStates& states)
{
    const auto second = [](D3d11Blend b) {
        return b == D3d11Blend::Src1Color || b == D3d11Blend::InvSrc1Color || b == D3d11Blend::Src1Alpha ||
               b == D3d11Blend::InvSrc1Alpha;
    };
    for (uint32_t i = 0; i < kTargetSlots; ++i) {
        const D3d11TargetBlend& t = states.blend.targets[states.blend.independentBlend ? i : 0];
        if (states.targets.colour[i] != VK_FORMAT_UNDEFINED && t.enable &&
            (second(t.source) || second(t.destination) || second(t.sourceAlpha) || second(t.destinationAlpha)))
            return true;
    }
    return false;
}

bool makeGraphicsPipeline(const VulkanDevice& device, const VulkanGraphicsStates& parts,
                          const std::vector<VkPipelineShaderStageCreateInfo>& stages, const ShaderProgram& vertex,
                          VkPipelineLayout layout, VkPipeline& out, std::string& reason, const ShaderProgram* pixel)
{
    // Vertex input: each element the vertex program reads, at the location it reads it from.
    std::vector<VkVertexInputAttributeDescription> attributes;
    std::vector<VkVertexInputBindingDescription> bindings;
    if (parts.elements)
        for (const D3d11InputElement& e : *parts.elements) {
            const auto input = std::find_if(vertex.inputs.begin(), vertex.inputs.end(),
                                            [&](const ShaderSignatureElement& s) {
                                                return s.semantic == upper(e.semantic) && s.index == e.semanticIndex;
                                            });
            if (input == vertex.inputs.end())
                continue;
            attributes.push_back({input->location, e.slot, vulkanFormat(e.format), e.offset});
            if (std::none_of(bindings.begin(), bindings.end(),
                             [&](const VkVertexInputBindingDescription& b) { return b.binding == e.slot; }))
                bindings.push_back(
                    {e.slot, 0, e.perInstance ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX});
        }
    auto vertexInput = vulkanInfo<VkPipelineVertexInputStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
    vertexInput.vertexBindingDescriptionCount = uint32_t(bindings.size());
    vertexInput.pVertexBindingDescriptions = bindings.data();
    vertexInput.vertexAttributeDescriptionCount = uint32_t(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();

    auto assembly = vulkanInfo<VkPipelineInputAssemblyStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
    assembly.topology = topologyOf(parts.topology);
    // Patches go through the hull and domain programs, and only patches do.
    const bool tessellated = std::any_of(stages.begin(), stages.end(), [](const VkPipelineShaderStageCreateInfo& s) {
        return s.stage == VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT ||
               s.stage == VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT;
    });
    const uint32_t controlPoints = patchControlPoints(parts.topology);
    if (tessellated != (controlPoints != 0)) {
        reason = tessellated ? "hull and domain programs draw only lists of patches"
                             : "a list of patches is drawn only through hull and domain programs";
        return false;
    }
    auto tessellation = vulkanInfo<VkPipelineTessellationStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_TESSELLATION_STATE_CREATE_INFO);
    tessellation.patchControlPoints = controlPoints;
    auto viewport = vulkanInfo<VkPipelineViewportStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    const D3d11RasterizerDesc& r = parts.rasterizer;
    auto raster = vulkanInfo<VkPipelineRasterizationStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
    raster.depthClampEnable = !r.depthClip && device.features().depthClamp;
    raster.polygonMode = r.fill == D3d11Fill::Wireframe && device.features().fillModeNonSolid ? VK_POLYGON_MODE_LINE
                                                                                              : VK_POLYGON_MODE_FILL;
    raster.cullMode = r.cull == D3d11Cull::None    ? VK_CULL_MODE_NONE
                      : r.cull == D3d11Cull::Front ? VK_CULL_MODE_FRONT_BIT
                                                   : VK_CULL_MODE_BACK_BIT;
    // The viewport is turned upside down (a negative height), so a triangle winds on the
    // target as it winds on a Direct3D target.
    raster.frontFace = r.frontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
    raster.depthBiasEnable = r.depthBias != 0 || r.slopeScaledDepthBias != 0.0f;
    raster.depthBiasConstantFactor = float(r.depthBias);
    raster.depthBiasClamp = r.depthBiasClamp;
    raster.depthBiasSlopeFactor = r.slopeScaledDepthBias;
    raster.lineWidth = 1.0f;

    auto multisample = vulkanInfo<VkPipelineMultisampleStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
    multisample.rasterizationSamples = parts.targets.samples;
    const VkSampleMask mask = parts.sampleMask;
    multisample.pSampleMask = &mask;
    multisample.alphaToCoverageEnable = parts.blend.alphaToCoverage;

    const D3d11DepthStencilDesc& d = parts.depthStencil;
    auto depth = vulkanInfo<VkPipelineDepthStencilStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO);
    const bool hasDepth = parts.targets.depth != VK_FORMAT_UNDEFINED;
    depth.depthTestEnable = hasDepth && d.depthTest;
    depth.depthWriteEnable = hasDepth && d.depthTest && d.depthWrite;
    depth.depthCompareOp = compareOp(d.depthFunction);
    depth.stencilTestEnable = hasDepth && d.stencil;
    depth.front = stencilFace(d.front, d);
    depth.back = stencilFace(d.back, d);
    depth.maxDepthBounds = 1.0f;

    uint32_t colourCount = 0;
    for (uint32_t i = 0; i < kTargetSlots; ++i)
        if (parts.targets.colour[i] != VK_FORMAT_UNDEFINED)
            colourCount = i + 1;
    std::array<VkPipelineColorBlendAttachmentState, kTargetSlots> attachments{};
    for (uint32_t i = 0; i < colourCount; ++i) {
        const D3d11TargetBlend& t = parts.blend.targets[parts.blend.independentBlend ? i : 0];
        VkPipelineColorBlendAttachmentState& a = attachments[i];
        a.blendEnable = t.enable;
        a.srcColorBlendFactor = kBlendFactors[size_t(t.source)];
        a.dstColorBlendFactor = kBlendFactors[size_t(t.destination)];
        a.colorBlendOp = kBlendOps[size_t(t.op)];
        a.srcAlphaBlendFactor = kBlendFactors[size_t(t.sourceAlpha)];
        a.dstAlphaBlendFactor = kBlendFactors[size_t(t.destinationAlpha)];
        a.alphaBlendOp = kBlendOps[size_t(t.alphaOp)];
        a.colorWriteMask = t.writeMask & 0xF;
        // Vulkan leaves a target the program has no output for undefined, and every target
        // of a draw without a pixel program; Direct3D keeps them.
        if (!pixel || std::none_of(pixel->outputs.begin(), pixel->outputs.end(),
                                   [i](const ShaderSignatureElement& e) { return e.location == i; }))
            a.colorWriteMask = 0;
    }
    if (blendsSecondColour(parts)) {
        if (!device.features().dualSrcBlend) {
            reason = "the Vulkan device " + device.name() +
                     " has no dual-source blending, so a blend with the pixel program's second colour is not drawn";
            return false;
        }
        if (colourCount > device.limits().maxFragmentDualSrcAttachments) {
            reason = "a blend with the pixel program's second colour draws into " + std::to_string(colourCount) +
                     " targets, and the Vulkan device " + device.name() + " blends so into at most " +
                     std::to_string(device.limits().maxFragmentDualSrcAttachments);
            return false;
        }
    }
    auto blend = vulkanInfo<VkPipelineColorBlendStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
    blend.attachmentCount = colourCount;
    blend.pAttachments = attachments.data();

    const VkDynamicState dynamics[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                       VK_DYNAMIC_STATE_BLEND_CONSTANTS, VK_DYNAMIC_STATE_STENCIL_REFERENCE,
                                       VK_DYNAMIC_STATE_VERTEX_INPUT_BINDING_STRIDE};
    auto dynamic = vulkanInfo<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
    dynamic.dynamicStateCount = uint32_t(std::size(dynamics));
    dynamic.pDynamicStates = dynamics;

    auto rendering = vulkanInfo<VkPipelineRenderingCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO);
    rendering.colorAttachmentCount = colourCount;
    rendering.pColorAttachmentFormats = parts.targets.colour.data();
    const VkImageAspectFlags depthAspects = formatAspects(parts.targets.depth);
    if (hasDepth)
        rendering.depthAttachmentFormat = parts.targets.depth;
    if (hasDepth && (depthAspects & VK_IMAGE_ASPECT_STENCIL_BIT))
        rendering.stencilAttachmentFormat = parts.targets.depth;

    auto info = vulkanInfo<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO, &rendering);
    info.stageCount = uint32_t(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pTessellationState = tessellated ? &tessellation : nullptr;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = layout;
    const VkResult result = vkCreateGraphicsPipelines(device.device(), device.pipelineCache(), 1, &info, nullptr, &out);
    if (result != VK_SUCCESS) {
        reason = "the pipeline of \"" + vertex.entryPoint + "\" was refused (" + vulkanResultText(result) + ")";
        return false;
    }
    return true;
}

bool VulkanPipelines::graphics(const D3d11BoundState& state, const VulkanTargets& targets,
                               const StorageFormats& storage, const VulkanPipeline*& out, std::string& reason)
{
    GraphicsKey key;
    GraphicsParts parts;
    constexpr ShaderStage kStages[] = {ShaderStage::Vertex, ShaderStage::Pixel, ShaderStage::Geometry,
                                       ShaderStage::Hull, ShaderStage::Domain};
    for (ShaderStage stage : kStages)
        if (const auto& shader = state.stage(stage).shader) {
            key.shaders[stageSet(stage)] = shader->id();
            parts.programs[stageSet(stage)] = &shader->program();
            parts.keys[stageSet(stage)] = shader->id();
        }
    key.inputLayout = state.inputLayout ? state.inputLayout->id() : 0;
    key.blend = state.blend ? state.blend->id() : 0;
    key.depthStencil = state.depthStencilState ? state.depthStencilState->id() : 0;
    key.rasterizer = state.rasterizer ? state.rasterizer->id() : 0;
    key.topology = state.topology;
    key.sampleMask = state.sampleMask;
    key.targets = targets;
    key.storage = storage;
    if (const auto found = graphics_.find(key); found != graphics_.end()) {
        out = &found->second;
        return true;
    }
    parts.elements = state.inputLayout ? &state.inputLayout->elements() : nullptr;
    parts.blend = state.blend ? state.blend->desc() : D3d11BlendDesc{};
    parts.depthStencil = state.depthStencilState ? state.depthStencilState->desc() : D3d11DepthStencilDesc{};
    parts.rasterizer = state.rasterizer ? state.rasterizer->desc() : D3d11RasterizerDesc{};
    parts.topology = state.topology;
    parts.sampleMask = state.sampleMask;
    parts.targets = targets;
    parts.storage = storage;
    VulkanPipeline made;
    if (!makeGraphics(parts, made, reason))
        return false;
    out = &(graphics_[key] = made);
    return true;
}

bool VulkanPipelines::makeCompute(uint64_t key, const ShaderProgram& program, const StorageFormats& storage,
                                  VulkanPipeline& out, std::string& reason)
{
    out = {};
    VkShaderModule shaderModule = VK_NULL_HANDLE;
    if (!module(key, program, storage, false, shaderModule, reason) || !layout(out, {&program}, reason))
        return false;
    auto info = vulkanInfo<VkComputePipelineCreateInfo>(VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO);
    info.stage = vulkanInfo<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = shaderModule;
    info.stage.pName = program.entryPoint.c_str();
    info.layout = out.layout;
    const VkResult result = vkCreateComputePipelines(device_.device(), device_.pipelineCache(), 1, &info, nullptr,
                                                     &out.pipeline);
    if (result != VK_SUCCESS) {
        reason = "the pipeline of \"" + program.entryPoint + "\" was refused (" + vulkanResultText(result) + ")";
        destroy(out);
        return false;
    }
    return true;
}

bool VulkanPipelines::compute(const D3d11Shader& shader, const StorageFormats& storage, const VulkanPipeline*& out,
                              std::string& reason)
{
    const auto key = std::pair{shader.id(), storageKey(storage)};
    if (const auto found = compute_.find(key); found != compute_.end()) {
        out = &found->second;
        return true;
    }
    VulkanPipeline made;
    if (!makeCompute(shader.id(), shader.program(), storage, made, reason))
        return false;
    out = &(compute_[key] = made);
    return true;
}

bool VulkanPipelines::sampler(const D3d11SamplerDesc& desc, VkSampler& out, std::string& reason)
{
    std::vector<uint8_t> key(sizeof desc);
    std::memcpy(key.data(), &desc, sizeof desc);
    if (const auto found = samplers_.find(key); found != samplers_.end()) {
        out = found->second;
        return true;
    }
    const auto address = [](D3d11Address a) {
        switch (a) {
        case D3d11Address::Wrap: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
        case D3d11Address::Mirror: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
        case D3d11Address::Border: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
        case D3d11Address::MirrorOnce: return VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE;
        default: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
        }
    };
    const bool point = desc.filter == D3d11Filter::Point || desc.filter == D3d11Filter::ComparisonPoint;
    const bool mipPoint = point || desc.filter == D3d11Filter::MinMagLinearMipPoint;
    const bool anisotropic = desc.filter == D3d11Filter::Anisotropic ||
                             desc.filter == D3d11Filter::ComparisonAnisotropic;
    const bool comparison = desc.filter == D3d11Filter::ComparisonPoint ||
                            desc.filter == D3d11Filter::ComparisonLinear ||
                            desc.filter == D3d11Filter::ComparisonAnisotropic;
    auto info = vulkanInfo<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
    info.magFilter = info.minFilter = point ? VK_FILTER_NEAREST : VK_FILTER_LINEAR;
    info.mipmapMode = mipPoint ? VK_SAMPLER_MIPMAP_MODE_NEAREST : VK_SAMPLER_MIPMAP_MODE_LINEAR;
    info.addressModeU = address(desc.addressU);
    info.addressModeV = address(desc.addressV);
    info.addressModeW = address(desc.addressW);
    info.mipLodBias = desc.mipLodBias;
    info.anisotropyEnable = anisotropic && device_.features().samplerAnisotropy;
    info.maxAnisotropy = std::min(float(std::max(desc.maxAnisotropy, 1u)), device_.limits().maxSamplerAnisotropy);
    info.compareEnable = comparison;
    info.compareOp = compareOp(desc.comparison);
    info.minLod = std::max(desc.minLod, 0.0f);
    info.maxLod = std::max(info.minLod, std::min(desc.maxLod, 1000.0f));
    // A border of Vulkan's own black or white is given as that; any other colour as the
    // sampler's own where the device takes one, else the nearest of Vulkan's.
    const auto is = [&](float r, float g, float b, float a) {
        return desc.border[0] == r && desc.border[1] == g && desc.border[2] == b && desc.border[3] == a;
    };
    const bool white = desc.border[0] + desc.border[1] + desc.border[2] > 1.5f;
    info.borderColor = white ? VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE
                             : (desc.border[3] > 0.5f ? VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK
                                                      : VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK);
    auto own = vulkanInfo<VkSamplerCustomBorderColorCreateInfoEXT>(
        VK_STRUCTURE_TYPE_SAMPLER_CUSTOM_BORDER_COLOR_CREATE_INFO_EXT);
    if (!is(1, 1, 1, 1) && !is(0, 0, 0, 1) && !is(0, 0, 0, 0) && device_.borderColours()) {
        std::copy_n(desc.border, 4, own.customBorderColor.float32);
        own.format = VK_FORMAT_UNDEFINED;
        info.borderColor = VK_BORDER_COLOR_FLOAT_CUSTOM_EXT;
        info.pNext = &own;
    }
    const VkResult result = vkCreateSampler(device_.device(), &info, nullptr, &out);
    if (result != VK_SUCCESS) {
        reason = "a sampler was refused (" + vulkanResultText(result) + ")";
        return false;
    }
    samplers_[key] = out;
    return true;
}

bool VulkanPipelines::programCompute(const ShaderProgram& program, std::string& reason)
{
    // Programs alone are kept under keys no device object has.
    VulkanPipeline made;
    const bool ok = makeCompute(~uint64_t(loose_.size() * 2), program, {}, made, reason);
    loose_.push_back(made);
    return ok;
}

bool VulkanPipelines::programGraphics(const ShaderProgram& vertex, const ShaderProgram* pixel, VkFormat target,
                                      std::string& reason)
{
    GraphicsParts parts;
    parts.programs[0] = &vertex;
    parts.keys[0] = ~uint64_t(loose_.size() * 2);
    if (pixel) {
        parts.programs[1] = pixel;
        parts.keys[1] = ~uint64_t(loose_.size() * 2 + 1);
    }
    parts.targets.colour[0] = target;
    VulkanPipeline made;
    const bool ok = makeGraphics(parts, made, reason);
    loose_.push_back(made);
    return ok;
}

} // namespace qv::plat::gfx
