#pragma once

// A package material as the model passes bind it in full: its factors and extensions, its
// sixteen slots' image uses with their coordinate sets, maps and addressing, and the console's
// picture and its upscaled twin that may stand in for its base colour.

#include "model/model_asset.h"
#include "render/model_pass/model_material.h"

namespace qv {

ModelMaterialPart lentMaterialPart(const ModelAsset::MaterialInfo& info);

} // namespace qv
