#include "world/city/structures/motorway.h"

#include "world/city/plan/city_plan.h"
#include "world/city/structures/struct_mesh.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Lines and their sections may come from a bake: a support row or a pier's columns never run
// to more than these, whatever spacing a broken file gives.
constexpr uint32_t kMostPierStations = 1u << 16;
constexpr uint32_t kMostColumns = 256;

uint32_t heldCount(float count, uint32_t most)
{
    return count >= 0 && count <= float(most) ? uint32_t(count) : (count > 0 ? most : 0);
}

// The half widths of a section each side of its axis, metres: the median's edge, the
// express carriageway's outer edge, the separator's far side, the road's edge and the wall's
// outer face.
struct HalfWidths {
    float w0, w1, w2, w3, w4;
};

HalfWidths halfWidthsOf(const RoadSection& r)
{
    HalfWidths w{};
    w.w0 = r.median_m / 2;
    w.w1 = w.w0 + r.inner_shoulder_m + float(r.express_lanes) * r.lane_m + r.express_shoulder_m;
    w.w2 = w.w1 + r.separator_m;
    w.w3 = w.w2 + float(r.collector_lanes) * r.lane_m + r.collector_shoulder_m + r.outer_shoulder_m;
    w.w4 = w.w3 + r.wall_m;
    return w;
}

// One line made ready to build: its points' tangents, stations, clearances, build kinds,
// spans, the points that must end a segment and the segments' ends.
struct PreparedLine {
    const DesignLine* line = nullptr;
    size_t index = 0;
    uint32_t n = 0;
    HalfWidths w{};
    std::vector<float> tangents; // tx, tz a point
    std::vector<float> along;    // metres
    std::vector<float> clearance;
    std::vector<uint8_t> kind;
    std::vector<int32_t> span;
    std::vector<uint8_t> forced;
    std::vector<uint32_t> next;

    float x(uint32_t k) const { return line->points[3 * size_t(k)]; }
    float z(uint32_t k) const { return line->points[3 * size_t(k) + 1]; }
    float y(uint32_t k) const { return line->points[3 * size_t(k) + 2]; }
};

uint8_t kindOfState(uint8_t state)
{
    constexpr uint8_t kinds[7] = {0, kBuildPiers, kBuildHung, kBuildBank, kBuildSpan, kBuildCut, kBuildTunnel};
    return kinds[state];
}

uint8_t buildKindOf(const DesignLine& line, uint8_t state, float clearance, bool water)
{
    if (state >= 1 && state <= 6)
        return kindOfState(state);
    if (water || clearance > line.section.raisedThreshold)
        return kBuildPiers;
    return clearance > line.section.fillThreshold + 0.5f ? kBuildBank : kBuildAtGrade;
}

int32_t nearestSpan(const std::vector<WaterCrossing>& spans, float station)
{
    int32_t best = -1;
    float bestDistance = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        const float d = station < spans[i].start ? spans[i].start - station
                        : station > spans[i].end ? station - spans[i].end
                                                 : 0.0f;
        if (best < 0 || d < bestDistance)
            best = int32_t(i), bestDistance = d;
    }
    return best;
}

