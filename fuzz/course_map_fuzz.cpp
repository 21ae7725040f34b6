// Course map files of the stage folders.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/course_map.h"
#include "core/hud_canvas.h"
#include "core/hud_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const qv::CourseMap map = qv::readCourseMapText(std::string(reinterpret_cast<const char*>(data), size));
    qv::HudState state;
    state.dotCount = 1;
    qv::HudCanvas canvas(320.0f, 2.0f, 0.0f, 0.0f, 1.0f);
    (void)qv::drawCourseMap(canvas, state, map);
    return 0;
}
