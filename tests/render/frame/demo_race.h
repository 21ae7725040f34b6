#pragma once
// The demo disc's race for the tests that draw it: the disc booted past its intro with a
// scene capture attached, and its frames run with the pad a test holds and handed over as
// the host hands them.

#include "console/guest_console.h"
#include "console_picture_psnr.h"
#include "render/capture/scene_capture.h"
#include "render/frame_input.h"

#include <cstdint>
#include <memory>
#include <string>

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

} // namespace qv::test
