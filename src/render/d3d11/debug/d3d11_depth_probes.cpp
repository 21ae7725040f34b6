// The topics of `renderer info` that read the world's resolved depth back: the depth at one
// console pixel through the newest resolve that held it, and the last resolve's depth as a
// picture. Each read copies the plane's texels into a staging texture and maps it.
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/d3d11_info.h"

#include "render/image/picture_file.h"
#include "render/reports/depth_pictures.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

// The plane a resolve went into: the resolved plane, or the picture slot's depth copy.
} // namespace

gfx::D3d11Texture2D* D3D11Renderer::Impl::depthPlaneTexture(const ResolveRecord& record) const
{
    if (record.plane != 0)
        return nullptr;
    if (record.picture < 0)
        return planes.made().resolved.get();
    return size_t(record.picture) < D3D11PictureTargets::kSlots
               ? pictureTargets.slot(size_t(record.picture)).depthCopy.get()
               : nullptr;
}

std::string D3D11Renderer::Impl::readDepthTexels(gfx::D3d11Texture2D& plane, const gfx::Box& box,
                                                 std::vector<float>& texels)
{
    gfx::D3d11Texture2DDesc desc;
    desc.width = box.right - box.left;
    desc.height = box.bottom - box.top;
    desc.format = DXGI_FORMAT_R32_FLOAT;
    desc.usage = gfx::D3d11Usage::Staging;
    desc.cpuAccess = gfx::kCpuRead;
    gfx::Ref<gfx::D3d11Texture2D> staging;
    if (!device || !context || gfx::failed(device->createTexture2D(desc, nullptr, staging)))
        return "cannot create a staging copy\n";
    context->copySubresourceRegion(*staging, 0, 0, 0, 0, plane, 0, &box);
    gfx::D3d11Mapped mapped;
    if (gfx::failed(context->map(*staging, 0, gfx::D3d11MapKind::Read, mapped)))
        return "cannot map the staging copy\n";
    texels.resize(size_t(desc.width) * desc.height);
    for (uint32_t row = 0; row < desc.height; ++row)
        std::memcpy(&texels[size_t(row) * desc.width], mapped.data + size_t(row) * mapped.rowPitch,
                    size_t(desc.width) * 4);
    context->unmap(*staging, 0);
    return {};
}

std::string D3D11Renderer::Impl::depthAtPixel(float x, float y)
{
    const ResolveRecords& resolves = depthResolves;
    if (!resolves.any())
        return "no resolved depth yet\n";
    const LedgerRect shown = displayRect();
    const int32_t display[4] = {shown.x0, shown.y0, shown.x1, shown.y1};
    int64_t px = 0, py = 0;
    const ResolveRecord* record = resolves.atPixel(x, y, display, px, py);
    if (!record)
        return "no resolved rectangle holds that pixel (a VRAM coordinate, or one in the margins of a wide picture "
               "on display)\n";
    gfx::D3d11Texture2D* plane = depthPlaneTexture(*record);
    if (!plane)
        return "the plane that held that rectangle's depth is gone\n";
    int64_t tx = 0, ty = 0;
    planePixel(*record, px, py, tx, ty);
    if (tx < 0 || ty < 0 || tx >= int64_t(plane->desc().width) || ty >= int64_t(plane->desc().height))
        return "that pixel is outside the target its depth was drawn into\n";
    std::vector<float> texel;
    const gfx::Box box{uint32_t(tx), uint32_t(ty), 0, uint32_t(tx + 1), uint32_t(ty + 1), 1};
    if (std::string failed = readDepthTexels(*plane, box, texel); !failed.empty())
        return failed;
    return depthAtPointReport(float(px), float(py), uint32_t(tx), uint32_t(ty), texel[0], record->camera);
}

std::string D3D11Renderer::Impl::dumpDepth(const std::string& path)
{
    const ResolveRecords& resolves = depthResolves;
    if (!resolves.any())
        return "no resolved depth yet: it is made when a frame with a depth buffer draws a world\n";
    const ResolveRecord& last = resolves.last();
    gfx::D3d11Texture2D* plane = depthPlaneTexture(last);
    if (!plane)
        return "the plane the last resolve went into is gone\n";
    // Whole texels, held inside the plane so that the copy never reads past its edge.
    const std::array<float, 4>& area = resolves.lastArea();
    const gfx::D3d11Texture2DDesc& desc = plane->desc();
    const auto clamp = [](float v, uint32_t most) { return uint32_t(std::clamp(v, 0.0f, float(most))); };
    const gfx::Box box{clamp(area[0], desc.width), clamp(area[1], desc.height), 0,
                       clamp(area[2], desc.width), clamp(area[3], desc.height), 1};
    if (box.right <= box.left || box.bottom <= box.top)
        return "the last resolve covered no pixels\n";
    std::vector<float> texels;
    if (std::string failed = readDepthTexels(*plane, box, texels); !failed.empty())
        return failed;
    const uint32_t width = box.right - box.left, height = box.bottom - box.top;
    const DepthImage image = depthImage(texels.data(), size_t(width) * 4, width, height);
    std::string reason;
    const bool written = writePicture(path, image.pixels, width, height, 24, reason);
    return depthDumpReport(image, path, written, width, height, last.camera.metresPerUnit);
}

} // namespace qv
