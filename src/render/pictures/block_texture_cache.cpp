#include "render/pictures/block_texture_cache.h"

#include "render/pictures/block_encoder.h"
#include "render/pictures/maps_archive.h"
#include "render/pictures/mip_halving.h"
#include "render/pictures/texture_cache_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

constexpr uint64_t kFileBytesMark = 0x5bd1e9955bd1e995ULL;
constexpr uint64_t kNormalMark = 0x9e3779b97f4a7c15ULL;

uint64_t mixWord(uint64_t h, uint64_t word)
{
    h ^= word;
    h *= 0xff51afd7ed558ccdULL;
    return h ^ (h >> 32);
}

bool hasPixels(const ImageFile& image)
{
    return image.pixels.size() >= size_t(image.width) * image.height * 4;
}

uint64_t hashContent(const ImageFile& image, uint64_t h)
{
    if (!image.bytes.empty())
        return hashBytes64(image.bytes.data(), image.bytes.size(), h ^ kFileBytesMark);
    return hashBytes64(image.pixels.data(), size_t(image.width) * image.height * 4, h);
}

bool normalTakesPart(TextureKind kind, const ImageFile* normal)
{
    return kind == TextureKind::Data && normal && normal->width != 0 && normal->height != 0 &&
           (hasPixels(*normal) || !normal->bytes.empty());
}

BlockFormat formatOf(const ImageFile& image, TextureKind kind)
{
    if (kind == TextureKind::DataExact || kind == TextureKind::ColourExact || image.width % 4 != 0 ||
        image.height % 4 != 0)
        return BlockFormat::Rgba8;
    return kind == TextureKind::NormalMap ? BlockFormat::Bc5 : BlockFormat::Bc7;
}

MipFilter filterOf(TextureKind kind)
{
    switch (kind) {
    case TextureKind::Colour:
    case TextureKind::ColourExact: return MipFilter::Colour;
    case TextureKind::NormalMap: return MipFilter::Normal;
    case TextureKind::Data:
    case TextureKind::DataExact: break;
    }
    return MipFilter::Data;
}

std::string cacheFileName(uint64_t key)
{
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.bctex", static_cast<unsigned long long>(key));
    return name;
}

} // namespace

NormalPyramid normalLengthPyramid(const uint8_t* pixels, uint32_t width, uint32_t height)
{
    NormalPyramid pyramid;
    std::vector<float> vectors(size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        float v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = pixels[i * 4 + c] / 127.5f - 1.0f;
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int c = 0; c < 3; ++c)
            vectors[i * 3 + c] = length > 1e-6f ? v[c] / length : (c == 2 ? 1.0f : 0.0f);
    }
    uint32_t w = width, h = height;
    for (;;) {
        std::vector<float> lengths(size_t(w) * h);
        for (size_t i = 0; i < lengths.size(); ++i) {
            const float* v = vectors.data() + i * 3;
            lengths[i] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        }
        pyramid.lengths.push_back(std::move(lengths));
        pyramid.widths.push_back(w);
        pyramid.heights.push_back(h);
        if (w == 1 && h == 1)
            return pyramid;
        const uint32_t nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
        std::vector<float> next(size_t(nw) * nh * 3, 0.0f);
        for (uint32_t y = 0; y < nh; ++y)
            for (uint32_t x = 0; x < nw; ++x) {
                const uint32_t columns[2] = {std::min(2 * x, w - 1), std::min(2 * x + 1, w - 1)};
                const uint32_t rows[2] = {std::min(2 * y, h - 1), std::min(2 * y + 1, h - 1)};
                float* out = next.data() + (size_t(y) * nw + x) * 3;
                for (int i = 0; i < 4; ++i) {
                    const float* v = vectors.data() + (size_t(rows[i / 2]) * w + columns[i % 2]) * 3;
                    for (int c = 0; c < 3; ++c)
                        out[c] += v[c];
                }
                for (int c = 0; c < 3; ++c)
                    out[c] *= 0.25f;
            }
        vectors = std::move(next);
        w = nw;
        h = nh;
    }
}

