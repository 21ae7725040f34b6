#include "world/terrain/tile_kinds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

namespace {

struct Point {
    float x = 0, y = 0, z = 0;
};

Point vertexPoint(const TerrainKind& kind, uint8_t index)
{
    const auto& v = kind.vertices[index];
    return {float(v[0]), float(v[1]), float(v[2])};
}

// The quad's triangles as corner numbers.
constexpr std::array<std::array<int, 3>, 2> kTriangles{{{0, 1, 2}, {2, 1, 3}}};

class KindClassifier {
public:
    KindClassifier(const TerrainSet& set, TerrainKind& kind) : set_(set), kind_(kind) {}

    void run()
    {
        std::vector<bool> marks(kind_.vertices.size(), false);
        bool anyWall = false;
        for (TerrainQuad& quad : kind_.quads) {
            quad.raise = kRaisePlain;
            if (!isWall(quad))
                continue;
            quad.raise = kRaiseWall;
            anyWall = true;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    const Point a = corner(quad, i), b = corner(quad, j);
                    if (i != j && a.x == b.x && a.z == b.z && up(b.y) > up(a.y))
                        marks[quad.corners[size_t(j)]] = true;
                }
        }
        size_t raised = 0, plain = 0;
        for (size_t q = 0; q < kind_.quads.size(); ++q) {
            TerrainQuad& quad = kind_.quads[q];
            if (quad.raise == kRaiseWall)
                continue;
            const bool allMarked = std::all_of(quad.corners.begin(), quad.corners.end(),
                                               [&](uint8_t c) { return bool(marks[c]); });
            quad.raise = allMarked || raisedTest(q) ? kRaiseRaised : kRaisePlain;
            ++(quad.raise == kRaiseRaised ? raised : plain);
        }
        if (!anyWall && raised > 0 && raised < plain)
            for (TerrainQuad& quad : kind_.quads)
                if (quad.raise == kRaiseRaised)
                    quad.raise = kRaisePlain;
        kind_.marked = std::any_of(kind_.quads.begin(), kind_.quads.end(),
                                   [](const TerrainQuad& quad) { return quad.raise != kRaisePlain; });
        for (TerrainQuad& quad : kind_.quads)
            quad.cover = coverClass(quad);
    }

private:
    float up(float y) const { return set_.ydown ? -y : y; }
    Point corner(const TerrainQuad& quad, int i) const { return vertexPoint(kind_, quad.corners[size_t(i)]); }

    bool isWall(const TerrainQuad& quad) const
    {
        const Point p0 = corner(quad, 0), p1 = corner(quad, 1), p2 = corner(quad, 2);
        const float ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
        const float bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
        const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        return length > 0.001f && std::fabs(ny) / length < 0.3f;
    }

    // Whether the point lies in the triangle's x-z shadow, and its rise above the triangle.
    bool triangleRise(const TerrainQuad& quad, const std::array<int, 3>& t, const Point& p, float& rise) const
    {
        const Point a = corner(quad, t[0]), b = corner(quad, t[1]), c = corner(quad, t[2]);
        const float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::fabs(det) < 1e-6f)
            return false;
        const float b0 = ((b.z - c.z) * (p.x - c.x) + (c.x - b.x) * (p.z - c.z)) / det;
        const float b1 = ((c.z - a.z) * (p.x - c.x) + (a.x - c.x) * (p.z - c.z)) / det;
        const float b2 = 1 - b0 - b1;
        if (b0 < -0.0001f || b1 < -0.0001f || b2 < -0.0001f)
            return false;
        rise = up(p.y) - up(b0 * a.y + b1 * b.y + b2 * c.y);
        return true;
    }

    // The quad stands on another: each of its corners and its centre has a quad under it
    // (or no more than half a unit above it), and one of them lies over half a unit higher.
    bool raisedTest(size_t q) const
    {
        const TerrainQuad& quad = kind_.quads[q];
        std::array<Point, 5> samples;
        for (int i = 0; i < 4; ++i) {
            samples[size_t(i)] = corner(quad, i);
            samples[4].x += samples[size_t(i)].x / 4;
            samples[4].y += samples[size_t(i)].y / 4;
            samples[4].z += samples[size_t(i)].z / 4;
        }
        bool higher = false;
        for (const Point& p : samples) {
            bool covered = false;
            for (size_t other = 0; other < kind_.quads.size() && !covered; ++other) {
                if (other == q)
                    continue;
                for (const auto& t : kTriangles) {
                    float rise = 0;
                    if (triangleRise(kind_.quads[other], t, p, rise) && rise >= -0.5f) {
                        covered = true;
                        higher = higher || rise > 0.5f;
                    }
                }
            }
            if (!covered)
                return false;
        }
        return higher;
    }

    uint8_t coverClass(const TerrainQuad& quad) const
    {
        uint8_t cover = kCoverBare;
        float bright = 255;
        const int32_t page = set_.pageIndex(quad.page, quad.pageY);
        std::array<int32_t, 3> sums{};
        const int samples = page >= 0 ? set_.quadLineColours(quad, page, sums) : 0;
        if (samples > 0) {
            const float r = float(sums[0]) / float(samples), g = float(sums[1]) / float(samples),
                        b = float(sums[2]) / float(samples);
            bright = std::max({r, g, b});
            const float dull = std::min({r, g, b});
            const float saturation = (bright - dull) / std::max(1.0f, bright);
            if (g > 1.08f * r && g > 1.15f * b && saturation > 0.18f)
                cover = kCoverVegetation;
            else if (saturation < 0.16f && bright > 60)
                cover = kCoverUrban;
        }
        const int32_t stored = quad.paletteRow;
        for (const CoverPaletteRule& rule : set_.cover_palette)
            if (stored >= rule.firstRow && stored <= rule.lastRow) {
                if (!(rule.limit != 0 && cover == kCoverVegetation && bright <= float(rule.limit)))
                    cover = rule.cover;
                break;
            }
        for (const CoverFlagRule& rule : set_.cover_flags)
            if ((quad.flags & rule.mask) == rule.value) {
                cover = uint8_t(rule.cover);
                break;
            }
        return cover;
    }

    const TerrainSet& set_;
    TerrainKind& kind_;
};

} // namespace

void classifyKind(const TerrainSet& set, TerrainKind& kind)
{
    KindClassifier(set, kind).run();
}

} // namespace qv
