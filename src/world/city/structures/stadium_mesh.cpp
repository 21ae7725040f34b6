#include "world/city/structures/stadium_mesh.h"

#include "world/city/plan/city_plan.h"
#include "world/city/plan/stadium_shape.h"
#include "world/city/structures/struct_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace qv {

namespace {

constexpr float kTurn = 6.2831855f;
constexpr uint32_t kSteps = 160;

constexpr StructColour kPitchWall = {0.20f, 0.22f, 0.26f};
constexpr StructColour kRiser = {0.16f, 0.18f, 0.22f};
constexpr StructColour kCarGlass = {0.07f, 0.08f, 0.09f};
constexpr std::array<StructColour, 10> kCarColours = {{{0.86f, 0.86f, 0.84f},
                                                       {0.06f, 0.06f, 0.07f},
                                                       {0.36f, 0.37f, 0.38f},
                                                       {0.62f, 0.63f, 0.64f},
                                                       {0.10f, 0.18f, 0.40f},
                                                       {0.55f, 0.08f, 0.07f},
                                                       {0.12f, 0.28f, 0.18f},
                                                       {0.62f, 0.55f, 0.42f},
                                                       {0.30f, 0.20f, 0.14f},
                                                       {0.80f, 0.62f, 0.10f}}};
constexpr float kCarPaintBounds[9] = {0.24f, 0.42f, 0.58f, 0.72f, 0.81f, 0.89f, 0.93f, 0.96f, 0.98f};

using QuadFilter = std::function<bool(uint32_t)>;

// One stadium's local frame: metres about its centre, x along its length, heights above its
// base, mapped to world units.
class StadiumBuilder {
public:
    StadiumBuilder(const StadiumSite& site, const StadiumShape& shape, float metresPerUnit, StructMesh& mesh)
        : site_(site), shape_(shape), k_(1.0f / metresPerUnit), mesh_(mesh)
    {}

    void build(CityStadiumStats& stats);

private:
    StructPoint world(float x, float z, float height) const
    {
        return {(site_.x + x * site_.facingCos - z * site_.facingSin) * k_, site_.height - height * k_,
                (site_.z + x * site_.facingSin + z * site_.facingCos) * k_};
    }
    StructPoint world(StadiumPoint p, float height) const { return world(p.x, p.z, height); }
    StadiumPoint outline(float step, float offset) const { return stadiumOutlinePoint(shape_, step, offset); }
    // A local direction turned into the world's.
    std::array<float, 2> worldAxis(float x, float z) const
    {
        return {x * site_.facingCos - z * site_.facingSin, x * site_.facingSin + z * site_.facingCos};
    }
    // The outline's unit tangent at a step and offset (from a twentieth of a step either side).
    StadiumPoint tangent(float step, float offset) const
    {
        const StadiumPoint a = outline(step - 0.05f, offset), b = outline(step + 0.05f, offset);
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float size = std::max(std::hypot(dx, dz), 1e-4f);
        return {dx / size, dz / size};
    }
    // The tangent turned a quarter to the outside (steps run from +x toward +z).
    StadiumPoint outward(float step, float offset) const
    {
        const StadiumPoint t = tangent(step, offset);
        return {t.z, -t.x};
    }
    bool roofed(uint32_t quad) const
    {
        if (shape_.roofKind == 2)
            return false;
        if (shape_.roofKind == 0)
            return true;
        return std::fabs(std::sin((float(quad) + 0.5f) * kTurn / float(kSteps))) > 0.55f;
    }

    void box(StadiumPoint centre, StadiumPoint axis, float halfLength, float halfWidth, float bottom, float top,
             uint32_t material, bool topCap, const StructColour* colour)
    {
        const StructPoint c = world(centre, 0);
        const std::array<float, 2> a = worldAxis(axis.x, axis.z);
        addStructBox(mesh_, c[0], c[2], a[0], a[1], halfLength * k_, halfWidth * k_, site_.height - bottom * k_,
                     site_.height - top * k_, material, topCap, false, colour);
    }
    void beam(StadiumPoint a, float heightA, StadiumPoint b, float heightB, float half, uint32_t material,
              const StructColour* colour = nullptr)
    {
        addStructBeam(mesh_, world(a, heightA), world(b, heightB), half * k_, material, colour);
    }
    void stadiumRingBand(float inner, float innerHeight, float outer, float outerHeight, uint32_t material,
                         const StructColour* colour, const QuadFilter& filter = {});

