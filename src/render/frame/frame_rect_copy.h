#pragma once

// A copy of part of the frame drawn so far, for batches that read the frame back: the
// Direct3D 11 backend's frame feedback. One kept texture is remade only when the size
// changes, and a second ask in the same frame for the same rectangle is served again.

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/d3d11_objects.h"

#include <cstdint>

namespace qv {

// The frame being drawn: its picture and, when it is drawn multisampled, the target a
// resolve into the picture is pending from.
struct FrameTarget {
    plat::gfx::D3d11Texture2D* picture = nullptr;
    plat::gfx::D3d11Texture2D* multisampled = nullptr;
    bool resolvePending = false;
    uint32_t scale = 1; // target pixels per console pixel
    uint64_t frame = 0;
};

class FrameRectCopy {
public:
    // A view of the copy of the console rectangle (x0, y0, x1, y1; x1 and y1 exclusive) of
    // the frame; null with no frame or an empty rectangle, or when the device refuses.
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> copyFrameRect(plat::gfx::D3d11Device& device,
                                                                     plat::gfx::D3d11Context& context,
                                                                     FrameTarget& target, const int32_t rect[4]);

    uint64_t copies = 0;
    uint64_t textureMakes = 0;

private:
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> texture;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> view;
    bool held = false;
    uint64_t frame = 0;
    int32_t copied[4] = {};
};

} // namespace qv
