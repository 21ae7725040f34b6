#include "render/scene/model_jump_log.h"

#include "base/format_text.h"
#include "render/scene/object_list.h"
#include "render/scene/placement_pose.h"

#include <algorithm>

namespace qv {
namespace {

const char* kindName(uint64_t key)
{
    switch (identityKind(key)) {
    case 1: return "the title's object";
    case 2: return "a body launched";
    case 3: return "a store";
    case 4: return "the host's";
    default: return "none";
    }
}

} // namespace

ModelJumpLog ModelJumpLog::fromObjects(const ObjectList& objects, float unitsPerMetre)
{
    ModelJumpLog log;
    for (const ObjectList::Jump& j : objects.jumpLog()) {
        ModelJump jump;
        jump.frame = j.frame;
        jump.key = j.identity;
        std::copy(j.from, j.from + 3, jump.from.begin());
        std::copy(j.to, j.to + 3, jump.to.begin());
        jump.distance = j.distance;
        jump.eyeDistance = j.fromCamera;
        jump.unitsPerMetre = unitsPerMetre;
        log.add(jump);
    }
    log.total_ = objects.counts().jumps;
    return log;
}

void ModelJumpLog::add(const ModelJump& jump)
{
    ++total_;
    moves_.push_back(jump);
    if (moves_.size() > kept)
        moves_.pop_front();
}

std::string ModelJumpLog::describe() const
{
    std::string text = "object list: " + std::to_string(total_) + " models put somewhere else in all; the last " +
                       std::to_string(moves_.size()) + ":\n";
    for (const ModelJump& m : moves_) {
        const double scale = m.unitsPerMetre > 0.0f ? double(m.unitsPerMetre) : 1.0;
        const bool eye = m.eyeDistance >= 0.0;
        text += strprintf("  %llu: %016llx (%s, instance %u) put %.1f m away, %.0f %.0f %.0f to %.0f %.0f %.0f; "
                          "%s%.1f m from the eye\n",
                          static_cast<unsigned long long>(m.frame), static_cast<unsigned long long>(m.key),
                          kindName(m.key), uint32_t(m.key), m.distance / scale, m.from[0], m.from[1], m.from[2],
                          m.to[0], m.to[1], m.to[2], eye ? "" : "(no eye) ", eye ? m.eyeDistance / scale : 0.0);
    }
    return text;
}

} // namespace qv
