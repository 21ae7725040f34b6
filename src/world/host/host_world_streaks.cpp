// The bodies' lamp streaks and flares in each view: the streak points of every body sampled
// once a step into the view's history of the body, the quads joined from that history, and
// the flares' fans around their lit points, all carried back into the world for drawing.

#include "base/format_text.h"
#include "world/host/host_world.h"
#include "world/host/node_in_world.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

float controlOf(const BodyControls& controls, const std::string& name)
{
    for (auto at = controls.rbegin(); at != controls.rend(); ++at)
        if (at->name == name)
            return at->value;
    return 0.0f;
}

std::vector<StreakSetLook> looksOf(const std::vector<PackageStreakSet>& sets)
{
    std::vector<StreakSetLook> looks;
    for (const PackageStreakSet& set : sets) {
        StreakSetLook look;
        std::copy(set.colour.begin(), set.colour.end(), look.colour);
        look.decay = set.decay;
        look.span = set.steps;
        look.nearHaze = set.cueA;
        look.hazeOffset = set.cueB;
        look.trail = set.hasCue;
        look.fadeBase = set.growth;
        look.ageOffset = uint32_t(std::max(set.lag, 0));
        look.reach = set.far;
        look.records = uint32_t(set.records.size());
        looks.push_back(look);
    }
    return looks;
}

// A point on the view's picture with its depth; all zero at or behind the eye.
void picturePoint(const EffectView& view, const std::array<double, 3>& world, double* out)
{
    double eye[3];
    view.toEye(world.data(), eye);
    out[0] = out[1] = out[2] = 0.0;
    if (!(eye[2] > 1e-6))
        return;
    out[0] = view.focal * eye[0] / eye[2] + view.centre[0];
    out[1] = view.focal * view.yScale * eye[1] / eye[2] + view.centre[1];
    out[2] = eye[2];
}

// The body's streak points at this step, set by set and record by record: the centre and the
// three fins, each as picture x, y and depth; with each set's intensity.
StreakStep recordStreakStep(const BodyModel& body, const BodyControls& controls,
                            const std::vector<PackageStreakSet>& sets, const std::vector<float>& matrices,
                            const EffectView& view, double position)
{
    StreakStep step;
    step.time = position;
    for (const PackageStreakSet& set : sets) {
        step.intensities.push_back(controlOf(controls, set.control));
        const bool placed = set.node >= 0 && size_t(set.node) * 16 + 16 <= matrices.size();
        const NodeInWorld node = placed ? nodeInWorld(body.model, matrices.data() + size_t(set.node) * 16)
                                        : NodeInWorld{};
        for (const PackageStreakSet::Record& record : set.records) {
            const std::array<float, 3>* points[4] = {&record.centre, &record.fins[0], &record.fins[1], &record.fins[2]};
            for (const std::array<float, 3>* point : points) {
                double at[3] = {};
                if (placed)
                    picturePoint(view, node.apply(*point, true), at);
                step.points.insert(step.points.end(), at, at + 3);
            }
        }
    }
    return step;
}

} // namespace

void HostWorld::forgetStepCaches()
{
    streakViews_.clear();
    stage_.streakQuads.clear();
    for (StageInset& inset : stage_.insets)
        inset.streakQuads.clear();
}

void HostWorld::afterResolve(const TitleWorld& world)
{
    const WorldHistory::Selection& between = history_.selection();
    if (between.atCut)
        forgetStepCaches();
    // The steps' clock: between the two steps drawn, counted by the title's steps or, when it
    // counts none, by their refreshes over the refreshes a step takes.
    const double fraction = between.atCut ? (between.fraction >= 1.0f ? 1.0 : 0.0) : double(between.fraction);
    double older = double(between.olderStep), newer = double(between.newerStep);
    if (between.olderStep == 0 && between.newerStep == 0) {
        const double period = std::max<double>(1.0, between.usedPeriod);
        older = double(between.olderLanded) / period;
        newer = double(between.newerLanded) / period;
    }
    gatherStreaks(world, older + fraction * (newer - older));
}

