#include "app/startup/lent_textures.h"

#include "app/startup/livery_maps.h"
#include "model/model_asset.h"
#include "render/model_pass/model_frame_views.h"
#include "render/pictures/block_texture_cache.h"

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

std::shared_ptr<const LentTextures> prepareLentTextures(const ModelAsset& model, const std::string& cacheFolder)
{
    auto textures = std::make_shared<LentTextures>();
    const std::vector<gltf::Image>& images = model.gltf.images;
    textures->uses.resize(model.imageUses.size());
    for (size_t u = 0; u < model.imageUses.size(); ++u) {
        const ModelAsset::ImageUse& use = model.imageUses[u];
        if (use.image < 0 || size_t(use.image) >= images.size())
            continue;
        // A roughness map is made with the normal map it pairs with, so that far surfaces
        // do not sparkle.
        const ModelAsset::ImageUse* paired = use.pairedNormal >= 0 && size_t(use.pairedNormal) < model.imageUses.size()
                                                 ? &model.imageUses[size_t(use.pairedNormal)]
                                                 : nullptr;
        ImageFile normal;
        if (paired && paired->image >= 0 && size_t(paired->image) < images.size())
            normal = imageFileOf(images[size_t(paired->image)]);
        // A picture that cannot be made stays empty: the copies report it and draw without.
        if (!makeBlockTexture(imageFileOf(images[size_t(use.image)]), imageUseKind(use), cacheFolder, textures->uses[u],
                              nullptr, paired ? &normal : nullptr))
            textures->uses[u] = BlockTexture{};
    }
    textures->sheets.resize(model.liverySheets.size());
    textures->sheetPictures.resize(model.liverySheets.size());
    for (size_t s = 0; s < model.liverySheets.size(); ++s) {
        const ModelAsset::LiverySheet& sheet = model.liverySheets[s];
        ImageFile file;
        file.name = sheet.livery;
        file.uri = sheet.path;
        file.width = sheet.width;
        file.height = sheet.height;
        file.bytes = sheet.bytes;
        if (makeBlockTexture(file, TextureKind::Colour, cacheFolder, textures->sheets[s], nullptr, nullptr))
            textures->sheetPictures[s] = {textures->sheets[s].width, textures->sheets[s].height};
        else
            textures->sheets[s] = BlockTexture{};
    }
    return textures;
}

ModelTextureView textureViewOf(const BlockTexture& texture)
{
    ModelTextureView view;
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
        textures = prepareLentTextures(model, folder);
        kept = textures;
    }
    return textures;
}

} // namespace qv