PreparedLine prepareLine(const std::vector<DesignLine>& lines, size_t index, float mpu, const StructGroundY& groundYAt,
                         const StructWaterTest& waterTestAt, const std::vector<CitySlipRoad>& slipRoads)
{
    PreparedLine p;
    const DesignLine& line = lines[index];
    p.line = &line;
    p.index = index;
    p.n = uint32_t(line.points.size() / 3);
    p.w = halfWidthsOf(line.section);
    const uint32_t n = p.n;
    p.tangents.resize(2 * size_t(n));
    p.along.assign(n, 0);
    p.clearance.resize(n);
    p.kind.resize(n);
    p.span.assign(n, -1);
    p.forced.assign(n, 0);
    p.next.assign(n, n - 1);
    const bool states = line.pointFlags.size() == n;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t a = k == 0 ? 0 : k - 1, b = std::min(k + 1, n - 1);
        const float dx = p.x(b) - p.x(a), dz = p.z(b) - p.z(a);
        const float size = std::max(std::sqrt(dx * dx + dz * dz), 1e-6f);
        p.tangents[2 * size_t(k)] = dx / size;
        p.tangents[2 * size_t(k) + 1] = dz / size;
        if (k > 0)
            p.along[k] = p.along[k - 1] + std::hypot(p.x(k) - p.x(k - 1), p.z(k) - p.z(k - 1)) * mpu;
        p.clearance[k] = (groundYAt(p.x(k), p.z(k)) - p.y(k)) * mpu;
        const uint8_t state = states ? line.pointFlags[k] : 0;
        p.kind[k] = buildKindOf(line, state, p.clearance[k], waterTestAt(p.x(k), p.z(k)));
        if (p.kind[k] == kBuildSpan || state == kLevelRaised)
            p.span[k] = nearestSpan(line.crossings, p.along[k]);
    }
    p.forced[0] = p.forced[n - 1] = 1;
    const auto near = [&](float station) {
        for (uint32_t k = 0; k < n; ++k)
            if (std::fabs(p.along[k] - station) < 30)
                p.forced[k] = 1;
    };
    for (const CitySlipRoad& slip : slipRoads) {
        if (slip.lineA == index) {
            near(slip.sA0);
            near(slip.sA1);
        }
        if (slip.lineB >= 0 && size_t(slip.lineB) == index) {
            near(slip.sB0);
            near(slip.sB1);
        }
    }
    // Segments: the longest runs whose inner points lie on the chord and share its kind and span.
    for (uint32_t f = 0; f + 1 < n;) {
        uint32_t last = f + 1;
        for (uint32_t j = f + 2; j < n; ++j) {
            if (p.along[j] - p.along[f] > 300 || p.kind[j] != p.kind[f] || p.span[j] != p.span[f])
                break;
            const float dx = p.x(j) - p.x(f), dz = p.z(j) - p.z(f);
            const float d2 = std::max(dx * dx + dz * dz, 1e-9f);
            bool fits = true;
            for (uint32_t k = f + 1; k < j && fits; ++k) {
                const float ex = p.x(k) - p.x(f), ez = p.z(k) - p.z(f);
                const float u = (ex * dx + ez * dz) / d2;
                const float across = std::hypot(ex - u * dx, ez - u * dz) * mpu;
                const float height = std::fabs(p.y(f) + u * (p.y(j) - p.y(f)) - p.y(k)) * mpu;
                fits = !p.forced[k] && p.kind[k] == p.kind[f] && p.span[k] == p.span[f] && across <= 0.12f &&
                       height <= 0.04f;
            }
            if (!fits)
                break;
            last = j;
        }
        p.next[f] = last;
        f = last;
    }
    return p;
}

// Lays one line's geometry: the deck and walls of its segments, its supports, its portals
// and its end caps.
class LineBuilder {
public:
    LineBuilder(const std::vector<DesignLine>& lines, const PreparedLine& p, float mpu, const StructGroundY& groundYAt,
                const StructWaterTest& waterTestAt, const std::vector<CitySlipRoad>& slipRoads, StructMesh& mesh,
                CityMotorwayStats& stats)
        : lines_(lines), p_(p), r_(p.line->section), mpu_(mpu), groundYAt_(groundYAt), waterTestAt_(waterTestAt),
          slipRoads_(slipRoads), mesh_(mesh), stats_(stats),
          addStructStrip_(p.line->points, p.tangents, mpu, p.along, p.next, mesh)
    {}

