#include "world/city/structures/struct_mesh.h"

#include <cmath>

namespace qv {

namespace {

constexpr StructMaterialName kMaterialNames[] = {
    {kStructConcrete, "CONCRETE"},
    {kStructBarrier, "BARRIER"},
    {kStructSteel, "STEEL"},
    {kStructPaint, "PAINT"},
    {kStructCable, "CABLE"},
    {kStructRampDeck, "RAMP_DECK"},
    {kStructCarriageway, "CARRIAGEWAY"},
    {kStructStreet, "STREET"},
    {kStructTinted, "TINTED"},
    {kStructSeats, "SEATS"},
    {kStructPitch, "PITCH"},
    {kStructTrack, "TRACK"},
    {kStructFacade, "FACADE"},
    {kStructRoof, "ROOF"},
    {kStructLamps, "LAMPS"},
    {kStructParking, "PARKING"},
    {kStructGlazing, "GLAZING"},
    {kStructCladding, "CLADDING"},
};

StructPoint minus(const StructPoint& a, const StructPoint& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

StructPoint cross(const StructPoint& a, const StructPoint& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float length(const StructPoint& a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

void appendVertex(StructMesh& mesh, const StructVertex& vertex)
{
    const StructPoint& p = vertex.position;
    const StructPoint& n = vertex.normal;
    const StructColour& c = vertex.colour;
    mesh.vertices.insert(mesh.vertices.end(),
                         {p[0], p[1], p[2], vertex.material, n[0], n[1], n[2], vertex.u, vertex.v, c[0], c[1], c[2]});
}

} // namespace

std::span<const StructMaterialName> structMaterialNames()
{
    return kMaterialNames;
}

void addStructQuad(StructMesh& mesh, const StructPoint& p, const StructPoint& q, const StructPoint& r,
                   const StructPoint& s, uint32_t material, std::span<const float> uv,
                   std::span<const StructColour> colours)
{
    StructPoint n = cross(minus(q, p), minus(s, p));
    float size = length(n);
    if (size < 1e-9f) {
        n = cross(minus(r, p), minus(s, p));
        size = length(n);
        if (size < 1e-9f)
            return;
    }
    n = {n[0] / size, n[1] / size, n[2] / size};
    const StructPoint* corners[4] = {&p, &q, &r, &s};
    const auto vertex = [&](int k) {
        const float u = uv.size() >= 8 ? uv[2 * size_t(k)] : 0.0f;
        const float v = uv.size() >= 8 ? uv[2 * size_t(k) + 1] : 0.0f;
        const StructColour colour = colours.size() >= 4 ? colours[size_t(k)] : StructColour{0, 0, 0};
        appendVertex(mesh, {*corners[k], float(material), n, u, v, colour});
    };
    for (int k : {0, 1, 2, 0, 2, 3})
        vertex(k);
}

void addStructBox(StructMesh& mesh, float centreX, float centreZ, float axisX, float axisZ, float halfLength,
                  float halfWidth, float y0, float y1, uint32_t material, bool capAtY1, bool capAtY0,
                  const StructColour* colour)
{
    const float px = -axisZ, pz = axisX;
    const auto corner = [&](float along, float across, float y) {
        return StructPoint{centreX + along * axisX + across * px, y, centreZ + along * axisZ + across * pz};
    };
    const StructPoint a0 = corner(halfLength, halfWidth, y0), a1 = corner(halfLength, halfWidth, y1);
    const StructPoint b0 = corner(-halfLength, halfWidth, y0), b1 = corner(-halfLength, halfWidth, y1);
    const StructPoint c0 = corner(-halfLength, -halfWidth, y0), c1 = corner(-halfLength, -halfWidth, y1);
    const StructPoint d0 = corner(halfLength, -halfWidth, y0), d1 = corner(halfLength, -halfWidth, y1);
    std::array<StructColour, 4> colours{};
    if (colour != nullptr)
        colours.fill(*colour);
    const std::span<const StructColour> shade = colour != nullptr ? std::span<const StructColour>(colours)
                                                                  : std::span<const StructColour>{};
    addStructQuad(mesh, a0, b0, b1, a1, material, {}, shade);
    addStructQuad(mesh, b0, c0, c1, b1, material, {}, shade);
    addStructQuad(mesh, c0, d0, d1, c1, material, {}, shade);
    addStructQuad(mesh, d0, a0, a1, d1, material, {}, shade);
    if (capAtY1)
        addStructQuad(mesh, a1, b1, c1, d1, material, {}, shade);
    if (capAtY0)
        addStructQuad(mesh, a0, b0, c0, d0, material, {}, shade);
}

void addStructBeam(StructMesh& mesh, const StructPoint& a, const StructPoint& b, float halfThickness, uint32_t material,
                   const StructColour* colour)
{
    StructPoint d = minus(b, a);
    const float size = length(d);
    if (size < 1e-6f)
        return;
    d = {d[0] / size, d[1] / size, d[2] / size};
    const float h = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    const StructPoint side = h >= 1e-4f ? StructPoint{-d[2] / h, 0, d[0] / h} : StructPoint{1, 0, 0};
    const StructPoint up = cross(d, side);
    constexpr float kCorners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    std::array<StructPoint, 4> offsets{};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c)
            offsets[size_t(k)][size_t(c)] = (side[size_t(c)] * kCorners[k][0] + up[size_t(c)] * kCorners[k][1]) *
                                            halfThickness;
    std::array<StructColour, 4> colours{};
    if (colour != nullptr)
        colours.fill(*colour);
    const std::span<const StructColour> shade = colour != nullptr ? std::span<const StructColour>(colours)
                                                                  : std::span<const StructColour>{};
    const auto moved = [](const StructPoint& p, const StructPoint& o) {
        return StructPoint{p[0] + o[0], p[1] + o[1], p[2] + o[2]};
    };
    for (size_t k = 0; k < 4; ++k) {
        const StructPoint& o = offsets[k];
        const StructPoint& next = offsets[(k + 1) % 4];
        addStructQuad(mesh, moved(a, o), moved(a, next), moved(b, next), moved(b, o), material, {}, shade);
    }
}

StructStrip::StructStrip(std::span<const float> points, std::span<const float> tangents, float metresPerUnit,
                         std::span<const float> along, std::span<const uint32_t> next, StructMesh& mesh)
    : points_(points), tangents_(tangents), scale_(1.0f / metresPerUnit), along_(along), next_(next), mesh_(mesh)
{}

StructPoint StructStrip::at(uint32_t k, float lateral, float rise) const
{
    const float x = points_[3 * size_t(k)], z = points_[3 * size_t(k) + 1], y = points_[3 * size_t(k) + 2];
    const float tx = tangents_[2 * size_t(k)], tz = tangents_[2 * size_t(k) + 1];
    return {x - tz * lateral * scale_, y - rise * scale_, z + tx * lateral * scale_};
}

void StructStrip::operator()(uint32_t i, float lateralA, float riseA, float lateralNextA, float riseNextA,
                             float lateralB, float riseB, float lateralNextB, float riseNextB, uint32_t material,
                             float vA, float vB, float vNextA, float vNextB, const StructColour* colour) const
{
    const uint32_t j = next_[i];
    const float uv[8] = {along_[i], vA, along_[i], vB, along_[j], vNextB, along_[j], vNextA};
    std::array<StructColour, 4> colours{};
    if (colour != nullptr)
        colours.fill(*colour);
    addStructQuad(mesh_, at(i, lateralA, riseA), at(i, lateralB, riseB), at(j, lateralNextB, riseNextB),
                  at(j, lateralNextA, riseNextA), material, uv,
                  colour != nullptr ? std::span<const StructColour>(colours) : std::span<const StructColour>{});
}

} // namespace qv
