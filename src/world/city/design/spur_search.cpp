#include "world/city/design/spur_search.h"
#include "world/city/design/city_designer.h"
#include "world/city/design/spur_tests.h"
#include "world/city/plan/polyline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

constexpr float kStraightStep = 25;     // metres between a turtle's points on a straight
constexpr float kArcStep = 12;          // and on an arc
constexpr float kBendStep = 40;         // metres further on each try of a bend onto the target
constexpr float kLeastBend = 0.01f;     // radians: a smaller bend is not made
constexpr float kObliqueCross = 0.707f; // a heading meeting its target under 45 degrees is too oblique
constexpr float kSkipStart = 45;        // metres of a spur's start its corridor is not tested on
constexpr float kRouteGapExtra = 60;
constexpr float kRouteEndExtra = 40;
constexpr float kCrossMargin = 60;
constexpr float kTargetClear = 10; // metres past the target's half width an approach is tested from
constexpr float kApproachStep = 6;
constexpr float kApproachExtra = 30; // metres past the final straight a candidate starts
constexpr float kSampleSpacing = 100;
constexpr float kSampleReachExtra = 500;
constexpr float kLengthReachExtra = 1500;
constexpr float kPriceSlack = 1.1f;
constexpr int kMostCandidates = 41;
constexpr float kMostTurnDegrees = 200;
constexpr float kPathStub = 120; // metres of a foot's stub a path from its cost field keeps

struct SpurCandidate {
    float price = 0;
    int32_t target = -1;
    PlanPoint linePoint;
    PlanPoint startPoint;
    PlanPoint tangent;
    PlanPoint outward;
};

float windowCellOf(const CityDesigner& d)
{
    return d.plan->cell * float(std::max(d.params->spurCellMultiple, 1u));
}

// The window cell under a point, -1 outside the window.
int32_t windowCellUnder(const CityDesigner& d, const ZoneWindow& w, PlanPoint p)
{
    const float size = windowCellOf(d);
    const float column = std::floor((p.x - d.plan->originX) / size) - float(w.firstColumn);
    const float row = std::floor((p.z - d.plan->originZ) / size) - float(w.firstRow);
    if (!(column >= 0 && row >= 0 && column < float(w.width) && row < float(w.height)))
        return -1;
    return int32_t(row) * w.width + int32_t(column);
}

// One foot's search: its result and counters, built up by the shapes and candidates tried.
class FootSearch {
public:
    FootSearch(const SpurSearch& search, const BridgeFoot& foot, SpurCounters& counters)
        : s_(search), d_(search.designer), p_(*search.designer.params), foot_(foot), counters_(counters)
    {
        for (const ZoneWindow& w : s_.windows)
            for (size_t i = 0; i < w.feet.size(); ++i)
                if (&d_.plan->bridgeFeet[size_t(w.feet[i].foot)] == &foot_ && w.feet[i].startCell >= 0 &&
                    window_ == nullptr) {
                    window_ = &w;
                    place_ = i;
                }
        halfWidth_ = window_ != nullptr ? window_->halfWidth : foot_.width * 0.5f + p_.expresswayMargin;
    }

    SpurResult run()
    {
        tryShapes();
        if (window_ != nullptr)
            tryCandidates();
        return std::move(result_);
    }

private:
    PathTurtle turtleAtFoot() const { return {foot_.x, foot_.z, foot_.dirX, foot_.dirZ, {foot_.x, foot_.z}}; }

    float targetHalfWidth(int32_t target) const { return target <= -2 ? halfWidth_ : d_.plan->motorwayHalfWidth; }