    void build()
    {
        for (uint32_t h = 0; h + 1 < p_.n; h = p_.next[h])
            segment(h, p_.next[h]);
        pierRow();
        crossingFrames();
        spans();
        portals();
        endCaps();
    }

private:
    float bottom(uint32_t k) const
    {
        switch (p_.kind[k]) {
        case kBuildCut:
        case kBuildTunnel:
        case kBuildAtGrade: return -1;
        case kBuildSpan: return p_.span[k] >= 0 ? -p_.line->crossings[size_t(p_.span[k])].deckDepth : -r_.deckDepth;
        case kBuildPiers:
        case kBuildHung: return -r_.deckDepth;
        default: return -(p_.clearance[k] + 0.6f);
        }
    }
    StructPoint at(uint32_t k, float lateral, float rise) const { return addStructStrip_.at(k, lateral, rise); }
    // A flat quad over a segment's two points, u the station and v 0.
    void quad(uint32_t i, uint32_t j, const StructPoint& a, const StructPoint& b, const StructPoint& c,
              const StructPoint& d, uint32_t material, const StructColour* colour = nullptr, float vB = 0, float vC = 0,
              float vA = 0, float vD = 0)
    {
        const float uv[8] = {p_.along[i], vA, p_.along[i], vB, p_.along[j], vC, p_.along[j], vD};
        std::array<StructColour, 4> colours{};
        if (colour != nullptr)
            colours.fill(*colour);
        addStructQuad(mesh_, a, b, c, d, material, uv,
                      colour != nullptr ? std::span<const StructColour>(colours) : std::span<const StructColour>{});
    }
    // An upright face at one lateral offset from rise a to rise b at both ends.
    void face(uint32_t i, float lateral, float a, float b, uint32_t material)
    {
        addStructStrip_(i, lateral, a, lateral, a, lateral, b, lateral, b, material, a, b, a, b);
    }
    bool opensFor(uint32_t i, uint32_t j, int side) const;
    void segment(uint32_t i, uint32_t j);
    void pierRow();
    void crossingFrames();
    void spans();
    void portals();
    void endCaps();
    // Station sigma on the line: the dense segment it falls in and the parameter there.
    void locate(float sigma, bool clamp, uint32_t& o, float& w) const
    {
        o = 0;
        while (o + 2 < p_.n && p_.along[o + 1] < sigma)
            ++o;
        w = (sigma - p_.along[o]) / std::max(p_.along[o + 1] - p_.along[o], 0.001f);
        if (clamp)
            w = std::clamp(w, 0.0f, 1.0f);
    }
    float embedding(float x, float z) const { return (waterTestAt_(x, z) ? 12.0f : 0.5f) / mpu_; }

    const std::vector<DesignLine>& lines_;
    const PreparedLine& p_;
    const RoadSection& r_;
    float mpu_;
    const StructGroundY& groundYAt_;
    const StructWaterTest& waterTestAt_;
    const std::vector<CitySlipRoad>& slipRoads_;
    StructMesh& mesh_;
    CityMotorwayStats& stats_;
    StructStrip addStructStrip_;
};

bool LineBuilder::opensFor(uint32_t i, uint32_t j, int side) const
{
    const float si = p_.along[i], sj = p_.along[j];
    for (const CitySlipRoad& slip : slipRoads_) {
        if (slip.lineA == p_.index && slip.sideA == side && sj > slip.sA0 && slip.sA1 > si)
            return true;
        if (slip.lineB >= 0 && size_t(slip.lineB) == p_.index && slip.sideB == side && sj > slip.sB0 && slip.sB1 > si)
            return true;
    }
    return false;
}

