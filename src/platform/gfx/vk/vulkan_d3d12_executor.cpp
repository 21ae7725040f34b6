#include "platform/gfx/vk/vulkan_d3d12_executor.h"

#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_objects.h"
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/d3d12_root_signature.h"
#include "platform/gfx/shader_program.h"
#include "platform/gfx/vk/spirv_packing.h"
#include "platform/gfx/vk/spirv_rewrite.h"
#include "platform/gfx/vk/vulkan_count_queries.h"
#include "platform/gfx/vk/vulkan_d3d12_states.h"
#include "platform/gfx/vk/vulkan_formats.h"
#include "platform/gfx/vk/vulkan_pipelines.h"
#include "platform/gfx/vk/vulkan_sample_planes.h"
#include "platform/gfx/vk/vulkan_submissions.h"
#include "platform/gfx/vk/vulkan_timestamps.h"
#include "platform/gfx/vk/vulkan_work_watch.h"
#include "platform/log.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qv::plat::gfx {

namespace {

// The push-constant bytes every Vulkan device has.
constexpr uint32_t kPushBytes = 128;

const char* registerLetter(BindingKind kind)
{
    switch (kind) {
    case BindingKind::ConstantBlock: return "b";
    case BindingKind::Resource: return "t";
    case BindingKind::Sampler: return "s";
    default: return "u";
    }
}

bool rangeTakes(D3D12_DESCRIPTOR_RANGE_TYPE type, BindingKind kind)
{
    switch (type) {
    case D3D12_DESCRIPTOR_RANGE_TYPE_CBV: return kind == BindingKind::ConstantBlock;
    case D3D12_DESCRIPTOR_RANGE_TYPE_SRV: return kind == BindingKind::Resource;
    case D3D12_DESCRIPTOR_RANGE_TYPE_UAV: return kind == BindingKind::ReadWrite;
    default: return kind == BindingKind::Sampler;
    }
}

bool rootViewTakes(D3D12_ROOT_PARAMETER_TYPE type, BindingKind kind)
{
    return (type == D3D12_ROOT_PARAMETER_TYPE_CBV && kind == BindingKind::ConstantBlock) ||
           (type == D3D12_ROOT_PARAMETER_TYPE_SRV && kind == BindingKind::Resource) ||
           (type == D3D12_ROOT_PARAMETER_TYPE_UAV && kind == BindingKind::ReadWrite);
}

// The first descriptor of each range of a table, appended ranges following the one before.
std::vector<uint32_t> rangeStarts(const D3D12_ROOT_DESCRIPTOR_TABLE1& table)
{
    std::vector<uint32_t> starts;
    uint64_t next = 0;
    for (UINT r = 0; r < table.NumDescriptorRanges; ++r) {
        const D3D12_DESCRIPTOR_RANGE1& range = table.pDescriptorRanges[r];
        const uint64_t start = range.OffsetInDescriptorsFromTableStart == D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND
                                   ? next
                                   : range.OffsetInDescriptorsFromTableStart;
        starts.push_back(uint32_t(std::min<uint64_t>(start, UINT32_MAX)));
        next = range.NumDescriptors == UINT_MAX ? UINT32_MAX : start + range.NumDescriptors;
    }
    return starts;
}

// Bytes of one element of a buffer view the descriptor holds.
uint64_t elementBytes(const D3d12Descriptor::View& v)
{
    if (v.stride)
        return v.stride;
    // Both kinds of view give their raw flag the same bit.
    static_assert(uint32_t(D3D12_BUFFER_SRV_FLAG_RAW) == uint32_t(D3D12_BUFFER_UAV_FLAG_RAW));
    if (v.flags & uint32_t(D3D12_BUFFER_SRV_FLAG_RAW))
        return 4;
    return formatInfo(v.format()).blockBytes;
}

// What a set's writes put in it, descriptor by descriptor, in the order written: two sets of
// one layout written alike hold the same.
std::vector<uint64_t> setContents(const std::vector<VkWriteDescriptorSet>& writes)
{
    std::vector<uint64_t> out;
    out.reserve(writes.size() * 4);
    for (const VkWriteDescriptorSet& w : writes) {
        out.push_back(uint64_t(w.dstBinding) << 32 | w.dstArrayElement);
        if (w.pImageInfo)
            out.insert(out.end(),
                       {VulkanBoundCommands::word(w.pImageInfo->sampler),
                        VulkanBoundCommands::word(w.pImageInfo->imageView), uint64_t(w.pImageInfo->imageLayout)});
        if (w.pBufferInfo)
            out.insert(out.end(),
                       {VulkanBoundCommands::word(w.pBufferInfo->buffer), w.pBufferInfo->offset, w.pBufferInfo->range});
        if (w.pTexelBufferView)
            out.push_back(VulkanBoundCommands::word(*w.pTexelBufferView));
    }
    return out;
}

} // namespace

// The descriptor writes of one piece of work, in lists that do not move until the update.
struct VulkanD3d12Executor::Bound {
    std::vector<VkWriteDescriptorSet> writes;
    std::vector<VkDescriptorBufferInfo> buffers;
    std::vector<VkDescriptorImageInfo> images;
    std::vector<VkBufferView> texels;
};

const D3d12Descriptor* VulkanD3d12Executor::tableDescriptor(const D3d12Snapshot& state, uint64_t table, uint32_t index)
{
    for (const auto& heap : state.descriptorHeaps)
        if (heap)
            if (const D3d12Descriptor* d = static_cast<const D3d12DescriptorHeap*>(heap.Get())->atGpu(table, index))
                return d;
    return nullptr;
}

bool VulkanD3d12Executor::drawsWithSamples(const FormatInfo& format, uint32_t sampleCount) const
{
    return device_->drawsWithSamples(format.depth, sampleCount);
}

void VulkanD3d12Executor::stopWaitsWith(DeviceWaitStop* stop)
{
    std::lock_guard hold(lock_);
    ++calls_;
    submissions_->stopWith(stop);
}

bool VulkanD3d12Executor::open(std::unique_ptr<VulkanD3d12Executor>& out, std::string& reason,
                               const SoftwareRasterThreads& threads)
{
    out.reset();
    std::unique_ptr<VulkanD3d12Executor> made(new VulkanD3d12Executor);
    if (!VulkanDevice::open(made->device_, reason, threads))
        return false;
    made->submissions_ = std::make_unique<VulkanSubmissions>(*made->device_);
    made->watch_ = std::make_unique<VulkanWorkWatch>(*made->submissions_);
    made->samplers_ = std::make_unique<VulkanPipelines>(*made->device_);
    made->planes_ = std::make_unique<VulkanSamplePlanes>(*made->device_, *made->submissions_);
    if (!made->submissions_->start(reason))
        return false;
    made->timestamps_ = std::make_unique<VulkanTimestamps>(*made->device_, *made->submissions_);
    if (!made->timestamps_->start(reason))
        return false;
    made->counts_ = std::make_unique<VulkanCountQueries>(*made->device_, *made->submissions_);
    if (!made->counts_->start(reason))
        return false;
    // A recording may not close with a query running in it.
    made->submissions_->closeWith(
        [counts = made->counts_.get()](VkCommandBuffer commands) { counts->endRunning(commands); });
    logLine("vk", "the Direct3D 12 device's work runs on %s", made->device_->name().c_str());
    if (!made->device_->heldBack().empty())
        logLine("vk", "%s", made->device_->heldBack().c_str());
    if (made->device_->cpu())
        logLine("vk", "%s", made->device_->rasterThreads().c_str());
    out = std::move(made);
    return true;
}

