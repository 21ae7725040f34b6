#include "render/scene/smoke_trails.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

using SmokeCurve = std::array<float, 33>;

// Shape curves over a life, sampled at shares 0, 1/32, ..., 1.
constexpr SmokeCurve puffSizeCurve = {0,      0.1802, 0.2441, 0.3068, 0.3577, 0.4053, 0.4523, 0.5033, 0.5504,
                                      0.6003, 0.6485, 0.6955, 0.7386, 0.7857, 0.8288, 0.8698, 0.9111, 0.9444,
                                      0.9701, 0.9858, 0.9975, 1.004,  1.0052, 1.004,  1.004,  1,      1,
                                      1,      1,      1,      1,      1,      1};
constexpr SmokeCurve puffOpacityCurve = {0,      0.5297, 0.9892, 0.9925, 0.9848, 0.9699, 0.9473, 0.9211, 0.8912,
                                         0.8565, 0.8218, 0.7793, 0.7368, 0.6919, 0.6434, 0.5953, 0.5451, 0.4969,
                                         0.4468, 0.3967, 0.348,  0.3017, 0.2554, 0.213,  0.1716, 0.1369, 0.1029,
                                         0.0721, 0.0456, 0.0267, 0.0113, 0,      0};
constexpr SmokeCurve wispSizeCurve = {0.55,   0.5871, 0.6242, 0.6614, 0.6985, 0.7249, 0.7477, 0.7704, 0.7931,
                                      0.8098, 0.8194, 0.8289, 0.8384, 0.8479, 0.8574, 0.8669, 0.8765, 0.886,
                                      0.8901, 0.8939, 0.8978, 0.9016, 0.9054, 0.9093, 0.9167, 0.9271, 0.9375,
                                      0.9479, 0.9583, 0.9688, 0.9792, 0.9896, 1};
constexpr SmokeCurve wispOpacityCurve = {1,      0.9842, 0.9684, 0.9526, 0.9368, 0.921,  0.9051, 0.8893, 0.8735,
                                         0.8577, 0.8419, 0.8113, 0.751,  0.6907, 0.6304, 0.5701, 0.5098, 0.4495,
                                         0.3892, 0.3289, 0.2686, 0.2083, 0.1765, 0.1588, 0.1412, 0.1235, 0.1059,
                                         0.0882, 0.0706, 0.0529, 0.0353, 0.0176, 0};
constexpr SmokeCurve ribbonWidthCurve = {0.06,   0.2512, 0.3168, 0.3775, 0.4348, 0.4888, 0.5396, 0.5873, 0.6319,
                                         0.6735, 0.7122, 0.7481, 0.7812, 0.8116, 0.8395, 0.8648, 0.8876, 0.9082,
                                         0.9264, 0.9424, 0.9562, 0.968,  0.9779, 0.9858, 0.9919, 0.9962, 0.9989,
                                         1,      1,      1,      1,      1,      1};
constexpr SmokeCurve ribbonOpacityCurve = {0,      1.0072, 1.0501, 1.0811, 1.1048, 1.1216, 1.132,  1.1365, 1.1355,
                                           1.1297, 1.1193, 1.1051, 1.0873, 1.0666, 1.0434, 1.0182, 0.9915, 0.9637,
                                           0.9354, 0.9071, 0.8792, 0.8146, 0.7406, 0.6665, 0.5924, 0.5184, 0.4443,
                                           0.3703, 0.2962, 0.2222, 0.1481, 0.0741, 0};

float smokeShare(double value)
{
    return float(std::clamp(value, 0.0, 1.0));
}

float smokeCurveAt(const SmokeCurve& curve, float share)
{
    const float s = smokeShare(share) * 32.0f;
    const int index = std::min(int(s), 31);
    const float t = s - float(index);
    return curve[size_t(index)] + (curve[size_t(index) + 1] - curve[size_t(index)]) * t;
}

