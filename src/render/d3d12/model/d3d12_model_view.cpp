#include "render/d3d12/model/d3d12_model_view.h"

namespace qv {

bool drawsUpscaledWorld(const ModelViewChoice& choice)
{
    return choice.renderScale && (choice.advancedWorld || choice.perViewTargets);
}

ModelViewPicture currentView(const ModelViewChoice& choice)
{
    if (drawsUpscaledWorld(choice))
        return choice.worldSamples <= 1 ? ModelViewPicture::UpscaledSingle : ModelViewPicture::UpscaledMulti;
    if (choice.perViewTargets)
        return choice.msaa > 1 ? ModelViewPicture::PerViewMulti : ModelViewPicture::PerViewRecord;
    if (choice.advancedWorld)
        return choice.msaa > 1 ? ModelViewPicture::AdvancedMulti : ModelViewPicture::AdvancedRecord;
    return choice.msaa > 1 ? ModelViewPicture::SceneMulti : ModelViewPicture::Scene;
}

ModelViewBlock viewportFor(const DisplayMap& map, bool jitterApplies, float jitterX, float jitterY)
{
    const bool jitter = jitterApplies && (jitterX != 0.0f || jitterY != 0.0f);
    const float originX = jitter ? map.originX - jitterX / map.scaleX : map.originX;
    const float originY = jitter ? map.originY - jitterY / map.scaleY : map.originY;
    return {map.width,    map.height,    map.scaleY,  map.scaleX,  originX, originY,
            map.spanLeft, map.spanRight, map.offsetX, map.offsetY, 0.0f,    0.0f};
}

DisplayMap viewDisplayMap(const DisplayMap& map, bool pathTracing)
{
    if (!pathTracing || map.exact())
        return map;
    DisplayMap shown = map;
    shown.originX = map.sourceLeft();
    shown.originY = map.sourceTop();
    shown.width = map.sourceWidth();
    shown.height = map.sourceHeight();
    shown.offsetX = 0.0f;
    shown.offsetY = 0.0f;
    return shown;
}

int32_t lampToRemove(int32_t setting, std::span<const std::array<double, 3>> lamps, const std::array<double, 3>& eye)
{
    if (setting == -1 || lamps.empty())
        return -1;
    if (setting == -2) {
        int32_t nearest = 0;
        double best = 0.0;
        for (size_t i = 0; i < lamps.size(); ++i) {
            double d = 0.0;
            for (size_t c = 0; c < 3; ++c)
                d += (lamps[i][c] - eye[c]) * (lamps[i][c] - eye[c]);
            if (i == 0 || d < best) {
                best = d;
                nearest = int32_t(i);
            }
        }
        return nearest;
    }
    const int32_t index = setting < 0 ? 0 : setting;
    return size_t(index) < lamps.size() ? index : -1;
}

int32_t pathLampsSetting(int32_t value)
{
    return value > 4 ? 0 : value;
}

int32_t rtxdiBiasSetting(int32_t value)
{
    return value > 3 ? 3 : value;
}

} // namespace qv
