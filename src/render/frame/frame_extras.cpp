#include "render/frame/frame_passes.h"
#include "render/frame/scene_resolve.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <cmath>

namespace qv {

float FadeRange::width(float s) const
{
    if (!enabled || s <= 0.0f)
        return 0.0f;
    const float a = farDistance - nearDistance;
    if (a <= 0.001f)
        return 0.0f;
    return std::max(0.0f, std::min(a - margin, std::min(s, 1.0f) * a));
}

uint32_t SceneResolve::dimColour(const SkyRecord& sky, const uint8_t colour[3])
{
    uint32_t packed = 0xFF000000;
    for (int c = 0; c < 3; ++c) {
        const long level = std::lround(float(colour[c]) * (1.0f - sky.domeFade));
        packed |= uint32_t(std::clamp(level, 0L, 255L)) << (8 * c);
    }
    return packed;
}

bool SceneResolve::skyDomeShown() const
{
    return options && options->skyMode == SkyMode::modern && stage.hasSky && stage.source != StageSource::gameFrame &&
           stage.sky.shape == SkyRecord::Shape::dome && stage.sky.domeCorners.size() >= 3;
}

bool SceneResolve::skyLayersShown() const
{
    return options && options->skyMode == SkyMode::modern && caps.engineSky && stage.hasSky &&
           stage.source != StageSource::gameFrame && stage.sky.shape == SkyRecord::Shape::layers;
}

void SceneResolve::frameExtras(bool sunPlaced, bool groundPlaced, std::vector<ExtraRecord>& out)
{
    const SkyArea& area = skyArea;
    const bool describesGame = stage.source == StageSource::gameFrame;
    const bool drawn = describesGame ? worldDrawnThisFrame() : true;
    const bool titleSky = describesGame && area.valid && atmosphere.holdsEnvironment();
    if (!drawn && !titleSky && (!folderGround || !area.valid))
        return;
    const int64_t x0 = int64_t(area.rect[0]) + area.offset[0], y0 = int64_t(area.rect[1]) + area.offset[1];
    const int64_t x1 = int64_t(area.rect[2]) + area.offset[0], y1 = int64_t(area.rect[3]) + area.offset[1];
    if (area.valid && (x0 < -32768 || y0 < -32768 || x1 > 32767 || y1 > 32767))
        return;
    auto extra = [&](uint8_t kind) {
        ExtraRecord record;
        record.kind = kind;
        record.cmd.kind = DrawCmd::quad;
        record.cmd.sequence = titleWorld ? worldFirstDraw : 0;
        record.rect[0] = int32_t(x0), record.rect[1] = int32_t(y0);
        record.rect[2] = int32_t(x1), record.rect[3] = int32_t(y1);
        record.cmd.areaX1 = int16_t(x0), record.cmd.areaY1 = int16_t(y0);
        record.cmd.areaX2 = int16_t(x1), record.cmd.areaY2 = int16_t(y1);
        // The world is drawn through its area from the area's corner: the ground marker's
        // projection is centred where the title's own draws are.
        record.cmd.offsetX = int16_t(area.offset[0]), record.cmd.offsetY = int16_t(area.offset[1]);
        record.glow[0] = area.glow[0] + float(area.offset[0]);
        record.glow[1] = area.glow[1] + float(area.offset[1]);
        record.glow[2] = area.glowSize;
        return record;
    };
    // Bits 5-6 of a texture page word: half, add, subtract, add a quarter.
    auto pageBlend = [](uint16_t page) { return uint8_t(((page >> 5) & 3) + 1); };
    const bool sunMode2 = options && options->sunMode == SunMode::modern;
    if (drawn && area.valid) {
        ExtraRecord fill = extra(0);
        fill.colour = skyFillColour;
        fill.cmd.maskSet = stage.skyMaskStated && stage.skyMaskRaised ? 1 : 0;
        if (atmosphere.ready()) {
            fill.hasSkyCode = 1;
            fill.skyCode = 10.0f;
        } else if (skyLayersShown() && skyFit.valid) {
            fill.hasSkyCode = 1;
            fill.skyCode = 11.0f;
            skyBackdrop.drawnFrom(skyFit);
        } else if (skyDomeShown()) {
            fill.colour = dimColour(stage.sky, stage.sky.zenith);
        }
        out.push_back(fill);
        if (skyDomeShown() && !frameRecord.points.empty()) {
            ExtraRecord points = fill;
            points.kind = 5;
            points.hasSkyCode = 0;
            points.skyCode = 8.0f;
            out.push_back(points);
        }
    } else if (skyLayersShown() && skyFit.valid) {
        skyBackdrop.note = "the frame has no sky area to draw it into";
    }
    if (drawn && !sunPlaced && area.valid) {
        if (sun.visible && sun.batchOn && options && options->sunMode == SunMode::advanced) {
            ExtraRecord sunExtra = extra(1);
            sunExtra.cmd.blend = sun.batchBlend;
            out.push_back(sunExtra);
        }
        if (sunMode2)
            for (size_t i = 0; i < frameRecord.quadIndex.size(); ++i) {
                const HudQuad* quad = quadRecord(i);
                if (!quad)
                    continue;
                ExtraRecord quadExtra = extra(3);
                quadExtra.index = uint32_t(i);
                quadExtra.cmd.kind = quad->flat ? DrawCmd::rectangle : DrawCmd::quad;
                quadExtra.cmd.blend = pageBlend(quad->texturePage);
                out.push_back(quadExtra);
            }
    }
    const uint32_t lateSequence = titleSky || titleWorld || folderGround ? worldLastDraw : 0;
    const bool terrain = ground.kind == GroundKind::terrain || ground.kind == GroundKind::tileSet;
    if (!groundPlaced && terrain && !ground.ownGround) {
        ExtraRecord groundExtra = extra(2);
        groundExtra.cmd.sequence = lateSequence;
        // The marker stands where the host's ground goes, not for a primitive of the title's:
        // it has no vertex colours to sample the title's shading with.
        groundExtra.cmd.vertexCount = 0;
        out.push_back(groundExtra);
    }
    if (!drawn || !area.valid)
        return;
    if (!sunPlaced && sunMode2)
        for (size_t i = 0; i < frameRecord.flatQuads.size(); ++i) {
            ExtraRecord flat = extra(4);
            flat.index = uint32_t(i);
            flat.cmd.sequence = lateSequence;
            flat.cmd.blend = pageBlend(frameRecord.flatQuads[i].texturePage);
            flat.cmd.maskCheck = frameRecord.flatQuadsCheckMask ? 1 : 0;
            out.push_back(flat);
        }
    if (!caps.insets)
        return;
    for (size_t i = 0; i < stage.insets.size(); ++i) {
        const StageInset& inset = stage.insets[i];
        ExtraRecord marker = extra(6);
        marker.index = uint32_t(i);
        out.push_back(marker);
        if (inset.backing) {
            ExtraRecord backing = extra(7);
            backing.index = uint32_t(i);
            backing.colour = 0xFF000000u | uint32_t(inset.flags[0]) | uint32_t(inset.flags[1]) << 8 |
                             uint32_t(inset.flags[2]) << 16;
            out.push_back(backing);
        }
        ExtraRecord window = extra(8);
        window.index = uint32_t(i);
        window.colour = skyDomeShown() ? dimColour(stage.sky, stage.sky.zenith) : skyFillColour;
        out.push_back(window);
        if (!insetPoints(i).empty()) {
            ExtraRecord points = extra(9);
            points.index = uint32_t(i);
            points.skyCode = 8.0f;
            out.push_back(points);
        }
        ExtraRecord closing = extra(10);
        closing.index = uint32_t(i);
        out.push_back(closing);
    }
}

const HudQuad* SceneResolve::quadRecord(size_t index) const
{
    if (index >= frameRecord.quadIndex.size() || frameRecord.quadIndex[index] < 0)
        return nullptr;
    const size_t record = size_t(frameRecord.quadIndex[index]);
    return record < frameRecord.quads.size() ? &frameRecord.quads[record] : nullptr;
}

const std::vector<ScreenPoint>& SceneResolve::insetPoints(size_t index) const
{
    static const std::vector<ScreenPoint> none;
    if (index >= stage.insets.size() || index >= frameRecord.insetPoints.size())
        return none;
    return frameRecord.insetPoints[index];
}

} // namespace qv
