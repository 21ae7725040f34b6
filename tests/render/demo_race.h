#pragma once
// The demo disc's race for the tests that draw it: the disc booted past its intro with a
// scene capture attached, its frames run with the pad a test holds and handed over as the
// host hands them, and a picture's distance from the console's own.

#include "console/guest_console.h"
#include "render/capture/scene_capture.h"
#include "render/frame_input.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

struct DemoRace {
    // False with the reason when the disc does not boot.
    [[nodiscard]] bool boot(std::string& reason);
    // Runs one console frame with the buttons held; false when the machine stopped.
    [[nodiscard]] bool run(uint16_t buttons);
    // The frame input of the frame just run, numbered as asked.
    FrameInput input(uint64_t frame) const;

    GuestConsole console;
    std::unique_ptr<SceneCapture> capture = std::make_unique<SceneCapture>();
};

// The peak signal-to-noise ratio, over red, green and blue, of a picture (width × height)
// against the console's picture taken up by a whole factor in each direction: over every
// pixel, or over every step-th pixel of every step-th row.
double psnrAgainstConsole(const std::vector<uint32_t>& picture, uint32_t width, uint32_t height,
                          const std::vector<uint32_t>& console, uint32_t consoleWidth, uint32_t factor,
                          uint32_t step = 1);

} // namespace qv::test