void HostWorld::gatherStreaks(const TitleWorld& world, double position)
{
    streakViews_.resize(1 + stage_.insets.size());
    const WorldCamera& c = world.camera;
    std::array<double, 3> eye = c.eye;
    if (cameraMoved_)
        for (size_t i = 0; i < 3; ++i)
            eye[i] += rideMove_[i];
    streaks(streakViews_[0], position, EffectView::of(c.rotation, eye, c.lens, c.aspect, c.centreX, c.centreY), 1.0,
            stage_.streakQuads, nullptr);
    for (size_t n = 0; n < stage_.insets.size(); ++n) {
        StageInset& inset = stage_.insets[n];
        std::array<float, 9> rows;
        std::copy(std::begin(inset.camera.rotation), std::end(inset.camera.rotation), rows.begin());
        streaks(streakViews_[n + 1], position,
                EffectView::of(rows, eye, inset.lens, inset.lensYScale, inset.centreX, inset.centreY), inset.viewScale,
                inset.streakQuads, &inset.insetIndex);
    }
}

void HostWorld::streaks(StreakView& state, double position, const EffectView& view, double viewScale,
                        std::vector<StreakWorldQuad>& out, const size_t* inset)
{
    out.clear();
    state.list.records.clear();
    const double* r = view.right;
    const double* u = view.up;
    const double* f = view.forward;
    const double determinant = r[0] * (u[1] * f[2] - u[2] * f[1]) - r[1] * (u[0] * f[2] - u[2] * f[0]) +
                               r[2] * (u[0] * f[1] - u[1] * f[0]);
    if (!(view.focal > 0) || !(std::fabs(determinant) >= 1e-12)) {
        state.histories.clear();
        state.list.bodiesKept = 0;
        return;
    }
    const bool mirrored = determinant < 0;
    StreakLens lens;
    lens.h = view.focal;
    lens.yScale = view.yScale;
    lens.centre[0] = view.centre[0];
    lens.centre[1] = view.centre[1];
    lens.scale = viewScale;
    std::map<uint64_t, StreakHistory> kept;
    std::vector<float> rest;
    for (const BodyModel& body : bodyModels_) {
        const BodyMesh* mesh = body.package ? body.package->bodyMesh() : nullptr;
        if (body.shadow || !mesh)
            continue;
        const std::vector<float>& matrices = bodyNodeMatrices(body.nodeMatrices, *mesh, rest);
        // An inset sees the body by its own values when the title gives it some.
        const BodyControls& controls = inset && *inset < body.insetControls.size() &&
                                               !body.insetControls[*inset].empty()
                                           ? body.insetControls[*inset]
                                           : body.controls;
        if (!body.package->flareSets().empty())
            modelStreaks(state, body, controls, matrices, view, viewScale, out);
        const std::vector<PackageStreakSet>& sets = body.package->streakSets();
        if (sets.empty())
            continue;
        StreakHistory history;
        if (auto found = state.histories.find(body.bodyId); found != state.histories.end())
            history = std::move(found->second);
        const std::vector<StreakSetLook> looks = looksOf(sets);
        keepStreakStep(history, recordStreakStep(body, controls, sets, matrices, view, position), streakSteps(looks));
        std::vector<StreakQuad> quads;
        buildStreakQuads(looks, history, lens, double(body.model.scale) / viewScale, mirrored, quads);
        for (const StreakQuad& q : quads)
            addStreakQuad(state, body, false, q.set, q.record, q.step, q.fin, q.corners, q.colours, q.depth, q.width,
                          view, out);
        kept[body.bodyId] = std::move(history);
    }
    state.histories = std::move(kept);
    state.list.bodiesKept = state.histories.size();
}

