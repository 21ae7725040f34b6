// The draws the frame's object models now draw: found through the links of the capture's
// last complete frame, whose captured vertices name a title object that has a model.
#include "console/draw_cmd.h"
#include "core/scene_parts.h"
#include "core/title_module.h"
#include "render/capture/scene_capture.h"
#include "render/frame/scene_resolve.h"
#include "render/scene/gte_light_text.h"
#include "render/scene/model_resolver.h"

#include <algorithm>

namespace qv {

namespace {

bool isObjectPart(int part)
{
    return part >= 1 && part <= 21 && partGroup(uint32_t(part)) == uint8_t(PartGroup::object);
}

// The link's corners, and how its depth-cue records agree with their frames' settled law.
void tallyLight(const SceneCapture& capture, const CaptureLink& link, GteLightTally& tally)
{
    tally.corners += link.count;
    for (uint32_t i = 0; i < std::min<uint32_t>(link.count, 4); ++i) {
        uint32_t index = 0;
        const CaptureFrame* frame = (link.cueTagged >> i & 1u) != 0 ? linkedFrame(capture, link.cueRecords[i], index)
                                                                    : nullptr;
        if (!frame || index >= frame->cues.size())
            continue;
        const CaptureCue& cue = frame->cues[index];
        if (frame->cueHistory.matchesFarColour(cue)) {
            ++tally.air;
            continue;
        }
        if (tally.another++ == 0) {
            tally.ir0 = cue.ir0;
            std::copy_n(cue.farColour, 3, tally.farColour);
        }
    }
}

} // namespace

uint32_t ModelResolver::objectPart(const Frame& frame, const DrawCmd& command, const CaptureLink& link,
                                   const CaptureFrame& captured)
{
    if (!frame.title)
        return 0;
    if (const int part = frame.title->partOfDraw(command); isObjectPart(part))
        return uint32_t(part);
    uint32_t index = 0;
    if (!link.linked || link.count == 0 || linkedFrame(*frame.capture, link.chosen[0], index) != &captured ||
        index >= captured.vertices.size())
        return 0;
    const int part = frame.title->partOfRecord(captured.vertices[index].pc, index);
    return isObjectPart(part) ? uint32_t(part) : 0;
}

void ModelResolver::linkDraws(const Frame& frame)
{
    const size_t count = frame.draws ? frame.draws->size() : 0;
    drawnAsModel.assign(count, 0);
    replacedByPart.fill(0);
    lightTallies.assign(models.size(), GteLightTally{});
    const bool effectsDrawn = (partMask & partMaskOfKind(PartKind::smokeAndFlames)) != 0;
    if (!frame.capture || frame.depth > 3 || count == 0 || (models.empty() && !effectsDrawn))
        return;
    const SceneCapture& capture = *frame.capture;
    const CaptureFrame& captured = capture.frames[frame.depth];
    for (const CaptureLink& link : capture.lastLinks) {
        if (link.command >= count)
            continue;
        // A draw of an effect part is the models' only while one of their emitters draws it.
        if (const uint32_t part = objectPart(frame, (*frame.draws)[link.command], link, captured); part != 0) {
            const ScenePart* row = partRow(part);
            if (row && row->kind == PartKind::smokeAndFlames && (partMask >> part & 1u) != 0) {
                drawnAsModel[link.command] = 1;
                ++replacedByPart[part];
            }
            continue;
        }
        uint32_t withVertex = 0, onModels = 0;
        int32_t object = -1;
        for (uint32_t i = 0; i < std::min<uint32_t>(link.count, 4); ++i) {
            uint32_t index = 0;
            if (linkedFrame(capture, link.chosen[i], index) != &captured || index >= captured.vertices.size())
                continue;
            ++withVertex;
            const uint32_t transform = captured.vertices[index].transform;
            const int32_t named = transform < captured.transforms.size() ? captured.transforms[transform].object : -1;
            if (named >= 0 && size_t(named) < modelIndex.size() && modelIndex[size_t(named)] >= 0) {
                ++onModels;
                object = named;
            }
        }
        if (onModels == 0 || !(link.linked || onModels == withVertex))
            continue;
        drawnAsModel[link.command] = 1;
        ObjectReport& report = reports[size_t(object)];
        ++(link.linked ? report.linkedExactly : report.linkedByCoordinates);
        const size_t m = size_t(modelIndex[size_t(object)]);
        FrameModel& model = models[m];
        model.drawSlot = std::min(model.drawSlot, link.command);
        if (m < objectModels.size() && objectModels[m].lightOp != 0)
            tallyLight(capture, link, lightTallies[m]);
    }
    for (size_t i = 0; i < modelIndex.size(); ++i) {
        const int32_t m = modelIndex[i];
        if (m >= 0 && size_t(m) < objectModels.size() && objectModels[size_t(m)].lightOp != 0)
            describeGteLighting(lightTallies[size_t(m)], true, models[size_t(m)].tint, reports[i].depthCue);
    }
}

} // namespace qv
