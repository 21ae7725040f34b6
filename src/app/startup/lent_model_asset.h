#pragma once

// A model package's drawable model as the model passes read it: its packed vertices and
// indices, one primitive a draw group (with the box of the group's pieces), one material a
// material with its base colour and its picture and in full with its sixteen slots, one
// texture an image use and one livery a livery sheet, prepared, its decal material as the
// paint sheet, and its levels and nodes. Holds the asset and its textures while lent.

#include "app/startup/lent_textures.h"
#include "render/model_pass/model_frame_views.h"

#include <memory>
#include <vector>

namespace qv {

struct ModelAsset;

class LentModelAsset {
public:
    // Without textures given, the model's own are prepared for it.
    explicit LentModelAsset(std::shared_ptr<const ModelAsset> asset,
                            std::shared_ptr<const LentTextures> pictures = nullptr);
    LentModelAsset(const LentModelAsset&) = delete;
    LentModelAsset& operator=(const LentModelAsset&) = delete;

    const ModelAssetView& view() const { return assetView; }
    const ModelAsset* asset() const { return held.get(); }

private:
    std::shared_ptr<const ModelAsset> held;
    std::vector<ModelPrimitiveView> primitives;
    std::vector<ModelMaterialView> materials;
    std::vector<ModelMaterialPart> parts;
    std::shared_ptr<const LentTextures> prepared;
    std::vector<ModelTextureRefView> textures;
    std::vector<ModelLiveryView> liveries;
    ModelAssetView assetView;
};

} // namespace qv
