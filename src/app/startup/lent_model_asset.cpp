#include "app/startup/lent_model_asset.h"

#include "app/startup/lent_material_part.h"
#include "model/model_asset.h"

#include <algorithm>

namespace qv {

namespace {

// The name the copies know a picture by: its uri, else its name.
std::string imageLabel(const ModelAsset& model, int32_t image)
{
    if (image < 0 || size_t(image) >= model.gltf.images.size())
        return {};
    const gltf::Image& file = model.gltf.images[size_t(image)];
    return file.uri.empty() ? file.name : file.uri;
}

} // namespace

LentModelAsset::LentModelAsset(std::shared_ptr<const ModelAsset> asset, std::shared_ptr<const LentTextures> pictures)
    : held(std::move(asset)), prepared(std::move(pictures))
{
    const ModelAsset& model = *held;
    if (!prepared)
        prepared = prepareModelTextures(model, "", nullptr);
    for (size_t g = 0; g < model.groups.size(); ++g) {
        const ModelAsset::Group& group = model.groups[g];
        ModelPrimitiveView& primitive = primitives.emplace_back();
        primitive.firstIndex = group.firstIndex;
        primitive.indexCount = group.indexCount;
        primitive.material = group.material;
        primitive.level = group.level;
        primitive.winding = group.mirrored;
        primitive.vertexColours = group.hasColours;
        // The decal layer reads the second coordinate set.
        primitive.paintSheet = group.hasUV1 && (model.decalMaterial >= 0 || model.decalFromSheets);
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
        material.glass = info.blended;
        // The base colour's picture: its image use, with its map, addressing (3 x wrap S +
        // wrap T) and nearest reading.
        material.picture = info.slotImage[0];
        const gltf::TextureRef& base = source.baseColorTexture;
        material.mapping = {base.transform[0][0], base.transform[0][1], base.transform[0][2],
                            base.transform[1][0], base.transform[1][1], base.transform[1][2]};
        material.sampler = info.slotSampler[0];
        material.nearest = info.slotNearest[0];
        material.alternatePicture = info.consoleImage;
        parts.push_back(lentMaterialPart(info));
    }
    for (size_t u = 0; u < model.imageUses.size(); ++u) {
        ModelTextureRefView& texture = textures.emplace_back();
        texture.image = imageLabel(model, model.imageUses[u].image);
        if (u < prepared->uses.size())
            texture.prepared = textureViewOf(prepared->uses[u]);
    }
    for (size_t s = 0; s < model.liverySheets.size(); ++s) {
        const ModelAsset::LiverySheet& sheet = model.liverySheets[s];
        ModelLiveryView& livery = liveries.emplace_back();
        livery.name = sheet.livery;
        livery.image = sheet.path;
        livery.statedSize = {sheet.width, sheet.height};
        if (s < prepared->sheets.size()) {
            livery.sheet = textureViewOf(prepared->sheets[s]);
            livery.pictureSize = prepared->sheetPictures[s];
        }
    }
    assetView.serial = model.serial;
    assetView.name = model.name;
    assetView.vertices = {reinterpret_cast<const uint8_t*>(model.vertices.data()),
                          model.vertices.size() * sizeof(ModelAsset::Vertex)};
    assetView.indices = model.indices;
    assetView.streamRows = model.morphDeltas;
    assetView.primitives = primitives;
    assetView.materials = materials;
    assetView.materialParts = parts;
    assetView.paintSheetMaterial = model.decalMaterial;
    assetView.textures = textures;
    assetView.liveries = liveries;
    assetView.emitterRows = model.emitters;
    assetView.levels = model.levelCount;
    assetView.nodes = uint32_t(model.nodes.size());
}

} // namespace qv
