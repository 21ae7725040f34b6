#include "model/model_lighting.h"

#include "core/title_module.h"
#include "model/placed_model.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr uint8_t opNcs = 30;
constexpr uint8_t opNct = 32;
constexpr float fixedOne = 1.0f / 4096.0f;

} // namespace

void LightingEnvironment::add(const std::string& lightName, float azimuth, float elevation, float width, float height,
                              float intensity, bool castsShadow)
{
    StudioLight light;
    light.name = lightName;
    light.azimuth = azimuth;
    light.elevation = elevation;
    light.width = width;
    light.height = height;
    light.intensity = intensity;
    light.castsShadow = castsShadow ? 1 : 0;
    lights.push_back(light);
}

LightingEnvironment defaultEnvironment()
{
    LightingEnvironment studio;
    studio.name = "neutral";
    const float horizon[3] = {0.3f, 0.3f, 0.31f};
    const float zenith[3] = {0.45f, 0.46f, 0.47f};
    const float floor[3] = {0.35f, 0.35f, 0.36f};
    std::copy_n(horizon, 3, studio.horizonColour);
    std::copy_n(zenith, 3, studio.zenithColour);
    std::copy_n(floor, 3, studio.floorAlbedo);
    studio.floorRoughness = 0.35f;
    studio.switches[0] = studio.switches[1] = 1;
    studio.add("key", 40, 50, 30, 20, 17, true);
    studio.add("fill", -70, 25, 40, 30, 1.2f, false);
    studio.add("rim", 175, 18, 90, 6, 5, false);
    studio.add("ceiling", 0, 85, 60, 60, 1.5f, false);
    return studio;
}

void PlacedModel::takeConsoleLight(uint32_t transform, const std::vector<RecordedLight>& setups,
                                   const ModelRegistry::Axes& axes, TitleModule* title)
{
    ConsoleLightBlock& light = consoleLight;
    light = ConsoleLightBlock();
    light.valid = 1;
    const LightingBlock* reference = nullptr;
    for (const RecordedLight& recorded : setups) {
        if (recorded.transform != transform || !recorded.setup.set)
            continue;
        const LightingBlock& setup = recorded.setup;
        uint8_t differs = 0;
        if (!reference)
            reference = &setup;
        else if (setup.uses != 0)
            differs = compareLightSetups(setup, *reference);
        light.opCount += int32_t(setup.uses);
        light.otherLightCount += int32_t(setup.differing) + (differs ? 1 : 0);
        light.differences |= uint8_t(differs | setup.differences);
    }
    if (!reference) {
        std::fill_n(light.backColour, 3, 1.0f);
        return;
    }
    // Row k: the world direction of the title object's axis k.
    float axesInWorld[9];
    for (int k = 0; k < 3; ++k) {
        const int glTFAxis = std::clamp(axes.axis[k], 0, 2);
        for (int j = 0; j < 3; ++j)
            axesInWorld[k * 3 + j] = axes.sign[k] * rotation[glTFAxis * 3 + j];
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += float(reference->light[i * 3 + k]) * axesInWorld[k * 3 + j];
            light.lightMatrix[i * 3 + j] = sum * fixedOne;
        }
    const uint8_t op = reference->command[0];
    float unused[2] = {};
    const bool fixedScale = op == opNcs || op == opNct;
    const bool listed = !fixedScale && title && title->primitiveColourOp(op, unused[0], unused[1]);
    for (int i = 0; i < 3; ++i) {
        const float scale = fixedScale ? 2.0f : listed ? 1.0f : float(reference->material[i]) / 128.0f;
        for (int j = 0; j < 3; ++j)
            light.colourMatrix[i * 3 + j] = float(reference->lightColour[i * 3 + j]) * scale * fixedOne;
        light.backColour[i] = float(reference->back[i]) * scale * fixedOne;
    }
    light.op = op;
    light.modulation = float(1u << std::min<unsigned>(reference->command[1], 7));
    light.valid = 1;
}

std::string lightingNames(uint8_t mask)
{
    static const char* const names[4] = {"light matrix", "colour matrix", "back colour", "vertex colour of one light"};
    std::string out;
    for (int bit = 0; bit < 4; ++bit) {
        if (!(mask >> bit & 1))
            continue;
        if (!out.empty())
            out += ", ";
        out += names[bit];
    }
    return out;
}

} // namespace qv