void LineBuilder::segment(uint32_t i, uint32_t j)
{
    const HalfWidths& w = p_.w;
    const float ph = r_.parapetHeight, th = r_.tunnelHeight;
    const bool tunnel = p_.kind[i] == kBuildTunnel && p_.kind[j] == kBuildTunnel;
    const bool cut = !tunnel && (p_.kind[i] >= kBuildCut || p_.kind[j] >= kBuildCut);
    face(i, -w.w0, 0, ph, kStructBarrier);
    face(i, w.w0, 0, ph, kStructBarrier);
    quad(i, j, at(i, -w.w0, ph), at(i, w.w0, ph), at(j, w.w0, ph), at(j, -w.w0, ph), kStructBarrier);
    const StructColour express = {r_.inner_shoulder_m, float(r_.express_lanes), r_.lane_m};
    const StructColour collector = {r_.collector_shoulder_m, float(r_.collector_lanes), r_.lane_m};
    for (int side : {-1, 1}) {
        const float s = float(side);
        quad(i, j, at(i, s * w.w0, 0), at(i, s * w.w1, 0), at(j, s * w.w1, 0), at(j, s * w.w0, 0), kStructCarriageway,
             &express, w.w1 - w.w0, w.w1 - w.w0);
        if (w.w3 > w.w1) {
            face(i, s * w.w1, 0, ph, kStructBarrier);
            face(i, s * w.w2, 0, ph, kStructBarrier);
            quad(i, j, at(i, s * w.w1, ph), at(i, s * w.w2, ph), at(j, s * w.w2, ph), at(j, s * w.w1, ph),
                 kStructBarrier);
            quad(i, j, at(i, s * w.w2, 0), at(i, s * w.w3, 0), at(j, s * w.w3, 0), at(j, s * w.w2, 0),
                 kStructCarriageway, &collector, w.w3 - w.w2, w.w3 - w.w2);
        }
        if (opensFor(i, j, side)) {
            ++stats_.wallOpenings;
            addStructStrip_(i, s * w.w3, bottom(i), s * w.w3, bottom(j), s * w.w3, 0, s * w.w3, 0, kStructConcrete,
                            bottom(i), 0, bottom(j), 0);
            continue;
        }
        if (tunnel) {
            face(i, s * w.w3, 0, th, kStructConcrete);
            continue;
        }
        const auto wallHeight = [&](uint32_t k) {
            if (cut)
                return std::max(std::max(-p_.clearance[k], 0.0f) + ph, r_.noiseWallHeight);
            return p_.kind[k] >= kBuildPiers || p_.span[k] >= 0 ? ph : r_.noiseWallHeight;
        };
        const float hi = wallHeight(i), hj = wallHeight(j);
        addStructStrip_(i, s * w.w3, 0, s * w.w3, 0, s * w.w3, hi, s * w.w3, hj, kStructBarrier, 0, hi, 0, hj);
        quad(i, j, at(i, s * w.w3, hi), at(i, s * w.w4, hi), at(j, s * w.w4, hj), at(j, s * w.w3, hj), kStructBarrier);
        uint32_t material = kStructConcrete;
        const StructColour* tint = nullptr;
        if (p_.span[i] < 0 || p_.span[j] < 0) {
            material = p_.kind[i] < kBuildPiers || p_.kind[j] < kBuildPiers ? kStructBarrier : kStructConcrete;
        } else {
            material = kStructTinted;
            const WaterCrossing& span = p_.line->crossings[size_t(p_.span[i])];
            tint = p_.kind[i] == kBuildSpan && p_.kind[j] == kBuildSpan ? &span.deckColour : &span.sideColour;
        }
        quad(i, j, at(i, s * w.w4, bottom(i)), at(i, s * w.w4, hi), at(j, s * w.w4, hj), at(j, s * w.w4, bottom(j)),
             material, tint, hi, hj, bottom(i), bottom(j));
    }
    if (tunnel) {
        quad(i, j, at(i, w.w3, th), at(i, -w.w3, th), at(j, -w.w3, th), at(j, w.w3, th), kStructConcrete);
        stats_.kmTunnel += (p_.along[j] - p_.along[i]) / 1000;
    }
    const auto raised = [&](uint32_t k) {
        return p_.kind[k] == kBuildPiers || p_.kind[k] == kBuildHung || p_.kind[k] == kBuildSpan;
    };
    if (raised(i) && raised(j)) {
        if (p_.kind[i] == kBuildSpan && p_.kind[j] == kBuildSpan && p_.span[i] >= 0) {
            const StructColour& deck = p_.line->crossings[size_t(p_.span[i])].deckColour;
            quad(i, j, at(i, -w.w4, bottom(i)), at(i, w.w4, bottom(i)), at(j, w.w4, bottom(j)), at(j, -w.w4, bottom(j)),
                 kStructTinted, &deck);
        } else {
            const float d = -r_.deckDepth;
            quad(i, j, at(i, -w.w4, d), at(i, w.w4, d), at(j, w.w4, d), at(j, -w.w4, d), kStructConcrete);
        }
        stats_.kmRaised += (p_.along[j] - p_.along[i]) / 1000;
    }
}

