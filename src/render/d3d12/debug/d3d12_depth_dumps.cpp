// The topics of `renderer info` that read the world's resolved depth and its motion back:
// the depth at one console pixel through the newest resolve that held it, the last
// resolve's depth as a picture, and the motion target over the last resolve's rectangle as
// raw floats. Each read waits for the GPU.
#include "render/d3d12/d3d12_impl.h"

#include "base/format_text.h"
#include "render/image/dump_files.h"
#include "render/image/half_float.h"
#include "render/image/picture_file.h"

#include <cmath>
#include <cstring>

namespace qv {

D3D12Texture* D3D12Renderer::Impl::planeAt(uint32_t index)
{
    // This backend makes no wide picture, so only the main plane can be made.
    return index == 0 && sceneDepth.target.resource ? &sceneDepth.target : nullptr;
}

D3D12Texture* D3D12Renderer::Impl::resolvedPlane(const ResolveRecord& record)
{
    if (record.picture < 0)
        return planeAt(record.plane);
    if (size_t(record.picture) >= pictureTargets.slots.size())
        return nullptr;
    D3D12Texture& plane = pictureTargets.slots[size_t(record.picture)].linearDepth;
    return plane.resource ? &plane : nullptr;
}

std::string D3D12Renderer::Impl::depthAtPixel(float x, float y)
{
    if (!depthResolves.any())
        return "no resolved depth yet\n";
    int64_t px = 0, py = 0;
    const int32_t shown[4] = {display.x, display.y, display.x + display.width, display.y + display.height};
    const ResolveRecord* record = depthResolves.atPixel(x, y, shown, px, py);
    if (!record)
        return "no resolved rectangle holds that pixel (a VRAM coordinate, or one in the margins of a wide picture "
               "on display)\n";
    D3D12Texture* plane = resolvedPlane(*record);
    if (!plane)
        return "the plane that held that rectangle's depth is gone\n";
    int64_t tx = 0, ty = 0;
    planePixel(*record, px, py, tx, ty);
    if (tx < 0 || ty < 0 || tx >= int64_t(plane->width) || ty >= int64_t(plane->height))
        return "that pixel is outside the target its depth was drawn into\n";
    std::vector<uint8_t> bytes;
    const DisplayMap::TargetRect one{int32_t(tx), int32_t(ty), int32_t(tx + 1), int32_t(ty + 1)};
    if (!readRect(*plane, 4, one, bytes).empty() || bytes.size() < 4)
        return "cannot read the plane back\n";
    float depth = 0;
    std::memcpy(&depth, bytes.data(), 4);
    return depthAtPointReport(x, y, uint32_t(tx), uint32_t(ty), depth, record->camera);
}

std::string D3D12Renderer::Impl::dumpDepth(const std::string& path)
{
    if (!depthResolves.any())
        return "no resolved depth yet: it is made when a frame with a depth buffer draws a world\n";
    const ResolveRecord& last = depthResolves.last();
    D3D12Texture* plane = resolvedPlane(last);
    if (!plane)
        return "the plane the last resolve went into is gone\n";
    const std::array<float, 4>& area = depthResolves.lastArea();
    // Whole pixels, kept inside the plane so that the copy never reads past its edge.
    const DisplayMap::TargetRect region =
        DisplayMap::TargetRect{int32_t(area[0]), int32_t(area[1]), int32_t(area[2]), int32_t(area[3])}.within(
            plane->width, plane->height);
    if (region.left >= region.right || region.top >= region.bottom)
        return "the last resolve covered no pixels\n";
    std::vector<uint8_t> bytes;
    if (!readRect(*plane, 4, region, bytes).empty())
        return "cannot read the plane back\n";
    const uint32_t width = uint32_t(region.right - region.left);
    const uint32_t height = uint32_t(region.bottom - region.top);
    const DepthImage image = depthImage(bytes.data(), size_t(width) * 4, width, height);
    std::string reason;
    const bool written = writePicture(path, image.pixels, width, height, 24, reason);
    return depthDumpReport(image, path, written, width, height, last.camera.metresPerUnit);
}

std::string D3D12Renderer::Impl::dumpMotion(const std::string& path)
{
    D3D12Texture& target = sceneDepth.motionTarget;
    if (!target.resource)
        return "no motion has been drawn: renderer.motion_vectors (with modern.depth)\n";
    const std::array<float, 4>& area = depthResolves.lastArea();
    const auto left = int32_t(std::max(area[0], 0.0f));
    const auto right = int32_t(std::min(double(area[2]), double(target.width)));
    const auto bottom = int32_t(std::min(double(area[3]), double(target.height)));
    if (right <= left)
        return "the last resolve covered no pixels\n";
    const auto top = int32_t(std::max(area[1], 0.0f));
    if (bottom <= top)
        return "the last resolve covered no pixels\n";
    std::vector<uint8_t> halves;
    const std::string failed = readRect(target, 4, {left, top, right, bottom}, halves);
    if (!failed.empty())
        return failed;
    const uint32_t width = uint32_t(right - left), height = uint32_t(bottom - top);
    const size_t pixels = size_t(width) * height;
    std::vector<uint8_t> floats(pixels * 8);
    uint64_t moving = 0;
    double longest = 0, sum = 0;
    for (size_t i = 0; i < pixels; ++i) {
        float xy[2];
        for (size_t c = 0; c < 2; ++c) {
            uint16_t half = 0;
            std::memcpy(&half, halves.data() + i * 4 + c * 2, 2);
            const uint32_t bits = halfToFloatBits(half);
            std::memcpy(&xy[c], &bits, 4);
        }
        std::memcpy(floats.data() + i * 8, xy, 8);
        const double length = std::sqrt(double(xy[0]) * xy[0] + double(xy[1]) * xy[1]);
        if (length > 0)
            ++moving;
        longest = std::max(longest, length);
        sum += length;
    }
    if (!writeRaw(path, floats))
        return "cannot write " + path + "\n";
    const bool history = motion.history.frames > 0 && motion.history.reason.empty();
    return strprintf("wrote %s: %ux%u, two floats a pixel, top row first, from target pixel (%u, %u); %llu pixels "
                     "moving, the longest %.3f px, the mean %.4f px; %s\n",
                     path.c_str(), width, height, unsigned(left), unsigned(top),
                     static_cast<unsigned long long>(moving), longest, sum / double(pixels),
                     history ? "a history" : "no history (zero by rule)");
}

} // namespace qv