    void tryShapes()
    {
        evaluate(turtleAtFoot());
        const float quarter = std::numbers::pi_v<float> / 2;
        for (const float first : {std::min(400.0f, foot_.stubLength), std::min(200.0f, foot_.stubLength)})
            for (const float radius : {400.0f, 250.0f, 150.0f})
                for (const float side : {1.0f, -1.0f}) {
                    if (0.2f * radius > first)
                        continue;
                    PathTurtle turn = turtleAtFoot();
                    turn.straight(first, kStraightStep);
                    turn.arc(radius, side * quarter, kArcStep);
                    evaluate(turn);
                    for (const float second : {200.0f, 450.0f}) {
                        PathTurtle bend = turn;
                        bend.straight(second, kStraightStep);
                        bend.arc(radius, -side * quarter, kArcStep);
                        evaluate(bend);
                    }
                }
    }

    // Casts the turtle at a target, bends it square onto it and judges where it arrives.
    void evaluate(const PathTurtle& turtle)
    {
        ++counters_.shapesTried;
        SpurHit hit;
        if (!s_.tests.castForTarget(turtle.x, turtle.z, turtle.headingX, turtle.headingZ, p_.castReach, hit)) {
            ++counters_.noTarget;
            return;
        }
        const float a = hit.distance;
        const TargetFrame frame = s_.tests.targetFrameAt(hit.target, turtle.x + a * turtle.headingX,
                                                         turtle.z + a * turtle.headingZ);
        const float cross = turtle.headingZ * frame.tx - turtle.headingX * frame.tz;
        if (std::fabs(cross) < kObliqueCross) {
            ++counters_.tooOblique;
            return;
        }
        const float c = cross >= 0 ? 1.0f : -1.0f;
        const float bend = std::atan2(c * (turtle.headingX * frame.tx + turtle.headingZ * frame.tz), c * cross);
        for (int k = 0;; ++k) {
            const float h = kBendStep * float(k);
            if (!(h <= a))
                break;
            PathTurtle copy = turtle;
            copy.straight(h, kStraightStep);
            if (std::fabs(bend) > kLeastBend)
                copy.arc(p_.approachRadius, bend, kArcStep);
            SpurHit again;
            if (!s_.tests.castForTarget(copy.x, copy.z, copy.headingX, copy.headingZ, p_.castReach, again) ||
                again.target != hit.target)
                continue;
            if (again.distance < p_.finalStraight)
                break;
            copy.straight(again.distance, kStraightStep);
            arrive(copy, hit.target);
            return;
        }
        ++counters_.noApproach;
    }

    void arrive(const PathTurtle& copy, int32_t target)
    {
        const TargetFrame frame = s_.tests.targetFrameAt(target, copy.x, copy.z);
        const float length = polylineLength(copy.polyline);
        if (!(length < result_.cost))
            return;
        if (!s_.tests.footSpacingAllows(target, frame.along, frame.length)) {
            ++counters_.spacingRefused;
            return;
        }
        const float a = halfWidth_, w = targetHalfWidth(target);
        if (!s_.tests.corridorClear(copy.polyline, foot_.zone, a, kSkipStart, a + w + kTargetClear)) {
            ++counters_.corridorRefused;
            return;
        }
        if (s_.tests.runsAlongRoutes(copy.polyline, 2 * a + kRouteGapExtra, a + w + kRouteEndExtra) ||
            s_.tests.crossesRoutes(copy.polyline, kCrossMargin)) {
            ++counters_.routeConflict;
            return;
        }
        const float m = copy.headingX * frame.tz - copy.headingZ * frame.tx >= 0 ? 1.0f : -1.0f;
        const int orientation = s_.tests.interchangeFits(target, copy.x, copy.z, m * frame.tx, m * frame.tz,
                                                         copy.headingX, copy.headingZ, foot_.zone, a);
        if (orientation == 0) {
            ++counters_.noInterchange;
            return;
        }
        result_ = {true, length, target, frame.along, copy.polyline, orientation};
    }