void LineBuilder::pierRow()
{
    const float length = p_.along[p_.n - 1], spacing = r_.pierSpacing;
    if (!(spacing > 0))
        return;
    const float w4 = p_.w.w4 / mpu_;
    const uint32_t stations = heldCount(std::ceil((length - spacing / 4 - spacing / 2) / spacing), kMostPierStations);
    for (uint32_t station = 0; station < stations; ++station) {
        const float sigma = spacing / 2 + float(station) * spacing;
        if (!(sigma < length - spacing / 4))
            break;
        uint32_t o = 0;
        float w = 0;
        locate(sigma, false, o, w);
        if (p_.kind[o] != kBuildPiers || p_.kind[o + 1] != kBuildPiers)
            continue;
        const float x = p_.x(o) + w * (p_.x(o + 1) - p_.x(o)), z = p_.z(o) + w * (p_.z(o + 1) - p_.z(o));
        const float yd = p_.y(o) + w * (p_.y(o + 1) - p_.y(o)) + r_.deckDepth / mpu_;
        const float yc = yd + 1.8f / mpu_;
        if (groundYAt_(x, z) - yc < 1 / mpu_ || nearOtherViaduct(lines_, p_.index, x, z, mpu_))
            continue;
        const float tx = p_.tangents[2 * size_t(o)], tz = p_.tangents[2 * size_t(o) + 1];
        addStructBox(mesh_, x, z, tx, tz, 1.1f / mpu_, w4 - 0.8f / mpu_, yc, yd, kStructConcrete, false, true);
        const float a = p_.w.w4 - 2.5f;
        const uint32_t m = heldCount(std::ceil(2 * a / r_.columnSpacing), kMostColumns);
        std::vector<float> offsets;
        if (m >= 2)
            for (uint32_t k = 0; k <= m; ++k)
                offsets.push_back(-a + float(k) * 2 * a / float(m));
        else
            offsets = {-a, a};
        for (float offset : offsets) {
            const float cx = x - tz * offset / mpu_, cz = z + tx * offset / mpu_;
            addStructBox(mesh_, cx, cz, tx, tz, 1.3f / mpu_, 1.3f / mpu_, groundYAt_(cx, cz) + embedding(cx, cz), yc,
                         kStructConcrete, false, false);
        }
        ++stats_.piers;
    }
}

void LineBuilder::crossingFrames()
{
    for (size_t r = 0; r < lines_.size(); ++r) {
        const DesignLine& other = lines_[r];
        const size_t m = other.points.size() / 3;
        if (r == p_.index || m < 2)
            continue;
        const HalfWidths ow = halfWidthsOf(other.section);
        const auto R = [&](size_t k, int c) { return other.points[3 * k + size_t(c)]; };
        for (uint32_t q = 0; q + 1 < p_.n; ++q) {
            if (p_.kind[q] != kBuildPiers && p_.kind[q + 1] != kBuildPiers)
                continue;
            const float dx = p_.x(q + 1) - p_.x(q), dz = p_.z(q + 1) - p_.z(q);
            for (size_t k = 0; k + 1 < m; ++k) {
                const float ex = R(k + 1, 0) - R(k, 0), ez = R(k + 1, 1) - R(k, 1);
                const float det = ez * dx - ex * dz;
                if (std::fabs(det) < 1e-9f)
                    continue;
                const float wx = R(k, 0) - p_.x(q), wz = R(k, 1) - p_.z(q);
                const float b = (wx * ez - wz * ex) / det, a = (wx * dz - wz * dx) / det;
                if (b < 0 || b > 1 || a < 0 || a > 1)
                    continue;
                const float dl = std::max(std::hypot(dx, dz), 1e-6f), el = std::max(std::hypot(ex, ez), 1e-6f);
                const float d1x = dx / dl, d1z = dz / dl, d2x = ex / el, d2z = ez / el;
                const float sine = d2x * d1z - d1x * d2z;
                const float cx = p_.x(q) + b * dx, cz = p_.z(q) + b * dz;
                const float yd = p_.y(q) + b * (p_.y(q + 1) - p_.y(q)) + r_.deckDepth / mpu_;
                const float yr = R(k, 2) + a * (R(k + 1, 2) - R(k, 2));
                const float h = p_.w.w4 / std::max(std::fabs(sine), 0.2f);
                std::vector<std::pair<float, bool>> supports; // lateral offset from r's axis, a beam
                if (other.section.collector_lanes > 0) {
                    const float beam = ow.w1 + other.section.separator_m / 2;
                    supports.push_back({beam, true});
                    supports.push_back({-beam, true});
                }
                supports.push_back({ow.w4 + 2.5f, false});
                supports.push_back({-(ow.w4 + 2.5f), false});
                for (const auto& [offset, beam] : supports) {
                    const float px = cx + offset / sine / mpu_ * d1x, pz = cz + offset / sine / mpu_ * d1z;
                    if (beam) {
                        addStructBox(mesh_, px, pz, d2x, d2z, h / mpu_, 0.45f / mpu_, yd, yd + 1 / mpu_,
                                     kStructConcrete, true, false);
                        uint32_t columns = heldCount(std::ceil(2 * h / 7), kMostColumns);
                        if (columns < 3)
                            columns = 2;
                        for (uint32_t c = 0; c < columns; ++c) {
                            const float t = (h - 0.6f) / mpu_ * ((float(c) + 0.5f) * 2 / float(columns) - 1);
                            addStructBox(mesh_, px + t * d2x, pz + t * d2z, d2x, d2z, 0.4f / mpu_, 0.4f / mpu_,
                                         yd + 1 / mpu_, yr + 0.2f / mpu_, kStructConcrete, false, false);
                        }
                        ++stats_.streetBridgePiers;
                    } else {
                        addStructBox(mesh_, px, pz, d2x, d2z, h / mpu_, 1.2f / mpu_, groundYAt_(px, pz) + 0.5f / mpu_,
                                     yd, kStructConcrete, false, false);
                    }
                }
            }
        }
    }
}

