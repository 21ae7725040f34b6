#pragma once
// An SDL window on an Xvfb server of the test's own, and screenshots of its client area
// taken from the server. Include after the test framework (see xvfb_server.h).

#include "app/display/host_window.h"
#include "platform/window_sdl.h"
#include "render/renderer.h"
#include "xvfb_server.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace qv::test {

class RealWindow {
public:
    bool open(int32_t width, int32_t height, std::string& reason)
    {
        if (!server.start(reason))
            return false;
        setenv("DISPLAY", server.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (!host.create(sdl, width, height, "Quillore", reason))
            return false;
        host.show();
        return true;
    }

    ~RealWindow() { unsetenv("SDL_VIDEODRIVER"); }

    // Presents until a screenshot of the client area is the expected picture, at most 40
    // times (the server shows it once it has taken the window's map and the picture);
    // the pixels of the last screenshot that differ, or all of them when none was had.
    size_t wrongPixels(IRenderer& renderer, const std::vector<uint32_t>& expected)
    {
        int32_t width = 0, height = 0;
        sdl.clientSize(width, height);
        const plat::Rect r = sdl.rect();
        const plat::Rect border = sdl.frameForClient(0, 0, sdl.style(), 96);
        std::vector<uint32_t> shot;
        for (int attempt = 0; attempt < 40 && shot != expected; ++attempt) {
            host.pumpMessages();
            renderer.present({});
            if (!grabScreen(server.name(), r.left - border.left, r.top - border.top, width, height, shot))
                return expected.size();
            if (shot != expected)
                usleep(25000);
        }
        size_t wrong = shot.size() == expected.size() ? 0 : expected.size();
        for (size_t i = 0; i < shot.size() && i < expected.size(); ++i)
            if (shot[i] != expected[i])
                ++wrong;
        return wrong;
    }

    Xvfb server;
    plat::SdlWindow sdl;
    HostWindow host;
};

} // namespace qv::test
