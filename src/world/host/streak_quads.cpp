#include "world/host/streak_quads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

constexpr double sameTime = 1e-9;
// Half a level of an 8-bit colour: a streak fainter than this is not seen.
constexpr double faintest = 1.0 / 510.0;

struct Colour {
    double c[3] = {};
    double brightest() const { return std::max({c[0], c[1], c[2]}); }
};

Colour scaled(const float colour[3], double by)
{
    return {{colour[0] * by, colour[1] * by, colour[2] * by}};
}

// The trail's colour at an age: dimmer the more its faded intensity then; none without one.
bool trailColour(const StreakSetLook& set, const StreakHistory& history, size_t index, double newest, uint32_t age,
                 Colour& out)
{
    double intensity = 0.0;
    if (!streakIntensityAt(history, index, newest - age, intensity))
        return false;
    out = scaled(set.colour, 1.0 - std::min(std::pow(set.fadeBase, double(age)) * intensity, 1.0));
    return true;
}

// The console's depth cue at a distance, 0 (none) to 1 (all haze).
double hazeAt(const StreakSetLook& set, double z, const StreakLens& lens)
{
    if (!(z * lens.scale > 0.0) || !(lens.h > 0.0))
        return 1.0;
    const double q = std::floor(lens.h * 131072.0 / (z * lens.scale));
    const double k = std::floor((std::min(q, 131071.0) + 1.0) / 2.0);
    const double haze = std::floor((k * set.nearHaze + set.hazeOffset) / 4096.0);
    return std::clamp(haze, 0.0, 4096.0) / 4096.0;
}

bool fourPoints(const StreakHistory& history, size_t first, double t, double points[4][3])
{
    for (size_t p = 0; p < 4; ++p)
        if (!streakPointAt(history, first + p, t, points[p]) || !(points[p][2] > 0.0))
            return false;
    return true;
}

} // namespace

int32_t streakSteps(const std::vector<StreakSetLook>& sets)
{
    int32_t steps = 2;
    for (const StreakSetLook& set : sets)
        steps = std::max(steps, set.span + (set.trail ? int32_t(set.ageOffset) : 0));
    return steps;
}

void keepStreakStep(StreakHistory& history, StreakStep step, int32_t steps)
{
    if (!history.empty() &&
        (history.back().points.size() != step.points.size() ||
         history.back().intensities.size() != step.intensities.size() || history.back().time > step.time + sameTime))
        history.clear();
    const double time = step.time;
    if (!history.empty() && std::fabs(history.back().time - time) <= sameTime)
        history.back() = std::move(step);
    else
        history.push_back(std::move(step));
    while (history.size() > 2 && history[1].time <= time - double(steps - 1))
        history.pop_front();
}

namespace {

// The value of one column of the history at time t: the newest at or after it, else
// interpolated between the steps around t, both of which must hold it.
template <typename Holds, typename Blend>
bool valueAt(const StreakHistory& history, double t, Holds holds, Blend blend)
{
    auto take = [&](const StreakStep& a, const StreakStep& b, double weight) {
        if (!holds(a) || !holds(b))
            return false;
        blend(a, b, weight);
        return true;
    };
    if (history.empty() || t < history.front().time - sameTime)
        return false;
    size_t before = 0;
    for (size_t i = 0; i < history.size(); ++i)
        if (history[i].time <= t + sameTime)
            before = i;
    if (t >= history.back().time || before + 1 >= history.size())
        return take(history.back(), history.back(), 0.0);
    const StreakStep& a = history[before];
    const StreakStep& b = history[before + 1];
    const double span = b.time - a.time;
    return take(a, b, span > 0.0 ? std::clamp((t - a.time) / span, 0.0, 1.0) : 0.0);
}

} // namespace

bool streakPointAt(const StreakHistory& history, size_t point, double t, double out[3])
{
    const size_t at = point * 3;
    return valueAt(
        history, t, [&](const StreakStep& s) { return at + 2 < s.points.size() && s.points[at + 2] > 0.0; },
        [&](const StreakStep& a, const StreakStep& b, double w) {
            for (size_t i = 0; i < 3; ++i)
                out[i] = a.points[at + i] + (b.points[at + i] - a.points[at + i]) * w;
        });
}

bool streakIntensityAt(const StreakHistory& history, size_t set, double t, double& out)
{
    return valueAt(
        history, t, [&](const StreakStep& s) { return set < s.intensities.size() && s.intensities[set] > 0.0; },
        [&](const StreakStep& a, const StreakStep& b, double w) {
            out = a.intensities[set] + (b.intensities[set] - a.intensities[set]) * w;
        });
}

uint8_t streakByte(double channel)
{
    return uint8_t(std::clamp(std::floor(channel * 255.0 + 1e-6), 0.0, 255.0));
}