void HostWorld::modelStreaks(StreakView& state, const BodyModel& body, const BodyControls& controls,
                             const std::vector<float>& matrices, const EffectView& view, double viewScale,
                             std::vector<StreakWorldQuad>& out)
{
    const std::vector<PackageFlareSet>& flares = body.package->flareSets();
    for (size_t i = 0; i < flares.size(); ++i) {
        const PackageFlareSet& flare = flares[i];
        const float strength = controlOf(controls, flare.control);
        if (!(strength > 0) || flare.node < 0 || size_t(flare.node) * 16 + 16 > matrices.size())
            continue;
        uint8_t centre[3];
        for (size_t k = 0; k < 3; ++k)
            centre[k] = streakByte(double(flare.colour[k]) * strength);
        const NodeInWorld node = nodeInWorld(body.model, matrices.data() + size_t(flare.node) * 16);
        for (size_t j = 0; j < flare.points.size(); ++j) {
            double eye[3];
            view.toEye(node.apply(flare.points[j], true).data(), eye);
            const double depth = eye[2];
            if (!(depth >= 1e-6) || (flare.far > 0 && depth > flare.far * body.model.scale))
                continue;
            const double sx = view.focal * eye[0] / depth + view.centre[0];
            const double sy = view.focal * view.yScale * eye[1] / depth + view.centre[1];
            const double spread = view.focal * body.model.scale / depth;
            for (size_t k = 0; k + 3 < flare.rim.size(); k += 2) {
                const double corners[4][2] = {{sx, sy},
                                              {sx + flare.rim[k] * spread, sy + flare.rim[k + 1] * spread},
                                              {sx + flare.rim[k + 2] * spread, sy + flare.rim[k + 3] * spread},
                                              {sx + flare.rim[k + 2] * spread, sy + flare.rim[k + 3] * spread}};
                const uint8_t colours[4][3] = {{centre[0], centre[1], centre[2]}, {}, {}, {}};
                addStreakQuad(state, body, true, uint32_t(i), uint32_t(j), 0, uint32_t(k / 2), corners, colours, depth,
                              double(body.model.scale) / viewScale, view, out);
            }
        }
    }
}

void HostWorld::addStreakQuad(StreakView& state, const BodyModel& body, bool flare, uint32_t set, uint32_t record,
                              uint32_t step, uint32_t fin, const double corners[4][2], const uint8_t colours[4][3],
                              double depth, double size, const EffectView& view, std::vector<StreakWorldQuad>& out)
{
    StreakWorldQuad quad;
    StreakList::Record listed;
    listed.body = body.bodyId;
    listed.flare = flare;
    listed.set = set;
    listed.record = record;
    listed.step = step;
    listed.fin = fin;
    for (size_t c = 0; c < 4; ++c) {
        const double eye[3] = {(corners[c][0] - view.centre[0]) * depth / view.focal,
                               (corners[c][1] - view.centre[1]) * depth / (view.focal * view.yScale), depth};
        view.toWorld(eye, quad.corners[c]);
        listed.corners[c][0] = corners[c][0];
        listed.corners[c][1] = corners[c][1];
        for (size_t k = 0; k < 3; ++k) {
            quad.bytes[c][k] = colours[c][k];
            quad.colours[c][k] = float(colours[c][k]) / 255.0f;
            listed.colours[c][k] = colours[c][k];
        }
    }
    quad.size = float(size);
    out.push_back(quad);
    state.list.records.push_back(listed);
}

std::string HostWorld::streaksText() const
{
    std::string text = streakViews_.empty() ? StreakList().describe() : streakViews_[0].list.describe();
    for (size_t k = 1; k < streakViews_.size(); ++k) {
        text += strprintf("inset %zu", k - 1);
        if (k - 1 < stage_.insets.size() && !stage_.insets[k - 1].name.empty())
            text += " " + stage_.insets[k - 1].name;
        text += ": " + streakViews_[k].list.describe();
    }
    return text;
}

std::string HostWorld::streaksLine() const
{
    size_t insets = 0;
    for (const StageInset& inset : stage_.insets)
        insets += inset.streakQuads.size();
    if (!worldDrawn_ || (stage_.streakQuads.empty() && insets == 0))
        return {};
    return strprintf("    streaks and flares: %zu quads of its bodies' lamps, %zu in its insets (`world streaks` lists "
                     "them)\n",
                     stage_.streakQuads.size(), insets);
}

} // namespace qv