VulkanD3d12Executor::~VulkanD3d12Executor()
{
    leave();
    planes_.reset();
    watch_.reset();
    submissions_.reset();
    timestamps_.reset();
    counts_.reset();
    samplers_.reset();
    for (auto& [key, made] : pipelines_)
        destroy(made);
}

void VulkanD3d12Executor::destroy(Pipeline& p)
{
    VkDevice device = device_->device();
    for (auto& [formats, made] : p.made)
        vkDestroyPipeline(device, made, nullptr);
    if (p.layout)
        vkDestroyPipelineLayout(device, p.layout, nullptr);
    if (p.set)
        vkDestroyDescriptorSetLayout(device, p.set, nullptr);
    p = {};
}

uint32_t VulkanD3d12Executor::heldCount(const D3d12Snapshot& state, const Unbounded& array)
{
    const std::vector<D3d12RootArgument>& arguments = state.rootArguments;
    if (array.parameter >= arguments.size() || arguments[array.parameter].kind == D3d12RootArgument::Kind::Unset)
        return 1;
    const uint64_t table = arguments[array.parameter].address;
    for (const auto& heap : state.descriptorHeaps) {
        auto* held = static_cast<D3d12DescriptorHeap*>(heap.Get());
        if (!held || !held->atGpu(table, 0))
            continue;
        const uint64_t start = (table - held->GetGPUDescriptorHandleForHeapStart().ptr) /
                               D3d12DescriptorHeap::kIncrement;
        const uint64_t left = held->GetDesc().NumDescriptors -
                              std::min<uint64_t>(start, held->GetDesc().NumDescriptors);
        const uint64_t most = std::min<uint64_t>(array.most, left > array.first ? left - array.first : 0);
        uint64_t written = 0;
        for (uint64_t i = 0; i < most; ++i)
            if (held->atGpu(table, array.first + i)->kind() != D3d12Descriptor::Kind::Empty)
                written = i + 1;
        return uint32_t(std::max<uint64_t>(std::min(std::bit_ceil(std::max<uint64_t>(written, 1)), most), 1));
    }
    return 1;
}

bool VulkanD3d12Executor::makeStage(const D3d12Snapshot& state, const D3D12_SHADER_BYTECODE& code, ShaderStage expected,
                                    const D3d12RootLayout& root, Pipeline& out,
                                    std::vector<VkDescriptorSetLayoutBinding>& layoutBindings, std::string& reason)
{
    Stage& stage = out.stages.emplace_back();
    stage.program = std::make_unique<ShaderProgram>();
    stage.firstBinding = uint32_t(layoutBindings.size());
    ShaderProgram& program = *stage.program;
    if (!decodeShaderProgram(code.pShaderBytecode, code.BytecodeLength, program, reason))
        return false;
    if (program.stage != expected) {
        reason = "the pipeline's program \"" + program.entryPoint + "\" is not of the stage it is given for";
        return false;
    }
    stage.bit = stageBit(expected);
    const D3D12_SHADER_VISIBILITY visibility = [&] {
        switch (expected) {
        case ShaderStage::Vertex: return D3D12_SHADER_VISIBILITY_VERTEX;
        case ShaderStage::Hull: return D3D12_SHADER_VISIBILITY_HULL;
        case ShaderStage::Domain: return D3D12_SHADER_VISIBILITY_DOMAIN;
        case ShaderStage::Geometry: return D3D12_SHADER_VISIBILITY_GEOMETRY;
        case ShaderStage::Pixel: return D3D12_SHADER_VISIBILITY_PIXEL;
        default: return D3D12_SHADER_VISIBILITY_ALL;
        }
    }();
    const std::vector<D3D12_ROOT_PARAMETER1>& parameters = root.parameters();
    std::vector<uint32_t> numbers;
    uint32_t pushed = 0; // the variable of the block given as push constants
    for (uint32_t n = 0; n < program.bindings.size(); ++n) {
        const ShaderBinding& b = program.bindings[n];
        const std::string named = "the program's register " + std::string(registerLetter(b.kind)) +
                                  std::to_string(b.slot) + " in space " + std::to_string(b.space) + " (\"" + b.name +
                                  "\")";
        const bool counted = std::any_of(b.sites.begin(), b.sites.end(),
                                         [](const SpirvBindingSite& s) { return s.counter; });
        if (counted && b.count != 1) {
            reason = named + " is an array of counted buffers, which is not run here: the HLSL compiler (glslang 12) " +
                     "makes no counters for one";
            return false;
        }
        bool found = false;
        Source source;
        uint64_t rangeEnd = 0; // past the range's last register, for a table's
        for (uint32_t i = 0; i < parameters.size() && !found; ++i) {
            const D3D12_ROOT_PARAMETER1& p = parameters[i];
            // A compute program sees every parameter; a drawing stage those for all stages and its own.
            if (expected != ShaderStage::Compute && p.ShaderVisibility != D3D12_SHADER_VISIBILITY_ALL &&
                p.ShaderVisibility != visibility)
                continue;
            if (p.ParameterType == D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS) {
                found = b.kind == BindingKind::ConstantBlock && p.Constants.ShaderRegister == b.slot &&
                        p.Constants.RegisterSpace == b.space;
                source = {Source::Kind::Constants, i, 0};
            } else if (p.ParameterType == D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE) {
                const std::vector<uint32_t> starts = rangeStarts(p.DescriptorTable);
                for (UINT r = 0; r < p.DescriptorTable.NumDescriptorRanges && !found; ++r) {
                    const D3D12_DESCRIPTOR_RANGE1& range = p.DescriptorTable.pDescriptorRanges[r];
                    const uint64_t end = range.NumDescriptors == UINT_MAX
                                             ? UINT64_MAX
                                             : uint64_t(range.BaseShaderRegister) + range.NumDescriptors;
                    found = rangeTakes(range.RangeType, b.kind) && range.RegisterSpace == b.space &&
                            b.slot >= range.BaseShaderRegister && uint64_t(b.slot) + b.count <= end;
                    source = {Source::Kind::Table, i, starts[r] + (b.slot - range.BaseShaderRegister)};
                    rangeEnd = end;
                }
            } else {
                found = rootViewTakes(p.ParameterType, b.kind) && p.Descriptor.ShaderRegister == b.slot &&
                        p.Descriptor.RegisterSpace == b.space;
                source = {Source::Kind::RootView, i, 0};
            }
        }
        if (!found) {
            reason = named + " is in no parameter of the root signature";
            return false;
        }
        const VkDescriptorType type = descriptorType(b);
        const bool texels = type == VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER ||
                            type == VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
        const bool buffer = type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER || type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER ||
                            texels;
        const bool picture =
            ((type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE || type == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE) &&
             (b.dimension == ResourceDimension::Texture1D || b.dimension == ResourceDimension::Texture1DArray ||
              b.dimension == ResourceDimension::Texture2D || b.dimension == ResourceDimension::Texture2DArray ||
              b.dimension == ResourceDimension::Texture3D ||
              (type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE &&
               (b.dimension == ResourceDimension::TextureCube || b.dimension == ResourceDimension::TextureCubeArray ||
                b.dimension == ResourceDimension::Texture2DMS ||
                b.dimension == ResourceDimension::Texture2DMSArray)))) ||
            type == VK_DESCRIPTOR_TYPE_SAMPLER;
        if (!buffer && !picture) {
            reason =
                named +
                " is not a constant block, structured or typed buffer, 1D or 2D texture or array of them, "
                "3D texture (read or read-write), cube, cube array or multisampled 2D texture or array of them (read) "
                "or sampler, which are all that run here";
            return false;
        }
        if ((!buffer || texels || b.count == 0) && source.kind != Source::Kind::Table) {
            reason = named + " is a texture, typed buffer, sampler or array without a bound, which only a table holds";
            return false;
        }
        uint32_t count = b.count;
        if (count == 0) {
            const Unbounded array{source.parameter, source.first,
                                  uint32_t(std::min<uint64_t>(rangeEnd - b.slot, UINT32_MAX))};
            count = heldCount(state, array);
            out.unbounded.push_back(array);
            out.sizes.push_back(count);
        }
        if (source.kind == Source::Kind::Constants && !out.pushBytes) {
            const uint32_t bytes = (std::max(parameters[source.parameter].Constants.Num32BitValues * 4, b.size) + 3) &
                                   ~3u;
            if (bytes <= kPushBytes && b.count == 1 && b.sites.size() == 1) {
                source.kind = Source::Kind::Pushed;
                out.pushBytes = bytes;
                out.pushStage = stage.bit;
                pushed = b.sites[0].variable;
            }
        }
        if (counted && source.kind != Source::Kind::Table) {
            reason = named + " is a counted buffer, whose counter only a table's view gives";
            return false;
        }
        // A root view's constant block takes its offset at each bind, within the device's bound.
        source.dynamic = source.kind == Source::Kind::RootView && b.kind == BindingKind::ConstantBlock &&
                         out.dynamicBlocks < device_->limits().maxDescriptorSetStorageBuffersDynamic;
        out.dynamicBlocks += source.dynamic ? 1 : 0;
        stage.sources.push_back(source);
        stage.counts.push_back(count);
        numbers.push_back(stage.firstBinding + n);
        layoutBindings.push_back(
            {stage.firstBinding + n, source.dynamic ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC : type,
             source.kind == Source::Kind::Pushed ? 0 : count, VkShaderStageFlags(stage.bit), nullptr});
    }
    // Counters follow the stage's bindings, each a storage buffer of its own.
    stage.counters.assign(program.bindings.size(), UINT32_MAX);
    for (uint32_t n = 0; n < program.bindings.size(); ++n) {
        const std::vector<SpirvBindingSite>& sites = program.bindings[n].sites;
        if (std::none_of(sites.begin(), sites.end(), [](const SpirvBindingSite& s) { return s.counter; }))
            continue;
        stage.counters[n] = uint32_t(layoutBindings.size());
        layoutBindings.push_back(
            {stage.counters[n], VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, VkShaderStageFlags(stage.bit), nullptr});
    }
    if (!placeBindings(program, 0, numbers, stage.words, reason, stage.counters))
        return false;
    for (uint32_t n = 0; n < program.bindings.size(); ++n)
        for (const SpirvBindingSite& site : program.bindings[n].sites)
            if (program.bindings[n].count == 0 && !site.counter &&
                !sizeDescriptorArray(stage.words, site.variable, stage.counts[n], reason))
                return false;
    return packStructuredRecords(stage.words, reason) &&
           (!pushed || makePushConstantBlock(stage.words, pushed, reason)) &&
           readConstantBlocksAsStorage(stage.words, reason);
}

