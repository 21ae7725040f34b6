#include "world/host/contact_shadow.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace qv {

namespace {

// How far the outer tiles reach beyond the footprint, and at most how far the middle tile's
// edges draw in from it.
constexpr double fadeReach = 0.45;
constexpr double mostInset = 0.25;

} // namespace

int32_t shadowCell(const std::string& name)
{
    // "x%d z%d", read so that a number too long for an int is no cell rather than undefined.
    const char* at = name.data();
    const char* end = at + name.size();
    int x = 0, z = 0;
    if (at == end || *at++ != 'x')
        return -1;
    auto read = std::from_chars(at, end, x);
    if (read.ec != std::errc() || end - read.ptr < 2 || read.ptr[0] != ' ' || read.ptr[1] != 'z')
        return -1;
    read = std::from_chars(read.ptr + 2, end, z);
    if (read.ec != std::errc() || read.ptr != end || x < -1 || x > 1 || z < -1 || z > 1)
        return -1;
    return x + 3 * z + 4;
}

bool meshFootprint(const BodyMesh& mesh, Vector3& lowest, Vector3& highest)
{
    lowest = {1e300, 1e300, 1e300};
    highest = {-1e300, -1e300, -1e300};
    bool any = false;
    for (const BodyMesh::Node& node : mesh.nodes) {
        for (const Vector3& v : node.vertices) {
            for (int i = 0; i < 3; ++i) {
                lowest[i] = std::min(lowest[i], v[i]);
                highest[i] = std::max(highest[i], v[i]);
            }
            any = true;
        }
    }
    return any;
}

std::vector<float> contactShadowNodes(const std::vector<int32_t>& cells, const Vector3& lowest, const Vector3& highest)
{
    const double x0 = lowest[0], z0 = lowest[2], x1 = highest[0], z1 = highest[2];
    const double ex = std::min(0.45 * (x1 - x0), mostInset);
    const double ez = std::min(0.45 * (z1 - z0), mostInset);
    const double columns[4] = {x0 - fadeReach, x0 + ex, x1 - ex, x1 + fadeReach};
    const double rows[4] = {z0 - fadeReach, z0 + ez, z1 - ez, z1 + fadeReach};
    std::vector<float> matrices(cells.size() * 16, 0.0f);
    for (size_t n = 0; n < cells.size(); ++n) {
        if (cells[n] < 0 || cells[n] > 8)
            continue;
        const int column = cells[n] % 3, row = cells[n] / 3;
        float* m = &matrices[16 * n];
        m[0] = float(columns[column + 1] - columns[column]);
        m[5] = 1.0f;
        m[10] = float(rows[row + 1] - rows[row]);
        m[12] = float(columns[column]);
        m[13] = float(lowest[1] + 0.02);
        m[14] = float(rows[row]);
        m[15] = 1.0f;
    }
    return matrices;
}

} // namespace qv
