#include "render/pictures/replacement_source.h"

#include "base/format_text.h"
#include "core/title_module.h"
#include "world/render_settings/renderer_options.h"

#include <filesystem>

namespace qv {

namespace {

// Why a pack picture cannot stand for a console texture, or empty when it can.
std::string sizeRefusal(const ReplacementImage& image, const TextureImage& console, uint32_t largestSide)
{
    const uint32_t scale = image.width / console.width;
    if (scale == 0 || image.width % console.width != 0 || image.height != scale * console.height)
        return "not a whole multiple of it";
    if (scale > ReplacementSource::kLargestPackScale)
        return strprintf("%ux it, past the %ux a pack's image may be", scale, ReplacementSource::kLargestPackScale);
    if (largestSide != 0 && (image.width > largestSide || image.height > largestSide))
        return strprintf("past the backend's largest texture side, %u", largestSide);
    return {};
}

} // namespace

bool ReplacementSource::wantsPack() const
{
    return options && options->modernTextures && titleTextures;
}

ReplacementStore* ReplacementSource::openedStore()
{
    if (!asked) {
        asked = true;
        const std::string folder = titleModule ? titleModule->texturePackFolder() : std::string();
        std::error_code code;
        std::string error;
        if (folder.empty())
            reason = "the title names no texture pack";
        else if (!std::filesystem::exists(folder, code))
            reason = folder + " is not there";
        else if (!openReplacementPack(store, folder, false, &error))
            reason = folder + ": " + error;
    }
    return store.path.empty() ? nullptr : &store;
}

void ReplacementSource::noteRefused(const ReplacementKey& key, const ReplacementImage& image,
                                    const TextureImage& console, const std::string& why)
{
    if (!reason.empty())
        return;
    reason = strprintf("an image of %ux%u for a texture of %ux%u (tex %016llx) refused: ", image.width, image.height,
                       console.width, console.height, (unsigned long long)key.key) +
             why;
}

PackTexture ReplacementSource::createPackTexture(const ReplacementKey& key, const TextureImage& console,
                                                 const MakeTexture& createReplacementTexture, bool& made)
{
    ReplacementStore::Fetch fetch = ReplacementStore::Fetch::None;
    const ReplacementImage* image = nullptr;
    ReplacementStore* pack = nullptr;
    if (wantsPack() && console.width > 0 && console.height > 0) {
        pack = openedStore();
        if (pack)
            fetch = pack->textureAsync(key.key, key.palette, key.depth, &image);
    }
    if (image) {
        const std::string why = sizeRefusal(*image, console, largestSide);
        bool fromPack = false;
        if (!why.empty()) {
            ++refused;
            noteRefused(key, *image, console, why);
        } else {
            const uint32_t scale = image->width / console.width;
            std::vector<uint32_t> pixels(size_t(image->width) * image->height);
            for (uint32_t r = 0; r < image->height; ++r) {
                for (uint32_t c = 0; c < image->width; ++c) {
                    const size_t at = size_t(r) * image->width + c;
                    const uint32_t consolePixel = console.pixels[size_t(r / scale) * console.width + c / scale];
                    pixels[at] = (consolePixel & 0xFF000000u) | (image->pixels[at] & 0x00FFFFFFu);
                }
            }
            fromPack = createReplacementTexture(pixels.data(), image->width, image->height, scale);
            if (fromPack) {
                ++taken;
            } else {
                ++deviceRefused;
                noteRefused(key, *image, console, "the device would not make it");
            }
        }
        pack->dropImage(key);
        if (fromPack) {
            made = true;
            return PackTexture::FromPack;
        }
    }
    made = createReplacementTexture(console.pixels.data(), console.width, console.height, 1);
    return fetch == ReplacementStore::Fetch::Decoding ? PackTexture::StillDecoding : PackTexture::FromConsole;
}

std::string ReplacementSource::status(const ConsoleTextureStats& cache) const
{
    if (!options || !options->modernTextures) {
        std::string line = "  texture pack: modern.textures is console - the title's own texels";
        if (options && !options->texturesWordKnown)
            line += " (the setting was not a value this build knows)";
        return line + "\n";
    }
    if (!titleTextures)
        return "  texture pack: modern.textures asks for it, but this backend draws no texture pack "
               "(SceneResolve::Caps::titleTextures) - the title's own texels\n";
    if (store.path.empty())
        return "  texture pack: " + (asked ? reason : std::string("not asked for yet")) + " - the title's own texels\n";
    const size_t running = store.decodesRunning();
    std::error_code code;
    const bool archive = !store.pack.isFolder() && std::filesystem::is_regular_file(store.path, code);
    std::string text = strprintf(
        "  texture pack: %s (%s), %zu textures; this run %llu taken from it, %llu refused, %llu the device would not "
        "make, %llu image%s that would not load; cached now %zu of %zu named at up to %ux, %zu at the title's texels "
        "while %zu decode%s%s\n",
        store.path.c_str(), archive ? "archive" : "folder", store.textures.size(), (unsigned long long)taken,
        (unsigned long long)refused, (unsigned long long)deviceRefused, (unsigned long long)store.imagesFailed,
        store.imagesFailed == 1 ? "" : "s", cache.scaled, cache.entries, cache.largestScale, cache.pending, running,
        reason.empty() ? "" : "; ", reason.c_str());
    if (!store.lastLoadError.empty())
        text += "    the last that would not load: " + store.lastLoadError + "\n";
    return text;
}

} // namespace qv
