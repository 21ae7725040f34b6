#include "app/startup/livery_maps.h"

#include "formats/png_header.h"
#include "render/model_pass/texture_not_ready.h"
#include "render/pictures/asset_textures.h"
#include "render/pictures/block_texture_cache.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace qv {

TextureKind imageUseKind(const ModelAsset::ImageUse& use)
{
    TextureReference reference;
    reference.colour = use.colour;
    reference.normalMap = use.asNormal;
    reference.otherUse = use.asOther;
    reference.nearest = use.nearest;
    return textureKindOf(reference);
}

namespace {

bool prepareMap(ImageFile image, const ModelAsset::ImageUse& use, const std::string& cacheFolder,
                ZipReaderCache* archives, ModelPaint& paint, int32_t index, std::string& reason)
{
    BlockTexture texture;
    if (!makeBlockTexture(image, imageUseKind(use), cacheFolder, archives, texture, &reason, nullptr))
        return false;
    paint.imageUseIndices.push_back(index);
    paint.textures.push_back(std::move(texture));
    return true;
}

// The map file of an image use, read from the package or, for a path given whole, from
// disk inside the package; false when there is none.
bool readMap(const AircraftDescription& package, const std::string& path, std::vector<uint8_t>& bytes,
             std::string& error)
{
    const PackageSource* source = package.source.get();
    if (source && source->isOpen() && source->holds(path))
        return source->readFile(path, bytes, &error);
    std::error_code ec;
    if (!source || !std::filesystem::is_regular_file(path, ec))
        return false;
    return source->readPackageFile(path, bytes, &error);
}

} // namespace

bool isOwnMapsLivery(const AircraftDescription::Livery& livery)
{
    return livery.isFolder && (livery.path == "." || livery.path == "./");
}

bool loadLiveryMaps(const ModelAsset& model, const AircraftDescription& package,
                    const AircraftDescription::Livery& livery, const std::string& cacheFolder, ZipReaderCache* archives,
                    ModelPaint& paint)
{
    const bool own = isOwnMapsLivery(livery);
    std::string firstError;
    const auto keep = [&](const std::string& sentence) {
        if (firstError.empty())
            firstError = sentence;
    };
    size_t made = 0;
    for (size_t u = 0; !own && u < model.imageUses.size(); ++u) {
        const ModelAsset::ImageUse& use = model.imageUses[u];
        if (use.image < 0 || size_t(use.image) >= model.gltf.images.size())
            continue;
        const std::string& uri = model.gltf.images[size_t(use.image)].uri;
        if (uri.empty())
            continue;
        const size_t slash = uri.find_last_of("/\\");
        const std::string path = livery.path + "/" + (slash == std::string::npos ? uri : uri.substr(slash + 1));
        std::vector<uint8_t> bytes;
        std::string error;
        if (!readMap(package, path, bytes, error)) {
            if (!error.empty())
                keep(error);
            continue;
        }
        ImageFile image;
        image.uri = path;
        if (!pngHeaderSize(bytes, image.width, image.height)) {
            keep(path + ": not a PNG");
            continue;
        }
        image.bytes = std::move(bytes);
        if (prepareMap(std::move(image), use, cacheFolder, archives, paint, int32_t(u), error))
            ++made;
        else
            keep(path + ": " + error);
    }
    for (const ModelAsset::MaterialInfo& material : model.materials)
        if (std::find(paint.imageUseIndices.begin(), paint.imageUseIndices.end(), material.slotImage[0]) !=
            paint.imageUseIndices.end())
            ++paint.materialsPainted;
    paint.message = "the livery " + livery.name +
                    (own ? std::string(": the package's own maps")
                         : ": " + std::to_string(made) + " maps from " + livery.path);
    if (!firstError.empty())
        paint.message += "; " + firstError;
    return firstError.empty();
}

void addPaintedMap(PaintContext& context, int32_t imageUse, std::vector<uint32_t>&& pixels, int32_t width,
                   int32_t height)
{
    const auto& indices = context.paint.imageUseIndices;
    if (imageUse < 0 || size_t(imageUse) >= context.model.imageUses.size() ||
        std::find(indices.begin(), indices.end(), imageUse) != indices.end())
        return;
    std::string reason;
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) {
        // A picture whose size does not match its pixels would be read past its end.
        if (context.firstError.empty())
            context.firstError = "a painted picture is not " + std::to_string(width) + " x " + std::to_string(height);
        return;
    }
    ImageFile image;
    image.name = "painted";
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.pixels.resize(pixels.size() * 4);
    std::memcpy(image.pixels.data(), pixels.data(), image.pixels.size());
    std::vector<uint32_t>().swap(pixels);
    if (!prepareMap(std::move(image), context.model.imageUses[size_t(imageUse)], context.cacheFolder, context.archives,
                    context.paint, imageUse, reason) &&
        context.firstError.empty())
        context.firstError = reason;
}

void reportTextureNotReady(TextureReport& report, const gltf::Image& image, const std::string& what)
{
    const std::string& name = image.uri.empty() ? image.name : image.uri;
    const std::string sentence = textureNotReadyNote(report.label, what, name);
    if (std::find(report.sentences.begin(), report.sentences.end(), sentence) == report.sentences.end())
        report.sentences.push_back(sentence);
}

} // namespace qv
