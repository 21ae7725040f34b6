#include "render/model_pass/model_pass_lighting.h"

#include <algorithm>
#include <numeric>

namespace qv {

const ModelStudio& ModelLighting::studio() const
{
    return frameStudio.boxes.empty() ? defaultStudio() : frameStudio;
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

} // namespace qv