// The flame's value at an age: the first value before the first age, the last past the
// last, linear between; 0 with no table.
float smokeFlameValue(const SmokeEmitter& emitter, double age)
{
    const uint32_t n = std::min<uint32_t>(emitter.flameSteps, 8);
    if (n == 0)
        return 0.0f;
    const auto& table = emitter.flameTable;
    if (age <= table[0].age)
        return table[0].value;
    for (uint32_t i = 1; i < n; ++i)
        if (age <= table[i].age) {
            const float span = table[i].age - table[i - 1].age;
            const float t = span > 0.0f ? float((age - table[i - 1].age) / span) : 1.0f;
            return table[i - 1].value + (table[i].value - table[i - 1].value) * t;
        }
    return table[n - 1].value;
}

double smokeGap(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void setTrailRow(TrailRecord& record, int row, float a, float b, float c, float d)
{
    record.rows[size_t(row)] = {a, b, c, d};
}

// The ribbon's points this frame, newest first, with their ages.
struct AgedRibbonPoint {
    SmokeRibbonPoint point;
    double age = 0.0;
};

} // namespace

PuffLook SmokeEmitter::puffLook(const SmokePuff& puff, double age) const
{
    const float share = float(age / std::max(double(puff.life), 0.001));
    const float g = std::sqrt(smokeShare(puff.strength));
    PuffLook look;
    float base = 0.0f;
    if (puff.kind != 0) {
        look.size = smokeCurveAt(wispSizeCurve, share) * wispSize * puff.size * g;
        base = smokeCurveAt(wispOpacityCurve, share) * wispOpacity;
    } else {
        look.size = smokeCurveAt(puffSizeCurve, share) * puff.size * puffSize * g;
        base = smokeCurveAt(puffOpacityCurve, share) * puffOpacity;
    }
    look.visible = look.size > 0.0f && base > 0.0f;
    if (look.visible) {
        const float q = std::clamp(0.53f * base, 0.0f, 0.99f);
        look.opticalDepth = -std::log(1.0f - q) * g;
    }
    return look;
}

void SmokeEmitter::puffsAt(double clock, std::vector<PuffPlace>& out) const
{
    out.clear();
    for (size_t i = 0; i < puffs.size(); ++i) {
        const SmokePuff& puff = puffs[i];
        const double age = clock - puff.birth;
        const PuffLook look = puffLook(puff, age);
        if (!look.visible)
            continue;
        const double k = drag > 1e-6f ? (1.0 - std::exp(-double(drag) * age)) / double(drag) : age;
        PuffPlace place;
        place.index = i;
        place.along = puff.along;
        for (int a = 0; a < 3; ++a)
            place.place[a] = puff.start[a] + double(puff.velocity[a]) * k;
        const double speed = std::sqrt(double(puff.velocity[0]) * puff.velocity[0] +
                                       double(puff.velocity[1]) * puff.velocity[1] +
                                       double(puff.velocity[2]) * puff.velocity[2]);
        place.drifted = float(speed * k);
        place.radius = look.size / 2.0f;
        place.opticalDepth = look.opticalDepth;
        if (puff.kind == 0 && place.radius > 0.0f && spacing > 0.0f && 1.2f * spacing / place.radius > 1.0f)
            place.stretch = 1.2f * spacing / place.radius;
        out.push_back(place);
    }
}

size_t countTrailParticles(const std::vector<SmokeTrail>& trails, uint32_t kind)
{
    size_t count = 0;
    for (const SmokeTrail& trail : trails)
        for (const SmokePuff& puff : trail.emitter.puffs)
            count += puff.kind == kind;
    return count;
}