void widenRoughness(std::vector<uint8_t>& level, uint32_t width, uint32_t height, const NormalPyramid& pyramid)
{
    if (pyramid.lengths.empty())
        return;
    const long last = long(pyramid.lengths.size()) - 1;
    const long chosen = std::lround(std::log2(double(pyramid.widths[0]) / double(width)));
    const size_t l = size_t(std::clamp(chosen, 0L, last));
    const uint32_t nw = pyramid.widths[l], nh = pyramid.heights[l];
    const std::vector<float>& lengths = pyramid.lengths[l];
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t ny = std::min(uint32_t((y + 0.5) / height * nh), nh - 1);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t nx = std::min(uint32_t((x + 0.5) / width * nw), nw - 1);
            const float length = std::clamp(lengths[size_t(ny) * nw + nx], 0.001f, 1.0f);
            if (length >= 0.9999f)
                continue;
            uint8_t& g = level[(size_t(y) * width + x) * 4 + 1];
            const float r = g / 255.0f;
            const float a = std::min(r * r * r * r + (1.0f - length) / length, 1.0f);
            g = uint8_t(std::clamp(std::lround(std::pow(a, 0.25f) * 255.0f), 0L, 255L));
        }
    }
}

uint64_t blockTextureKey(const ImageFile& image, BlockFormat format, TextureKind kind, const ImageFile* normal)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    h = mixWord(h, uint64_t(image.width) | uint64_t(image.height) << 32);
    h = mixWord(h, uint64_t(uint32_t(format) << 8 | uint32_t(kind)) | uint64_t(2) << 32);
    h = hashContent(image, h);
    if (normal) {
        h ^= kNormalMark;
        h = mixWord(h, uint64_t(normal->width) | uint64_t(normal->height) << 32);
        h = hashContent(*normal, h);
    }
    return h;
}

bool makeBlockTexture(const ImageFile& image, TextureKind kind, const std::string& folder, ZipReaderCache* archives,
                      BlockTexture& out, std::string* reason, const ImageFile* normal)
{
    if (image.width == 0 || image.height == 0 || (!hasPixels(image) && image.bytes.empty()))
        return false;
    const BlockFormat format = formatOf(image, kind);
    const ImageFile* pairedNormal = normalTakesPart(kind, normal) ? normal : nullptr;
    const std::string fileName = cacheFileName(blockTextureKey(image, format, kind, pairedNormal));
    const std::string path = folder + "/" + fileName;

    if (!folder.empty()) {
        BlockTexture cached;
        if ((archives && openMapsArchive(*archives, folder, fileName, cached)) || readTextureCacheFile(path, cached)) {
            if (cached.format == format && cached.width == image.width && cached.height == image.height) {
                out = std::move(cached);
                out.name = fileName;
                return true;
            }
        }
    }

    ImageFile scratch;
    const ImageFile* ready = decodedImage(image, scratch, reason);
    if (!ready)
        return false;
    ImageFile normalScratch;
    const ImageFile* readyNormal = pairedNormal ? decodedImage(*pairedNormal, normalScratch, reason) : nullptr;

    out.format = format;
    out.srgb = kind == TextureKind::Colour || kind == TextureKind::ColourExact;
    out.width = image.width;
    out.height = image.height;
    out.fromCache = false;
    out.mips.clear();
    out.name = folder.empty() ? std::string() : fileName;

    NormalPyramid pyramid;
    if (readyNormal)
        pyramid = normalLengthPyramid(readyNormal->pixels.data(), readyNormal->width, readyNormal->height);
    std::vector<uint8_t> level(ready->pixels.begin(), ready->pixels.begin() + size_t(image.width) * image.height * 4);
    uint32_t w = image.width, h = image.height;
    const MipFilter filter = filterOf(kind);
    for (;;) {
        std::vector<uint8_t> widened;
        if (readyNormal) {
            widened = level;
            widenRoughness(widened, w, h, pyramid);
        }
        const std::vector<uint8_t>& stored = readyNormal ? widened : level;
        if (format == BlockFormat::Rgba8)
            out.mips.push_back(stored);
        else
            out.mips.push_back(encodeImageBlocks(stored.data(), w, h, format == BlockFormat::Bc5, 0));
        if (w == 1 && h == 1)
            break;
        uint32_t nw = 0, nh = 0;
        level = halveMipLevel(level, w, h, filter, nw, nh);
        w = nw;
        h = nh;
    }

    if (!folder.empty() && (!pairedNormal || readyNormal) && !writeTextureCacheFile(path, out) && reason)
        *reason = "the texture cache could not be written in " + folder;
    return true;
}

} // namespace qv