    // Candidates every 100 m along a target, either side, priced by the foot's cost field at
    // the start of their approach.
    void lineCandidates(int32_t target, const std::vector<float>& points, size_t stride, float scale,
                        std::vector<SpurCandidate>& out) const
    {
        const float approach = p_.finalStraight + kApproachExtra;
        const std::vector<float>& cost = window_->feet[place_].cost;
        float covered = 0;
        for (size_t i = 0; i + 2 * stride - 1 < points.size(); i += stride) {
            const PlanPoint a{points[i] * scale, points[i + 1] * scale};
            const PlanPoint b{points[i + stride] * scale, points[i + stride + 1] * scale};
            const float length = planeDistance(a, b);
            if (length >= 0.001f) {
                const PlanPoint o{(b.x - a.x) / length, (b.z - a.z) / length};
                for (float w = std::fmod(kSampleSpacing - std::fmod(covered, kSampleSpacing), kSampleSpacing);
                     w < length; w += kSampleSpacing) {
                    const PlanPoint sample{a.x + o.x * w, a.z + o.z * w};
                    if (planeDistance(sample, {foot_.x, foot_.z}) > p_.castReach + kSampleReachExtra ||
                        d_.zoneAt(sample.x, sample.z) != foot_.zone)
                        continue;
                    for (const float side : {1.0f, -1.0f}) {
                        const PlanPoint outward{-side * o.z, side * o.x};
                        const PlanPoint start{sample.x + approach * outward.x, sample.z + approach * outward.z};
                        const int32_t cell = windowCellUnder(d_, *window_, start);
                        if (cell < 0 || size_t(cell) >= cost.size() || !(cost[size_t(cell)] < 1e29f))
                            continue;
                        out.push_back({approach + cost[size_t(cell)], target, sample, start, o, outward});
                    }
                }
            }
            covered += length;
        }
    }

    void tryCandidates()
    {
        std::vector<SpurCandidate> candidates;
        const CityPlan& plan = *d_.plan;
        for (size_t k = 0; k < plan.designLines.size(); ++k)
            lineCandidates(int32_t(k), plan.designLines[k].points, 3, d_.units, candidates);
        for (size_t j = 0; j < plan.expresswayRoutes.size(); ++j)
            if (plan.expresswayRoutes[j].island == foot_.zone)
                lineCandidates(-int32_t(j) - 2, plan.expresswayRoutes[j].points, 2, 1, candidates);
        // Equal prices keep their listing order, so the search is the same on every run.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const SpurCandidate& a, const SpurCandidate& b) { return a.price < b.price; });
        counters_.candidatesListed += uint32_t(candidates.size());
        int taken = 0;
        for (const SpurCandidate& c : candidates) {
            if (!(result_.cost > kPriceSlack * c.price) || taken > kMostCandidates)
                break;
            ++taken;
            if (tryCandidate(c))
                break;
        }
    }

    bool tryCandidate(const SpurCandidate& c)
    {
        const float approach = p_.finalStraight + kApproachExtra;
        const TargetFrame frame = s_.tests.targetFrameAt(c.target, c.linePoint.x, c.linePoint.z);
        if (!s_.tests.footSpacingAllows(c.target, frame.along, frame.length)) {
            ++counters_.candidateSpacing;
            return false;
        }
        const float w = targetHalfWidth(c.target);
        for (int k = 0;; ++k) {
            const float u = w + kTargetClear + kApproachStep * float(k);
            if (!(u <= approach))
                break;
            if (d_.clearanceAt(c.linePoint.x + u * c.outward.x, c.linePoint.z + u * c.outward.z) < halfWidth_) {
                ++counters_.candidateApproach;
                return false;
            }
        }
        PlanPoint tangent = c.tangent;
        if (c.outward.z * tangent.x - c.outward.x * tangent.z < 0)
            tangent = {-tangent.x, -tangent.z};
        const int orientation = s_.tests.interchangeFits(c.target, c.linePoint.x, c.linePoint.z, tangent.x, tangent.z,
                                                         -c.outward.x, -c.outward.z, foot_.zone, halfWidth_);
        if (orientation == 0) {
            ++counters_.candidateInterchange;
            return false;
        }
        std::vector<float> path = footPath(d_, *window_, place_, windowCellUnder(d_, *window_, c.startPoint), nullptr,
                                           s_.refine);
        if (path.size() >= 2) {
            path[path.size() - 2] = c.startPoint.x;
            path[path.size() - 1] = c.startPoint.z;
        }
        path.insert(path.end(), {c.linePoint.x, c.linePoint.z});
        if (s_.refine)
            s_.refine(path, halfWidth_, true);
        const float length = polylineLength(path);
        if (length >= result_.cost || length > p_.castReach + kLengthReachExtra) {
            ++counters_.candidateTooLong;
            return false;
        }
        if (!s_.tests.corridorClear(path, foot_.zone, halfWidth_, kSkipStart, halfWidth_ + w + kTargetClear) ||
            s_.tests.runsAlongRoutes(path, 2 * halfWidth_ + kRouteGapExtra, halfWidth_ + w + kRouteEndExtra) ||
            s_.tests.crossesRoutes(path, kCrossMargin) ||
            (path.size() >= 6 && totalTurnDegrees(path) > kMostTurnDegrees)) {
            ++counters_.candidateRefused;
            return false;
        }
        result_ = {true, length, c.target, frame.along, std::move(path), orientation};
        return true;
    }

