#pragma once
// The city's structure mesh: a flat list of triangles of twelve-float vertices, never indexed,
// and the primitives every structure step builds it with (a quad, an upright box, a square
// beam and one quad of a cross-section swept along a path).

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qv {

using StructPoint = std::array<float, 3>;
using StructColour = std::array<float, 3>;

// A vertex as the mesh holds it, twelve floats: position x, y, z (world units, y down), the
// material id as a float, the unit normal, u and v, and a colour (0..1, or the street deck's
// values).
struct StructVertex {
    StructPoint position;
    float material;
    StructPoint normal;
    float u;
    float v;
    StructColour colour;
};
constexpr size_t kStructVertexFloats = sizeof(StructVertex) / sizeof(float);
static_assert(kStructVertexFloats == 12 && sizeof(StructVertex) % sizeof(float) == 0);
constexpr size_t kStructTriangleFloats = 3 * kStructVertexFloats;

struct StructMesh {
    std::vector<float> vertices;

    uint32_t triangleCount() const { return uint32_t(vertices.size() / kStructTriangleFloats); }
};

// The structure materials a vertex names; the shaders get each as a define "STRUCT_MAT_" and
// its name. There is no material 1.
enum StructMaterial : uint32_t {
    kStructConcrete = 0,
    kStructBarrier = 2,
    kStructSteel = 3,
    kStructPaint = 4,
    kStructCable = 5,
    kStructRampDeck = 6,
    kStructCarriageway = 7,
    kStructStreet = 8,
    kStructTinted = 9,
    kStructSeats = 10,
    kStructPitch = 11,
    kStructTrack = 12,
    kStructFacade = 13,
    kStructRoof = 14,
    kStructLamps = 15,
    kStructParking = 16,
    kStructGlazing = 17,
    kStructCladding = 18,
};

struct StructMaterialName {
    uint32_t id;
    std::string_view name;
};
// Every material with the name its define carries, in id order.
std::span<const StructMaterialName> structMaterialNames();

// Appends the quad P, Q, R, S as the triangles P-Q-R and P-R-S, with the normal of
// (Q - P) x (S - P), or of (R - P) x (S - P) when the first is degenerate; nothing when both
// are. uv is eight floats (u, v for each corner) or empty, colours four colours or empty.
void addStructQuad(StructMesh& mesh, const StructPoint& p, const StructPoint& q, const StructPoint& r,
                   const StructPoint& s, uint32_t material, std::span<const float> uv = {},
                   std::span<const StructColour> colours = {});

// An upright box on a rectangle centred on (centreX, centreZ), halfLength along the unit
// axis and halfWidth across it, between heights y0 and y1: its four walls, then the cap at y1
// and the cap at y0 when asked; one colour for every vertex, or none.
void addStructBox(StructMesh& mesh, float centreX, float centreZ, float axisX, float axisZ, float halfLength,
                  float halfWidth, float y0, float y1, uint32_t material, bool capAtY1, bool capAtY0,
                  const StructColour* colour = nullptr);

// A beam of square section from a to b, its ends open; nothing when a and b coincide.
void addStructBeam(StructMesh& mesh, const StructPoint& a, const StructPoint& b, float halfThickness, uint32_t material,
                   const StructColour* colour = nullptr);

// One quad of a cross-section swept along a path, between path point i and next[i]. A profile
// point at lateral offset L metres (along (-tz, tx)) and rise H metres above a path point
// (x, z, y) lies at (x - tz L k, y - H k, z + tx L k), k = 1 / metresPerUnit; u is the
// distance along the path of the corner's own point.
class StructStrip {
public:
    // points: x, z, y triples in world units; tangents: tx, tz pairs; along: metres a point.
    StructStrip(std::span<const float> points, std::span<const float> tangents, float metresPerUnit,
                std::span<const float> along, std::span<const uint32_t> next, StructMesh& mesh);

    void operator()(uint32_t i, float lateralA, float riseA, float lateralNextA, float riseNextA, float lateralB,
                    float riseB, float lateralNextB, float riseNextB, uint32_t material, float vA, float vB,
                    float vNextA, float vNextB, const StructColour* colour = nullptr) const;

    // The profile point at lateral offset and rise of path point k.
    StructPoint at(uint32_t k, float lateral, float rise) const;

private:
    std::span<const float> points_;
    std::span<const float> tangents_;
    float scale_;
    std::span<const float> along_;
    std::span<const uint32_t> next_;
    StructMesh& mesh_;
};

} // namespace qv
