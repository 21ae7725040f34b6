#pragma once
// The recreated HUD's course map: a line of world points read from the course's stage
// folder, drawn with a dot for each car the HUD state marks.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class HudCanvas;
struct HudState;

struct CourseMapPoint {
    float x = 0.0f;
    float z = 0.0f;
};

using CourseMap = std::vector<CourseMapPoint>;

// The pairs of numbers on every line beginning "line ", in file order; a line's numbers are
// read until one does not read, and its last odd number is dropped.
CourseMap readCourseMapText(const std::string& text);
// The same from a file; empty when the file does not open.
CourseMap readCourseMapFile(const std::string& path);
// The map as a closed line (when it has at least 3 points) and the state's dots; returns
// how many dots it drew.
uint32_t drawCourseMap(HudCanvas& canvas, const HudState& state, const CourseMap& points);

} // namespace qv
