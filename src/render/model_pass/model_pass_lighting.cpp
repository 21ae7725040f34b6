#include "render/model_pass/model_pass_lighting.h"

#include "render/model_pass/model_view.h"

#include <algorithm>
#include <numeric>

namespace qv {

const ModelStudio& ModelLighting::studio() const
{
    return frameStudio.boxes.empty() ? defaultStudio() : frameStudio;
}

ModelPassFeatures ModelLighting::modelPassFeatures(bool depth, bool photograph, LightingKind backdrop,
                                                   bool floorReflection) const
{
    ModelPassFeatures f{};
    const bool normalView = viewMode == 0;
    f[0] = depth && viewMode != 7;
    f[1] = f[0] && (occlusionA || occlusionB);
    f[2] = switchC;
    f[3] = switchC && floorReflection && normalView;
    f[4] = photograph && sourceHandle != nullptr;
    f[5] = !f[4] && switchD && backdrop != LightingKind::atmosphere;
    f[6] = floorE && normalView;
    f[7] = f[6] && floorF;
    f[8] = f[4] && depth && photoValue < 1.0f;
    f[9] = depth && photoSwitch;
    f[kLensFeature] = depth && fNumber > 0.0f;
    return f;
}

void ModelLighting::takeOcclusion(const ModelLook& look)
{
    occlusionA = look.occlusion[0] != 0;
    occlusionB = look.occlusion[1] != 0;
    occlusionReach = look.occlusionReach;
    occlusionLength = look.contactReach;
    occlusionValue = look.occlusionWeight;
}

LightingChoice LightingChoice::choose(LightingKind settingsKind, bool atmosphere, float frameExposure,
                                      float skyExposure)
{
    LightingChoice choice;
    choice.atmosphere = atmosphere;
    if (atmosphere) {
        choice.kind = settingsKind;
        choice.exposure = frameExposure > 0.0f ? frameExposure : (skyExposure > 0.0f ? skyExposure : 1.0f);
    } else {
        choice.kind = settingsKind != LightingKind::atmosphere ? settingsKind : LightingKind::studio;
        choice.exposure = 1.0f;
    }
    return choice;
}

std::vector<uint32_t> nearestLights(const std::vector<PointLight>& lights, const std::array<double, 3>& camera,
                                    size_t count)
{
    std::vector<double> distance(lights.size());
    for (size_t i = 0; i < lights.size(); ++i) {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double d = lights[i].position[k] - camera[k];
            sum += d * d;
        }
        distance[i] = sum;
    }
    std::vector<uint32_t> order(lights.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return distance[a] < distance[b]; });
    if (order.size() > count)
        order.resize(count);
    return order;
}

void ModelLighting::takeModelView(const std::string& word)
{
    int32_t view = 0;
    viewMode = parseModelView(word, view) && view >= 0 && view <= 255 ? uint8_t(view) : 0;
}

void ModelLighting::takeExhausts(bool jets, float haze)
{
    floorE = jets;
    floorF = haze > 0.0f;
}

} // namespace qv
