#include "model/trail_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// A teleport or a long pause lays no more than this of each kind a trail a frame.
constexpr int perFrameCap = 4096;
// Keeps separate stretches of a trail from joining along the path.
constexpr double stretchGap = 1000000.0;

double distanceBetween(const double a[3], const double b[3])
{
    const double x = b[0] - a[0], y = b[1] - a[1], z = b[2] - a[2];
    return std::sqrt(x * x + y * y + z * z);
}

// The point at length along from a toward b.
void stepToward(const double a[3], const double b[3], double length, double out[3])
{
    const double d = distanceBetween(a, b);
    const double f = d > 0 ? length / d : 0;
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + (b[i] - a[i]) * f;
}

} // namespace

AircraftDescription::Motor::WorldParams AircraftDescription::Motor::worldParams(float k) const
{
    WorldParams out;
    out.puffSpacing = puffSpacing * k;
    out.puffSize[0] = puffSize[0] * k;
    out.puffSize[1] = puffSize[1] * k;
    out.puffLife[0] = puffLife[0];
    out.puffLife[1] = puffLife[1];
    out.puffGrowth = puffGrowth;
    out.puffDrift = puffDrift * k;
    out.puffDrag = puffDrag;
    out.puffOpacity = puffOpacity;
    out.wispRate = wispRate;
    out.wispBack = wispBack * k;
    out.wispSize[0] = wispSize[0] * k;
    out.wispSize[1] = wispSize[1] * k;
    out.wispLife[0] = wispLife[0];
    out.wispLife[1] = wispLife[1];
    out.wispGrowth = wispGrowth;
    out.wispDrift = wispDrift * k;
    out.wispOpacity = wispOpacity;
    out.ribbonSpacing = ribbonSpacing * k;
    out.ribbonWidth = ribbonWidth * k;
    out.ribbonLife = ribbonLife;
    out.ribbonOpacity = ribbonOpacity;
    out.hasConsole = hasConsole;
    std::copy_n(consoleColour, 3, out.consoleColour);
    out.consoleCount = std::clamp(consoleCount, 0, 8);
    std::copy_n(consoleTimes, out.consoleCount, out.consoleTimes);
    std::copy_n(consoleValues, out.consoleCount, out.consoleValues);
    out.unitsPerMetre = k;
    return out;
}

void TrailSet::layDown(Trail& trail, const TrailSource& source, double now, double dt)
{
    const double* here = source.position;
    const AircraftDescription::Motor::WorldParams& params = trail.params;
    if (!trail.emitting) {
        trail.distance += stretchGap;
        if (params.puffSpacing > 0.0f) {
            emitters_.puff(trail, source.motor, here, now, trail.distance, trail.intensity);
            std::copy_n(here, 3, trail.lastPuff);
        }
        if (params.ribbonSpacing > 0.0f) {
            RibbonPoint point;
            std::copy_n(here, 3, point.position);
            point.time = now;
            point.length = trail.ribbon.empty() ? 0.0 : trail.ribbon.back().length + params.ribbonSpacing;
            point.pathDistance = trail.distance;
            point.intensity = trail.intensity;
            trail.ribbon.push_back(point);
        }
        if (params.wispRate > 0.0f) {
            emitters_.wisp(trail, source.motor, here, now, trail.distance, trail.intensity);
            trail.lastWisp = now;
        }
        return;
    }
    const double a = distanceBetween(trail.last, here);
    // The time at which the path passed a point c short of where it is now.
    auto timeAt = [&](const double point[3]) {
        if (a <= 1e-9)
            return now;
        return now - std::min(distanceBetween(point, here) / a, 1.0) * dt;
    };
    if (params.puffSpacing > 0.0f) {
        const double spacing = std::max(double(params.puffSpacing), 0.001);
        for (int laid = 0; laid < perFrameCap && distanceBetween(trail.lastPuff, here) >= spacing; ++laid) {
            double p[3];
            stepToward(trail.lastPuff, here, spacing, p);
            const double path = trail.distance + std::min(a, distanceBetween(trail.last, p));
            emitters_.puff(trail, source.motor, p, timeAt(p), path, trail.intensity);
            std::copy_n(p, 3, trail.lastPuff);
        }
    }
    if (params.ribbonSpacing > 0.0f) {
        const double spacing = std::max(double(params.ribbonSpacing), 0.001);
        if (trail.ribbon.empty()) {
            RibbonPoint first;
            std::copy_n(here, 3, first.position);
            first.time = now;
            first.pathDistance = trail.distance + a;
            first.intensity = trail.intensity;
            trail.ribbon.push_back(first);
        }
        for (int laid = 0; laid < perFrameCap && distanceBetween(trail.ribbon.back().position, here) >= spacing;
             ++laid) {
            const RibbonPoint& newest = trail.ribbon.back();
            RibbonPoint point;
            stepToward(newest.position, here, spacing, point.position);
            point.time = timeAt(point.position);
            point.length = newest.length + spacing;
            point.pathDistance = trail.distance + std::min(a, distanceBetween(trail.last, point.position));
            point.intensity = trail.intensity;
            trail.ribbon.push_back(point);
        }
    }
    if (params.wispRate > 0.0f && dt > 0.0) {
        const double period = 1.0 / params.wispRate;
        for (int laid = 0; laid < perFrameCap && now + 1e-9 >= trail.lastWisp + period; ++laid) {
            trail.lastWisp += period;
            const double f = std::clamp((trail.lastWisp - (now - dt)) / dt, 0.0, 1.0);
            double p[3];
            for (int i = 0; i < 3; ++i)
                p[i] = trail.last[i] + f * (here[i] - trail.last[i]);
            emitters_.wisp(trail, source.motor, p, trail.lastWisp, f * a + trail.distance, trail.intensity);
        }
        // The cap stopped the loop: the rest of the backlog is dropped.
        if (now - trail.lastWisp > 1.0)
            trail.lastWisp = now;
    }
    trail.distance += a;
}

void TrailSet::update(double now, const std::vector<TrailSource>& sources)
{
    if (lastUpdate_ >= 0.0 && now < lastUpdate_ - 1e-9) {
        trails_.clear();
        lastUpdate_ = -1.0;
    }
    const double dt = lastUpdate_ >= 0.0 ? now - lastUpdate_ : 0.0;
    for (auto& [id, trail] : trails_)
        trail.seen = false;
    for (const TrailSource& source : sources) {
        Trail& trail = trails_[source.id];
        trail.key = source.id;
        trail.seen = true;
        trail.params = source.params;
        std::copy_n(source.axis, 3, trail.axis);
        if (!(source.intensity > 0.0f)) {
            trail.emitting = false;
            continue;
        }
        trail.intensity = std::min(source.intensity, 1.0f);
        layDown(trail, source, now, dt);
        std::copy_n(source.position, 3, trail.last);
        trail.emitting = true;
    }
    for (auto at = trails_.begin(); at != trails_.end();) {
        Trail& trail = at->second;
        if (!trail.seen)
            trail.emitting = false;
        trail.particles.erase(std::remove_if(trail.particles.begin(), trail.particles.end(),
                                             [&](const TrailParticle& p) { return now - p.birth > p.life; }),
                              trail.particles.end());
        while (!trail.ribbon.empty() && now - trail.ribbon.front().time > trail.params.ribbonLife)
            trail.ribbon.pop_front();
        if (trail.particles.empty() && trail.ribbon.empty() && !trail.emitting)
            at = trails_.erase(at);
        else
            ++at;
    }
    lastUpdate_ = now;
}

} // namespace qv
