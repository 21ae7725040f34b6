#pragma once
// Copies of the console's picture for batches that read it: a rectangle a batch samples
// as a picture (kept for the frame it was made in), and the area a feedback batch draws
// into, copied with video memory's wrap at the internal scale. Both from the VRAM mirror.

#include "render/d3d12/device/d3d12_device_door.h"

#include <cstdint>
#include <vector>

namespace qv {

class D3D12Gpu;

// One copy of a wrapped area: the mirror's box in console texels and where it lands.
struct FeedbackBand {
    uint32_t x0, y0, x1, y1; // in video memory, never past its edges
    uint32_t toX, toY;       // in the area
};

// The bands of the area {x, y, w, h} of the 1024×512 video memory, split where it wraps.
std::vector<FeedbackBand> feedbackBands(uint32_t x, uint32_t y, uint32_t w, uint32_t h);

class D3D12ConsoleCopies {
public:
    // What the mirror holds and at which scale; its multi-sampled twin is resolved into it
    // first when drawn since its last resolve (the caller's mark is left as it was).
    struct Mirror {
        D3D12Texture* single = nullptr;
        D3D12Texture* multisampled = nullptr;
        bool drawnSinceResolve = false;
        uint32_t scale = 1;
    };

    explicit D3D12ConsoleCopies(D3D12Gpu& gpu) : gpu_(gpu) {}

    // The rectangle {x0, y0, x1, y1} in console pixels, copied once a frame serial; none
    // for an empty rectangle, no mirror or a refused texture.
    D3D12Texture* mirrorRectCopy(const Mirror& mirror, uint64_t serial, const int32_t rect[4]);
    // The area of a feedback batch copied into the feedback copy, which only grows; false
    // at scale 1, for an empty area or a refused copy. The scale of the texture
    // coordinates that reach the copied area comes back.
    [[nodiscard]] bool copyFeedbackArea(const Mirror& mirror, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                        float uvScale[2]);

    D3D12Texture rectCopy;
    uint64_t rectSerial = 0;
    int32_t rectSource[4] = {};
    D3D12Texture feedbackCopy;
    uint32_t largestWidth = 0;
    uint32_t largestHeight = 0;
    uint64_t feedbackBatches = 0;
    uint64_t rectCopies = 0; // rectangles copied, and those at an internal scale above 1
    uint64_t scaledRectCopies = 0;

private:
    void resolveMirror(const Mirror& mirror);

    D3D12Gpu& gpu_;
};

} // namespace qv
