#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/road_section.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

constexpr float kPortalLeastSine = 0.3f; // a street crossing flatter than this is taken at this angle
constexpr float kStreetMargin = 9;       // metres kept beside a crossing street's half width

} // namespace

void CityDesigner::clearTunnelPortals()
{
    if (linkProfiles.empty())
        return;
    CityPlan& p = *plan;
    const RoadSection& section = city->expressway;
    const float sectionHalf = sectionHalfWidthWithWall(section);
    std::vector<MotorwayCrossing> crossings;
    motorwayCrossings(crossings, false);
    bool changed = false;
    for (size_t i = 0; i < p.expresswayRoutes.size() && i < linkLine.size(); ++i) {
        ExpresswayLink& link = p.expresswayRoutes[i];
        if (linkLine[i] < 0 || link.underStretch.size() < 2)
            continue;
        const DesignLine& line = p.designLines[size_t(linkLine[i])];
        const float whole = line.length;
        const float depth = (link.tunnelDepth > 0 ? link.tunnelDepth : section.tunnelDepth) + 5;
        // A line on a bridge foot climbs at least at the foot's ramp grade.
        const auto footGrade = [&](bool joined, int32_t foot) {
            const bool onFoot = joined && foot >= 0 && size_t(foot) < p.bridgeFeet.size();
            return onFoot ? std::max(section.tunnelGrade, p.bridgeFeet[size_t(foot)].rise) : section.tunnelGrade;
        };
        const float gs = footGrade(line.startOnFoot, link.fromEnd);
        const float ge = footGrade(line.endOnFoot, link.toEnd);
        std::vector<float> moved;
        for (size_t s = 0; s + 1 < link.underStretch.size(); s += 2) {
            const float from = link.underStretch[s], to = link.underStretch[s + 1];
            float f = from, t = to;
            bool fMoved = false, tMoved = false;
            for (const MotorwayCrossing& c : crossings) {
                if (c.line != linkLine[i])
                    continue;
                const float sn = std::max(std::fabs(c.sine), kPortalLeastSine);
                const float cs = std::sqrt(std::max(1 - sn * sn, 0.0f));
                const float e = (p.streets[c.street].width / 2 + kStreetMargin) / sn;
                const float g = sectionHalf * cs / sn + e;
                const float a = c.lineAlong;
                if (to < whole && to < a + g && to + params->portalReach > a - g) {
                    t = tMoved ? std::min(t, a + g) : a + g;
                    tMoved = true;
                }
                if (from > 0 && from > a - g && from - params->portalReach < a + g) {
                    f = fMoved ? std::max(f, a - g) : a - g;
                    fMoved = true;
                }
            }
            if (tMoved && depth <= (whole - t) * ge) {
                link.underStretch[s + 1] = t;
                moved.push_back(t);
                ++p.stats.portalsToStreets;
            }
            if (fMoved && gs * f >= depth) {
                link.underStretch[s] = f;
                moved.push_back(f);
                ++p.stats.portalsToStreets;
            }
        }
        if (moved.empty())
            continue;
        changed = true;
        for (const float at : moved)
            insertLinePoint(i, at);
        reprofileLink(i);
        const DesignLine& after = p.designLines[size_t(linkLine[i])];
        const size_t n = after.points.size() / 3;
        for (size_t k = 0; k + 1 < n && after.pointFlags.size() == n; ++k) {
            const auto flag = [&](size_t j) { return after.pointFlags[j]; };
            if (flag(k) != kLevelTunnel || flag(k + 1) != kLevelTunnel || (k > 0 && flag(k - 1) == kLevelCut) ||
                (k + 2 < n && flag(k + 2) == kLevelCut))
                continue;
            releaseCorridor({after.points[3 * k] * units, after.points[3 * k + 1] * units,
                             after.points[3 * k + 3] * units, after.points[3 * k + 4] * units, after.halfWidth},
                            uint32_t(linkLine[i]), after.halfWidth);
        }
    }
    if (!changed)
        return;
    p.stats.tunnelKm = 0;
    for (const float km : linkTunnelKm)
        p.stats.tunnelKm += km;
    indexMotorway();
}

} // namespace qv
