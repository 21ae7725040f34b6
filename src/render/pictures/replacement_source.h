#pragma once
#include "render/pictures/console_texels.h"
#include "render/pictures/replacement_store.h"
#include "render/pictures/texture_export.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

struct RendererOptions;
class TitleModule;

// How a console texture's texture was made.
enum class PackTexture { FromConsole, StillDecoding, FromPack };

// A backend's link to the title's texture pack: opened the first time a texture asks,
// with the counts of what was taken from it and refused, and the report's paragraph.
struct ReplacementSource {
    // Makes the entry's texture from width x height pixels at the given scale; true when the
    // entry has a texture afterwards.
    using MakeTexture = std::function<bool(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t scale)>;

    static constexpr uint32_t kLargestPackScale = 16;

    const RendererOptions* options = nullptr;
    TitleModule* titleModule = nullptr;
    bool titleTextures = false;
    uint32_t largestSide = 0;
    ReplacementStore store;
    bool asked = false;
    std::string reason;
    uint64_t taken = 0;
    uint64_t refused = 0;
    uint64_t deviceRefused = 0;
    TextureExport textureExport;

    // The options ask for the pack and this backend draws packs.
    bool wantsPack() const;
    // The title's store, opened on the first call; null when there is none.
    ReplacementStore* openedStore();
    void noteRefused(const ReplacementKey& key, const ReplacementImage& image, const TextureImage& console,
                     const std::string& why);
    // Makes the texture of a console texture from the pack's picture when one fits, else from
    // the console's texels.
    PackTexture createPackTexture(const ReplacementKey& key, const TextureImage& console,
                                  const MakeTexture& createReplacementTexture, bool& made);
    std::string status(const ConsoleTextureStats& cache) const;
};

} // namespace qv
