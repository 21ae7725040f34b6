#pragma once
// Plan polylines: x, z pairs in metres, measured in the ground plane.

#include <cmath>
#include <vector>

namespace qv {

float polylineLength(const std::vector<float>& polyline);

struct PlanPoint {
    float x = 0;
    float z = 0;
};

inline float planeDistance(PlanPoint a, PlanPoint b)
{
    return std::hypot(b.x - a.x, b.z - a.z);
}

// The point s metres along: on the first segment longer than 1e-4 m that reaches s, not held
// to it, so a negative s lies behind the first point; past the end the last point. An empty
// polyline gives (0, 0).
PlanPoint polylinePointAt(const std::vector<float>& polyline, float s);

// The stretch from a to b metres along, its ends cut into the segments that take part;
// segments of 1e-6 m or less are left out, and a stretch that meets no segment is empty.
std::vector<float> polylineStretch(const std::vector<float>& polyline, float a, float b);

// The distance from the polyline and the metres along it at its nearest point; the first of
// equally near segments wins, and a polyline without segments is 1e30 away.
struct PolylineNearest {
    float distance = 1e30f;
    float along = 0;
};
PolylineNearest nearestOnPolyline(const std::vector<float>& polyline, float x, float z);

// The sum of the turns at the inner points, in degrees; a point with a segment of 1 mm or
// less beside it turns nothing.
float totalTurnDegrees(const std::vector<float>& polyline);

// A position and a unit heading that draw a polyline as they move.
struct PathTurtle {
    float x = 0;
    float z = 0;
    float headingX = 1;
    float headingZ = 0;
    std::vector<float> polyline;

    // Moves length metres ahead in equal steps of at most step metres, adding each point;
    // nothing for 1 cm or less.
    void straight(float length, float step);
    // Turns through the angle (radians, positive towards the heading's left: from +x towards
    // +z) on a circle of the radius, adding points at most step metres apart and at least two;
    // nothing for an angle under 0.00001.
    void arc(float radius, float angle, float step);
};

// Cuts every corner once: each segment becomes its points a quarter and three quarters
// along, the first and last points kept.
void cutPolylineCorners(std::vector<float>& polyline);

// Thins the polyline in place, keeping its ends and every point farther than the tolerance
// from the line between its kept neighbours (Douglas-Peucker, without recursion).
void simplifyPolyline(std::vector<float>& polyline, float tolerance);
// The same for x, y, z triples.
void simplifyPolyline3(std::vector<float>& polyline, float tolerance);

} // namespace qv
