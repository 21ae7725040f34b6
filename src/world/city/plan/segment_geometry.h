#pragma once

namespace qv {

// The point of the segment (x0, z0)-(x1, z1) nearest to (px, pz): its parameter t along the
// segment (the squared length floored at 1e-6 before the division), the point and its
// distance.
struct SegmentPoint {
    float t = 0;
    float x = 0;
    float z = 0;
    float distance = 0;
};
SegmentPoint nearestOnSegment(float px, float pz, float x0, float z0, float x1, float z1);

// Whether segment A-B crosses segment C-D, ends included; t (along A-B) and u (along C-D) are
// written only when the two are not parallel (|determinant| of at least 1e-9).
bool segmentsCross(float ax, float az, float bx, float bz, float cx, float cz, float dx, float dz, float& t, float& u);

// A float's cell index by truncation toward zero, held inside the 32-bit range (a value that
// is not a number gives the lowest), so a far point stays a far cell.
int cellIndexOf(float value);

} // namespace qv
