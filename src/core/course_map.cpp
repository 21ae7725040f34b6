#include "core/course_map.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "core/hud_canvas.h"
#include "core/hud_state.h"
#include "platform/file_read.h"
#include "platform/log.h"

namespace qv {

namespace {

constexpr float worldUnitsPerHudUnit = 1150.0f;
constexpr float dotRadius = 2.6f;
constexpr uint32_t dotColours[8] = {0xE82818, 0x2878F0, 0x30C040, 0xF0D020, 0xE050E0, 0x40D0E0, 0xF09030, 0xC0C0C0};

HudPoint placed(float x, float z)
{
    return {x / worldUnitsPerHudUnit + 5.6f, 226.6f - z / worldUnitsPerHudUnit};
}

HudStyle widthStyle(uint32_t colour, float width)
{
    HudStyle style = hudStyle(colour, 1.0f);
    style.width = width;
    return style;
}

} // namespace

CourseMap readCourseMapText(const std::string& text)
{
    CourseMap points;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 5, "line ") != 0)
            continue;
        // A copy that ends at the line's end, so that the number reader stops there.
        const std::string rest = line.substr(5);
        const char* at = rest.c_str();
        float pending = 0.0f;
        bool havePending = false;
        for (;;) {
            char* end = nullptr;
            const float value = std::strtof(at, &end);
            if (end == at)
                break;
            at = end;
            if (havePending) {
                points.push_back({pending, value});
                havePending = false;
            } else {
                pending = value;
                havePending = true;
            }
        }
    }
    return points;
}

CourseMap readCourseMapFile(const std::string& path)
{
    // A course's outline as text: thousands of points stay far under this.
    constexpr plat::FileCap mapCap{"a course map", 4u << 20};
    std::string text;
    std::string reason;
    if (plat::readWholeFile(path, mapCap, text, reason))
        return readCourseMapText(text);
    if (!plat::nothingAt(path))
        logLine("course", "%s; the course map is not drawn", reason.c_str());
    return {};
}

uint32_t drawCourseMap(HudCanvas& canvas, const HudState& state, const CourseMap& points)
{
    if (points.size() >= 3) {
        std::vector<HudPoint> line;
        for (const CourseMapPoint& point : points)
            line.push_back(placed(point.x, point.z));
        std::vector<HudPoint> shadow = line;
        for (HudPoint& point : shadow) {
            point.x += 0.5f;
            point.y += 0.5f;
        }
        canvas.addPath(false, line, true, widthStyle(0x707070, 2.8f));
        canvas.addPath(false, shadow, true, widthStyle(0x202020, 1.8f));
        canvas.addPath(false, line, true, widthStyle(0xFFFFFF, 1.8f));
    }
    const uint32_t dots = std::min<uint32_t>(state.dotCount, HudState::maxDots);
    for (uint32_t i = 0; i < dots; ++i) {
        const HudDot& dot = state.dots[i];
        canvas.arc(placed(float(dot.x), float(dot.z)), dotRadius, 0.0f, 6.2831853f,
                   hudStyle(dotColours[dot.car % 8], 1.0f), true);
    }
    return dots;
}

} // namespace qv
