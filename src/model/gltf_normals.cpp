#include "model/gltf_document.h"

#include <algorithm>
#include <cmath>

namespace qv::gltf {

namespace {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(Vec3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(Vec3 a)
{
    return std::sqrt(dot(a, a));
}

Vec3 vec3At(const std::vector<float>& list, size_t vertex)
{
    return {list[vertex * 3], list[vertex * 3 + 1], list[vertex * 3 + 2]};
}

} // namespace

void makeNormals(Primitive& primitive)
{
    const size_t n = primitive.positions.size() / 3;
    std::vector<float>& normals = primitive.normals;
    normals.assign(n * 3, 0.0f);
    const std::vector<float>& p = primitive.positions;
    const std::vector<uint32_t>& idx = primitive.indices;
    for (size_t t = 0; t + 3 <= idx.size(); t += 3) {
        const size_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
        if (a >= n || b >= n || c >= n)
            continue;
        // Summed as floats, not normalised: a larger triangle weighs more.
        const float e1[3] = {p[b * 3] - p[a * 3], p[b * 3 + 1] - p[a * 3 + 1], p[b * 3 + 2] - p[a * 3 + 2]};
        const float e2[3] = {p[c * 3] - p[a * 3], p[c * 3 + 1] - p[a * 3 + 1], p[c * 3 + 2] - p[a * 3 + 2]};
        const float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                               e1[0] * e2[1] - e1[1] * e2[0]};
        for (const size_t v : {a, b, c})
            for (int k = 0; k < 3; ++k)
                normals[v * 3 + size_t(k)] += face[k];
    }
    for (size_t v = 0; v < n; ++v) {
        float* normal = &normals[v * 3];
        const float size = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        if (size > 0) {
            for (int k = 0; k < 3; ++k)
                normal[k] /= size;
        } else {
            normal[0] = 0;
            normal[1] = 1;
            normal[2] = 0;
        }
    }
    primitive.normalsMade = true;
}

void makeTangents(Primitive& primitive, int32_t texCoordSet)
{
    const std::vector<float>& uv = texCoordSet == 1 ? primitive.uv1 : primitive.uv0;
    const size_t n = primitive.positions.size() / 3;
    if (uv.size() != n * 2 || primitive.normals.size() != n * 3)
        return;
    std::vector<Vec3> sumT(n), sumB(n);
    const std::vector<uint32_t>& idx = primitive.indices;
    for (size_t t = 0; t + 3 <= idx.size(); t += 3) {
        const size_t corner[3] = {idx[t], idx[t + 1], idx[t + 2]};
        if (corner[0] >= n || corner[1] >= n || corner[2] >= n)
            continue;
        const Vec3 p[3] = {vec3At(primitive.positions, corner[0]), vec3At(primitive.positions, corner[1]),
                           vec3At(primitive.positions, corner[2])};
        const Vec3 e1 = p[1] - p[0], e2 = p[2] - p[0];
        const double ds1 = double(uv[corner[1] * 2]) - uv[corner[0] * 2];
        const double dt1 = double(uv[corner[1] * 2 + 1]) - uv[corner[0] * 2 + 1];
        const double ds2 = double(uv[corner[2] * 2]) - uv[corner[0] * 2];
        const double dt2 = double(uv[corner[2] * 2 + 1]) - uv[corner[0] * 2 + 1];
        const double r = ds1 * dt2 - ds2 * dt1;
        if (std::fabs(r) < 1e-20)
            continue;
        Vec3 tangent = (e1 * dt2 - e2 * dt1) * (1.0 / r);
        Vec3 bitangent = (e2 * ds1 - e1 * ds2) * (1.0 / r);
        const double tangentLength = length(tangent), bitangentLength = length(bitangent);
        if (tangentLength < 1e-30 || bitangentLength < 1e-30)
            continue;
        tangent = tangent * (1.0 / tangentLength);
        bitangent = bitangent * (1.0 / bitangentLength);
        for (int j = 0; j < 3; ++j) {
            const Vec3 toNext = p[(j + 1) % 3] - p[j], toLast = p[(j + 2) % 3] - p[j];
            const double a = length(toNext), b = length(toLast);
            if (a == 0 || b == 0)
                continue;
            const double angle = std::acos(std::clamp(dot(toNext, toLast) / (a * b), -1.0, 1.0));
            sumT[corner[j]] = sumT[corner[j]] + tangent * angle;
            sumB[corner[j]] = sumB[corner[j]] + bitangent * angle;
        }
    }
    primitive.tangents.assign(n * 4, 0.0f);
    for (size_t v = 0; v < n; ++v) {
        const Vec3 normal = vec3At(primitive.normals, v);
        Vec3 t = sumT[v] - normal * dot(normal, sumT[v]);
        if (length(t) < 1e-12)
            t = cross(std::fabs(normal.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0}, normal);
        // A file's normal of no length leaves no direction to turn from.
        t = length(t) > 0 ? t * (1.0 / length(t)) : Vec3{1, 0, 0};
        float* out = &primitive.tangents[v * 4];
        out[0] = float(t.x);
        out[1] = float(t.y);
        out[2] = float(t.z);
        out[3] = dot(cross(normal, t), sumB[v]) > 0 ? -1.0f : 1.0f;
    }
    primitive.tangentsMade = true;
}

} // namespace qv::gltf
