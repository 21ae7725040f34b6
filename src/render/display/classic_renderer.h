#pragma once

// The console's display area stretched over the whole width of the window at a whole
// vertical scale, with black bands above and below.

#include "platform/surface.h"
#include "render/display/console_renderer.h"

namespace qv {

class ClassicRenderer : public ConsoleRenderer {
public:
    const char* name() const override { return "classic"; }
    void takeFrame(const FrameInput& frame) override;
    void present(const PresentAsk& ask) override;
    bool readPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override;
    std::string info(const std::string&) override { return "no information\n"; }

private:
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top row first
    uint32_t width = 0;
    int32_t height = 0;
    plat::Surface screen; // the window's client area
};

} // namespace qv