bool VulkanD3d12Executor::makePipeline(const D3d12Snapshot& state, const VulkanTargets& targets, Pipeline& out,
                                       std::string& reason)
{
    const auto* made = static_cast<const D3d12PipelineState*>(state.pipelineState.Get());
    const D3d12RootLayout& root = static_cast<const D3d12RootSignature*>(state.rootSignature.Get())->layout();
    out.graphics = !made->isCompute();
    out.targets = targets;
    std::vector<VkDescriptorSetLayoutBinding> layoutBindings;
    if (!out.graphics) {
        if (!makeStage(state, made->computeProgram(), ShaderStage::Compute, root, out, layoutBindings, reason))
            return false;
    } else {
        if (!made->undrawn().empty()) {
            reason = "a pipeline stream's " + made->undrawn() + " are not drawn here: the executor makes no mesh " +
                     "pipelines, as lavapipe has no mesh shaders";
            return false;
        }
        const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc = made->graphics();
        // The vertex program first: the pipeline's vertex inputs are read from it.
        const std::pair<const D3D12_SHADER_BYTECODE*, ShaderStage> programs[] = {
            {&desc.VS, ShaderStage::Vertex},   {&desc.HS, ShaderStage::Hull},  {&desc.DS, ShaderStage::Domain},
            {&desc.GS, ShaderStage::Geometry}, {&desc.PS, ShaderStage::Pixel},
        };
        for (const auto& [code, stage] : programs)
            if ((stage == ShaderStage::Vertex || code->BytecodeLength) &&
                !makeStage(state, *code, stage, root, out, layoutBindings, reason))
                return false;
    }

    VkDevice device = device_->device();
    auto setInfo = vulkanInfo<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
    setInfo.bindingCount = uint32_t(layoutBindings.size());
    setInfo.pBindings = layoutBindings.data();
    VkResult result = vkCreateDescriptorSetLayout(device, &setInfo, nullptr, &out.set);
    if (result == VK_SUCCESS) {
        auto layoutInfo = vulkanInfo<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
        layoutInfo.setLayoutCount = 1;
        layoutInfo.pSetLayouts = &out.set;
        const VkPushConstantRange range{VkShaderStageFlags(out.pushStage), 0, out.pushBytes};
        layoutInfo.pushConstantRangeCount = out.pushBytes ? 1 : 0;
        layoutInfo.pPushConstantRanges = &range;
        result = vkCreatePipelineLayout(device, &layoutInfo, nullptr, &out.layout);
    }
    if (result != VK_SUCCESS) {
        reason = "the pipeline layout was refused (" + vulkanResultText(result) + ")";
        return false;
    }
    return true;
}

bool VulkanD3d12Executor::variant(const D3d12Snapshot& state, Pipeline& p, const std::vector<uint32_t>& formats,
                                  VkPipeline& out, std::string& reason)
{
    if (const auto found = p.made.find(formats); found != p.made.end()) {
        out = found->second;
        return true;
    }
    VkDevice device = device_->device();
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    const auto drop = [&] {
        for (const auto& made : stages)
            vkDestroyShaderModule(device, made.module, nullptr);
    };
    std::vector<D3d11InputElement> elements;
    const VulkanGraphicsStates states =
        p.graphics ? graphicsStates(static_cast<const D3d12PipelineState*>(state.pipelineState.Get())->graphics(),
                                    state.topology, p.targets, elements)
                   : VulkanGraphicsStates{};
    size_t first = 0;                         // the formats' first of the stage's bindings
    const size_t slices = formats.size() / 2; // where the volumes' first slices follow them
    for (const Stage& s : p.stages) {
        const size_t count = s.program->bindings.size();
        std::vector<uint32_t> words = s.words;
        bool moved = true;
        for (size_t n = 0; n < count && moved; ++n)
            for (const SpirvBindingSite& site : s.program->bindings[n].sites)
                if (const uint32_t slice = formats[slices + first + n]; slice && !site.counter)
                    moved = moved && offsetVolumeSlices(words, site.variable, slice, reason);
        if (!moved ||
            !declareStorageFormats(
                words, *s.program,
                std::vector<uint32_t>(formats.begin() + long(first), formats.begin() + long(first + count)), reason) ||
            (s.bit == VK_SHADER_STAGE_FRAGMENT_BIT && blendsSecondColour(states) && !pairSecondColour(words, reason))) {
            drop();
            return false;
        }
        first += count;
        auto moduleInfo = vulkanInfo<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
        moduleInfo.codeSize = words.size() * 4;
        moduleInfo.pCode = words.data();
        VkShaderModule module = VK_NULL_HANDLE;
        if (const VkResult result = vkCreateShaderModule(device, &moduleInfo, nullptr, &module); result != VK_SUCCESS) {
            drop();
            reason = "the program's module was refused (" + vulkanResultText(result) + ")";
            return false;
        }
        auto stage = vulkanInfo<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
        stage.stage = s.bit;
        stage.module = module;
        stage.pName = s.program->entryPoint.c_str();
        stages.push_back(stage);
    }
    bool done = true;
    VkPipeline made = VK_NULL_HANDLE;
    if (p.graphics) {
        const ShaderProgram* pixel = nullptr;
        for (const Stage& s : p.stages)
            if (s.bit == VK_SHADER_STAGE_FRAGMENT_BIT)
                pixel = s.program.get();
        done = makeGraphicsPipeline(*device_, states, stages, *p.stages[0].program, p.layout, made, reason, pixel);
    } else {
        auto info = vulkanInfo<VkComputePipelineCreateInfo>(VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO);
        info.stage = stages[0];
        info.layout = p.layout;
        if (const VkResult result = vkCreateComputePipelines(device, device_->pipelineCache(), 1, &info, nullptr,
                                                             &made);
            result != VK_SUCCESS) {
            reason = "the pipeline of \"" + p.stages[0].program->entryPoint + "\" was refused (" +
                     vulkanResultText(result) + ")";
            done = false;
        }
    }
    drop();
    if (done)
        out = p.made[formats] = made;
    return done;
}

