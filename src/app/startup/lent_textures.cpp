#include "app/startup/lent_textures.h"

#include "model/model_asset.h"
#include "render/model_pass/model_frame_views.h"
#include "render/pictures/asset_textures.h"

#include <cstring>

namespace qv {

namespace {

// The glTF image as a picture file: its decoded texels when the reader kept them, else its
// PNG bytes, decoded as it is made.
ImageFile imageFileOf(const gltf::Image& image)
{
    ImageFile file;
    file.name = image.name;
    file.uri = image.uri;
    file.mimeType = image.mimeType;
    file.width = uint32_t(std::max(image.width, 0));
    file.height = uint32_t(std::max(image.height, 0));
    if (!image.pixels.empty() && image.pixels.size() == size_t(file.width) * file.height) {
        file.pixels.resize(image.pixels.size() * 4);
        std::memcpy(file.pixels.data(), image.pixels.data(), file.pixels.size());
    }
    file.bytes = image.bytes;
    return file;
}

} // namespace

std::shared_ptr<const LentTextures> prepareModelTextures(const ModelAsset& model, const std::string& cacheFolder,
                                                         ZipReaderCache* archives)
{
    // The asset's pictures, the uses its materials make of them and its livery sheets go
    // through the one pass that makes a package's block textures.
    PackageTextures package;
    package.asset = std::make_shared<AssetTextures>();
    AssetTextures& asset = *package.asset;
    for (const gltf::Image& image : model.gltf.images)
        asset.images.push_back(imageFileOf(image));
    for (const ModelAsset::ImageUse& use : model.imageUses) {
        TextureReference& reference = asset.references.emplace_back();
        // A use of no picture names none inside the list, and the pass leaves it empty.
        reference.image = use.image >= 0 ? uint32_t(use.image) : uint32_t(asset.images.size());
        reference.colour = use.colour;
        reference.normalMap = use.asNormal;
        reference.otherUse = use.asOther;
        reference.nearest = use.nearest;
        reference.normalPair = use.pairedNormal;
    }
    for (const ModelAsset::LiverySheet& sheet : model.liverySheets) {
        LiveryPicture& picture = asset.liveries.emplace_back();
        picture.livery = sheet.livery;
        picture.path = sheet.path;
        picture.image.name = sheet.livery;
        picture.image.uri = sheet.path;
        picture.image.width = sheet.width;
        picture.image.height = sheet.height;
        picture.image.bytes = sheet.bytes;
    }
    prepareBlockTextures(package, cacheFolder, archives);

    auto textures = std::make_shared<LentTextures>();
    textures->uses = std::move(asset.blockTextures);
    for (LiveryPicture& picture : asset.liveries) {
        const bool made = !picture.texture.mips.empty();
        textures->sheetPictures.push_back(made ? std::array<uint32_t, 2>{picture.texture.width, picture.texture.height}
                                               : std::array<uint32_t, 2>{0, 0});
        textures->sheets.push_back(made ? std::move(picture.texture) : BlockTexture{});
    }
    textures->notes = std::move(package.notes);
    return textures;
}

ModelTextureImage textureViewOf(const BlockTexture& texture)
{
    ModelTextureImage view;
    view.kind = uint8_t(texture.format);
    view.srgb = texture.srgb;
    view.width = texture.width;
    view.height = texture.height;
    for (const std::vector<uint8_t>& level : texture.mips)
        view.levels.emplace_back(level);
    return view;
}

std::shared_ptr<const LentTextures> LentTextureStore::of(const ModelAsset& model)
{
    const std::lock_guard<std::mutex> held(lock);
    std::erase_if(made, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<const LentTextures>& kept = made[model.serial];
    std::shared_ptr<const LentTextures> textures = kept.lock();
    if (!textures) {
        textures = prepareModelTextures(model, folder, &archives);
        kept = textures;
    }
    return textures;
}

std::vector<std::string> LentTextureStore::notesOf(const ModelAsset& model)
{
    const std::lock_guard<std::mutex> held(lock);
    const auto found = made.find(model.serial);
    const std::shared_ptr<const LentTextures> textures = found != made.end() ? found->second.lock() : nullptr;
    return textures ? textures->notes : std::vector<std::string>{};
}

} // namespace qv
