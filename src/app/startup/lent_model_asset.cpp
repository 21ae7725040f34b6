#include "app/startup/lent_model_asset.h"

#include "model/model_asset.h"

#include <algorithm>

namespace qv {

LentModelAsset::LentModelAsset(std::shared_ptr<const ModelAsset> asset) : held(std::move(asset))
{
    const ModelAsset& model = *held;
    for (size_t g = 0; g < model.groups.size(); ++g) {
        const ModelAsset::Group& group = model.groups[g];
        ModelPrimitiveView& primitive = primitives.emplace_back();
        primitive.firstIndex = group.firstIndex;
        primitive.indexCount = group.indexCount;
        primitive.material = group.material;
        primitive.level = group.level;
        primitive.winding = group.mirrored;
        // A group's morph targets are its one piece's: pieces that share a group share no targets.
        if (group.alonePiece >= 0 && size_t(group.alonePiece) < model.pieces.size())
            primitive.morphTargets = uint32_t(std::max(model.pieces[size_t(group.alonePiece)].targetCount, 0));
        std::array<float, 6> box{};
        bool any = false;
        for (const ModelAsset::Piece& piece : model.pieces) {
            if (piece.group != int32_t(g))
                continue;
            for (int i = 0; i < 3; ++i) {
                box[size_t(i)] = any ? std::min(box[size_t(i)], piece.boxMin[i]) : piece.boxMin[i];
                box[size_t(i) + 3] = any ? std::max(box[size_t(i) + 3], piece.boxMax[i]) : piece.boxMax[i];
            }
            if (primitive.node < 0)
                primitive.node = piece.node;
            any = true;
        }
        primitive.box = box;
    }
    for (const ModelAsset::MaterialInfo& info : model.materials) {
        ModelMaterialView& material = materials.emplace_back();
        const gltf::Material& source = info.material;
        std::copy(std::begin(source.baseColorFactor), std::end(source.baseColorFactor), material.factors.begin());
        material.masked = source.alphaMode == gltf::AlphaMode::Mask;
        material.doubleSided = source.doubleSided;
        material.consoleLook = info.console;
        material.lamp = info.lamps; // the build keeps the mark only on a glowing material
    }
    assetView.serial = model.serial;
    assetView.name = model.name;
    assetView.vertices = {reinterpret_cast<const uint8_t*>(model.vertices.data()),
                          model.vertices.size() * sizeof(ModelAsset::Vertex)};
    assetView.indices = model.indices;
    assetView.streamRows = model.morphDeltas;
    assetView.primitives = primitives;
    assetView.materials = materials;
    assetView.emitterRows = model.emitters;
    assetView.levels = model.levelCount;
    assetView.nodes = uint32_t(model.nodes.size());
}

} // namespace qv