    const SpurSearch& s_;
    const CityDesigner& d_;
    const CityDesignParams& p_;
    const BridgeFoot& foot_;
    SpurCounters& counters_;
    const ZoneWindow* window_ = nullptr;
    size_t place_ = 0;
    float halfWidth_ = 0;
    SpurResult result_;
};

} // namespace

SpurResult SpurSearch::searchFoot(int32_t foot, SpurCounters& counters) const
{
    if (foot < 0 || size_t(foot) >= designer.plan->bridgeFeet.size())
        return {};
    return FootSearch(*this, designer.plan->bridgeFeet[size_t(foot)], counters).run();
}

std::vector<float> footPath(const CityDesigner& designer, const ZoneWindow& window, size_t place, int32_t cell,
                            const ZoneWindow::Foot* other, const PathRefiner& refine)
{
    const CityPlan& plan = *designer.plan;
    const float size = windowCellOf(designer);
    const ZoneWindow::Foot& own = window.feet[place];
    std::vector<PlanPoint> chain;
    // A field's predecessors never loop; the bound keeps a damaged one from running on.
    const size_t cells = size_t(std::max(window.width, 0)) * size_t(std::max(window.height, 0));
    for (int32_t k = cell; k >= 0 && size_t(k) < own.predecessor.size() && chain.size() <= cells;
         k = own.predecessor[size_t(k)])
        chain.push_back({(float(k % window.width + window.firstColumn) + 0.5f) * size + plan.originX,
                         (float(k / window.width + window.firstRow) + 0.5f) * size + plan.originZ});
    const auto stubEnd = [&](const BridgeFoot& f) {
        const float stub = std::min(kPathStub, f.stubLength);
        return PlanPoint{f.x + f.dirX * stub, f.z + f.dirZ * stub};
    };
    const BridgeFoot& foot = plan.bridgeFeet[size_t(own.foot)];
    const PlanPoint stub = stubEnd(foot);
    std::vector<float> path = {foot.x, foot.z, stub.x, stub.z};
    for (size_t i = chain.size(); i-- > 0;)
        if (i != 0 && i + 1 != chain.size())
            path.insert(path.end(), {chain[i].x, chain[i].z});
    if (other != nullptr) {
        const BridgeFoot& far = plan.bridgeFeet[size_t(other->foot)];
        const PlanPoint farStub = stubEnd(far);
        path.insert(path.end(), {farStub.x, farStub.z, far.x, far.z});
    } else if (!chain.empty()) {
        path.insert(path.end(), {chain[0].x, chain[0].z});
    }
    if (refine)
        refine(path, window.halfWidth, other != nullptr);
    return path;
}

} // namespace qv