size_t VulkanD3d12Executor::DrawnKeyHash::operator()(const DrawnKey& key) const
{
    uint64_t h = key.pipelineState * 0x9E3779B97F4A7C15ull ^ key.rootSignature * 0xC2B2AE3D27D4EB4Full ^
                 uint64_t(reinterpret_cast<uintptr_t>(key.device));
    h ^= uint64_t(key.topology) << 40;
    for (const VkFormat format : key.targets.colour)
        h = (h ^ uint64_t(format)) * 0x100000001B3ull;
    h = (h ^ uint64_t(key.targets.depth)) * 0x100000001B3ull;
    return size_t((h ^ uint64_t(key.targets.samples)) * 0x100000001B3ull);
}

bool VulkanD3d12Executor::pipeline(const D3d12Snapshot& state, const VulkanTargets& targets, Pipeline*& out,
                                   std::string& reason)
{
    const auto* made = static_cast<const D3d12PipelineState*>(state.pipelineState.Get());
    const auto* root = static_cast<const D3d12RootSignature*>(state.rootSignature.Get());
    const DrawnKey drawnKey{&made->device(), made->id(), root->id(), state.topology, targets};
    std::vector<uint32_t> sizes;
    if (const auto seen = drawn_.find(drawnKey); seen != drawn_.end()) {
        if (seen->second.arrays)
            for (const Unbounded& array : *seen->second.arrays)
                sizes.push_back(heldCount(state, array));
        for (const auto& [sized, found] : seen->second.bySizes)
            if (sized == sizes) {
                out = found;
                return true;
            }
        sizes.clear();
    }
    // Pipelines are kept by what they are made of: the programs, the states as the draw's
    // targets take them, and what the draw adds (its topology and targets), never by the
    // objects' addresses.
    std::vector<uint8_t> key;
    const auto add = [&](const void* bytes, size_t size) {
        key.insert(key.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    };
    if (made->isCompute()) {
        const D3D12_SHADER_BYTECODE code = made->computeProgram();
        add(code.pShaderBytecode, code.BytecodeLength);
    } else {
        const D3D12_GRAPHICS_PIPELINE_STATE_DESC& d = made->graphics();
        for (const D3D12_SHADER_BYTECODE& code : {d.VS, d.HS, d.DS, d.GS, d.PS}) {
            const uint64_t size = code.BytecodeLength;
            add(&size, sizeof size);
            add(code.pShaderBytecode, code.BytecodeLength);
        }
        appendDrawnStates(d, targets, key);
        add(&d.SampleMask, sizeof d.SampleMask);
        add(&d.RasterizerState, sizeof d.RasterizerState);
        for (UINT i = 0; i < d.InputLayout.NumElements; ++i) {
            const D3D12_INPUT_ELEMENT_DESC& e = d.InputLayout.pInputElementDescs[i];
            add(e.SemanticName, std::strlen(e.SemanticName) + 1);
            add(&e.SemanticIndex, sizeof e - offsetof(D3D12_INPUT_ELEMENT_DESC, SemanticIndex));
        }
        add(&state.topology, sizeof state.topology);
        add(&targets, sizeof targets);
    }
    // Arrays without a bound are sized to what the tables bound now hold.
    auto fullKey = std::pair{std::move(key), root->blob()};
    const auto addCount = [&](uint32_t count) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&count);
        fullKey.first.insert(fullKey.first.end(), bytes, bytes + sizeof count);
        sizes.push_back(count);
    };
    // A draw seen before under other objects takes the pipeline their bytes made.
    auto sized = unbounded_.find(fullKey);
    if (sized != unbounded_.end()) {
        for (const Unbounded& array : sized->second)
            addCount(heldCount(state, array));
        if (const auto found = pipelines_.find(fullKey); found != pipelines_.end()) {
            out = &found->second;
            noteDrawn(drawnKey, sized->second, sizes, out);
            return true;
        }
    }
    Pipeline fresh;
    if (!makePipeline(state, targets, fresh, reason)) {
        destroy(fresh);
        return false;
    }
    if (sized == unbounded_.end()) {
        sized = unbounded_.emplace(fullKey, fresh.unbounded).first;
        for (const uint32_t count : fresh.sizes)
            addCount(count);
    }
    out = &(pipelines_[std::move(fullKey)] = std::move(fresh));
    noteDrawn(drawnKey, sized->second, sizes, out);
    return true;
}

void VulkanD3d12Executor::noteDrawn(const DrawnKey& key, const std::vector<Unbounded>& arrays,
                                    const std::vector<uint32_t>& sizes, Pipeline* pipeline)
{
    // Objects made and let go again each frame would grow the map without end; what it drops
    // is found again from the bytes.
    constexpr size_t kMostDrawn = 4096;
    if (drawn_.size() >= kMostDrawn && !drawn_.contains(key))
        drawn_.clear();
    Drawn& drawn = drawn_[key];
    drawn.arrays = arrays.empty() ? nullptr : &arrays;
    drawn.bySizes.emplace_back(sizes, pipeline);
}

size_t VulkanD3d12Executor::descriptorPools() const
{
    return submissions_->descriptorPools();
}

VulkanD3d12Executor::Tracked* VulkanD3d12Executor::prepare(D3d12Resource& resource, std::string& reason)
{
    Tracked& t = track(resource);
    Resource& memory = resource.memory();
    if (!t.buffer.buffer && !t.image.image) {
        if (!(resource.isBuffer() ? makeBuffer(t, reason) : makeImage(t, reason))) {
            destroyVulkanBuffer(*device_, t.buffer);
            destroyVulkanImage(*device_, t.image);
            tracked_.erase(&resource);
            return nullptr;
        }
    }
    if (!resource.isBuffer()) {
        if (!t.newer && t.uploaded != memory.writeCount()) {
            uploadImage(t);
            t.uploaded = memory.writeCount();
            handOver(t);
        }
        t.usedSerial = submissions_->serial();
        return &t;
    }
    // The CPU writes a heap it can reach without a map call the device sees, so its
    // buffers are taken again for each list run.
    const bool hostWritten = resource.heapType() == D3D12_HEAP_TYPE_UPLOAD ||
                             resource.heapType() == D3D12_HEAP_TYPE_GPU_UPLOAD;
    if (t.buffer.pages.lent)
        t.uploaded = memory.writeCount(); // the host's bytes are the buffer's own
    else if (!t.newer && (t.uploaded != memory.writeCount() || (hostWritten && t.uploadedRound != rounds_))) {
        uploadBuffer(t);
        t.uploaded = memory.writeCount();
        t.uploadedRound = rounds_;
        handOver(t);
    }
    t.usedSerial = submissions_->serial();
    return &t;
}

