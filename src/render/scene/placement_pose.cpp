#include "render/scene/placement_pose.h"

#include "base/fnv64.h"
#include "base/frame_change.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qv {

namespace {

double poseLength(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The vector divided by its length; one of length 0 is kept.
void poseNormalise(double v[3])
{
    const double l = poseLength(v);
    if (l > 0.0)
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
}

// r (columns) times v; for a camera c (world to view, row by row) it is c transposed times
// v, which carries the camera's view axes into the world.
void turnByColumns(const float r[9], const double v[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = double(r[i]) * v[0] + double(r[3 + i]) * v[1] + double(r[6 + i]) * v[2];
}

} // namespace

void poseFromConsole(const double m[9], const double p[3], const float c[9], const float cameraPosition[3],
                     float unitsPerMetre, const float originMetres[3], const ObjectAxes& axes, ModelPose& out)
{
    double rows[9];
    std::copy(m, m + 9, rows);
    double position[3] = {p[0], p[1], p[2]};
    // The title may stretch its objects upward; the model keeps its proportions.
    const double l = verticalStretch(
        {{{rows[0], rows[1], rows[2]}, {rows[3], rows[4], rows[5]}, {rows[6], rows[7], rows[8]}}});
    if (l != 1.0) {
        for (int j = 0; j < 3; ++j)
            rows[3 + j] /= l;
        position[1] /= l;
    }
    double axis[3][3];
    for (int i = 0; i < 3; ++i) {
        axis[0][i] = rows[3 * i];
        axis[1][i] = rows[3 * i + 1];
    }
    poseNormalise(axis[0]);
    const double along = axis[1][0] * axis[0][0] + axis[1][1] * axis[0][1] + axis[1][2] * axis[0][2];
    for (int i = 0; i < 3; ++i)
        axis[1][i] -= along * axis[0][i];
    poseNormalise(axis[1]);
    axis[2][0] = axis[0][1] * axis[1][2] - axis[0][2] * axis[1][1];
    axis[2][1] = axis[0][2] * axis[1][0] - axis[0][0] * axis[1][2];
    axis[2][2] = axis[0][0] * axis[1][1] - axis[0][1] * axis[1][0];

    double q[3] = {position[0], position[1], position[2]};
    for (int k = 0; k < 3; ++k) {
        const int32_t a = axes.axis[k] >= 0 && axes.axis[k] < 3 ? axes.axis[k] : k;
        double world[3];
        turnByColumns(c, axis[k], world);
        for (int i = 0; i < 3; ++i) {
            out.rotation[3 * a + i] = float(axes.sign[k] * world[i]);
            q[i] -= double(unitsPerMetre) * axes.sign[k] * double(originMetres[a]) * axis[k][i];
        }
    }
    double world[3];
    turnByColumns(c, q, world);
    for (int i = 0; i < 3; ++i)
        out.position[i] = double(cameraPosition[i]) + world[i];
    out.scale = unitsPerMetre;
}

std::array<double, 9> rotationPower(const std::array<double, 9>& r, double share)
{
    std::array<double, 9> out = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double theta = std::acos(std::clamp((r[0] + r[4] + r[8] - 1.0) / 2.0, -1.0, 1.0));
    double axis[3] = {r[7] - r[5], r[2] - r[6], r[3] - r[1]};
    const double l = poseLength(axis);
    if (l < 1e-9 || theta < 1e-9)
        return out;
    for (double& a : axis)
        a /= l;
    const double angle = share * theta, s = std::sin(angle), c = std::cos(angle), t = 1.0 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    out = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
           t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
    return out;
}

std::array<double, 9> relativeRotation(const float a[9], const float b[9])
{
    std::array<double, 9> out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                out[size_t(3 * i + j)] += double(a[3 * k + i]) * double(b[3 * k + j]);
    return out;
}

void placeAtNode(const ModelPose& parent, const double node[16], float childScale, const double offset[3],
                 ModelPose& child)
{
    child.scale = childScale;
    for (int k = 0; k < 3; ++k) {
        double column[3] = {node[4 * k], node[4 * k + 1], node[4 * k + 2]};
        poseNormalise(column);
        double world[3];
        turnByColumns(parent.rotation, column, world);
        for (int i = 0; i < 3; ++i)
            child.rotation[3 * k + i] = float(world[i]);
    }
    const double along[3] = {node[12] * parent.scale, node[13] * parent.scale, node[14] * parent.scale};
    const double back[3] = {offset[0] * childScale, offset[1] * childScale, offset[2] * childScale};
    double there[3], behind[3];
    turnByColumns(parent.rotation, along, there);
    turnByColumns(child.rotation, back, behind);
    for (int i = 0; i < 3; ++i)
        child.position[i] = parent.position[i] + there[i] - behind[i];
}

uint64_t objectIdentity(uint32_t objectId, uint64_t modelKey)
{
    // The key's bits spread so that two objects with one id but other models differ.
    const uint64_t spread = (modelKey + 1) * 0x9E3779B97F4A7C15ull;
    return uint64_t(objectId) | (spread >> 8 & 0x00FFFFFF00000000ull) | 0x0100000000000000ull;
}

uint64_t sceneryIdentity(const std::string& name, uint32_t placement)
{
    uint64_t hash = fnv64Start;
    for (const char c : name)
        hash = fnv64Step(hash, uint8_t(c));
    return 0x0400000000000000ull | (hash & 0x00FFFFFF00000000ull) | placement;
}

uint64_t bodyIdentity(uint32_t trackId)
{
    return uint64_t(trackId) + 0x0200000000000000ull;
}

uint64_t attachmentIdentity(uint64_t carrier, uint32_t station)
{
    return 3ull << 56 | (carrier >> 32 & 0xFF) << 48 | uint64_t(station & 0xFFFF) << 32 | (carrier & 0xFFFFFFFFull);
}

uint64_t controlKey(uint32_t objectId, const std::string& package)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : package) {
        hash ^= uint8_t(c);
        hash *= 0x100000001B3ull;
    }
    return uint64_t(objectId) ^ (2 * hash);
}

const char* objectsModeName(int32_t mode)
{
    return mode == 1 ? "modern" : mode == 2 ? "advanced" : "console";
}

} // namespace qv