void LineBuilder::spans()
{
    const HalfWidths& w = p_.w;
    for (const WaterCrossing& span : p_.line->crossings) {
        const float r = span.pylonWidth / 2;
        uint32_t o = 0;
        float t = 0;
        const auto place = [&](float sigma, float& x, float& z, float& y, float& tx, float& tz) {
            locate(sigma, true, o, t);
            x = p_.x(o) + t * (p_.x(o + 1) - p_.x(o));
            z = p_.z(o) + t * (p_.z(o + 1) - p_.z(o));
            y = p_.y(o) + t * (p_.y(o + 1) - p_.y(o));
            tx = p_.tangents[2 * size_t(o)];
            tz = p_.tangents[2 * size_t(o) + 1];
        };
        float x = 0, z = 0, y = 0, tx = 0, tz = 0;
        if (span.hasPylons)
            for (float sigma : {span.start - r, span.end + r}) {
                place(sigma, x, z, y, tx, tz);
                for (int side : {-1, 1}) {
                    const float lateral = float(side) * (w.w4 + span.pylonOffset + r) / mpu_;
                    const float px = x - tz * lateral, pz = z + tx * lateral;
                    addStructBox(mesh_, px, pz, tx, tz, r / mpu_, r / mpu_, groundYAt_(px, pz) + 0.5f / mpu_,
                                 y - span.pylonHeight / mpu_, kStructTinted, true, false, &span.pylonColour);
                    ++stats_.pylons;
                }
            }
        const float length = span.end - span.start;
        const uint32_t m = heldCount(std::ceil(length / std::max(1.2f * span.titleSpan, 50.0f)), kMostPierStations);
        if (m < 2)
            continue;
        const float middle = w.w1 + r_.separator_m / 2;
        for (uint32_t i = 1; i < m; ++i) {
            place(span.start + float(i) * length / float(m), x, z, y, tx, tz);
            const float ys = y + span.deckDepth / mpu_;
            for (float offset : {0.0f, middle, -middle, w.w4 - r, -(w.w4 - r)}) {
                const float px = x - tz * offset / mpu_, pz = z + tx * offset / mpu_;
                addStructBox(mesh_, px, pz, tx, tz, r / mpu_, r / mpu_, groundYAt_(px, pz) + embedding(px, pz), ys,
                             kStructTinted, false, false, &span.deckColour);
            }
            ++stats_.piers;
        }
    }
}

