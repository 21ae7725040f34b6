#include "render/frame_passes.h"
#include "render/options/renderer_options.h"
#include "render/scene_resolve.h"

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
        record.glow[0] = area.glow[0] + float(area.offset[0]);
        record.glow[1] = area.glow[1] + float(area.offset[1]);
        record.glow[2] = area.glowSize;
        return record;
    };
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
        } else if (skyDomeShown()) {
            fill.colour = dimColour(stage.sky, stage.sky.zenith);
        }
        out.push_back(fill);
    }
    const bool terrain = ground.kind == GroundKind::terrain || ground.kind == GroundKind::tileSet;
    if (!groundPlaced && terrain && !ground.ownGround) {
        ExtraRecord groundExtra = extra(2);
        groundExtra.cmd.sequence = titleSky || titleWorld || folderGround ? worldLastDraw : 0;
        out.push_back(groundExtra);
    }
    (void)sunPlaced;
}

} // namespace qv
