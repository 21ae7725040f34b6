#include "world/host/world_history.h"
#include "world/bodies/pose_maths.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

const char* const noWorldText = "the title described no world";

bool turnsDiffer(const std::vector<BodyPart>& a, const std::vector<BodyPart>& b)
{
    return !std::equal(a.begin(), a.end(), b.begin(), b.end(),
                       [](const BodyPart& p, const BodyPart& q) { return p.rotation == q.rotation; });
}

} // namespace

bool poseDiffers(const TitleWorld& a, const TitleWorld& b)
{
    const WorldCamera& ca = a.camera;
    const WorldCamera& cb = b.camera;
    if (ca.valid != cb.valid || ca.changes != cb.changes || ca.eye != cb.eye || ca.rotation != cb.rotation)
        return true;
    if (a.bodies.size() != b.bodies.size())
        return true;
    for (size_t i = 0; i < a.bodies.size(); ++i) {
        const WorldBody& p = a.bodies[i];
        const WorldBody& q = b.bodies[i];
        if (p.id != q.id || p.modelKey != q.modelKey || p.position != q.position || p.rotation != q.rotation ||
            turnsDiffer(p.nodes, q.nodes))
            return true;
    }
    return false;
}

bool controlsDiffer(const TitleWorld& a, const TitleWorld& b)
{
    if (a.bodies.size() != b.bodies.size())
        return true;
    for (size_t i = 0; i < a.bodies.size(); ++i) {
        const WorldBody& p = a.bodies[i];
        const WorldBody& q = b.bodies[i];
        if (p.controls != q.controls || p.insetControls != q.insetControls)
            return true;
    }
    return false;
}

const char* WorldHistory::cutReason(const TitleWorld& newest, const TitleWorld& next, uint64_t gap)
{
    if (newest.step != 0 && next.step != 0 && next.step != newest.step + 1)
        return "a step was skipped (the title's count jumped)";
    if (gap > maxGap)
        return "the steps were further apart than a few refreshes";
    const WorldCamera& a = newest.camera;
    const WorldCamera& b = next.camera;
    if ((a.valid != 0) != (b.valid != 0))
        return "the camera came or went";
    if (!a.valid)
        return nullptr;
    if (a.changes != b.changes)
        return "the camera's shot changed";
    if (next.metresPerUnit > 0 && next.cutMove > 0 && distanceBetween(a.eye, b.eye) > next.cutMove / next.metresPerUnit)
        return "the camera moved further than a step moves";
    if (next.cutTurn > 0) {
        double sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += double(a.rotation[i]) * double(b.rotation[i]);
        const double degrees = std::acos(std::clamp((sum - 1) / 2, -1.0, 1.0)) * 57.29577951308232;
        if (degrees > next.cutTurn)
            return "the camera turned further than a step turns";
    }
    return nullptr;
}

void WorldHistory::push(Slot& slot)
{
    if (count_ == capacity) {
        std::move(slots_.begin() + 1, slots_.end(), slots_.begin());
        count_ = capacity - 1;
    }
    Slot& into = slots_[count_];
    into.world = std::move(slot.world);
    into.landed = slot.landed;
    into.cutReason = slot.cutReason;
    slot.world = TitleWorld{};
    ++count_;
}

void WorldHistory::forget()
{
    count_ = 0;
    olderIndex_ = 0;
    newerIndex_ = 0;
    selection_ = Selection{};
}

void WorldHistory::select(double x)
{
    selection_ = Selection{};
    if (count_ == 0)
        return;
    selection_.hasSteps = true;
    selection_.usedPeriod = period_;
    size_t s = 0;
    for (size_t i = count_; i-- > 0;) {
        if (double(slots_[i].landed) <= x) {
            s = i;
            break;
        }
    }
    newerIndex_ = s;
    olderIndex_ = s == 0 ? 0 : s - 1;
    if (s == 0) {
        selection_.fraction = 1.0f;
        selection_.olderStep = selection_.newerStep = slots_[0].world.step;
        selection_.olderLanded = selection_.newerLanded = slots_[0].landed;
        return;
    }
    const uint64_t gap = s + 1 < count_ ? slots_[s + 1].landed - slots_[s].landed : (period_ == 0 ? 1 : period_);
    const double fraction = (x - double(slots_[s].landed)) / double(std::max<uint64_t>(gap, 1));
    selection_.fraction = float(std::clamp(fraction, 0.0, 1.0));
    selection_.olderStep = slots_[s - 1].world.step;
    selection_.newerStep = slots_[s].world.step;
    selection_.olderLanded = slots_[s - 1].landed;
    selection_.newerLanded = slots_[s].landed;
    selection_.atCut = slots_[s].cutReason != nullptr;
    selection_.cutReason = slots_[s].cutReason;
}

void WorldHistory::take(uint64_t refresh, const TitleWorld* description)
{
    ++counters_.refreshes;
    counters_.lastRefresh = refresh;
    if (!description || !description->drawn) {
        ++counters_.noWorld;
        counters_.lastNoWorld = description && !description->reason.empty() ? description->reason : noWorldText;
        counters_.lastNoWorldRefresh = refresh;
        if (count_ > 0)
            ++counters_.spellsOfNone;
        forget();
        return;
    }
    if (count_ > 0 && description->stageFolder != slots_[count_ - 1].world.stageFolder)
        forget();
    Slot slot;
    slot.landed = refresh;
    if (count_ == 0) {
        slot.world = *description;
        push(slot);
        ++counters_.steps;
    } else {
        Slot& newest = slots_[count_ - 1];
        const bool newStep = description->step != 0 ? description->step != newest.world.step
                                                    : poseDiffers(*description, newest.world);
        if (newStep) {
            const uint64_t gap = refresh - newest.landed;
            if (gap != 0 && gap <= maxGap)
                period_ = uint32_t(gap);
            slot.cutReason = cutReason(newest.world, *description, gap);
            slot.world = *description;
            ++counters_.steps;
            if (!description->camera.note.empty()) {
                ++counters_.coarser;
                counters_.lastCoarser = description->camera.note;
                counters_.lastCoarserRefresh = refresh;
            }
            if (slot.cutReason) {
                ++counters_.cuts;
                counters_.lastCut = slot.cutReason;
                counters_.lastCutRefresh = refresh;
            }
            push(slot);
        } else if (poseDiffers(*description, newest.world) || controlsDiffer(*description, newest.world)) {
            newest.world = *description;
            ++counters_.answeredAgain;
        }
    }
    select(double(refresh));
}

} // namespace qv