void trailCrowding(const std::vector<PuffPlace>& puffs, const std::vector<SmokeRibbonPoint>& ribbon,
                   std::vector<Crowd>& puffCrowds, std::vector<Crowd>& ribbonCrowds)
{
    struct Item {
        double key;
        bool puff;
        size_t index;
        double density;
        double weighted;
    };
    std::vector<Item> items;
    items.reserve(puffs.size() + ribbon.size());
    for (size_t i = 0; i < puffs.size(); ++i)
        items.push_back({puffs[i].along, true, i, 0.0, 0.0});
    for (size_t i = 0; i < ribbon.size(); ++i)
        items.push_back({ribbon[i].along, false, i, 0.0, 0.0});
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });

    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].puff)
            continue;
        const PuffPlace& p = puffs[items[i].index];
        const double w = 1.0 / std::max(1e-6, 0.74 * double(p.radius) * double(p.stretch));
        const double c = double(p.opticalDepth) / double(p.stretch);
        const double v = double(p.drifted) + 0.8 * double(p.radius);
        // Receives P's weight; false once the item lies beyond 2.5 kernel widths.
        const auto give = [&](Item& item) {
            const double x = (items[i].key - item.key) * w;
            if (std::fabs(x) > 2.5)
                return false;
            const double u = x * x * x * x;
            const double share = c / (0.5 * u * u + u + 1.0);
            item.density += share;
            item.weighted += share * v;
            return true;
        };
        give(items[i]);
        for (size_t j = i; j-- > 0;)
            if (!give(items[j]))
                break;
        for (size_t j = i + 1; j < items.size(); ++j)
            if (!give(items[j]))
                break;
    }

    puffCrowds.assign(puffs.size(), Crowd{});
    ribbonCrowds.assign(ribbon.size(), Crowd{});
    for (const Item& item : items) {
        Crowd& crowd = item.puff ? puffCrowds[item.index] : ribbonCrowds[item.index];
        crowd.density = float(item.density);
        crowd.radius = item.density > 1e-9 ? float(item.weighted / item.density) : 0.0f;
    }
}