bool VulkanD3d12Executor::makeBuffer(Tracked& t, std::string& reason)
{
    // A buffer the CPU reaches lies in the resource's own pages where the device takes them:
    // the host's writes are then the device's bytes, and what the work writes is the host's,
    // with no copy either way. Its fences pass only once the work is done, so the host
    // writes what the work no longer reads.
    Resource& memory = t.resource->memory();
    const uint64_t size = std::max<uint64_t>(memory.byteSize(), 4);
    if (t.resource->hostReachable() && device_->hostPageBytes() && memory.pagedBytes()) {
        if (uint8_t* pages = memory.writable()) {
            const VulkanHostPages lent{pages, memory.pagedBytes(), true};
            if (std::string refused; makeVulkanBuffer(*device_, size, t.buffer, refused, &lent))
                return true;
        }
    }
    return makeVulkanBuffer(*device_, size, t.buffer, reason);
}

void VulkanD3d12Executor::handOver(Tracked& t)
{
    // A resource only the device reaches keeps its bytes in its image or buffer alone once
    // they are up: the host's copy is given back, and the bytes come back from the device
    // should the host read them again (a copy, a partial clear, a full sync). One that came
    // back once keeps its copy from then on, so one the host goes on changing is not sent to
    // and fro.
    Resource& memory = t.resource->memory();
    if (t.handedOver || t.resource->hostReachable() || !memory.backed() || memory.shape().sampleCount > 1)
        return;
    memory.release();
    t.handedOver = true;
    t.newer = true;
}

void VulkanD3d12Executor::uploadBuffer(Tracked& t)
{
    Resource& memory = t.resource->memory();
    const uint8_t* bytes = memory.readable();
    const uint64_t size = memory.byteSize();
    // A buffer made in zeroed pages holds the zeros of memory never written: writing them
    // would make every page of it resident.
    if (!bytes && t.uploaded == UINT64_MAX && t.buffer.zeroed())
        return;
    const auto fill = [&](uint8_t* into) {
        if (bytes)
            std::memcpy(into, bytes, size);
        else
            std::memset(into, 0, size);
    };
    if (t.usedSerial == 0 || submissions_->completed() >= t.usedSerial) {
        fill(t.buffer.mapped);
        return;
    }
    // Work recorded or running still reads the buffer's bytes of before.
    VulkanStaging staging;
    if (std::string reason; !submissions_->stage(size, staging, reason)) {
        if (failures_.insert(reason).second)
            logLine("vk", "%s waits for the work before its upload: %s", t.resource->label().c_str(), reason.c_str());
        endRendering();
        if (!submissions_->finish(reason) && failures_.insert(reason).second)
            logLine("vk", "the Direct3D 12 device's work did not finish: %s", reason.c_str());
        fill(t.buffer.mapped);
        return;
    }
    fill(staging.bytes);
    const VulkanScope copy{VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT};
    ownUse(t, VK_IMAGE_LAYOUT_GENERAL, copy);
    const VkBufferCopy region{staging.offset, 0, size};
    vkCmdCopyBuffer(recording(), staging.buffer, t.buffer.buffer, 1, &region);
    ownUseDone(t, VK_IMAGE_LAYOUT_GENERAL, copy);
    submissions_->markUsed();
}

