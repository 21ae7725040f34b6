// The world command's argument reading: every input is run as the `world` command's argument
// against one host world that holds two steps, dials set and refused in turn.
#include <cstddef>
#include <cstdint>
#include <string>

#include "world/host/host_world.h"
#include "world/stage/stage_folders.h"

namespace {

struct World {
    World()
    {
        for (uint64_t step = 1; step <= 2; ++step) {
            qv::TitleWorld world;
            world.drawn = true;
            world.step = step;
            world.bodies.resize(1);
            history.take(step * 2, &world);
        }
    }

    qv::StageFolders folders;
    qv::HostWorld world{folders};
    qv::WorldHistory history;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string argument(reinterpret_cast<const char*>(data), size);
    const qv::HostWorld::Host host;
    (void)world.world.command(argument, host);
    (void)world.world.command("dial" + argument, host);
    (void)world.history.stepsText();
    return 0;
}
