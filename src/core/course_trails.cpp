#include "core/course_trails.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/course_effects.h"
#include "core/world_math.h"

namespace qv {
namespace {

constexpr Rgb black = {0, 0, 0};

// A point in eighths of a course unit as a world point.
std::array<double, 3> eighthsToWorld(const EffectContext& context, const TrailPoint& p)
{
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[i] = (double(p[i]) * 8 - context.positionOffset[i]) / context.positionScale;
    return out;
}

void setRgb(WorldGlow::Corner& corner, const Rgb& colour)
{
    std::copy(colour.begin(), colour.end(), corner.colour);
}

WorldGlow worldQuad(const EffectContext& context, const std::array<TrailPoint, 4>& points,
                    const std::array<Rgb, 4>& colours)
{
    WorldGlow glow = courseGlow(context);
    glow.blend = 2;
    for (int i = 0; i < 4; ++i) {
        glow.corners[i].offset = eighthsToWorld(context, points[i]);
        setRgb(glow.corners[i], colours[i]);
    }
    return glow;
}

// The colour of a vapour trail's step k.
Rgb trailLevel(uint32_t slot, uint16_t row, int32_t k)
{
    const auto level = [](int r, int g, int b) { return Rgb{uint8_t(r), uint8_t(g), uint8_t(b)}; };
    const bool late = k >= 9;
    switch (slot) {
    case 0:
        if (row == 0)
            return late ? level(36 - 2 * k, 36 - 2 * k, 18 - k) : level(20, 20, 10);
        return late ? level(54 - 3 * k, 54 - 3 * k, 36 - 2 * k) : level(30, 30, 20);
    case 1: return late ? level(126 - 7 * k, 36 - 2 * k, 0) : level(70, 20, 0);
    default: return late ? level(0, 36 - 2 * k, 54 - 3 * k) : level(0, 20, 30);
    }
}

TrailPoint moved(const TrailPoint& p, int32_t dx, int32_t dy, int32_t dz)
{
    return {p[0] + dx, p[1] + dy, p[2] + dz};
}

// The game's sine or cosine of a 12-bit angle times 4096, to the nearest integer.
int32_t sineOf(int32_t angle)
{
    return roundHalfAway(std::sin(2 * std::numbers::pi * (angle & 4095) / 4096.0) * 4096.0);
}

int32_t cosineOf(int32_t angle)
{
    return roundHalfAway(std::cos(2 * std::numbers::pi * (angle & 4095) / 4096.0) * 4096.0);
}

Rgb bytes(int32_t r, int32_t g, int32_t b)
{
    return {uint8_t(r), uint8_t(g), uint8_t(b)};
}

} // namespace

void addVapourTrail(const std::vector<TrailPoint>& points, uint32_t slot, uint16_t row, bool behindAll,
                    const EffectContext& context, std::vector<WorldGlow>& glows)
{
    for (int32_t i = 0; i < 18 && std::size_t(i) + 2 < points.size(); ++i) {
        const TrailPoint& p1 = points[i + 1];
        const TrailPoint& p2 = points[i + 2];
        const int32_t a = i == 0 ? 5 : 10;
        const Rgb near = trailLevel(slot, row, std::max(i - 1, 0));
        const Rgb far = trailLevel(slot, row, i);
        const std::array<Rgb, 4> colours = {near, near, far, far};
        const std::array<std::array<TrailPoint, 4>, 2> quads = {{
            {moved(p1, 0, 0, -a), moved(p1, 0, 0, a), moved(p2, 0, 0, -10), moved(p2, 0, 0, 10)},
            {moved(p1, 0, -a, 0), moved(p1, 0, a, 0), moved(p2, 0, -10, 0), moved(p2, 0, 10, 0)},
        }};
        for (const auto& quad : quads) {
            WorldGlow glow = worldQuad(context, quad, colours);
            if (behindAll) {
                glow.fixedDepth = 1;
                glow.depthBias = context.depthUnit(2) * 447;
                glow.farLimit = context.depthUnit(5) * 448;
                glow.nearLimit = context.depthUnit(5);
            } else {
                glow.depthFactor = 0.5f;
                glow.farLimit = context.depthUnit(3) * 448;
                glow.nearLimit = context.depthUnit(3);
            }
            glows.push_back(glow);
        }
    }
}

void addRibbon(const std::vector<TrailPoint>& points, const Rgb& colour, const std::array<int32_t, 3>& object,
               const EffectContext& context, std::vector<WorldGlow>& glows)
{
    const auto push = [&](const std::array<TrailPoint, 4>& quad, const Rgb& shade) {
        WorldGlow glow = worldQuad(context, quad, {shade, black, shade, black});
        glow.depthFactor = 0.5f;
        glow.farLimit = context.depthUnit(3) * 448;
        glow.nearLimit = context.depthUnit(3);
        glows.push_back(glow);
    };
    for (int32_t i = 0; i < 38 && std::size_t(i) + 2 < points.size(); ++i) {
        const int32_t m = 2 * i + 25;
        Rgb shade = colour;
        if (i >= 22)
            for (uint8_t& c : shade)
                c = uint8_t(c - ((i - 21) * c) / 17);
        const TrailPoint& p1 = points[i + 1];
        const TrailPoint& p2 = points[i + 2];
        push({p1, moved(p1, 0, m, 0), p2, moved(p2, 0, m, 0)}, shade);
        push({p1, moved(p1, 0, -m, 0), p2, moved(p2, 0, -m, 0)}, shade);
    }
    if (points.size() < 2)
        return;
    const TrailPoint o = {object[0] >> 3, object[1] >> 3, object[2] >> 3};
    push({o, o, points[1], moved(points[1], 0, 25, 0)}, colour);
    push({o, o, points[1], moved(points[1], 0, -25, 0)}, colour);
}

int32_t sectionAt(const std::vector<RoadSection>& sections, const std::vector<int16_t>& grid, int32_t X, int32_t Z)
{
    const int32_t n = int32_t(sections.size());
    if (n == 0)
        return -1;
    const int32_t x = X >> 2;
    const int32_t z = Z >> 2;
    const int32_t cell = std::clamp(x / 2048 + 32 * (z / 2048), 0, 1023);
    const int32_t hint = std::size_t(cell) < grid.size() ? grid[cell] : 0;
    const int32_t h = (n + hint % n) % n;
    const auto side = [](const std::array<int64_t, 2>& a, const std::array<int64_t, 2>& b, int64_t gx, int64_t gz) {
        return b[1] * (gx - a[0]) + gz * a[0] - b[0] * (gz - a[1]) - gx * a[1];
    };
    const auto holds = [&](int32_t s) {
        const RoadSection& own = sections[s];
        const RoadSection& next = sections[(s + 1) % n];
        const int64_t gx = int16_t(x - own.originX);
        const int64_t gz = int16_t(z - own.originZ);
        if (side({own.edgeA[0], own.edgeA[1]}, {own.edgeB[0], own.edgeB[1]}, gx, gz) > 0)
            return false;
        const int64_t dx = int64_t(next.originX) - own.originX;
        const int64_t dz = int64_t(next.originZ) - own.originZ;
        return side({next.edgeA[0] + dx, next.edgeA[1] + dz}, {next.edgeB[0] + dx, next.edgeB[1] + dz}, gx, gz) >= 0;
    };
    for (int32_t step : {0, 1, -1, 2, -2, 3, -3}) {
        const int32_t s = ((h + step) % n + n) % n;
        if (holds(s))
            return s;
    }
    return h;
}

void addGlowPolygon(const EffectContext& context, const std::vector<LocalPoint>& points,
                    const std::array<Rgb, 4>& colours, std::vector<WorldGlow>& glows)
{
    WorldGlow glow = courseGlow(context);
    glow.cornerCount = uint8_t(points.size() == 3 ? 3 : 4);
    for (std::size_t i = 0; i < points.size() && i < 4; ++i) {
        for (int axis = 0; axis < 3; ++axis)
            glow.corners[i].offset[axis] = double(points[i][axis]) * 4 / context.positionScale;
        setRgb(glow.corners[i], colours[i]);
    }
    placeLocal(context, glow);
    glow.blend = 2;
    glow.depthFactor = 0.5f;
    glow.farLimit = context.depthUnit(3) * 448;
    glow.nearLimit = context.depthUnit(3);
    glows.push_back(glow);
}

void addSearchlight(int32_t tick, int32_t v, int32_t depth, const EffectContext& context, std::vector<WorldGlow>& glows)
{
    std::array<LocalPoint, 8> rays{};
    const int64_t h = depth >> 1;
    for (int32_t j = 0; j < 8; ++j) {
        const int32_t angle = int32_t((512 * uint32_t(j) + 57 * uint32_t(tick)) & 4095);
        const int64_t c = cosineOf(angle);
        const int64_t s = sineOf(angle);
        rays[j] = {int16_t(c * h / 4096), depth, int16_t(int16_t(s * h / 4096) + (depth >> 1) + 250)};
    }
    const Rgb beam = bytes(v, v, 3 * v >> 2);
    const Rgb pool = bytes(v + 5, v + 5, 3 * v >> 2);
    const Rgb rim = bytes((v + 5) >> 1, (v + 5) >> 1, 3 * v >> 3);
    const LocalPoint lamp = {0, 20, 50};
    const auto halved = [](const LocalPoint& p) { return LocalPoint{p[0] >> 1, p[1] >> 1, p[2] >> 1}; };
    for (int j = 0; j < 4; ++j)
        addGlowPolygon(context, {lamp, halved(rays[j]), halved(rays[j + 4])}, {beam, black, black, black}, glows);
    std::array<LocalPoint, 8> inner{};
    for (int k = 0; k < 8; ++k)
        inner[k] = {rays[k][0] >> 1, rays[k][1], (rays[k][2] >> 1) + 180};
    const LocalPoint centre = {0, depth, depth / 4 + 250};
    for (int k = 0; k < 8; ++k)
        addGlowPolygon(context, {centre, inner[k], inner[(k + 1) % 8]}, {pool, rim, rim, black}, glows);
    for (int k = 0; k < 8; ++k)
        addGlowPolygon(context, {inner[k], inner[(k + 1) % 8], rays[k], rays[(k + 1) % 8]}, {rim, rim, black, black},
                       glows);
}

void addBeamTriangle(const EffectContext& context, BeamPlace place, const std::array<LocalPoint, 3>& points,
                     const Rgb& colour, std::vector<WorldGlow>& glows)
{
    WorldGlow glow = courseGlow(context);
    glow.cornerCount = 3;
    for (int i = 0; i < 3; ++i) {
        if (place == BeamPlace::world)
            glow.corners[i].offset = eighthsToWorld(context, {points[i][0], points[i][1], points[i][2]});
        else
            for (int axis = 0; axis < 3; ++axis)
                glow.corners[i].offset[axis] = double(points[i][axis]) * 4 / context.positionScale;
    }
    setRgb(glow.corners[0], colour);
    if (place == BeamPlace::world) {
        glow.fixedDepth = 1;
        glow.depthBias = context.depthUnit(2) * 447;
        glow.farLimit = context.depthUnit(5) * 448;
        glow.nearLimit = context.depthUnit(5);
    } else {
        placeLocal(context, glow);
        glow.farLimit = context.depthUnit(2) * 448;
        glow.nearLimit = context.depthUnit(2);
    }
    glow.blend = 2;
    glows.push_back(glow);
}

void addSweepingBeams(int32_t d, int32_t angleWord, int32_t v, const std::array<int32_t, 3>& object,
                      const EffectContext& context, std::vector<WorldGlow>& glows)
{
    const int64_t s = sineOf(angleWord);
    const LocalPoint lamp = {0, 20, 50};
    if (d < 3300) {
        const int32_t top = int16_t(-1000 - d);
        const int64_t length = (3 * int64_t(d - 500) >> 2) + 900;
        const int32_t t = int16_t((s * length >> 12) - 400);
        const int32_t u = int16_t((s * length >> 12) + (d - 500) / 7);
        const LocalPoint first = {0, top, t};
        const LocalPoint second = {0, top, u};
        if (d < 900) {
            const int32_t q = (d - 500) / 14;
            const LocalPoint side = {(17 * q - 3400) / 10, top, 200 - q + t};
            const Rgb colour = bytes(v >> 1, 2 * v / 3, 2 * v / 3);
            addBeamTriangle(context, BeamPlace::local, {lamp, first, second}, colour, glows);
            addBeamTriangle(context, BeamPlace::local, {lamp, first, side}, colour, glows);
            addBeamTriangle(context, BeamPlace::local, {lamp, second, side}, colour, glows);
        } else {
            addBeamTriangle(context, BeamPlace::local, {lamp, first, second}, bytes(v, 4 * v / 3, 4 * v / 3), glows);
        }
        return;
    }
    if (d > 5800)
        v = int32_t(int64_t(v) * 500 / (d - 5300));
    const int32_t y = int16_t(-350 - d / 2);
    const int32_t t = int16_t((s * 3000 >> 12) - 400);
    const int32_t u = int16_t((s * 3000 >> 12) + 400);
    const LocalPoint b = {int16_t(object[0] >> 3), int16_t(object[1] >> 3), int16_t(object[2] >> 3)};
    addBeamTriangle(context, BeamPlace::world,
                    {b, LocalPoint{b[0], b[1] + y, b[2] + (t >> 1)}, LocalPoint{b[0], b[1] + y, b[2] + (u >> 1)}},
                    bytes(v, 4 * v / 3, 4 * v / 3), glows);
}

} // namespace qv
