#pragma once
// The moves of a multisampled image's texels between the host's memory, which holds its
// samples one plane after another, and the image, which no copy command reaches: a pass
// drawn one sample at a time writes the planes' words into the image's samples (its colour
// through a view in an unsigned format of the texel's size, its depth as the program's own
// depth, its stencil a bit a pass over a cleared stencil, the samples without the bit
// discarded: the HLSL compiler takes no stencil reference from a program), and a compute
// program reads every sample back into the planes' words, slice after slice of an array.
// The programs are the executor's own, compiled once each.

#include "platform/gfx/resource.h"
#include "platform/gfx/vk/vulkan_device.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace qv::plat::gfx {

class VulkanSubmissions;

class VulkanSamplePlanes {
public:
    VulkanSamplePlanes(const VulkanDevice& device, VulkanSubmissions& submissions)
        : device_(device), submissions_(submissions)
    {}
    ~VulkanSamplePlanes();
    VulkanSamplePlanes(const VulkanSamplePlanes&) = delete;
    VulkanSamplePlanes& operator=(const VulkanSamplePlanes&) = delete;

    // Records the move of the memory's samples into the image (of the memory's shape, in
    // `format`, in the general layout); false, with the reason, for a format no program here
    // moves.
    [[nodiscard]] bool upload(const Resource& memory, VkImage image, VkFormat format, std::string& reason);
    // Records the move of the image's samples into `planes` (of the memory's byte size),
    // laid out as the memory lays them.
    [[nodiscard]] bool readBack(const Resource& memory, VkImage image, VkFormat format, VkBuffer planes,
                                std::string& reason);

private:
    // What a program moves: a colour texel of `block` bytes, or the depth format's depth
    // and stencil.
    enum class Kind : uint32_t { Colour, Depth32, Depth16, Depth32Stencil, Depth24Stencil };
    struct Program {
        VkPipeline pipeline = VK_NULL_HANDLE;
        VkPipelineLayout layout = VK_NULL_HANDLE;
        VkDescriptorSetLayout set = VK_NULL_HANDLE;
    };

    // The subresource's layout, its texel's bytes, its samples and what its texels hold.
    struct Shape {
        SubresourceLayout layout;
        uint32_t block = 0;
        uint32_t samples = 1;
        Kind kind = Kind::Colour;
    };
    [[nodiscard]] static bool shapeOf(const Resource& memory, VkFormat format, Shape& out, std::string& reason);
    // The program that writes (or reads) images of the format with the sample count.
    [[nodiscard]] bool program(bool writes, Kind kind, uint32_t block, VkFormat attachment, uint32_t samples,
                               const Program*& out, std::string& reason);
    [[nodiscard]] bool makeProgram(bool writes, Kind kind, uint32_t block, VkFormat attachment, uint32_t samples,
                                   Program& out, std::string& reason);
    // A view of one slice of the image's aspects in the format, let go once the recorded
    // work is done.
    [[nodiscard]] bool view(VkImage image, VkFormat format, VkImageAspectFlags aspects, uint32_t slice,
                            VkImageView& out, std::string& reason);

    const VulkanDevice& device_;
    VulkanSubmissions& submissions_;
    std::map<std::tuple<bool, Kind, uint32_t, VkFormat, uint32_t>, Program> programs_;
};

} // namespace qv::plat::gfx