void trailDrawLists(const std::vector<SmokeEmitter>& emitters, double clock, const double origin[3],
                    const std::vector<SmokeLamp>& lamps, std::vector<TrailRecord>& puffs, size_t puffCap,
                    std::vector<TrailRecord>* ribbons, size_t ribbonCap, uint32_t& leftOut)
{
    puffs.clear();
    if (ribbons)
        ribbons->clear();
    leftOut = 0;
    std::vector<PuffPlace> places;
    std::vector<AgedRibbonPoint> aged;
    std::vector<SmokeRibbonPoint> oldestFirst;
    std::vector<Crowd> puffCrowds, ribbonCrowds;
    const auto relative = [&](const double p[3], int axis) { return float(p[axis] - origin[axis]); };

    for (const SmokeEmitter& emitter : emitters) {
        emitter.puffsAt(clock, places);
        aged.clear();
        const size_t count = std::min(emitter.ringCount, emitter.ring.size());
        if (ribbons && count > 0 && emitter.ribbonLife > 0.0f) {
            const SmokeRibbonPoint& newest = emitter.ringPoint(count - 1);
            if (emitter.emitting) {
                AgedRibbonPoint head;
                std::copy(emitter.head, emitter.head + 3, head.point.place);
                head.point.time = clock;
                head.point.distance = newest.distance + smokeGap(emitter.head, newest.place);
                head.point.along = emitter.headAlong;
                head.point.strength = emitter.headStrength;
                aged.push_back(head);
            }
            for (size_t k = count; k-- > 0;)
                aged.push_back({emitter.ringPoint(k), clock - emitter.ringPoint(k).time});
            if (aged.size() < 2)
                aged.clear();
        }
        oldestFirst.clear();
        for (auto it = aged.rbegin(); it != aged.rend(); ++it)
            oldestFirst.push_back(it->point);
        trailCrowding(places, oldestFirst, puffCrowds, ribbonCrowds);

        for (size_t i = places.size(); i-- > 0;) {
            if (puffs.size() >= puffCap) {
                ++leftOut;
                continue;
            }
            const PuffPlace& place = places[i];
            const SmokePuff& puff = emitter.puffs[place.index];
            float light[3] = {};
            for (const SmokeLamp& lamp : lamps) {
                const double d = smokeGap(lamp.place, place.place);
                if (!(d < double(lamp.radius)))
                    continue;
                const double r = d / double(lamp.radius);
                const double h = std::max(0.0, 1.0 - r * r * r * r);
                const double m = std::max(0.5, d / std::max(1e-6, double(emitter.metreScale)));
                for (int c = 0; c < 3; ++c)
                    light[c] += float(double(lamp.colour[c]) * h * h / (m * m));
            }
            const Crowd& crowd = puffCrowds[i];
            TrailRecord record;
            setTrailRow(record, 0, relative(place.place, 0), relative(place.place, 1), relative(place.place, 2),
                        place.radius);
            setTrailRow(record, 1, place.opticalDepth, puff.seed, float(clock - puff.birth),
                        puff.kind != 0 ? 1.0f : 0.0f);
            setTrailRow(record, 2, light[0], light[1], light[2], crowd.density);
            setTrailRow(record, 3, relative(puff.start, 0), relative(puff.start, 1), relative(puff.start, 2),
                        std::max(place.radius / 2.0f, crowd.radius));
            setTrailRow(record, 4, puff.axis[0], puff.axis[1], puff.axis[2], place.stretch);
            puffs.push_back(record);
        }

        if (aged.size() < 2)
            continue;
        const double firstDistance = aged.front().point.distance;
        const double span = std::max(1e-6, firstDistance - aged.back().point.distance);
        // The width, opacity and crowd of the newest-first point k.
        const auto pointLook = [&](size_t k, float& width, float& opacity) {
            const AgedRibbonPoint& p = aged[k];
            if (emitter.flame) {
                width = emitter.ribbonWidth;
                opacity = emitter.ribbonOpacity * smokeFlameValue(emitter, p.age);
            } else {
                const float s = float(p.age / double(emitter.ribbonLife));
                const float g = std::sqrt(std::max(0.0f, p.point.strength));
                width = smokeCurveAt(ribbonWidthCurve, s) * emitter.ribbonWidth * g;
                opacity = smokeCurveAt(ribbonOpacityCurve, s) * emitter.ribbonOpacity * g;
            }
        };
        for (size_t k = 0; k + 1 < aged.size(); ++k) {
            float width[2], opacity[2];
            pointLook(k, width[0], opacity[0]);
            pointLook(k + 1, width[1], opacity[1]);
            if (!(opacity[0] > 0.0f) && !(opacity[1] > 0.0f))
                continue;
            if (ribbons->size() >= ribbonCap) {
                ++leftOut;
                continue;
            }
            // The crowd lists run oldest first.
            const Crowd& c0 = ribbonCrowds[aged.size() - 1 - k];
            const Crowd& c1 = ribbonCrowds[aged.size() - 2 - k];
            const SmokeRibbonPoint& a = aged[k].point;
            const SmokeRibbonPoint& b = aged[k + 1].point;
            TrailRecord record;
            setTrailRow(record, 0, relative(a.place, 0), relative(a.place, 1), relative(a.place, 2), width[0]);
            setTrailRow(record, 1, relative(b.place, 0), relative(b.place, 1), relative(b.place, 2), width[1]);
            setTrailRow(record, 2, opacity[0], opacity[1], float((firstDistance - a.distance) / span),
                        float((firstDistance - b.distance) / span));
            setTrailRow(record, 3, std::max(width[0] / 4.0f, c0.radius), std::max(width[1] / 4.0f, c1.radius),
                        c0.density, c1.density);
            if (emitter.flame)
                setTrailRow(record, 4, 1.0f, emitter.flameColour[0], emitter.flameColour[1], emitter.flameColour[2]);
            ribbons->push_back(record);
        }
    }
}

} // namespace qv
