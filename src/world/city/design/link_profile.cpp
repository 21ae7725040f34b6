#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

constexpr float kCurveHalf = 15; // metres either side of a climb's start that round it

// Metres along the line at every point (x, z in map units).
std::vector<float> lineDistances(const DesignLine& line, float units)
{
    std::vector<float> r(line.points.size() / 3, 0);
    for (size_t m = 1; m < r.size(); ++m)
        r[m] = r[m - 1] + std::hypot(line.points[3 * m] - line.points[3 * m - 3],
                                     line.points[3 * m + 1] - line.points[3 * m - 2]) *
                              units;
    return r;
}

// The drop below grade at x metres into a climb of grade g to depth o.
float approachDrop(float x, float grade, float depth, bool steep)
{
    if (steep)
        return std::clamp(x * grade, 0.0f, depth);
    if (x <= -kCurveHalf)
        return 0;
    if (x < kCurveHalf)
        return std::min((x + kCurveHalf) * (x + kCurveHalf) * grade / (4 * kCurveHalf), depth);
    return std::min(x * grade, depth);
}

} // namespace

void CityDesigner::insertLinePoint(size_t route, float along)
{
    if (route >= linkLine.size() || linkLine[route] < 0)
        return;
    DesignLine& line = plan->designLines[size_t(linkLine[route])];
    const size_t n = line.points.size() / 3;
    if (n < 2)
        return;
    const std::vector<float> r = lineDistances(line, units);
    for (size_t k = 0; k + 1 < n; ++k) {
        if (!(r[k] <= along + 0.5f && along + 0.5f < r[k + 1]))
            continue;
        if (along - r[k] <= 0.5f || r[k + 1] - along <= 0.5f)
            return;
        const float t = (along - r[k]) / (r[k + 1] - r[k]);
        const auto mix = [t](float a, float b) { return a + (b - a) * t; };
        const auto at = [&](const std::vector<float>& v, size_t stride, size_t c) {
            return mix(v[stride * k + c], v[stride * (k + 1) + c]);
        };
        line.points.insert(line.points.begin() + std::ptrdiff_t(3 * k + 3),
                           {at(line.points, 3, 0), at(line.points, 3, 1), at(line.points, 3, 2)});
        if (line.pointFlags.size() == n)
            line.pointFlags.insert(line.pointFlags.begin() + std::ptrdiff_t(k + 1), line.pointFlags[k]);
        if (route < linkProfiles.size() && linkProfiles[route].kinds.size() == n) {
            LinkProfile& p = linkProfiles[route];
            p.surface.insert(p.surface.begin() + std::ptrdiff_t(k + 1), at(p.surface, 1, 0));
            p.raise.insert(p.raise.begin() + std::ptrdiff_t(k + 1), at(p.raise, 1, 0));
            p.kinds.insert(p.kinds.begin() + std::ptrdiff_t(k + 1), p.kinds[k]);
        }
        return;
    }
}

void CityDesigner::reprofileLink(size_t route)
{
    if (route >= linkLine.size() || linkLine[route] < 0 || route >= linkProfiles.size())
        return;
    DesignLine& line = plan->designLines[size_t(linkLine[route])];
    const LinkProfile& profile = linkProfiles[route];
    const size_t n = line.points.size() / 3;
    if (profile.kinds.size() != n)
        return;
    const ExpresswayLink& link = plan->expresswayRoutes[route];
    const RoadSection& section = city->expressway;
    const std::vector<float> r = lineDistances(line, units);
    const float whole = line.length;
    line.pointFlags = profile.kinds;
    std::vector<float> depth(n, 0);
    std::vector<uint8_t> under(n, 0);
    float km = 0;
    for (size_t s = 0; s + 1 < link.underStretch.size(); s += 2) {
        const float from = link.underStretch[s];
        const float to = std::min(link.underStretch[s + 1], whole + 1);
        const float o = link.tunnelDepth > 0 ? link.tunnelDepth : section.tunnelDepth;
        const float g = section.tunnelGrade;
        // A climb with too little room before the line's end where it meets a foot is made
        // straight at the grade that fits.
        const bool steepStart = line.startOnFoot && o + 8 > from * g;
        const bool steepEnd = line.endOnFoot && o + 8 > (whole - to) * g;
        const float gradeIn = steepStart ? o / std::max(from, 1.0f) : g;
        const float gradeOut = steepEnd ? o / std::max(whole - to, 1.0f) : g;
        for (size_t m = 0; m < n; ++m) {
            float e = 0;
            if (r[m] >= from - 0.01f && r[m] <= to + 0.01f) {
                under[m] = 1;
                e = o;
            } else if (r[m] < from) {
                e = approachDrop(o / gradeIn - (from - r[m]), gradeIn, o, steepStart);
            } else {
                e = approachDrop(o / gradeOut - (r[m] - to), gradeOut, o, steepEnd);
            }
            depth[m] = std::max(depth[m], e);
        }
        km += (std::min(whole, to) - from) / 1000;
    }
    for (size_t m = 0; m < n; ++m) {
        float height = profile.surface[m];
        if (depth[m] >= 0.02f || under[m]) {
            // The drop is taken from the ground, not from a surface raised over it.
            height -= depth[m] + profile.raise[m];
            line.pointFlags[m] = under[m] ? kLevelTunnel : kLevelCut;
        }
        line.points[3 * m + 2] = -height / units;
    }
    if (route < linkTunnelKm.size())
        linkTunnelKm[route] = km;
}

} // namespace qv