bool VulkanD3d12Executor::bind(D3d12Device& device, const D3d12Snapshot& state,
                               const std::vector<D3d12RootArgument>& arguments, Pipeline& p, std::string& reason)
{
    const std::vector<D3D12_ROOT_PARAMETER1>& parameters =
        static_cast<const D3d12RootSignature*>(state.rootSignature.Get())->layout().parameters();
    Bound bound;
    size_t count = 0;
    for (const Stage& stage : p.stages)
        for (const uint32_t held : stage.counts)
            count += held;
    bound.buffers.reserve(2 * count); // a counted buffer's counter too
    bound.images.reserve(count);      // an unwritten slot takes one of each
    bound.texels.reserve(count);
    std::vector<uint32_t> formats;               // each binding's storage format, stage after stage
    std::vector<uint32_t> slices;                // and the first slice of its read-write volume
    std::optional<std::vector<uint32_t>> pushed; // the block given as push constants
    std::vector<uint32_t> offsets;               // the dynamic blocks', in their bindings' order
    for (const Stage& stage : p.stages)
        for (uint32_t n = 0; n < stage.program->bindings.size(); ++n) {
            const ShaderBinding& b = stage.program->bindings[n];
            const Source& source = stage.sources[n];
            const VkDescriptorType type = descriptorType(b);
            const VkPipelineStageFlags2 stages = stagesOf(stage.bit);
            formats.push_back(0);
            slices.push_back(0);
            const D3d12RootArgument* argument = source.parameter < arguments.size() ? &arguments[source.parameter]
                                                                                    : nullptr;
            const std::string parameter = "root parameter " + std::to_string(source.parameter);
            if (!argument || argument->kind == D3d12RootArgument::Kind::Unset) {
                reason = parameter + " (\"" + b.name + "\") was never set";
                return false;
            }
            if (source.kind == Source::Kind::Pushed) {
                pushed.emplace(p.pushBytes / 4, 0);
                std::copy_n(argument->constants.begin(), std::min(pushed->size(), argument->constants.size()),
                            pushed->begin());
                ++pushedBlocks_;
                continue;
            }
            for (uint32_t i = 0; i < stage.counts[n]; ++i) {
                auto write = vulkanInfo<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
                write.dstBinding = stage.firstBinding + n;
                write.dstArrayElement = i;
                write.descriptorCount = 1;
                write.descriptorType = type;
                // An array without a bound reads its table's unwritten slots as null views, and
                // samples with a sampler of Direct3D's defaults through one.
                if (const D3d12Descriptor* d = tableDescriptor(state, argument->address, source.first + i);
                    b.count == 0 && (!d || d->kind() == D3d12Descriptor::Kind::Empty)) {
                    if (type != VK_DESCRIPTOR_TYPE_SAMPLER && !device_->nullDescriptors()) {
                        reason = "\"" + b.name + "\" reads a slot of its table that holds no view, and the Vulkan " +
                                 "device has no null descriptors";
                        return false;
                    }
                    VkDescriptorImageInfo image{VK_NULL_HANDLE, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_GENERAL};
                    if (type == VK_DESCRIPTOR_TYPE_SAMPLER && !samplers_->sampler({}, image.sampler, reason))
                        return false;
                    bound.images.push_back(image);
                    bound.texels.push_back(VK_NULL_HANDLE);
                    bound.buffers.push_back({VK_NULL_HANDLE, 0, VK_WHOLE_SIZE});
                    write.pImageInfo = &bound.images.back();
                    write.pTexelBufferView = &bound.texels.back();
                    write.pBufferInfo = &bound.buffers.back();
                    bound.writes.push_back(write);
                    continue;
                }
                if (type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE || type == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE ||
                    type == VK_DESCRIPTOR_TYPE_SAMPLER) {
                    const D3d12Descriptor* d = tableDescriptor(state, argument->address, source.first + i);
                    VkDescriptorImageInfo image{VK_NULL_HANDLE, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_GENERAL};
                    if (type == VK_DESCRIPTOR_TYPE_SAMPLER) {
                        if (!d || d->kind() != D3d12Descriptor::Kind::Sampler) {
                            reason = "the descriptor for \"" + b.name + "\" is not a sampler";
                            return false;
                        }
                        if (!samplers_->sampler(samplerOf(d->sampler.desc()), image.sampler, reason))
                            return false;
                    } else if (!viewImage(d, b, type == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, stages, image.imageView,
                                          image.imageLayout, formats.back(), slices.back(), reason)) {
                        return false;
                    }
                    bound.images.push_back(image);
                    write.pImageInfo = &bound.images.back();
                    bound.writes.push_back(write);
                    continue;
                }
                if (type == VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER ||
                    type == VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER) {
                    VkBufferView view = VK_NULL_HANDLE;
                    if (!viewTexels(tableDescriptor(state, argument->address, source.first + i), b,
                                    type == VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER, stages, view, formats.back(),
                                    reason))
                        return false;
                    bound.texels.push_back(view);
                    write.pTexelBufferView = &bound.texels.back();
                    bound.writes.push_back(write);
                    continue;
                }
                VkDescriptorBufferInfo info{};
                if (source.kind == Source::Kind::Constants) {
                    ++ringBlocks_;
                    // The block goes into the ring: this recording's staging memory.
                    const uint64_t declared = uint64_t(parameters[source.parameter].Constants.Num32BitValues) * 4;
                    const uint64_t bytes = (std::max<uint64_t>(declared, b.size) + 15) & ~uint64_t(15);
                    VulkanStaging staging;
                    if (!submissions_->stage(bytes, staging, reason))
                        return false;
                    std::memset(staging.bytes, 0, bytes);
                    std::memcpy(staging.bytes, argument->constants.data(),
                                std::min<uint64_t>(bytes, argument->constants.size() * 4));
                    info = {staging.buffer, staging.offset, bytes};
                } else {
                    uint64_t address = argument->address;
                    uint64_t range = VK_WHOLE_SIZE;
                    bool writes = b.kind == BindingKind::ReadWrite;
                    if (source.kind == Source::Kind::Table) {
                        const D3d12Descriptor* d = tableDescriptor(state, address, source.first + i);
                        if (!d) {
                            reason = parameter + "'s table (\"" + b.name + "\") lies in no heap that is set";
                            return false;
                        }
                        if (d->kind() == D3d12Descriptor::Kind::ConstantBuffer) {
                            address = d->view.buffer.first;
                            range = d->view.buffer.count;
                        } else if ((d->kind() == D3d12Descriptor::Kind::ShaderResource ||
                                    d->kind() == D3d12Descriptor::Kind::UnorderedAccess) &&
                                   d->view.resource && d->view.resource->isBuffer()) {
                            const uint64_t element = elementBytes(d->view);
                            address = d->view.resource->GetGPUVirtualAddress() + d->view.buffer.first * element;
                            range = d->view.buffer.count * element;
                        } else if ((d->kind() == D3d12Descriptor::Kind::ShaderResource ||
                                    d->kind() == D3d12Descriptor::Kind::UnorderedAccess) &&
                                   !d->view.resource && device_->nullDescriptors()) {
                            // A null view: its reads give zeros, its writes go nowhere, and
                            // so do its counter's.
                            bound.buffers.push_back({VK_NULL_HANDLE, 0, VK_WHOLE_SIZE});
                            write.pBufferInfo = &bound.buffers.back();
                            bound.writes.push_back(write);
                            if (stage.counters[n] != UINT32_MAX) {
                                write.dstBinding = stage.counters[n];
                                write.dstArrayElement = 0;
                                bound.writes.push_back(write);
                            }
                            continue;
                        } else {
                            reason = "the descriptor for \"" + b.name + "\" is not a buffer view";
                            return false;
                        }
                    }
                    uint64_t offset = 0;
                    D3d12Resource* resource = device.resourceAt(address, offset);
                    if (!resource) {
                        reason = "\"" + b.name + "\" names an address no buffer holds";
                        return false;
                    }
                    Tracked* t = prepare(*resource, reason);
                    if (!t)
                        return false;
                    const uint64_t left = resource->memory().byteSize() - offset;
                    range = std::min(range, left);
                    if (b.kind == BindingKind::ConstantBlock)
                        range = std::min(range, kConstantBlockBytes);
                    info = {t->buffer.buffer, offset, range};
                    if (source.dynamic) {
                        // The set holds the offset past the device's alignment of dynamic
                        // offsets, and the bind gives the rest; the range is the block the
                        // program declares, so that it stays the same wherever the block lies.
                        if (b.size)
                            info.range = std::min<uint64_t>(info.range, (uint64_t(b.size) + 15) & ~uint64_t(15));
                        const uint64_t align = std::max<uint64_t>(device_->limits().minStorageBufferOffsetAlignment, 1);
                        if (offset - offset % align > UINT32_MAX) {
                            reason = "\"" + b.name + "\" lies past the first 4 GiB of its buffer";
                            return false;
                        }
                        offsets.push_back(uint32_t(offset - offset % align));
                        info.offset = offset % align;
                        write.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC;
                    }
                    use(*t, {b.kind == BindingKind::ConstantBlock ? VulkanUseKind::Constants
                             : writes                             ? VulkanUseKind::Storage
                                                                  : VulkanUseKind::StorageRead,
                             stages});
                    if (writes)
                        t->newer = true;
                }
                bound.buffers.push_back(info);
                write.pBufferInfo = &bound.buffers.back();
                bound.writes.push_back(write);
                if (stage.counters[n] != UINT32_MAX &&
                    !bindCounter(device, tableDescriptor(state, argument->address, source.first), b, stage.counters[n],
                                 stages, bound, reason))
                    return false;
            }
        }
    VkPipeline made = VK_NULL_HANDLE;
    formats.insert(formats.end(), slices.begin(), slices.end());
    if (!variant(state, p, formats, made, reason))
        return false;
    // What the recording holds bound already is not bound again: the pipeline, the pushed
    // block's values, and a set whose every descriptor is the one bound under the same layout
    // (then no set is made or written either). Each pipeline has a layout of its own, so
    // binding another drops the set bound under the one before, and the values pushed.
    VkCommandBuffer commands = bindingRecording();
    bound_.follow(submissions_->serial());
    VulkanBoundCommands::Point& held = bound_.point(!p.graphics);
    const VkPipelineBindPoint point = p.graphics ? VK_PIPELINE_BIND_POINT_GRAPHICS : VK_PIPELINE_BIND_POINT_COMPUTE;
    const std::array<VkDescriptorSetLayout, kStageSets> layouts{p.set};
    if (held.layouts != layouts)
        bound_.pushed().reset();
    if (VulkanBoundCommands::bindsPipeline(held, made, layouts))
        vkCmdBindPipeline(commands, point, made);
    else
        ++boundAlready_;
    if (pushed) {
        std::vector<uint64_t> key{VulkanBoundCommands::word(p.layout)};
        key.insert(key.end(), pushed->begin(), pushed->end());
        if (VulkanBoundCommands::changes(bound_.pushed(), key))
            vkCmdPushConstants(commands, p.layout, p.pushStage, 0, p.pushBytes, pushed->data());
        else
            ++boundAlready_;
    }
    auto& [set, heldOffsets] = boundSets_[p.graphics ? 0 : 1];
    if (!VulkanBoundCommands::bindsSet(held, 0, setContents(bound.writes))) {
        // The set bound already, given the blocks' offsets again when they moved.
        if (offsets == heldOffsets) {
            ++boundAlready_;
            return true;
        }
    } else {
        if (!submissions_->descriptorSet(p.set, set, reason)) {
            held.sets[0].reset();
            return false;
        }
        for (VkWriteDescriptorSet& write : bound.writes)
            write.dstSet = set;
        vkUpdateDescriptorSets(device_->device(), uint32_t(bound.writes.size()), bound.writes.data(), 0, nullptr);
    }
    heldOffsets = offsets;
    vkCmdBindDescriptorSets(commands, point, p.layout, 0, 1, &set, uint32_t(offsets.size()), offsets.data());
    return true;
}

