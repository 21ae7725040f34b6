// The game's course objects and their effects, read from a RAM image that the input fills
// from 0x80100000 on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text_utils.h"
#include "core/quillore_module.h"
#include "core/title_world.h"
#include "cpu/bus.h"

namespace {

const char* const courseProfile[] = {
    "camera rot=80100000 pos=80100000 pos_offset=100,0,-200 pos_scale=2",
    "world_objects count=80100000 records=80100004 states=80100008 table=8010000C frames=80100100,80100200 "
    "row=80100010 lit=80100014 light=80100018 colours=80100500 scene=80100600,80100620,80101000",
    "world_effects trail=80105000 ribbon=80105400 sprites=80105500,80105600,80105700 frame=80100020 "
    "shift=80100024 paused=80100028 sections=80100030,80100034,80100038 fireworks=8010003C "
    "fireworks_when=80100040,80100044,80100046",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // One bus for the process: its RAM cleared before each input.
    static qv::Bus bus;
    std::fill(bus.ram.begin(), bus.ram.end(), uint8_t(0));
    std::fill(bus.scratchpad.begin(), bus.scratchpad.end(), uint8_t(0));
    if (size > 0 && !bus.copyIn(0x80100000, data, std::min<std::size_t>(size, 0x100000)))
        return 0;
    qv::QuilloreModule module("unused");
    for (const char* line : courseProfile) {
        std::string error;
        if (!module.readDirective(qv::splitWords(line), error) || !error.empty())
            return 0;
    }
    qv::TitleWorld world;
    world.step = size;
    world.camera.eye = {12.0, -3.0, 40.0};
    world.mirrorViews.resize(size % 2);
    module.addCourseObjects(bus, world);
    return 0;
}
