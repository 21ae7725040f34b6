#pragma once
// The executor's pipelines: programs made into shader modules with their bindings moved
// (spirv_rewrite.h), a descriptor set layout per program, and graphics and compute
// pipelines made from the bound programs, input layout and states, kept by what they were
// made from and shared through the device's pipeline cache. Samplers are kept by their
// description.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/vk/spirv_rewrite.h"
#include "platform/gfx/vk/vulkan_device.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv::plat::gfx {

// The targets a graphics pipeline draws into.
struct VulkanTargets {
    std::array<VkFormat, kTargetSlots> colour{};
    VkFormat depth = VK_FORMAT_UNDEFINED;
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    bool operator==(const VulkanTargets&) const = default;
};

// The states of a graphics pipeline besides its programs, in the Direct3D 11 device's terms.
struct VulkanGraphicsStates {
    const std::vector<D3d11InputElement>* elements = nullptr;
    D3d11BlendDesc blend;
    D3d11DepthStencilDesc depthStencil;
    D3d11RasterizerDesc rasterizer;
    D3d11Topology topology = D3d11Topology::TriangleList;
    uint32_t sampleMask = 0xFFFFFFFF;
    VulkanTargets targets;
};

// Whether the states blend a target it draws into with the pixel program's second colour
// (dual-source blending): the pixel program's module is then made with its SV_Target1 as
// that colour (pairSecondColour).
bool blendsSecondColour(const VulkanGraphicsStates& states);

// A graphics pipeline of the stages' modules over the layout, drawing with the states: the
// vertex program's inputs take the input elements by semantic; a list of patches is drawn
// through hull and domain programs, and only it (anything else is refused); viewport,
// scissor, blend constants, stencil reference and vertex strides are set when drawing. A blend with the
// second colour is refused, with the reason, on a device that has no dual-source blending.
// A target the pixel program (when given) writes no colour for keeps its texels, as on
// Direct3D: its writes are masked.
[[nodiscard]] bool makeGraphicsPipeline(const VulkanDevice& device, const VulkanGraphicsStates& states,
                                        const std::vector<VkPipelineShaderStageCreateInfo>& stages,
                                        const ShaderProgram& vertex, VkPipelineLayout layout, VkPipeline& out,
                                        std::string& reason, const ShaderProgram* pixel = nullptr);

struct VulkanPipeline {
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    std::array<VkDescriptorSetLayout, kStageSets> sets{};
};

// The Vulkan stage a program of the stage runs in.
VkShaderStageFlagBits stageBit(ShaderStage stage);

// The descriptor type of a binding of a program. A constant block is a read-only storage
// buffer (its SPIR-V declared so by readConstantBlocksAsStorage): llvmpipe folds the values
// that a program's branches test in a uniform buffer into a program of their own, compiled
// anew as those values change (a camera's bounds each frame, a draw's kind), and its memory
// grows with every one; it folds nothing it reads from a storage buffer.
VkDescriptorType descriptorType(const ShaderBinding& binding);
// The most bytes a Direct3D constant buffer view shows.
inline constexpr uint64_t kConstantBlockBytes = 65536;

class VulkanPipelines {
public:
    explicit VulkanPipelines(const VulkanDevice& device) : device_(device) {}
    ~VulkanPipelines();
    VulkanPipelines(const VulkanPipelines&) = delete;
    VulkanPipelines& operator=(const VulkanPipelines&) = delete;

    // The pipeline of the draw's bound programs, input layout and states.
    [[nodiscard]] bool graphics(const D3d11BoundState& state, const VulkanTargets& targets,
                                const StorageFormats& storage, const VulkanPipeline*& out, std::string& reason);
    [[nodiscard]] bool compute(const D3d11Shader& shader, const StorageFormats& storage, const VulkanPipeline*& out,
                               std::string& reason);
    // Pipelines of programs alone: a compute program, or a vertex program (and a pixel
    // program when given) drawing into one target of the format with no vertex buffers.
    [[nodiscard]] bool programCompute(const ShaderProgram& program, std::string& reason);
    [[nodiscard]] bool programGraphics(const ShaderProgram& vertex, const ShaderProgram* pixel, VkFormat target,
                                       std::string& reason);
    [[nodiscard]] bool sampler(const D3d11SamplerDesc& desc, VkSampler& out, std::string& reason);

private:
    struct GraphicsKey {
        std::array<uint64_t, 5> shaders{};
        uint64_t inputLayout = 0;
        uint64_t blend = 0;
        uint64_t depthStencil = 0;
        uint64_t rasterizer = 0;
        D3d11Topology topology = D3d11Topology::Undefined;
        uint32_t sampleMask = 0;
        VulkanTargets targets;
        StorageFormats storage;
        auto operator<=>(const GraphicsKey& other) const { return compare(other); }
        bool operator==(const GraphicsKey& other) const { return compare(other) == 0; }
        int compare(const GraphicsKey& other) const;
    };

    // `secondColour`: the module is made with the program's SV_Target1 as the blend's
    // second colour.
    [[nodiscard]] bool module(uint64_t key, const ShaderProgram& program, const StorageFormats& storage,
                              bool secondColour, VkShaderModule& out, std::string& reason);
    [[nodiscard]] bool setLayout(const ShaderProgram* program, VkDescriptorSetLayout& out, std::string& reason);
    [[nodiscard]] bool layout(VulkanPipeline& pipeline, const std::array<const ShaderProgram*, kStageSets>& programs,
                              std::string& reason);
    [[nodiscard]] bool makeCompute(uint64_t key, const ShaderProgram& program, const StorageFormats& storage,
                                   VulkanPipeline& out, std::string& reason);
    struct GraphicsParts;
    [[nodiscard]] bool makeGraphics(const GraphicsParts& parts, VulkanPipeline& out, std::string& reason);
    void destroy(VulkanPipeline& pipeline);

    const VulkanDevice& device_;
    std::map<std::pair<uint64_t, std::vector<uint32_t>>, VkShaderModule> modules_;
    std::map<std::vector<uint32_t>, VkDescriptorSetLayout> setLayouts_;
    std::map<GraphicsKey, VulkanPipeline> graphics_;
    std::map<std::pair<uint64_t, std::vector<uint32_t>>, VulkanPipeline> compute_;
    std::map<std::vector<uint8_t>, VkSampler> samplers_;
    std::vector<VulkanPipeline> loose_; // the programs-alone pipelines
};

} // namespace qv::plat::gfx
