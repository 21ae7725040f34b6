#include "render/pictures/asset_textures.h"

#include "render/pictures/block_texture_cache.h"

#include <cstdio>

namespace qv {

namespace {

struct PassCounts {
    uint32_t byFormat[3] = {};
    uint32_t fromCache = 0;
    uint32_t made = 0;
    uint32_t widened = 0;
    double storedBytes = 0;
    double rgbaBytes = 0;

    void add(const BlockTexture& texture, const ImageFile& image)
    {
        ++byFormat[size_t(texture.format)];
        ++(texture.fromCache ? fromCache : made);
        for (const auto& level : texture.mips)
            storedBytes += double(level.size());
        rgbaBytes += double(image.width) * image.height * 4 * 4 / 3;
    }
};

void releaseImage(ImageFile& image)
{
    std::vector<uint8_t>().swap(image.pixels);
    std::vector<uint8_t>().swap(image.bytes);
}

} // namespace

TextureKind textureKindOf(const TextureReference& reference)
{
    if (reference.nearest)
        return reference.colour ? TextureKind::ColourExact : TextureKind::DataExact;
    if (reference.colour)
        return TextureKind::Colour;
    if (reference.normalMap)
        return reference.otherUse ? TextureKind::Data : TextureKind::NormalMap;
    return TextureKind::Data;
}

std::string makeAssetBlockTextures(AssetTextures& asset, const std::string& folder, ZipReaderCache* archives)
{
    const size_t imageCount = asset.images.size();
    const size_t referenceCount = asset.references.size();
    asset.blockTextures.assign(referenceCount, BlockTexture{});
    std::vector<bool> keep(imageCount, false);
    std::vector<uint32_t> uses(imageCount, 0);

    // The image of the reference's paired normal map, or none.
    const auto normalImageOf = [&](const TextureReference& reference) -> int64_t {
        if (reference.normalPair < 0 || size_t(reference.normalPair) >= referenceCount)
            return -1;
        const uint32_t image = asset.references[size_t(reference.normalPair)].image;
        return image < imageCount ? int64_t(image) : -1;
    };
    for (const TextureReference& reference : asset.references) {
        if (reference.image < imageCount)
            ++uses[reference.image];
        const int64_t normal = normalImageOf(reference);
        if (normal >= 0)
            ++uses[size_t(normal)];
    }
    const auto useUp = [&](size_t image) {
        if (uses[image] == 0)
            return;
        if (--uses[image] == 0 && !keep[image])
            releaseImage(asset.images[image]);
    };

    PassCounts counts;
    std::string reason;
    for (size_t i = 0; i < referenceCount; ++i) {
        const TextureReference& reference = asset.references[i];
        if (reference.image >= imageCount)
            continue;
        const int64_t normal = normalImageOf(reference);
        if (normal >= 0)
            ++counts.widened;
        ImageFile& image = asset.images[reference.image];
        const ImageFile* normalImage = normal >= 0 ? &asset.images[size_t(normal)] : nullptr;
        if (makeBlockTexture(image, textureKindOf(reference), folder, archives, asset.blockTextures[i], &reason,
                             normalImage))
            counts.add(asset.blockTextures[i], image);
        else
            keep[reference.image] = true;
        useUp(reference.image);
        if (normal >= 0)
            useUp(size_t(normal));
    }
    for (LiveryPicture& picture : asset.liveries) {
        if (!makeBlockTexture(picture.image, TextureKind::Colour, folder, archives, picture.texture, &reason, nullptr))
            continue;
        counts.add(picture.texture, picture.image);
        releaseImage(picture.image);
    }
    for (size_t i = 0; i < referenceCount; ++i) {
        const uint32_t image = asset.references[i].image;
        const BlockTexture& texture = asset.blockTextures[i];
        if (image < imageCount && (texture.width == 0 || texture.height == 0 || texture.mips.empty()))
            keep[image] = true;
    }
    for (size_t i = 0; i < imageCount; ++i)
        if (!keep[i])
            releaseImage(asset.images[i]);

    char line[256];
    std::snprintf(line, sizeof line,
                  "textures: %u BC7, %u BC5, %u RGBA8 with their mips, %.1f MB (%.1f MB as RGBA8); %u from the cache, "
                  "%u made; %u roughness maps widened by their normal maps' variance\n",
                  counts.byFormat[size_t(BlockFormat::Bc7)], counts.byFormat[size_t(BlockFormat::Bc5)],
                  counts.byFormat[size_t(BlockFormat::Rgba8)], counts.storedBytes / double(1 << 20),
                  counts.rgbaBytes / double(1 << 20), counts.fromCache, counts.made, counts.widened);
    std::string text = line;
    if (!reason.empty())
        text += "  " + reason + "\n";
    return text;
}

void prepareBlockTextures(PackageTextures& package, const std::string& folder, ZipReaderCache* archives)
{
    if (!package.asset)
        return;
    std::string text = makeAssetBlockTextures(*package.asset, folder, archives);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    package.notes.push_back(text);
}

} // namespace qv
