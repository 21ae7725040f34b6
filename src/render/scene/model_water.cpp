#include "render/scene/model_water.h"

namespace qv {

bool meetsWater(const PlacedModelView& placed, std::span<const ModelMaterialPart> materials)
{
    if (!placed.asset)
        return false;
    const std::span<const ModelMaterialPart> parts = materials.empty() ? placed.asset->materialParts : materials;
    for (const ModelPrimitiveView& primitive : placed.asset->primitives)
        if (primitive.material >= 0 && size_t(primitive.material) < parts.size() &&
            parts[size_t(primitive.material)].facts.water)
            return true;
    return false;
}

ModelWaterBlock modelWater(const WaterSettings& settings, bool modelMeetsWater, double seconds,
                           const std::array<double, 3>& eye, double metresPerUnit)
{
    WaterFrameState frame;
    frame.time = seconds;
    frame.modelMeetsWater = modelMeetsWater;
    ModelWaterBlock block;
    // The waves run at the world's metres a unit: a world without them has no water for its
    // models.
    modelWaterConstants(frame, settings, {float(eye[0]), float(eye[1]), float(eye[2])}, float(metresPerUnit), block);
    return block;
}

} // namespace qv
