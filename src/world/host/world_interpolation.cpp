// The title's world between two kept steps: camera, insets, bodies, part poses and lamp
// levels blended by the selected fraction, or one side held at a cut.

#include "world/bodies/pose_maths.h"
#include "world/host/world_history.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

template <typename T>
T blend(T a, T b, float t)
{
    return T(a + (b - a) * t);
}

template <typename T, size_t n>
void blendEach(const T (&a)[n], T (&out)[n], float t)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = blend(a[i], out[i], t);
}

template <typename T, size_t n>
void blendEach(const std::array<T, n>& a, std::array<T, n>& out, float t)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = blend(a[i], out[i], t);
}

// The newer poses blended from the older ones of the same name; a pose the older list lacks
// stays the newer one's.
void blendPoses(const std::vector<BodyPart>& older, std::vector<BodyPart>& newer, float t)
{
    for (BodyPart& pose : newer) {
        const auto found = std::find_if(older.begin(), older.end(),
                                        [&](const BodyPart& other) { return other.name == pose.name; });
        if (found == older.end())
            continue;
        const auto& p = found->rotation;
        const auto& q = pose.rotation;
        const Quaternion turn = slerp({p[0], p[1], p[2], p[3]}, {q[0], q[1], q[2], q[3]}, t);
        pose.rotation = {float(turn.x), float(turn.y), float(turn.z), float(turn.w)};
        blendEach(found->pivot, pose.pivot, t);
        blendEach(found->translation, pose.translation, t);
    }
}

void blendLevels(const BodyControls& older, BodyControls& newer, float t)
{
    for (BodyControl& level : newer) {
        const auto found = std::find_if(older.begin(), older.end(),
                                        [&](const BodyControl& other) { return other.name == level.name; });
        if (found != older.end())
            level.value = blend(found->value, level.value, t);
    }
}

} // namespace

bool WorldHistory::interpolate(TitleWorld& out)
{
    if (!selection_.hasSteps || count_ == 0)
        return false;
    const TitleWorld& older = slots_[olderIndex_].world;
    const TitleWorld& newer = slots_[newerIndex_].world;
    const float t = selection_.fraction;
    if (olderIndex_ == newerIndex_) {
        out = newer;
        return true;
    }
    if (selection_.atCut) {
        out = t >= 1.0f ? newer : older;
        return true;
    }
    out = newer;
    out.bodies.clear();
    out.step = t >= 1.0f ? newer.step : older.step;
    if (t < 0.5f) {
        out.glows = older.glows;
        out.effectNotes = older.effectNotes;
    }
    if (older.camera.valid && newer.camera.valid) {
        WorldCamera& camera = out.camera;
        camera.rotation = blendAttitude(older.camera.rotation, newer.camera.rotation, t);
        blendEach(older.camera.eye, camera.eye, t);
        camera.lens = blend(older.camera.lens, camera.lens, t);
        camera.centreX = blend(older.camera.centreX, camera.centreX, t);
        camera.centreY = blend(older.camera.centreY, camera.centreY, t);
        camera.aspect = blend(older.camera.aspect, camera.aspect, t);
    }
    for (size_t i = 0; i < std::min(older.mirrorViews.size(), newer.mirrorViews.size()); ++i) {
        const TitleInset& from = older.mirrorViews[i];
        TitleInset& view = out.mirrorViews[i];
        view.rotation = blendAttitude(from.rotation, view.rotation, t);
        blendEach(from.lens, view.lens, t);
        blendEach(from.window, view.window, t);
        blendEach(from.backingWindow, view.backingWindow, t);
    }
    const double moveLimit = newer.cutMove > 0 && newer.metresPerUnit > 0 ? newer.cutMove / newer.metresPerUnit : -1.0;
    for (const WorldBody& body : older.bodies) {
        const auto match = std::find_if(newer.bodies.begin(), newer.bodies.end(),
                                        [&](const WorldBody& other) { return other.id == body.id; });
        if (match == newer.bodies.end() || match->modelKey != body.modelKey) {
            out.bodies.push_back(body);
            continue;
        }
        if (moveLimit >= 0 && distanceBetween(body.position, match->position) > moveLimit) {
            out.bodies.push_back(t >= 1.0f ? *match : body);
            ++counters_.heldPoses;
            continue;
        }
        WorldBody drawn = *match;
        blendEach(body.position, drawn.position, t);
        drawn.rotation = blendAttitude(body.rotation, drawn.rotation, t);
        blendPoses(body.nodes, drawn.nodes, t);
        if (body.ground.present && drawn.ground.present) {
            drawn.ground.unsprung = blendAttitude(body.ground.unsprung, drawn.ground.unsprung, t);
            drawn.ground.lift = blend(body.ground.lift, drawn.ground.lift, t);
            blendPoses(body.ground.nodes, drawn.ground.nodes, t);
        }
        blendLevels(body.controls, drawn.controls, t);
        for (size_t v = 0; v < std::min(body.insetControls.size(), drawn.insetControls.size()); ++v)
            blendLevels(body.insetControls[v], drawn.insetControls[v], t);
        out.bodies.push_back(std::move(drawn));
    }
    return true;
}

} // namespace qv
