#include "world/city/design/city_designer.h"
#include "world/city/plan/title_faces.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// A textured face, in the structure byte the kinds carry.
constexpr uint8_t kTexturedFace = kRaiseWall;
constexpr float kTallRise = 10; // metres above the reference
constexpr size_t kPageTexels = 65536;

double faceArea(const TerrainKind& kind, const TerrainQuad& face)
{
    const auto point = [&](int corner) {
        const auto& v = kind.vertices[face.corners[size_t(corner)]];
        return std::array<double, 3>{double(v[0]), double(v[1]), double(v[2])};
    };
    const auto half = [](const std::array<double, 3>& a, const std::array<double, 3>& b,
                         const std::array<double, 3>& o) {
        const double ax = a[0] - o[0], ay = a[1] - o[1], az = a[2] - o[2];
        const double bx = b[0] - o[0], by = b[1] - o[1], bz = b[2] - o[2];
        return 0.5 * std::sqrt((ay * bz - az * by) * (ay * bz - az * by) + (az * bx - ax * bz) * (az * bx - ax * bz) +
                               (ax * by - ay * bx) * (ax * by - ay * bx));
    };
    return half(point(1), point(2), point(0)) + half(point(1), point(3), point(2));
}

} // namespace

bool CityDesigner::tallFace(const TerrainQuad& face, const TerrainKind& kind, float reference) const
{
    if (face.raise != kTexturedFace || !cornersInKind(kind, face))
        return false;
    float highest = -1e30f;
    for (uint8_t corner : face.corners)
        highest = std::max(highest, -float(kind.vertices[corner][1]));
    return (highest - reference) * units > kTallRise;
}

namespace {

// The mean colour of the admitted faces, weighted by their area; faces whose page or palette
// entries lie outside the terrain's are passed over and counted.
template <typename Admit>
bool meanFaceColour(const TerrainSet& terrain, const TerrainKind& kind, Admit admit, uint32_t& offTexture,
                    std::array<float, 3>& colour)
{
    std::array<double, 3> sums{};
    double weight = 0;
    for (const TerrainQuad& face : kind.quads) {
        if (face.raise != kTexturedFace || !cornersInKind(kind, face) || !admit(face))
            continue;
        const int32_t page = terrain.pageIndex(face.page, face.pageY);
        if (page < 0)
            continue;
        const double area = faceArea(kind, face);
        if (!(area > 0))
            continue;
        if (terrain.palette_rows == 0 || (size_t(page) + 1) * kPageTexels > terrain.page_texels.size()) {
            ++offTexture;
            continue;
        }
        const uint32_t row = terrain.paletteRowOf(face.paletteRow);
        std::array<double, 3> faceSum{};
        uint32_t counted = 0;
        bool outside = false;
        const auto corner = [&](int c, int axis) { return double(face.uv[size_t(2 * c + axis)]); };
        for (int k = 0; k < 5 && !outside; ++k) {
            const double o = (k + 0.5) / 5;
            for (const double a : {0.9, 0.7, 0.5, 0.3, 0.1}) {
                const auto blend = [&](int axis) {
                    const double value = (corner(0, axis) * a + corner(1, axis) * (1 - a)) * (1 - o) +
                                         (corner(2, axis) * a + corner(3, axis) * (1 - a)) * o;
                    return uint32_t(int32_t(value)) & 0xFFu;
                };
                const uint32_t u = blend(0), v = blend(1);
                const uint8_t texel = terrain.page_texels[size_t(page) * kPageTexels + v * 256 + u];
                const size_t entry = size_t(row) * 16 + texel;
                if (entry >= terrain.palettes.size()) {
                    outside = true;
                    break;
                }
                const uint16_t c = terrain.palettes[entry];
                if (c == 0)
                    continue;
                faceSum[0] += (c & 31) * 8 / 255.0;
                faceSum[1] += ((c >> 5) & 31) * 8 / 255.0;
                faceSum[2] += ((c >> 10) & 31) * 8 / 255.0;
                ++counted;
            }
        }
        if (outside) {
            ++offTexture;
            continue;
        }
        if (counted == 0)
            continue;
        for (int i = 0; i < 3; ++i)
            sums[size_t(i)] += area * faceSum[size_t(i)] / counted;
        weight += area;
    }
    if (!(weight > 0))
        return false;
    for (int i = 0; i < 3; ++i)
        colour[size_t(i)] = float(sums[size_t(i)] / weight);
    return true;
}

} // namespace

bool CityDesigner::tileColour(const TerrainKind& kind, std::array<float, 3>& colour)
{
    return terrain != nullptr && meanFaceColour(
                                     *terrain, kind, [](const TerrainQuad&) { return true; }, facesOffTexture, colour);
}

bool CityDesigner::tallFaceColour(const TerrainKind& kind, float reference, std::array<float, 3>& colour)
{
    return terrain != nullptr &&
           meanFaceColour(
               *terrain, kind, [&](const TerrainQuad& face) { return tallFace(face, kind, reference); },
               facesOffTexture, colour);
}

bool CityDesigner::lowFaceColour(const TerrainKind& kind, float reference, std::array<float, 3>& colour)
{
    return terrain != nullptr &&
           meanFaceColour(
               *terrain, kind, [&](const TerrainQuad& face) { return !tallFace(face, kind, reference); },
               facesOffTexture, colour);
}

} // namespace qv
