// The parts of the frame's draws the resolver reads: which of the title's object parts
// (exhaust, glow, smoke and the like) drew each command, and the captured vertices each
// part's routines made, with the vertex that anchors the part's depth.
#include "console/draw_cmd.h"
#include "core/scene_parts.h"
#include "core/title_module.h"
#include "render/capture/scene_capture.h"
#include "render/scene/model_resolver.h"
#include "render/scene/part_vertices.h"

namespace qv {

namespace {

constexpr int lastPart = 21;

} // namespace

void ModelResolver::commandParts(const Frame& frame)
{
    const size_t count = frame.draws ? frame.draws->size() : 0;
    commandPart.assign(count, 0);
    commandsByPart.fill(0);
    partVertices.clear();
    if (!frame.title || !frame.draws || frame.depth > 3)
        return;
    TitleModule& title = *frame.title;
    std::array<bool, 22> byDraw{};
    bool anyByDraw = false;
    for (const ScenePart& row : partNames())
        if (row.kind == PartKind::takenOver && row.id <= lastPart && title.partsByDraw(row.id)) {
            byDraw[row.id] = true;
            anyByDraw = true;
        }
    bool anyPart = false;
    for (size_t i = 0; i < count; ++i) {
        const DrawCmd& cmd = (*frame.draws)[i];
        const uint32_t writer = frame.capture && cmd.sourceAddress != 0 ? frame.capture->lastWriter(cmd.sourceAddress)
                                                                        : 0;
        int part = 0;
        if (writer != 0) {
            part = title.routineKindAt(writer);
            if (part < 1 || part > lastPart || partGroup(uint32_t(part)) != uint8_t(PartGroup::object))
                part = 0;
        } else if (anyByDraw) {
            part = title.partOfDraw(cmd);
            if (part < 1 || part > lastPart || !byDraw[size_t(part)])
                part = 0;
        }
        if (part == 0)
            continue;
        ++commandsByPart[size_t(part)];
        commandPart[i] = uint8_t(part);
        anyPart = true;
    }

    if (!anyPart || (frame.mode != 1 && frame.mode != 2) || !frame.effectsPlaced || !frame.capture)
        return;
    std::array<uint32_t, 22> anchorPc{};
    std::array<bool, 22> withCommands{};
    for (int p = 1; p <= lastPart; ++p)
        if (commandsByPart[size_t(p)] > 0) {
            anchorPc[size_t(p)] = title.partAnchorPc(p);
            withCommands[size_t(p)] = true;
        }
    collectPartVertices(frame.capture->frames[frame.depth], title, anchorPc, withCommands, partVertices);
}

} // namespace qv