bool VulkanD3d12Executor::work(D3d12Device& device, const WorkArgs& args, const D3d12Snapshot& state,
                               std::string& reason)
{
    std::lock_guard hold(lock_);
    ++calls_;
    const bool done = [&] {
        if (!args.dispatch())
            return draw(device, args, state, reason);
        // Binding leaves an open rendering open: the dispatch's recording() ends it, and
        // records the barriers due before it in one call.
        Pipeline* p = nullptr;
        if (!pipeline(state, VulkanTargets{}, p, reason))
            return false;
        std::vector<IndirectCommand> indirect;
        if (args.kind == WorkKind::DispatchIndirect && !indirectCommands(args, state, indirect, reason))
            return false;
        submissions_->markUsed();
        if (args.kind == WorkKind::Dispatch) {
            if (!bind(device, state, state.rootArguments, *p, reason))
                return false;
            vkCmdDispatch(recording(), args.groups[0], args.groups[1], args.groups[2]);
            return true;
        }
        Tracked* t = prepare(*asResource(state.argumentBuffer.Get()), reason);
        if (!t)
            return false;
        for (const IndirectCommand& command : indirect) {
            use(*t, {VulkanUseKind::Arguments});
            if (!bind(device, state, command.arguments, *p, reason))
                return false;
            vkCmdDispatchIndirect(recording(), t->buffer.buffer, command.dispatchAt);
        }
        return true;
    }();
    ++(done ? executed_ : skipped_);
    return done;
}

bool VulkanD3d12Executor::indirectCommands(const WorkArgs& args, const D3d12Snapshot& state,
                                           std::vector<IndirectCommand>& out, std::string& reason)
{
    const auto* signature = static_cast<const D3d12CommandSignature*>(state.commandSignature.Get());
    D3d12Resource& arguments = *asResource(state.argumentBuffer.Get());
    // The count and the commands' root arguments are read on the host, so the work that
    // wrote them has to be done first; those two alone come back (a whole sync would read
    // back every target the frame drew so far, a shadow map's hundreds of megabytes too).
    std::vector<Tracked*> written;
    for (ID3D12Resource* resource : {state.countBuffer.Get(), state.argumentBuffer.Get()}) {
        const auto found = resource ? tracked_.find(asResource(resource)) : tracked_.end();
        if (found != tracked_.end() && found->second.newer &&
            std::find(written.begin(), written.end(), &found->second) == written.end())
            written.push_back(&found->second);
    }
    if (!written.empty())
        bringBack(written);
    uint32_t count = state.maxCommands;
    if (state.countBuffer) {
        D3d12Resource& counts = *asResource(state.countBuffer.Get());
        const Resource& memory = counts.memory();
        if (state.countOffset > memory.byteSize() || memory.byteSize() - state.countOffset < 4) {
            reason = "the count lies past the end of " + counts.label();
            return false;
        }
        uint32_t held = 0;
        if (const uint8_t* bytes = memory.readable())
            std::memcpy(&held, bytes + state.countOffset, 4);
        count = std::min(count, held);
    }
    const Resource& memory = arguments.memory();
    const uint8_t* bytes = memory.readable();
    out.clear();
    for (uint32_t i = 0; i < count; ++i) {
        IndirectCommand command{state.rootArguments, 0};
        uint64_t at = args.argumentOffset + uint64_t(signature->stride()) * i;
        const uint64_t end = at + signature->stride();
        // Reads the next `size` bytes of the command; false past its stride or the buffer.
        const auto take = [&](void* into, uint64_t size) {
            if (at + size > end || at + size > memory.byteSize())
                return false;
            if (bytes)
                std::memcpy(into, bytes + at, size);
            else
                std::memset(into, 0, size);
            at += size;
            return true;
        };
        for (const D3D12_INDIRECT_ARGUMENT_DESC& a : signature->arguments()) {
            bool fits = true;
            switch (a.Type) {
            case D3D12_INDIRECT_ARGUMENT_TYPE_DISPATCH:
            case D3D12_INDIRECT_ARGUMENT_TYPE_DRAW:
            case D3D12_INDIRECT_ARGUMENT_TYPE_DRAW_INDEXED: {
                command.dispatchAt = at;
                uint8_t numbers[sizeof(D3D12_DRAW_INDEXED_ARGUMENTS)];
                fits = take(numbers, a.Type == D3D12_INDIRECT_ARGUMENT_TYPE_DISPATCH ? sizeof(D3D12_DISPATCH_ARGUMENTS)
                                     : a.Type == D3D12_INDIRECT_ARGUMENT_TYPE_DRAW
                                         ? sizeof(D3D12_DRAW_ARGUMENTS)
                                         : sizeof(D3D12_DRAW_INDEXED_ARGUMENTS));
                break;
            }
            case D3D12_INDIRECT_ARGUMENT_TYPE_CONSTANT: {
                const auto& c = a.Constant;
                if (command.arguments.size() <= c.RootParameterIndex)
                    command.arguments.resize(c.RootParameterIndex + 1);
                D3d12RootArgument& root = command.arguments[c.RootParameterIndex];
                root.kind = D3d12RootArgument::Kind::Constants;
                if (root.constants.size() < uint64_t(c.DestOffsetIn32BitValues) + c.Num32BitValuesToSet)
                    root.constants.resize(uint64_t(c.DestOffsetIn32BitValues) + c.Num32BitValuesToSet);
                fits = take(root.constants.data() + c.DestOffsetIn32BitValues, uint64_t(c.Num32BitValuesToSet) * 4);
                break;
            }
            case D3D12_INDIRECT_ARGUMENT_TYPE_CONSTANT_BUFFER_VIEW:
            case D3D12_INDIRECT_ARGUMENT_TYPE_SHADER_RESOURCE_VIEW:
            case D3D12_INDIRECT_ARGUMENT_TYPE_UNORDERED_ACCESS_VIEW: {
                const UINT index = a.ConstantBufferView.RootParameterIndex; // the views share the layout
                if (command.arguments.size() <= index)
                    command.arguments.resize(index + 1);
                D3d12RootArgument& root = command.arguments[index];
                root.kind = a.Type == D3D12_INDIRECT_ARGUMENT_TYPE_CONSTANT_BUFFER_VIEW
                                ? D3d12RootArgument::Kind::ConstantBuffer
                            : a.Type == D3D12_INDIRECT_ARGUMENT_TYPE_SHADER_RESOURCE_VIEW
                                ? D3d12RootArgument::Kind::ShaderResource
                                : D3d12RootArgument::Kind::UnorderedAccess;
                fits = take(&root.address, sizeof root.address);
                break;
            }
            default:
                reason = "a command signature with an argument of type " + std::to_string(a.Type) + " is not run here";
                return false;
            }
            if (!fits) {
                reason = "command " + std::to_string(i) + " reaches past its stride or the end of " + arguments.label();
                return false;
            }
        }
        out.push_back(std::move(command));
    }
    return true;
}

