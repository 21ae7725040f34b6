// `renderer info canopy KIND PATH`: one kind's four captured views of the far forest read
// back and written side by side, their light above and their sun share as grey below.
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/d3d11_info.h"
#include "render/d3d11/device/d3d11_device_door.h"
#include "render/image/display_byte.h"
#include "render/image/half_float.h"
#include "render/image/picture_file.h"
#include "render/reports/info_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint32_t kViewsAKind = 4;

uint32_t greyOf(float share)
{
    const int level = int(std::clamp(share * 255.0f + 0.5f, 0.0f, 255.0f));
    return 0xFF000000u | uint32_t(level) * 0x010101u;
}

float channel(const uint8_t* texel, size_t which)
{
    uint16_t half = 0;
    std::memcpy(&half, texel + which * 2, 2);
    return halfToFloat(half);
}

} // namespace

std::string D3D11Renderer::Impl::canopyResponses(const std::string& words)
{
    unsigned kind = 0;
    std::string path;
    if (!readCanopyWords(words, kind, path))
        return "usage: renderer info canopy KIND PATH.bmp\n";
    const D3D11GroundState::StandCapture& capture = ground.standCapture();
    gfx::D3d11Texture2D* views = capture.pictures[0].texture.get();
    if (!capture.captured || !views || !device || !context)
        return "no captured canopy\n";
    const gfx::D3d11Texture2DDesc& source = views->desc();
    if (kind >= source.arraySize / kViewsAKind)
        return "canopy kind out of range\n";
    gfx::D3d11Texture2DDesc desc = stagingDesc(source);
    desc.mipLevels = 1;
    desc.arraySize = 1;
    gfx::Ref<gfx::D3d11Texture2D> staging;
    if (gfx::failed(device->createTexture2D(desc, nullptr, staging)))
        return "canopy readback allocation failed\n";
    const uint32_t side = source.width;
    std::vector<uint32_t> picture(size_t(kViewsAKind) * side * 2 * side);
    for (uint32_t view = 0; view < kViewsAKind; ++view) {
        const uint32_t slice = kind * kViewsAKind + view;
        context->copySubresourceRegion(*staging, 0, 0, 0, 0, *views, slice * source.mipLevels, nullptr);
        gfx::D3d11Mapped mapped;
        if (gfx::failed(context->map(*staging, 0, gfx::D3d11MapKind::Read, mapped)))
            return "canopy readback failed\n";
        const size_t stride = size_t(kViewsAKind) * side;
        for (uint32_t y = 0; y < side && y < desc.height; ++y)
            for (uint32_t x = 0; x < side; ++x) {
                const uint8_t* texel = mapped.data + size_t(y) * mapped.rowPitch + size_t(x) * 8;
                const uint32_t red = uint32_t(toDisplayByte(channel(texel, 0)));
                const uint32_t green = uint32_t(toDisplayByte(channel(texel, 1)));
                const uint32_t blue = uint32_t(toDisplayByte(channel(texel, 2)));
                const size_t column = size_t(view) * side + x;
                picture[size_t(y) * stride + column] = 0xFF000000u | red << 16 | green << 8 | blue;
                picture[size_t(side + y) * stride + column] = greyOf(channel(texel, 3));
            }
        context->unmap(*staging, 0);
    }
    std::string reason;
    return writePicture(path, picture, kViewsAKind * side, 2 * side, 24, reason) ? "canopy responses written\n"
                                                                                 : "canopy write failed\n";
}

} // namespace qv
