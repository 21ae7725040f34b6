#include "render/display/classic_renderer.h"

#include "console/gpu.h"
#include "platform/window.h"
#include "render/frame_input.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t opaque = 0xFF000000u;

} // namespace

void ClassicRenderer::takeFrame(const FrameInput& frame)
{
    if (frame.gpu)
        frame.gpu->displayToXrgb(pixels, width, height);
}

void ClassicRenderer::present(const PresentAsk&)
{
    if (!window || pixels.empty() || width == 0 || height <= 0)
        return;
    int32_t clientWidth = 0, clientHeight = 0;
    window->clientSize(clientWidth, clientHeight);
    if (clientWidth <= 0 || clientHeight <= 0)
        return;
    const int32_t scale = std::max(clientHeight / height, 1);
    const int32_t destHeight = height * scale;
    const int32_t top = (clientHeight - destHeight) / 2;
    if (screen.width() != clientWidth || screen.height() != clientHeight)
        screen.resize(clientWidth, clientHeight);
    if (top > 0) {
        screen.fillRect({0, 0, clientWidth, top}, opaque);
        screen.fillRect({0, top + destHeight, clientWidth, clientHeight}, opaque);
    }
    // Each window pixel takes the source pixel it falls on, without mixing.
    const int32_t firstRow = std::max(top, 0);
    const int32_t endRow = std::min(top + destHeight, clientHeight);
    std::vector<uint32_t> columns(static_cast<size_t>(clientWidth));
    for (int32_t x = 0; x < clientWidth; ++x)
        columns[size_t(x)] = uint32_t(int64_t(x) * width / clientWidth);
    for (int32_t y = firstRow; y < endRow; ++y) {
        const uint32_t* source = pixels.data() + size_t((y - top) / scale) * width;
        uint32_t* out = screen.row(y);
        for (int32_t x = 0; x < clientWidth; ++x)
            out[x] = opaque | source[columns[size_t(x)]];
    }
    window->present(screen);
}

bool ClassicRenderer::readPicture(std::vector<uint32_t>& out, uint32_t& outWidth, uint32_t& outHeight)
{
    if (pixels.empty())
        return false;
    out = pixels;
    outWidth = width;
    outHeight = uint32_t(height);
    return true;
}

} // namespace qv
