// The rear-view mirror of the car cameras: whether the game shows it this step, its inset
// view, and the cars' lamps as the mirror sees them.

#include <algorithm>
#include <cmath>

#include "core/car_lamps.h"
#include "core/quillore_module.h"
#include "cpu/bus.h"

namespace qv {
namespace {

void darkLamps(BodyControls& list)
{
    list.clear();
    lampList(0, 0, 0, 0, list);
}

} // namespace

bool QuilloreModule::rearViewMirror(const Bus& console, bool racing, double mirrorPitch, std::vector<TitleInset>& views,
                                    int32_t& mode) const
{
    if (mirror.on == 0 || mirror.may == 0 || mirror.off == 0 || mirror.mode == 0 || mirror.slide == 0 ||
        !(mirror.lens[0] > 0) || !(mirror.view[2] > mirror.view[0]) || !(mirror.view[3] > mirror.view[1]))
        return false;
    int32_t on = 0;
    int32_t may = 0;
    int32_t off = 0;
    int32_t modeWord = 0;
    int32_t slide = 0;
    if (!console.copyOut(mirror.on, &on, 4) || !console.copyOut(mirror.may, &may, 4) ||
        !console.copyOut(mirror.off, &off, 4) || !console.copyOut(mirror.mode, &modeWord, 4) ||
        !console.copyOut(mirror.slide, &slide, 4))
        return false;
    if (!racing || on == 0 || may == 0 || off != 0 || modeWord == 0)
        return false;
    const double pitch = mirrorPitch / angleUnitsPerRadian;
    const double turn = double(int32_t(mirror.turn)) / angleUnitsPerRadian;
    Matrix3 m = multiply(rotationX(pitch), rotationY(turn));
    const float s = float(slide);
    TitleInset view;
    view.window[0] = mirror.view[0];
    view.window[1] = std::max(mirror.view[1] + s, 0.0f);
    view.window[2] = mirror.view[2];
    view.window[3] = mirror.view[3] + s;
    if (!(view.window[1] < view.window[3]))
        return false;
    for (int column = 0; column < 3; ++column)
        m[column] = -m[column];
    for (int i = 0; i < 9; ++i)
        view.rotation[i] = float(m[i]);
    std::copy(std::begin(mirror.lens), std::end(mirror.lens), view.lens);
    view.backing = 1;
    view.backingWindow[0] = mirror.backing[0];
    view.backingWindow[1] = mirror.backing[1] + s;
    view.backingWindow[2] = mirror.backing[2];
    view.backingWindow[3] = mirror.backing[3] + s;
    std::copy(std::begin(mirror.colour), std::end(mirror.colour), view.colour);
    view.label = "the rear-view mirror";
    view.scale = mirror.scale;
    views.push_back(view);
    mode = modeWord;
    return true;
}

void QuilloreModule::mirrorLamps(const Bus& console, TitleWorld& world, int32_t mode, uint32_t carCount)
{
    if (lamps.mirror == 0 || world.mirrorViews.empty())
        return;
    const std::size_t view = world.mirrorViews.size() - 1;
    for (std::size_t index = 0; index < world.bodies.size(); ++index) {
        WorldBody& body = world.bodies[index];
        if (body.id >= carCount || body.seenFromInside != 0)
            continue;
        const auto candidate = std::find_if(worldStep.mirrorCandidates.begin(), worldStep.mirrorCandidates.end(),
                                            [&body](const MirrorLampCandidate& c) { return c.id == body.id; });
        const bool found = candidate != worldStep.mirrorCandidates.end();
        // The first car of the list is never lit in the mirror.
        const bool lit = found && mode != 4 && body.id != 0;
        if (body.insetControls.size() < view + 1)
            body.insetControls.resize(view + 1);
        BodyControls& list = body.insetControls[view];
        list.clear();
        if (!lit || !carLamps(console, candidate->lampIndex, candidate->headSwitch, list, true))
            darkLamps(list);
        if (lit && candidate->slotDescription != 0)
            carEffects(console, candidate->slotDescription, candidate->lampIndex, body.id, true, 1u << (view + 1),
                       world);
        MirrorLampEntry entry;
        entry.id = body.id;
        if (found) {
            entry.lampIndex = candidate->lampIndex;
            entry.headSwitch = candidate->headSwitch;
            entry.slotDescription = candidate->slotDescription;
        }
        entry.body = index;
        entry.view = view;
        entry.lit = lit;
        worldStep.mirrorLamps.push_back(entry);
    }
}

void QuilloreModule::relightMirrorLamps(const Bus& console, const MirrorLampEntry& entry, BodyControls& list) const
{
    list.clear();
    if (entry.lit && carLamps(console, entry.lampIndex, entry.headSwitch, list, true))
        return;
    darkLamps(list);
}

} // namespace qv
