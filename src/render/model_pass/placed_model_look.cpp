#include "render/model_pass/placed_model_look.h"

#include <algorithm>

namespace qv {

namespace {

// The block's rows (four floats each): mdLook, mdParams and the first of mdConsole.
constexpr size_t kLodRow = 7, kLookRow = 12, kParamsRow = 13, kConsoleRow = 20;
constexpr size_t kDecal0Row = 9, kDecal1Row = 10, kDecalFactorRow = 11;

const ModelMaterialView* paintSheetMaterial(const ModelAssetView& asset)
{
    const int32_t m = asset.paintSheetMaterial;
    return m >= 0 && size_t(m) < asset.materials.size() ? &asset.materials[size_t(m)] : nullptr;
}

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

DecalSource decalSource(const ModelAssetView& asset, const PlacedModelView& placed, size_t sheets, size_t pictures)
{
    const ModelMaterialView* sheet = paintSheetMaterial(asset);
    if (!sheet && (asset.liveries.empty() || placed.livery < 0))
        return {};
    if (placed.livery >= 0 && size_t(placed.livery) < std::min(asset.liveries.size(), sheets))
        return {DecalSource::Kind::livery, size_t(placed.livery)};
    if (sheet && sheet->picture >= 0 && size_t(sheet->picture) < pictures)
        return {DecalSource::Kind::picture, size_t(sheet->picture)};
    return {};
}

void writeDecal(const ModelAssetView& asset, DecalSource source, std::span<const uint32_t> widths,
                std::span<const uint32_t> heights, ModelDrawBlock& block)
{
    if (source.kind == DecalSource::Kind::none)
        return;
    const ModelMaterialView* sheet = paintSheetMaterial(asset);
    static const ModelMaterialView identity;
    const ModelMaterialView& m = sheet ? *sheet : identity;
    std::copy_n(m.mapping.begin(), 3, &block[kDecal0Row * 4]);
    std::copy_n(m.mapping.begin() + 3, 3, &block[kDecal1Row * 4]);
    block[kDecal1Row * 4 + 3] = sheet ? float(1 + sheet->sampler + (sheet->nearest ? 16 : 0)) : 1.0f;
    std::array<uint32_t, 2> size{};
    if (source.kind == DecalSource::Kind::livery) {
        const ModelLiveryView& livery = asset.liveries[source.index];
        size = livery.pictureSize[0] != 0 && livery.pictureSize[1] != 0 ? livery.pictureSize : livery.statedSize;
    } else if (source.index < widths.size() && source.index < heights.size()) {
        size = {widths[source.index], heights[source.index]};
    }
    block[kDecal0Row * 4 + 3] = float(size[0]);
    block[kLookRow * 4 + 2] = float(size[1]);
    std::copy(m.factors.begin(), m.factors.end(), &block[kDecalFactorRow * 4]);
}

} // namespace qv
