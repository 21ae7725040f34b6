#include "world/bodies/body_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace qv {

namespace {

// The named node's vertices in the title's axes and units; empty when no node has the name.
std::vector<Vector3> titleVertices(const BodyMesh& mesh, const std::string& name, const BodyFrame& frame)
{
    std::vector<Vector3> out;
    const auto node = std::find_if(mesh.nodes.begin(), mesh.nodes.end(),
                                   [&](const BodyMesh::Node& n) { return n.name == name; });
    if (node == mesh.nodes.end())
        return out;
    out.reserve(node->vertices.size());
    for (const Vector3& v : node->vertices) {
        Vector3 t;
        for (int i = 0; i < 3; ++i) {
            const int32_t m = std::clamp(frame.axes.axis[i], 0, 2);
            t[i] = (v[m] - frame.origin[m]) * frame.axes.sign[i] * frame.unitsPerMetre;
        }
        out.push_back(t);
    }
    return out;
}

double depthOf(const Vector3& v, const BodyFrame& frame)
{
    return frame.downSign * v[size_t(std::clamp(frame.downAxis, 0, 2))];
}

double lowestOf(const std::vector<Vector3>& vertices, const BodyFrame& frame)
{
    double lowest = -std::numeric_limits<double>::infinity();
    for (const Vector3& v : vertices)
        lowest = std::max(lowest, depthOf(v, frame));
    return lowest;
}

RestContact meanContact(std::string name, const std::vector<Vector3>& points)
{
    RestContact contact{std::move(name), {}};
    for (const Vector3& p : points) {
        for (int i = 0; i < 3; ++i)
            contact.point[i] += p[i];
    }
    for (double& c : contact.point)
        c /= double(points.size());
    return contact;
}

// A grid cell's number; false for a coordinate whose cell no 64-bit number holds (not
// finite, or too far out), which is then left out.
bool cellNumber(double coordinate, double cell, int64_t& out)
{
    const double at = std::floor(coordinate / cell);
    if (!(at >= -9.0e18 && at <= 9.0e18))
        return false;
    out = int64_t(at);
    return true;
}

} // namespace

ContactSet bodyContactPoints(const BodyMesh& mesh, const std::vector<std::string>& names, const BodyFrame& frame)
{
    ContactSet set;
    const size_t side = frame.downAxis == 0 ? 2 : 0;
    for (const std::string& name : names) {
        const std::vector<Vector3> vertices = titleVertices(mesh, name, frame);
        if (vertices.empty()) {
            set.notFound.push_back(name);
            continue;
        }
        const double reach = lowestOf(vertices, frame) - frame.unitsPerMetre * 0.01;
        std::vector<Vector3> negative, others;
        for (const Vector3& v : vertices) {
            if (depthOf(v, frame) >= reach)
                (v[side] < 0 ? negative : others).push_back(v);
        }
        if (!negative.empty() && !others.empty()) {
            set.contacts.push_back(meanContact(name + "-", negative));
            set.contacts.push_back(meanContact(name + "+", others));
        } else {
            set.contacts.push_back(meanContact(name, negative.empty() ? others : negative));
        }
    }
    return set;
}

SprungPart nodeSpan(const BodyMesh& mesh, const std::string& name, const BodyFrame& frame, double toleranceMetres,
                    double cellMetres)
{
    SprungPart span;
    span.name = name;
    const std::vector<Vector3> vertices = titleVertices(mesh, name, frame);
    if (vertices.empty())
        return span;
    double zMin = vertices[0][2], zMax = vertices[0][2];
    for (const Vector3& v : vertices) {
        zMin = std::min(zMin, v[2]);
        zMax = std::max(zMax, v[2]);
    }
    span.split = (zMin + zMax) / 2;
    const double reach = lowestOf(vertices, frame) - toleranceMetres * frame.unitsPerMetre;
    const double cell = std::max(cellMetres * frame.unitsPerMetre, 1e-6);
    const size_t down = size_t(std::clamp(frame.downAxis, 0, 2));
    const size_t first = down == 0 ? 1 : 0;
    const size_t second = down == 2 ? 1 : 2;
    std::map<std::pair<int64_t, int64_t>, Vector3> lowestInCell;
    for (const Vector3& v : vertices) {
        std::pair<int64_t, int64_t> key;
        if (depthOf(v, frame) < reach || !cellNumber(v[first], cell, key.first) ||
            !cellNumber(v[second], cell, key.second))
            continue;
        const auto [at, made] = lowestInCell.try_emplace(key, v);
        if (!made && depthOf(v, frame) > depthOf(at->second, frame))
            at->second = v;
    }
    for (const auto& [key, point] : lowestInCell)
        span.underside.push_back(point);
    return span;
}

} // namespace qv
