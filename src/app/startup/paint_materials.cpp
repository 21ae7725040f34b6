#include "app/startup/paint_materials.h"

#include "formats/png_reader.h"
#include "model/palette_recolour.h"
#include "render/pictures/block_texture_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace qv {

namespace {

int32_t islandWidth(const ModelAsset::ConsolePalette& b)
{
    return b.islandX0 < b.islandX1 ? b.islandX1 - b.islandX0 : 0;
}

int32_t islandHeight(const ModelAsset::ConsolePalette& b)
{
    return b.islandY0 < b.islandY1 ? b.islandY1 - b.islandY0 : 0;
}

// The alpha a CLUT word draws with: clear for the word 0, half for a semi-transparent one
// where the material blends, else whole.
uint8_t clearClass(uint16_t word, bool semi)
{
    return word == 0 ? 0 : semi && (word & 0x8000) ? 128 : 255;
}

bool differs(const ModelAsset::MaterialInfo& material, const SampledPalette& sampled)
{
    return material.palette.valid && sampled.read && !samePackagePalette(material, sampled);
}

uint16_t wordOf(const std::vector<uint16_t>& clut, uint8_t index)
{
    return index < clut.size() ? clut[index] : 0;
}

// The upscale's pixels through the asset's file reader, else from the file beside the model.
bool readUpscale(const ModelAsset& asset, int32_t use, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height,
                 std::string& error)
{
    const int32_t image = asset.imageUses[size_t(use)].image;
    if (image < 0 || size_t(image) >= asset.gltf.images.size() || asset.gltf.images[size_t(image)].uri.empty())
        return false;
    const std::string& uri = asset.gltf.images[size_t(image)].uri;
    if (asset.gltf.readFile) {
        std::vector<uint8_t> bytes;
        return asset.gltf.readFile(uri, bytes, &error) && readPng(bytes, uri, rgba, width, height, &error);
    }
    const std::string path = (std::filesystem::path(asset.name).parent_path() / uri).string();
    return readPngFile(path, rgba, width, height, &error);
}

} // namespace

std::vector<uint32_t> consoleTexelImage(const ModelAsset::ConsolePalette& binding, const SampledPalette& sampled)
{
    const int32_t w = islandWidth(binding), h = islandHeight(binding);
    const std::vector<uint8_t> bled = bleedIndices(sampled.indices, sampled.clut, w, h, binding.wrapU, binding.wrapV);
    std::vector<uint32_t> pixels(sampled.indices.size());
    for (size_t j = 0; j < pixels.size(); ++j) {
        const uint16_t colour = wordOf(sampled.clut, bled[j]);
        uint32_t pixel = 0;
        for (int channel = 0; channel < 3; ++channel) {
            const uint32_t c5 = colour >> (5 * channel) & 31;
            pixel |= (c5 << 3 | c5 >> 2) << (8 * channel);
        }
        pixels[j] = pixel | uint32_t(clearClass(wordOf(sampled.clut, sampled.indices[j]), binding.semi)) << 24;
    }
    return pixels;
}

bool paintMaterials(const ModelAsset& asset, const std::vector<SampledPalette>& palettes,
                    const std::string& cacheFolder, ZipReaderCache* archives, ModelPaint& paint)
{
    PaintContext context{asset, paint, cacheFolder, archives, ""};
    for (size_t m = 0; m < asset.materials.size() && m < palettes.size(); ++m) {
        const ModelAsset::MaterialInfo& material = asset.materials[m];
        const SampledPalette& sampled = palettes[m];
        if (!differs(material, sampled))
            continue;
        ++paint.materialsPainted;
        const ModelAsset::ConsolePalette& binding = material.palette;
        const int32_t t = material.slotImage[0], v = material.consoleImage;
        const int32_t w = islandWidth(binding), h = islandHeight(binding);
        std::vector<uint32_t> texels = consoleTexelImage(binding, sampled);
        bool same = sampled.indices == binding.indices;
        for (size_t k = 0; same && k < binding.words.size(); ++k)
            same = clearClass(binding.words[k], binding.semi) ==
                   clearClass(wordOf(sampled.clut, uint8_t(k)), binding.semi);
        if (t >= 0 && t != v) {
            bool recoloured = false;
            if (same && size_t(t) < asset.imageUses.size()) {
                std::vector<uint8_t> rgba;
                uint32_t width = 0, height = 0;
                std::string error;
                if (readUpscale(asset, t, rgba, width, height, error)) {
                    const std::vector<uint8_t> painted = recolourUpscale(rgba, int32_t(width), int32_t(height),
                                                                         binding.indices, w, h, binding.wrapU,
                                                                         binding.wrapV, binding.words, sampled.clut);
                    std::vector<uint32_t> pixels(size_t(width) * height);
                    std::memcpy(pixels.data(), painted.data(), pixels.size() * 4);
                    addPaintedMap(context, t, std::move(pixels), int32_t(width), int32_t(height));
                    const auto& uses = paint.imageUseIndices;
                    recoloured = std::find(uses.begin(), uses.end(), t) != uses.end();
                    paint.upscalesRecoloured += recoloured ? 1 : 0;
                } else if (context.firstError.empty()) {
                    context.firstError = error.empty() ? "its upscale has no file" : error;
                }
            }
            if (!recoloured) {
                addPaintedMap(context, t, std::vector<uint32_t>(texels), w, h);
                ++paint.drawnFromTexels;
            }
        }
        addPaintedMap(context, v >= 0 ? v : t, std::move(texels), w, h);
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  "%u materials painted: %u upscales recoloured, %u drawn from the console's texels (their indices or "
                  "their clear entries are not the package's)",
                  paint.materialsPainted, paint.upscalesRecoloured, paint.drawnFromTexels);
    paint.message = text;
    if (!context.firstError.empty())
        paint.message += "; " + context.firstError;
    return paint.materialsPainted == 0 || !paint.textures.empty();
}

bool paintFromTexels(const ModelAsset& asset, const std::vector<SampledPalette>& palettes, ModelPaint& paint)
{
    for (size_t m = 0; m < asset.materials.size() && m < palettes.size(); ++m) {
        const ModelAsset::MaterialInfo& material = asset.materials[m];
        if (!differs(material, palettes[m]))
            continue;
        ++paint.materialsPainted;
        ++paint.drawnFromTexels;
        const std::vector<uint32_t> texels = consoleTexelImage(material.palette, palettes[m]);
        ImageFile image;
        image.name = "painted";
        image.width = uint32_t(islandWidth(material.palette));
        image.height = uint32_t(islandHeight(material.palette));
        image.pixels.resize(texels.size() * 4);
        std::memcpy(image.pixels.data(), texels.data(), image.pixels.size());
        BlockTexture texture;
        if (image.width == 0 || image.height == 0 ||
            !makeBlockTexture(image, TextureKind::ColourExact, "", nullptr, texture, nullptr, nullptr))
            continue;
        for (int32_t use : {material.slotImage[0], material.consoleImage}) {
            const auto& uses = paint.imageUseIndices;
            if (use < 0 || size_t(use) >= asset.imageUses.size() ||
                std::find(uses.begin(), uses.end(), use) != uses.end())
                continue;
            paint.imageUseIndices.push_back(use);
            paint.textures.push_back(texture);
        }
    }
    char text[160];
    std::snprintf(text, sizeof text, "%u materials painted in the console's texels while the paint is made",
                  paint.materialsPainted);
    paint.message = text;
    return paint.materialsPainted == 0 || !paint.textures.empty();
}

} // namespace qv
