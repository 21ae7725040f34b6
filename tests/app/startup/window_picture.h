#pragma once
// How far the picture a renderer put in the window is from the console's display: the
// window's picture read back, taken as a whole multiple of the console's, against the
// console's display scaled up by that factor.

#include "console/gpu.h"
#include "console_picture_psnr.h"
#include "render/renderer.h"

#include <cstdint>
#include <vector>

namespace qv::test {

struct WindowPicture {
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t factor = 0; // the window's picture over the console's, in each direction
    double psnr = 0.0;
    double withinAPixel = 0.0; // the same against the nearest of the console's pixels around
};

// False when the picture cannot be read or is no whole multiple of the console's.
inline bool readWindowPicture(IRenderer& renderer, const Gpu& gpu, WindowPicture& out)
{
    std::vector<uint32_t> shown;
    uint32_t shownWidth = 0;
    int32_t shownHeight = 0;
    gpu.displayToXrgb(shown, shownWidth, shownHeight);
    if (!renderer.readPicture(out.pixels, out.width, out.height) || shownWidth == 0 || shownHeight <= 0)
        return false;
    out.factor = out.width / shownWidth;
    if (out.factor == 0 || out.width != shownWidth * out.factor || out.height != uint32_t(shownHeight) * out.factor)
        return false;
    out.psnr = psnrAgainstConsole(out.pixels, out.width, out.height, shown, shownWidth, out.factor);
    out.withinAPixel = psnrWithinAConsolePixel(out.pixels, out.width, out.height, shown, shownWidth,
                                               uint32_t(shownHeight), out.factor);
    return true;
}

} // namespace qv::test