bool VulkanD3d12Executor::bindCounter(D3d12Device& device, const D3d12Descriptor* d, const ShaderBinding& b,
                                      uint32_t binding, VkPipelineStageFlags2 stages, Bound& bound, std::string& reason)
{
    uint64_t offset = 0;
    const bool ofBuffer = d && d->kind() == D3d12Descriptor::Kind::UnorderedAccess && d->view.resource &&
                          d->view.resource->isBuffer();
    D3d12Resource* counter = ofBuffer && d->view.buffer.counterAddress
                                 ? device.resourceAt(d->view.buffer.counterAddress, offset)
                                 : nullptr;
    if (!counter || offset + 4 > counter->memory().byteSize()) {
        reason = "the view for \"" + b.name + "\" gives no counter its program counts with";
        return false;
    }
    Tracked* t = prepare(*counter, reason);
    if (!t)
        return false;
    use(*t, {VulkanUseKind::Storage, stages});
    t->newer = true;
    bound.buffers.push_back({t->buffer.buffer, offset, 4});
    auto write = vulkanInfo<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
    write.dstBinding = binding;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    write.pBufferInfo = &bound.buffers.back();
    bound.writes.push_back(write);
    return true;
}

bool VulkanD3d12Executor::viewTexels(const D3d12Descriptor* d, const ShaderBinding& b, bool writes,
                                     VkPipelineStageFlags2 stages, VkBufferView& out, uint32_t& format,
                                     std::string& reason)
{
    Tracked* t = nullptr;
    if (!viewedResource(d, b, writes, true, t, reason))
        return false;
    const D3d12Descriptor::View& v = d->view;
    if (v.stride || (v.flags & uint32_t(D3D12_BUFFER_SRV_FLAG_RAW))) {
        reason = "the descriptor for \"" + b.name + "\" is a structured or raw view, not a typed one";
        return false;
    }
    out = VK_NULL_HANDLE;
    if (!t)
        return true;
    const VkFormat viewed = vulkanFormat(v.format());
    const uint64_t element = formatInfo(v.format()).blockBytes;
    const uint64_t offset = v.buffer.first * element;
    const uint64_t bytes = v.buffer.count * element;
    if (viewed == VK_FORMAT_UNDEFINED || offset + bytes > v.resource->memory().byteSize()) {
        reason = "the typed view for \"" + b.name + "\" in " + formatName(v.format()) + " does not fit " +
                 v.resource->label();
        return false;
    }
    const auto key = std::tuple{viewed, offset, bytes};
    if (const auto found = t->texels.find(key); found != t->texels.end()) {
        out = found->second;
    } else {
        auto info = vulkanInfo<VkBufferViewCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO);
        info.buffer = t->buffer.buffer;
        info.format = viewed;
        info.offset = offset;
        info.range = bytes;
        if (const VkResult result = vkCreateBufferView(device_->device(), &info, nullptr, &out); result != VK_SUCCESS) {
            reason = "a typed view of " + v.resource->label() + " was refused (" + vulkanResultText(result) + ")";
            return false;
        }
        t->texels[key] = out;
    }
    use(*t, {writes ? VulkanUseKind::Storage : VulkanUseKind::Sampled, stages});
    if (writes) {
        format = storageFormat(b, viewed);
        t->newer = true;
    }
    return true;
}

void VulkanD3d12Executor::sync()
{
    std::lock_guard hold(lock_);
    ++calls_;
    std::vector<Tracked*> newer;
    for (auto& [key, t] : tracked_)
        if (t.newer)
            newer.push_back(&t);
    bringBack(newer);
    endRendering();
    if (submissions_->recorded()) {
        if (std::string reason; !submissions_->finish(reason) && failures_.insert(reason).second)
            logLine("vk", "the Direct3D 12 device's work did not finish: %s", reason.c_str());
    }
    ++rounds_;
}

void VulkanD3d12Executor::submit()
{
    std::lock_guard hold(lock_);
    ++calls_;
    endRendering();
    if (submissions_->recorded()) {
        if (std::string reason; !submissions_->submit(reason) && failures_.insert(reason).second)
            logLine("vk", "the Direct3D 12 device's work was not handed over: %s", reason.c_str());
    }
    ++rounds_;
}

void VulkanD3d12Executor::whenDone(std::function<void()> then)
{
    std::lock_guard hold(lock_);
    ++calls_;
    if (submissions_->recorded())
        submit();
    const uint64_t last = submissions_->handedOver();
    watch_->after(last, submissions_->completed() >= last, std::move(then));
}

void VulkanD3d12Executor::hostReads(D3d12Resource& resource)
{
    std::lock_guard hold(lock_);
    ++calls_;
    const auto found = tracked_.find(&resource);
    if (found != tracked_.end() && found->second.newer)
        bringBack({&found->second});
    else if (found != tracked_.end())
        awaitShared(found->second);
}

void VulkanD3d12Executor::hostOverwrites(D3d12Resource& resource)
{
    std::lock_guard hold(lock_);
    ++calls_;
    // The host's bytes are uploaded after the work recorded before, in the recording's order.
    if (const auto found = tracked_.find(&resource); found != tracked_.end()) {
        found->second.newer = false;
        awaitShared(found->second);
    }
}

void VulkanD3d12Executor::awaitShared(const Tracked& t)
{
    // A buffer in the resource's own pages has no upload to put in order behind the work
    // before: the host touches its bytes only once that work is done.
    if (!t.buffer.pages.lent || submissions_->completed() >= t.usedSerial)
        return;
    endRendering();
    if (std::string reason; !submissions_->waitFor(t.usedSerial, reason) && failures_.insert(reason).second)
        logLine("vk", "the Direct3D 12 device's work did not finish: %s", reason.c_str());
}

void VulkanD3d12Executor::hostWaits()
{
    std::lock_guard hold(lock_);
    ++calls_;
    std::vector<Tracked*> newer;
    for (auto& [key, t] : tracked_) {
        if (!t.newer || !t.resource->hostReachable())
            continue;
        if (!t.buffer.pages.lent) {
            newer.push_back(&t);
            continue;
        }
        // A buffer in its resource's own pages holds the work's bytes once the work is done,
        // which the fence's signal waits for: the host only has to see the writes then.
        ownUse(t, VK_IMAGE_LAYOUT_GENERAL, {VK_PIPELINE_STAGE_2_HOST_BIT, VK_ACCESS_2_HOST_READ_BIT});
        submissions_->markUsed();
        t.usedSerial = submissions_->serial();
        t.uploaded = t.resource->memory().writeCount();
        t.newer = false;
    }
    bringBack(newer);
}

void VulkanD3d12Executor::forget(const D3d12Resource& resource)
{
    std::lock_guard hold(lock_);
    ++calls_;
    const auto found = tracked_.find(&resource);
    if (found == tracked_.end())
        return;
    // Work recorded but not yet done may still read the buffer; one in the resource's own
    // pages cannot outlive them, so that work is waited for.
    awaitShared(found->second);
    recordHeldClearsOf(found->second);
    // The barrier after the open rendering's draws leaves its image out.
    std::erase_if(open_.targets, [&](const Rendering::Target& target) { return target.t == &found->second; });
    const VulkanDevice* device = device_.get();
    submissions_->keep([device, t = found->second]() mutable { release(*device, t); });
    tracked_.erase(found);
}

void VulkanD3d12Executor::leave()
{
    std::lock_guard hold(lock_);
    ++calls_;
    // Nothing is let go while work handed to the queue may still use it.
    endRendering();
    if (std::string reason; !submissions_->finish(reason) && failures_.insert(reason).second)
        logLine("vk", "the Direct3D 12 device's work did not finish: %s", reason.c_str());
    // The bytes the work wrote go home one resource at a time, each one's image or buffer
    // let go once they are there: the host never holds every resource twice.
    for (auto& [key, t] : tracked_) {
        if (t.newer)
            bringBack({&t});
        release(*device_, t);
    }
    tracked_.clear();
    // The next device to take the executor numbers its objects afresh.
    drawn_.clear();
    // The work is done: what waited on it runs now.
    if (watch_)
        watch_->drain();
    ++rounds_;
}

} // namespace qv::plat::gfx
