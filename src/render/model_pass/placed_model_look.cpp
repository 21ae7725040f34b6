#include "render/model_pass/placed_model_look.h"

#include <algorithm>

namespace qv {

namespace {

// The block's rows (four floats each): mdLook, mdParams and the first of mdConsole.
constexpr size_t kLodRow = 7, kLookRow = 12, kParamsRow = 13, kConsoleRow = 20;

} // namespace

void writePlacedLook(const PlacedModelView& placed, const ModelPrimitiveView& primitive, ModelDrawBlock& block)
{
    if (primitive.vertexColours)
        block[kLookRow * 4] = placed.colourScale;
    const std::vector<std::array<float, 4>>& tints = placed.materialTints;
    if (placed.asset && primitive.material >= 0 && size_t(primitive.material) < tints.size() &&
        tints.size() == placed.asset->materials.size())
        std::copy_n(tints[size_t(primitive.material)].begin(), 4, &block[kParamsRow * 4]);
}

void writeFadeClass(const PlacedModelView& placed, int32_t fadeClass, ModelDrawBlock& block)
{
    block[kLodRow * 4] = placed.fade;
    block[kLodRow * 4 + 1] = float(fadeClass > 0 ? fadeClass : 0);
}

void writeConsoleLook(const ModelMaterialView* material, const PlacedModelView& placed, bool withheld,
                      ModelDrawBlock& block)
{
    const uint8_t look = material ? material->consoleLook : 0;
    // The lit look needs the console's light; the baked one mixes the vertex colours alone.
    const bool on = look != 0 && !withheld && (placed.console || (look == 2 && placed.consoleLook != 0));
    block[kLookRow * 4 + 3] = on ? float(look) : 0.0f;
    if (!on || !placed.console)
        return;
    const ModelConsoleLight& light = *placed.console;
    float* rows = &block[kConsoleRow * 4];
    for (size_t r = 0; r < 3; ++r) {
        std::copy(light.lightRows[r].begin(), light.lightRows[r].end(), rows + r * 4);
        rows[r * 4 + 3] = light.back[r];
        std::copy(light.colourRows[r].begin(), light.colourRows[r].end(), rows + (3 + r) * 4);
        rows[(3 + r) * 4 + 3] = r == 0 ? light.exponent : 0.0f;
    }
    if (light.hasFlat)
        std::copy(light.flat.begin(), light.flat.end(), rows + 6 * 4);
}

} // namespace qv
