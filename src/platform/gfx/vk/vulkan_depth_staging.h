#pragma once
// How a texture's subresources lie in staging memory on their way between the host's bytes
// and an image: as in the host's memory, or, for a depth format with stencil (whose image
// keeps the two planes apart while the host packs them into one texel), all the depth first
// (4 bytes a texel), then all the stencil.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class Resource;
class VulkanSubmissions;
struct VulkanStaging;

// Whether the format keeps depth and stencil in one texel on the host.
bool combinedDepth(VkFormat format);

struct StagingPlan {
    uint64_t bytes = 0;
    std::vector<VkBufferImageCopy> regions;
};

// Where every subresource of the memory lies, from `offset`, for an image of the format and
// aspects.
StagingPlan planStaging(const Resource& memory, VkFormat format, VkImageAspectFlags aspects, uint64_t offset);
// The plan in staging memory taken for it from the recording's; false, with the reason, when
// none can be had.
[[nodiscard]] bool stagePlan(VulkanSubmissions& submissions, const Resource& memory, VkFormat format,
                             VkImageAspectFlags aspects, StagingPlan& plan, VulkanStaging& staging,
                             std::string& reason);
// Moves a combined depth format's texels between the host's memory and the plan's depth and
// stencil runs, in either direction.
void moveCombined(uint8_t* host, uint8_t* staging, const Resource& memory, VkFormat format, bool toStaging);

} // namespace qv::plat::gfx
