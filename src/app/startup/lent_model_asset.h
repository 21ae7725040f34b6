#pragma once

// A model package's drawable model as the model passes read it: its packed vertices and
// indices, one primitive a draw group (with the box of the group's pieces), one material a
// material with its base colour, and its levels and nodes. Holds the asset while lent.

#include "render/model_pass/model_frame_views.h"

#include <memory>
#include <vector>

namespace qv {

struct ModelAsset;

class LentModelAsset {
public:
    explicit LentModelAsset(std::shared_ptr<const ModelAsset> asset);
    LentModelAsset(const LentModelAsset&) = delete;
    LentModelAsset& operator=(const LentModelAsset&) = delete;

    const ModelAssetView& view() const { return assetView; }
    const ModelAsset* asset() const { return held.get(); }

private:
    std::shared_ptr<const ModelAsset> held;
    std::vector<ModelPrimitiveView> primitives;
    std::vector<ModelMaterialView> materials;
    ModelAssetView assetView;
};

} // namespace qv
