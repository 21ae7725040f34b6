// The stage folder of the course the game has loaded now, found by the folders' runtime
// files, and the summary of the bindings for the host's reports.

#include <algorithm>

#include "core/quillore_module.h"
#include "core/scene_parts.h"
#include "cpu/bus.h"

namespace qv {

void QuilloreModule::readCourseBindings() const
{
    bindings.read(moduleFolder);
}

bool QuilloreModule::matchCourseBinding(const Bus& console, std::string& path) const
{
    readCourseBindings();
    return bindings.match(console, path);
}

bool QuilloreModule::worldStage(const Bus& memory, std::string& folder)
{
    if (screens.group != 0 && screens.entry != 0 && !screens.world.empty()) {
        uint16_t group = 0;
        uint16_t entry = 0;
        if (!memory.copyOut(screens.group, &group, 2) || !memory.copyOut(screens.entry, &entry, 2))
            return false;
        const uint32_t screen = uint32_t(group) * 65536 + entry;
        const auto listed = [screen](const ScreenList& list) {
            return std::find(list.begin(), list.end(), screen) != list.end();
        };
        if (!listed(screens.world) && !listed(screens.course))
            return false;
    }
    return matchCourseBinding(memory, folder);
}

std::string QuilloreModule::courseBindings() const
{
    readCourseBindings();
    return std::to_string(bindings.usableCount()) +
           " courses bound to their stage folders; the course by its drawing routines (" +
           std::to_string(routinesOfGroup(uint8_t(PartGroup::terrain))) + " ranges)";
}

} // namespace qv
