#pragma once
// A title whose world the test scripts, and the camera world the host world's tests hand it.

#include "core/title_module.h"
#include "core/title_world.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qv::test {

// A title that answers the world it is handed, or none.
class ScriptedTitle final : public TitleModule {
public:
    bool describeWorld(const Bus&, TitleWorld& world) override
    {
        if (!answer)
            return false;
        world = *answer;
        return true;
    }
    bool keepsWorldOverlay() const override { return overlay; }
    std::string registryPath() const override { return registry; }

    std::optional<TitleWorld> answer;
    bool overlay = false;
    std::string registry;
};

// A drawn world of the stage folder at a step, seen by a plain camera whose eye is moved
// along x.
inline TitleWorld cameraWorld(const std::string& stage, uint64_t step, double eyeX = 0.0)
{
    TitleWorld world;
    world.drawn = true;
    world.step = step;
    world.stageFolder = stage;
    world.camera.valid = 1;
    world.camera.eye = {eyeX, 1, 2};
    world.camera.lens = 256;
    world.camera.centreX = 160;
    world.camera.centreY = 120;
    world.camera.canvasWidth = 320;
    world.camera.canvasHeight = 240;
    return world;
}

} // namespace qv::test