void buildStreakQuads(const std::vector<StreakSetLook>& sets, const StreakHistory& history, const StreakLens& lens,
                      double f, bool leftHanded, std::vector<StreakQuad>& out)
{
    if (history.empty())
        return;
    const StreakStep& newest = history.back();
    const double now = newest.time;
    size_t firstPoint = 0;
    for (size_t s = 0; s < sets.size(); firstPoint += size_t(sets[s].records) * 4, ++s) {
        const StreakSetLook& set = sets[s];
        const double m = s < newest.intensities.size() ? newest.intensities[s] : 0.0;
        if (!(m > 0.0))
            continue;
        for (uint32_t r = 0; r < set.records; ++r) {
            const size_t first = firstPoint + size_t(r) * 4;
            if ((first + 4) * 3 > newest.points.size())
                break;
            const double z = newest.points[first * 3 + 2];
            if (!(z > 0.0) || (set.reach > 0.0 && z > set.reach * f))
                continue;
            Colour colour;
            if (!set.trail)
                colour = scaled(set.colour, m * (1.0 - hazeAt(set, z, lens)));
            else if (!trailColour(set, history, s, now, set.ageOffset, colour))
                continue;
            double newer[4][3];
            if (!fourPoints(history, first, now, newer))
                continue;
            for (int32_t i = 0; i + 1 < set.span && colour.brightest() >= faintest; ++i) {
                double older[4][3];
                if (!fourPoints(history, first, now - (i + 1), older))
                    break;
                // The older end fades by the decay, and is black at the span's last step; a
                // trail's is black where its history holds no intensity.
                Colour olderColour;
                if (!set.trail && i + 2 != set.span)
                    olderColour = {{colour.c[0] * set.decay, colour.c[1] * set.decay, colour.c[2] * set.decay}};
                else if (set.trail)
                    trailColour(set, history, s, now, set.ageOffset + uint32_t(i) + 1, olderColour);
                const double area = (older[2][0] - older[1][0]) * (older[3][1] - older[1][1]) -
                                    (older[3][0] - older[1][0]) * (older[2][1] - older[1][1]);
                if (leftHanded ? area < 0.0 : area > 0.0) {
                    for (uint32_t fin = 1; fin <= 3; ++fin) {
                        StreakQuad quad;
                        quad.set = uint32_t(s);
                        quad.record = r;
                        quad.step = uint32_t(i);
                        quad.fin = fin;
                        const double* corners[4] = {newer[0], newer[fin], older[0], older[fin]};
                        for (size_t c = 0; c < 4; ++c) {
                            quad.corners[c][0] = corners[c][0];
                            quad.corners[c][1] = corners[c][1];
                            quad.depth += corners[c][2] / 4.0;
                            const Colour& tint = c < 2 ? colour : olderColour;
                            for (size_t k = 0; k < 3; ++k)
                                quad.colours[c][k] = streakByte(tint.c[k]);
                        }
                        quad.width = set.width * f;
                        out.push_back(quad);
                    }
                }
                if (olderColour.brightest() <= 0.0)
                    break;
                std::copy(&older[0][0], &older[0][0] + 12, &newer[0][0]);
                colour = olderColour;
            }
        }
    }
}

std::string StreakList::describe() const
{
    size_t flares = 0;
    for (const Record& record : records)
        flares += record.flare ? 1 : 0;
    char line[512];
    std::snprintf(line, sizeof line, "streaks: %zu quads, %zu bodies kept; flares: %zu triangles\n",
                  records.size() - flares, size_t(bodiesKept), flares);
    std::string text = line;
    for (const Record& r : records) {
        const auto& p = r.corners;
        const auto& c = r.colours;
        if (r.flare)
            std::snprintf(line, sizeof line,
                          "  body %llu flare set %u point %u triangle %u: %.1f,%.1f %.1f,%.1f %.1f,%.1f  rgb "
                          "%02X%02X%02X/%02X%02X%02X/%02X%02X%02X\n",
                          static_cast<unsigned long long>(r.body), r.set, r.record, r.fin, p[0][0], p[0][1], p[1][0],
                          p[1][1], p[2][0], p[2][1], c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0],
                          c[2][1], c[2][2]);
        else
            std::snprintf(line, sizeof line,
                          "  body %llu set %u record %u step %u-%u fin %u: %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f  "
                          "rgb %02X%02X%02X/%02X%02X%02X/%02X%02X%02X/%02X%02X%02X\n",
                          static_cast<unsigned long long>(r.body), r.set, r.record, r.step, r.step + 1, r.fin, p[0][0],
                          p[0][1], p[1][0], p[1][1], p[2][0], p[2][1], p[3][0], p[3][1], c[0][0], c[0][1], c[0][2],
                          c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2], c[3][0], c[3][1], c[3][2]);
        text += line;
    }
    return text;
}

} // namespace qv