void LineBuilder::portals()
{
    const float w4 = p_.w.w4, ph = r_.parapetHeight, th = r_.tunnelHeight;
    for (uint32_t k = 0; k < p_.n; ++k) {
        if (p_.kind[k] != kBuildTunnel)
            continue;
        const bool after = k > 0 && p_.kind[k - 1] == kBuildCut;
        const bool before = k + 1 < p_.n && p_.kind[k + 1] == kBuildCut;
        if (!after && !before)
            continue;
        const float top = std::max(std::max(-p_.clearance[k], 0.0f) + ph, th + 0.6f);
        addStructQuad(mesh_, at(k, -w4, th), at(k, w4, th), at(k, w4, top), at(k, -w4, top), kStructConcrete);
        const float step = (after ? 1.0f : -1.0f) / mpu_;
        const float mx = p_.tangents[2 * size_t(k)] * step, mz = p_.tangents[2 * size_t(k) + 1] * step;
        const StructPoint left = at(k, -w4, top), right = at(k, w4, top);
        addStructQuad(mesh_, left, right, {right[0] + mx, right[1], right[2] + mz},
                      {left[0] + mx, left[1], left[2] + mz}, kStructConcrete);
        ++stats_.portals;
    }
}

void LineBuilder::endCaps()
{
    const float w4 = p_.w.w4;
    const auto cap = [&](uint32_t q) {
        if (p_.kind[q] == kBuildTunnel)
            return;
        const float top = p_.kind[q] < kBuildPiers ? r_.noiseWallHeight : r_.parapetHeight;
        addStructQuad(mesh_, at(q, -w4, top), at(q, w4, top), at(q, w4, bottom(q)), at(q, -w4, bottom(q)),
                      kStructBarrier);
    };
    if (!p_.line->startOnFoot)
        cap(0);
    if (!p_.line->endOnFoot)
        cap(p_.n - 1);
}

} // namespace

std::vector<uint8_t> motorwayBuildKinds(const DesignLine& line, float metresPerUnit, const StructGroundY& groundYAt,
                                        const StructWaterTest& waterTestAt)
{
    const size_t n = line.points.size() / 3;
    const bool states = line.pointFlags.size() == n;
    std::vector<uint8_t> kinds(n);
    for (size_t k = 0; k < n; ++k) {
        const float x = line.points[3 * k], z = line.points[3 * k + 1];
        const float clearance = (groundYAt(x, z) - line.points[3 * k + 2]) * metresPerUnit;
        kinds[k] = buildKindOf(line, states ? line.pointFlags[k] : 0, clearance, waterTestAt(x, z));
    }
    return kinds;
}

bool nearOtherViaduct(const std::vector<DesignLine>& lines, size_t line, float x, float z, float metresPerUnit)
{
    for (size_t r = 0; r < lines.size(); ++r) {
        const std::vector<float>& pts = lines[r].points;
        if (r == line || pts.size() < 6)
            continue;
        const float reach = (halfWidthsOf(lines[r].section).w4 + 3) / metresPerUnit;
        for (size_t k = 0; k + 1 < pts.size() / 3; ++k) {
            const float ax = pts[3 * k], az = pts[3 * k + 1];
            const float dx = pts[3 * k + 3] - ax, dz = pts[3 * k + 4] - az;
            const float t = std::clamp(((x - ax) * dx + (z - az) * dz) / std::max(dx * dx + dz * dz, 1e-6f), 0.0f,
                                       1.0f);
            if (std::hypot(x - (ax + t * dx), z - (az + t * dz)) <= reach)
                return true;
        }
    }
    return false;
}

void buildMotorway(const std::vector<DesignLine>& lines, float metresPerUnit, const StructGroundY& groundYAt,
                   const StructWaterTest& waterTestAt, const std::vector<CitySlipRoad>& slipRoads, StructMesh& mesh,
                   CityMotorwayStats& stats)
{
    for (size_t index = 0; index < lines.size(); ++index) {
        if (lines[index].points.size() / 3 < 2)
            continue;
        ++stats.lines;
        stats.km += lines[index].length / 1000;
        const PreparedLine prepared = prepareLine(lines, index, metresPerUnit, groundYAt, waterTestAt, slipRoads);
        LineBuilder(lines, prepared, metresPerUnit, groundYAt, waterTestAt, slipRoads, mesh, stats).build();
    }
    stats.triangles = mesh.triangleCount();
}

} // namespace qv
