#include "core/demo_sun.h"

#include "console/draw_cmd.h"
#include "core/demo_title.h"

namespace qv {

namespace {

constexpr int sunPageX = 768;
constexpr int sunPageY = 0;
constexpr int sunU = 16;
constexpr int sunV = 32;
constexpr int sunTexels = 16;
constexpr uint8_t additive = 2;
constexpr uint8_t directTexels = 3;
// The scene parts and sun kinds the frame builder knows the sun's body by.
constexpr int sunBodyPart = 1;
constexpr int sunBodyKind = 1;

} // namespace

bool isDemoSunDraw(const DrawCmd& command)
{
    if (command.kind != DrawCmd::quad || command.blend != additive || command.depth != directTexels ||
        command.pageX != sunPageX || command.pageY != sunPageY)
        return false;
    int uMin = 0, vMin = 0, uMax = 0, vMax = 0;
    command.texelBounds(uMin, vMin, uMax, vMax);
    return uMin >= sunU && vMin >= sunV && uMax < sunU + sunTexels && vMax < sunV + sunTexels;
}

int DemoTitle::partOfDraw(const DrawCmd& command)
{
    return isDemoSunDraw(command) ? sunBodyPart : 0;
}

int DemoTitle::sunKindOf(const DrawCmd& command)
{
    return isDemoSunDraw(command) ? sunBodyKind : 0;
}

bool DemoTitle::sunRecord(const SunRecordView&, SunRecord&, SunCamera&, std::string& reason)
{
    reason = "the title has no record of its sun";
    return false;
}

std::string DemoTitle::paletteRules() const
{
    return "no palette rules";
}

std::string DemoTitle::effectRules() const
{
    return "no effect rules";
}

} // namespace qv