    void pitch();
    void bowl();
    void piersAndCanopies();
    void facade();
    void roof();
    void carParks(CityStadiumStats& stats);
    StadiumPoint mastFoot(uint32_t k) const;

    const StadiumSite& site_;
    const StadiumShape& shape_;
    float k_;
    StructMesh& mesh_;
};

void StadiumBuilder::stadiumRingBand(float inner, float innerHeight, float outer, float outerHeight, uint32_t material,
                                     const StructColour* colour, const QuadFilter& filter)
{
    std::array<StructColour, 4> colours{};
    if (colour != nullptr)
        colours.fill(*colour);
    const std::span<const StructColour> shade = colour != nullptr ? std::span<const StructColour>(colours)
                                                                  : std::span<const StructColour>{};
    const float across = std::hypot(outer - inner, outerHeight - innerHeight);
    float u = 0;
    StadiumPoint here = outline(0, inner);
    for (uint32_t i = 0; i < kSteps; ++i) {
        const StadiumPoint next = outline(float(i + 1), inner);
        const float uNext = u + std::hypot(next.x - here.x, next.z - here.z);
        if (!filter || filter(i)) {
            const float uv[8] = {u, 0, uNext, 0, uNext, across, u, across};
            addStructQuad(mesh_, world(here, innerHeight), world(next, innerHeight),
                          world(outline(float(i + 1), outer), outerHeight),
                          world(outline(float(i), outer), outerHeight), material, uv, shade);
        }
        here = next;
        u = uNext;
    }
}

void StadiumBuilder::pitch()
{
    const float edge = shape_.hasTrack ? -13.0f : 0.0f;
    const auto vertex = [&](StadiumPoint p) {
        const StructPoint w = world(p, 0.25f);
        mesh_.vertices.insert(mesh_.vertices.end(),
                              {w[0], w[1], w[2], float(kStructPitch), 0, -1, 0, p.x, p.z, 0, 0, 0});
    };
    for (uint32_t i = 0; i < kSteps; ++i) {
        vertex({0, 0});
        vertex(outline(float(i), edge));
        vertex(outline(float(i + 1), edge));
    }
    if (shape_.hasTrack)
        stadiumRingBand(edge, 0.25f, 0, 0.25f, kStructTrack, nullptr);
}

void StadiumBuilder::bowl()
{
    const StadiumShape& s = shape_;
    const float L = s.lowerTierOffset, LH = s.lowerTierHeight, U = s.upperTierOffset, UH = s.upperTierHeight;
    const float B = s.backOffset, T = s.backTop;
    const StructColour seats = s.seatColour, roof = s.roofColour;
    stadiumRingBand(0, 0, 0, 1.6f, kStructFacade, &kPitchWall);
    stadiumRingBand(0, 1.6f, L, LH, kStructSeats, &seats);
    if (s.tiers == 2) {
        stadiumRingBand(L, LH, L, LH + 4, kStructFacade, &kRiser);
        stadiumRingBand(L, LH + 4, L + 1, LH + 4.5f, kStructConcrete, nullptr);
        stadiumRingBand(L + 1, LH + 4.5f, U, UH, kStructSeats, &seats);
    }
    stadiumRingBand(U, UH, B - 0.4f, UH, kStructConcrete, nullptr);
    stadiumRingBand(B - 0.4f, UH, B - 0.4f, T, kStructConcrete, nullptr);
    stadiumRingBand(B - 0.4f, T, B, T, kStructConcrete, nullptr);
    stadiumRingBand(B, T, B, s.facadeBottom, s.facadeKind == 0 ? kStructCladding : kStructGlazing, &roof);
    stadiumRingBand(B, s.facadeBottom, s.outerWallOffset, s.outerWallHeight, kStructConcrete, nullptr);
    stadiumRingBand(s.outerWallOffset, s.outerWallHeight, s.outerWallOffset, 0, kStructGlazing, &roof);
}

void StadiumBuilder::piersAndCanopies()
{
    const StadiumShape& s = shape_;
    const float OW = s.outerWallOffset, OH = s.outerWallHeight, B = s.backOffset, FB = s.facadeBottom;
    const StructColour roof = s.roofColour;
    for (uint32_t j = 0; j < 40; ++j) {
        const float step = float(4 * j + 2);
        box(outline(step, OW + 0.7f), outward(step, OW), 0.7f, 0.9f, 0, OH, kStructTinted, true, &roof);
        beam(outline(step, OW + 0.4f), OH - 0.5f, outline(step, B - 0.4f), FB - 0.5f, 0.5f, kStructConcrete);
        const StadiumPoint foot = outline(step, B - 1.2f);
        beam(foot, 0, foot, OH + ((B - 1.2f) - OW) / std::max(1.0f, B - OW) * (FB - OH), 0.75f, kStructConcrete);
    }
    for (float step : {0.0f, 40.0f, 80.0f, 120.0f}) {
        const StadiumPoint n = outward(step, OW), t = tangent(step, OW);
        const StadiumPoint wall = outline(step, OW), front = outline(step, B + 6);
        const StadiumPoint middle = {(wall.x + front.x) / 2, (wall.z + front.z) / 2};
        const float half = std::hypot(front.x - wall.x, front.z - wall.z) / 2;
        box(middle, n, half, 11, 7, 7.8f, kStructTinted, true, &roof);
        for (float side : {-1.0f, 1.0f}) {
            const StadiumPoint post = {front.x - n.x + side * 10 * t.x, front.z - n.z + side * 10 * t.z};
            beam(post, 0, post, 7, 0.35f, kStructSteel);
        }
    }
}

StadiumPoint StadiumBuilder::mastFoot(uint32_t k) const
{
    const float angle = float(k) * 1.5707963f + 0.7853982f;
    const float offset = shape_.backOffset + 1.6f;
    const float c = std::cos(angle), s = std::sin(angle);
    const float p = 2 / shape_.exponent;
    return {std::pow(std::fabs(c), p) * (c < 0 ? -1.0f : 1.0f) * (shape_.halfLength + offset),
            std::pow(std::fabs(s), p) * (s < 0 ? -1.0f : 1.0f) * (shape_.halfWidth + offset)};
}

void StadiumBuilder::facade()
{
    const StadiumShape& s = shape_;
    const float B = s.backOffset, T = s.backTop;
    const float bX = s.roofKind == 2 ? B + 0.1f : B + 4;
    const float f = s.facadeKind == 1 ? bX + 1.4f : B + 1.5f;
    const float H = s.roofKind == 2 ? T + 1.5f : T + 4.5f;
    const StructColour roof = s.roofColour;
    if (s.facadeKind == 0) {
        if (s.roofKind == 2)
            return;
        for (uint32_t step = 0; step <= 152; step += 8)
            if (roofed(step)) {
                const StadiumPoint foot = outline(float(step), f - 0.2f);
                beam(foot, 0, foot, T + 6, 0.9f, kStructConcrete);
            }
        return;
    }
    if (s.facadeKind == 1) {
        for (uint32_t i = 0; i < 320; ++i) {
            const float step = 0.25f + 0.5f * float(i);
            const StadiumPoint foot = outline(step, B + 2);
            bool nearMast = false;
            for (uint32_t k = 0; k < 4 && s.roofKind == 2; ++k) {
                const StadiumPoint m = mastFoot(k);
                nearMast = nearMast || std::hypot(foot.x - m.x, foot.z - m.z) < 3;
            }
            if (nearMast)
                continue;
            const StadiumPoint t = tangent(step, B);
            const auto at = [&](float offset, float height, float side) {
                const StadiumPoint p = outline(step, offset);
                return world(p.x + side * 0.18f * t.x, p.z + side * 0.18f * t.z, height);
            };
            for (float side : {-1.0f, 1.0f})
                addStructQuad(mesh_, at(B + 2, 0, side), at(B + 3.4f, 0, side), at(bX + 1.4f, H, side), at(bX, H, side),
                              kStructTinted, {}, std::array<StructColour, 4>{roof, roof, roof, roof});
            addStructQuad(mesh_, at(B + 3.4f, 0, -1), at(B + 3.4f, 0, 1), at(bX + 1.4f, H, 1), at(bX + 1.4f, H, -1),
                          kStructTinted, {}, std::array<StructColour, 4>{roof, roof, roof, roof});
        }
        stadiumRingBand(bX, H, bX + 1.4f, H, kStructTinted, &roof);
        return;
    }
    const float R = s.roofKind == 2 ? B + 0.35f : f;
    const float W = s.roofKind == 2 ? T - 0.6f : T + 4.5f;
    for (uint32_t step = 0; step <= 152; step += 8) {
        const StadiumPoint foot = outline(float(step), B + 4);
        beam(foot, 0, outline(float(step) - 4, R), W, 0.6f, kStructTinted, &roof);
        beam(foot, 0, outline(float(step) + 4, R), W, 0.6f, kStructTinted, &roof);
    }
    for (uint32_t k = 0; k < 40; ++k)
        beam(outline(float(4 * k), R), W, outline(float(4 * k + 4), R), W, 0.55f, kStructTinted, &roof);
}

void StadiumBuilder::roof()
{
    const StadiumShape& s = shape_;
    const float B = s.backOffset, T = s.backTop;
    const float bX = s.roofKind == 2 ? B + 0.1f : B + 4;
    const float f = s.facadeKind == 1 ? bX + 1.4f : B + 1.5f;
    if (s.roofKind == 2) {
        for (uint32_t k = 0; k < 4; ++k) {
            const StadiumPoint foot = mastFoot(k);
            beam(foot, 0, foot, T + 24, 1.1f, kStructSteel);
            const float size = std::max(std::hypot(foot.x, foot.z), 1.0f);
            const StadiumPoint d = {-foot.x / size, -foot.z / size};
            const StadiumPoint n = {d.z, -d.x};
            const float uv[8] = {0, 0, 14, 0, 14, 6.8f, 0, 6.8f};
            addStructQuad(mesh_, world(foot.x + 7 * n.x, foot.z + 7 * n.z, T + 25),
                          world(foot.x - 7 * n.x, foot.z - 7 * n.z, T + 25),
                          world(foot.x - 7 * n.x + 2 * d.x, foot.z - 7 * n.z + 2 * d.z, T + 31.5f),
                          world(foot.x + 7 * n.x + 2 * d.x, foot.z + 7 * n.z + 2 * d.z, T + 31.5f), kStructLamps, uv);
        }
        return;
    }
    const StructColour roofColour = s.roofColour;
    const QuadFilter over = [this](uint32_t quad) { return roofed(quad); };
    stadiumRingBand(f, T + 6, 5, T + 2.5f, kStructRoof, nullptr, over);
    stadiumRingBand(f, T + 4.5f, 5, T + 1.5f, kStructRoof, nullptr, over);
    stadiumRingBand(5, T + 2.5f, 5, T + 1.5f, kStructSteel, nullptr, over);
    stadiumRingBand(f, T + 6, f, T + 4.5f, kStructSteel, nullptr, over);
    stadiumRingBand(B, T, B, T + 4.5f, kStructGlazing, &roofColour, over);
    for (uint32_t step = 0; step <= 155; step += 5)
        if (roofed(step))
            beam(outline(float(step), f), T + 6.6f, outline(float(step), 6), T + 3.1f, 0.4f, kStructSteel);
    if (s.roofKind != 1)
        return;
    for (uint32_t k = 0; k < kSteps; ++k) {
        if (roofed(k) == roofed((k + 1) % kSteps))
            continue;
        const float step = float(k + 1);
        addStructQuad(mesh_, world(outline(step, f), T + 6), world(outline(step, 5), T + 2.5f),
                      world(outline(step, 5), T + 1.5f), world(outline(step, f), T + 4.5f), kStructSteel);
    }
}

void StadiumBuilder::carParks(CityStadiumStats& stats)
{
    const StadiumShape& s = shape_;
    const float reach = s.halfLength + s.carParkOffset;
    const float edge = std::max(1.01f, (s.siteOffset + s.halfLength) / reach);
    for (size_t r = 0; r < site_.parkingRows.size(); ++r) {
        const ParkingRow& parking = site_.parkingRows[r];
        const float x0 = parking.start, x1 = parking.end, z = parking.nearEdge;
        const float uv[8] = {std::fabs(x0) - 10, 0,     std::fabs(x1) - 10, 0,
                             std::fabs(x1) - 10, 16.5f, std::fabs(x0) - 10, 16.5f};
        addStructQuad(mesh_, world(x0, z, 0.12f), world(x1, z, 0.12f), world(x1, z + 16.5f, 0.12f),
                      world(x0, z + 16.5f, 0.12f), kStructParking, uv);
        const int64_t bays = int64_t(std::round((x1 - x0) / 2.5f));
        for (int64_t b = 0; b < bays; ++b) {
            const float x = x0 + 2.5f * (float(b) + 0.5f);
            for (uint32_t k = 0; k < 2; ++k) {
                ++stats.bays;
                const float e = std::hypot(x / reach, (z + 8.25f) / (s.halfWidth + s.carParkOffset));
                const float t = std::clamp((e - 1) / (edge - 1), 0.0f, 1.0f);
                const float chance = s.carShare * 2.2f * std::pow(1 - t, 1.5f);
                const uint32_t key = (2 * (uint32_t(r) * 4096 + uint32_t(b)) + k) * 0x5384540Fu;
                const auto draw = [&](uint32_t salt) { return stadiumHash01(site_.seed, key + salt); };
                if (!(chance > draw(0xCC37D340u)))
                    continue;
                ++stats.baysWithCar;
                const float size = draw(0x08A6C6B2u), along = draw(0xA6DE406Bu), across = draw(0x4515BA24u);
                const float turn = draw(0xE34D33DDu), paint = draw(0x6A6F4CF9u);
                const float length = size * 0.7f + 4.2f, width = size * 0.14f + 1.72f;
                const StadiumPoint centre = {x + (along - 0.5f) * 0.25f,
                                             z + (k == 1 ? 14.0f : 2.5f) + (across - 0.5f) * 0.35f};
                const float heading = (turn < 0.5f ? 3.14159265f : 0.0f) + (along - 0.5f) * 0.07f;
                const StadiumPoint dir = {std::sin(heading), std::cos(heading)};
                size_t row = 0;
                while (row < 9 && paint > kCarPaintBounds[row])
                    ++row;
                const StructColour& colour = kCarColours[row];
                box(centre, dir, length / 2, width / 2, 0.22f, 0.95f, kStructTinted, true, &colour);
                const StadiumPoint cabin = {centre.x - 0.2f * dir.x, centre.z - 0.2f * dir.z};
                const float hl = 0.27f * length, hw = 0.44f * width;
                box(cabin, dir, hl, hw, 0.95f, 1.45f, kStructTinted, false, &kCarGlass);
                const auto corner = [&](float a, float c) {
                    return world(cabin.x + a * dir.x - c * dir.z, cabin.z + a * dir.z + c * dir.x, 1.45f);
                };
                addStructQuad(mesh_, corner(hl, hw), corner(-hl, hw), corner(-hl, -hw), corner(hl, -hw), kStructTinted,
                              {}, std::array<StructColour, 4>{colour, colour, colour, colour});
            }
        }
    }
}

void StadiumBuilder::build(CityStadiumStats& stats)
{
    ++stats.stadiums;
    if (shape_.hasTrack)
        ++stats.withTrack;
    if (shape_.roofKind != 2)
        ++stats.roofed;
    pitch();
    bowl();
    piersAndCanopies();
    facade();
    roof();
    carParks(stats);
}

} // namespace

void cityStadiumMesh(const std::vector<StadiumSite>& stadiums, float metresPerUnit, StructMesh& mesh,
                     CityStadiumStats& stats)
{
    const size_t before = mesh.vertices.size();
    for (const StadiumSite& site : stadiums) {
        const StadiumShape shape = stadiumShape(site.seed);
        StadiumBuilder(site, shape, metresPerUnit, mesh).build(stats);
    }
    stats.triangles += uint32_t((mesh.vertices.size() - before) / kStructTriangleFloats);
}

} // namespace qv
