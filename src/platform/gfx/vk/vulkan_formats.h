#pragma once
// The Vulkan formats of the Direct3D formats: the format of a resource's image (a typeless
// family made in one of its typed members, castable to the others; a depth family made in
// its depth format when it is a depth target) and of each view over it.

#include "platform/gfx/format.h"

#include <vulkan/vulkan.h>

namespace qv::plat::gfx {

// The format's own Vulkan format; VK_FORMAT_UNDEFINED for typeless formats and for those
// Vulkan has no match for.
VkFormat vulkanFormat(Format format);
// The format an image of the resource's format is made in.
VkFormat imageFormat(Format format, bool depthTarget);
// The format a view in `view` over an image in `image` is made in: a view that reads a
// depth image reads its depth or stencil in the image's own format.
VkFormat viewFormat(Format view, VkFormat image);
// The aspect a view in `view` over an image in `image` sees.
VkImageAspectFlags viewAspect(Format view, VkFormat image);
// Every aspect of an image in the format.
VkImageAspectFlags formatAspects(VkFormat format);
bool isDepthFormat(VkFormat format);
// The type of a view of a volume, or of a 2D image's slices: one or an array of them, read
// as single pictures or as cubes of six faces.
VkImageViewType imageViewType(bool volume, bool array, bool cube);
// The Image Format operand SPIR-V declares a storage image of the format with; 0 (Unknown)
// for one it has no name for.
uint32_t spirvImageFormat(VkFormat format);

} // namespace qv::plat::gfx
