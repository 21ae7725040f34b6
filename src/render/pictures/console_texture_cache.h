#pragma once
#include "render/capture/scene_capture.h"
#include "render/pictures/console_texels.h"
#include "render/pictures/replacement_source.h"

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace qv {

// The console's textures as GPU textures of the backend, kept from frame to frame: textures
// looked up by key (and replaced from the texture pack where it has a picture), textures
// known by their content, and film frames drawn as textures. Draw commands queue what is
// missing while the console draws; update makes it once a frame and lets old textures go.
template <typename GpuTex>
class ConsoleTextureCache {
public:
    using Stats = ConsoleTextureStats;
    // Makes a texture of width x height 0xAARRGGBB pixels; a null texture when refused.
    using MakeTexture = std::function<GpuTex(const uint32_t* pixels, int width, int height)>;
    // A film frame's pixels over the console's texels at a whole scale; false when none yet.
    using FilmTexels = std::function<bool(int pack, int frame, const TextureImage& console,
                                          std::vector<uint32_t>& pixels, int& scale)>;

    static constexpr uint64_t kMovieFramesKept = 30;
    static constexpr size_t kEntriesBeforeEviction = 1024;
    static constexpr uint64_t kFramesKept = 300;

    struct Entry {
        uint32_t width = 0, height = 0;
        uint32_t x = 0, y = 0;
        uint8_t texelsPerWord = 1;
        uint32_t scale = 1;
        bool packAsked = false;
        bool pending = false;
        bool movie = false;
        ReplacementKey key;
        uint64_t lastUsed = 0;
        GpuTex texture{};
    };

    struct PendingMovie {
        int pack = 0;
        int frame = 0;
        TextureImage texels;
    };

    // Installs `function` after the capture's own per-command function; a capture hooked
    // already keeps its chain.
    void hook(SceneCapture* newCapture, std::function<void(const Gpu&, const DrawCmd&)> function)
    {
        if (newCapture == capture)
            return;
        unhook();
        capture = newCapture;
        if (!capture)
            return;
        savedHook = capture->drawHookFn;
        capture->drawHookFn = [saved = savedHook, function = std::move(function)](const Gpu& gpu, const DrawCmd& cmd) {
            if (saved)
                saved(gpu, cmd);
            function(gpu, cmd);
        };
    }

    void unhook()
    {
        if (capture)
            capture->drawHookFn = savedHook;
        capture = nullptr;
        savedHook = nullptr;
    }

    // At a new console frame: the draw ids noted while it was drawn become the ones
    // lookups read, and the current map starts empty.
    void swapDrawIds()
    {
        std::swap(drawIds[0], drawIds[1]);
        drawIds[0].clear();
    }

    void update(ReplacementSource& source, uint64_t frame, const MakeTexture& make, const FilmTexels& film)
    {
        for (auto& [key, texels] : pendingByKey) {
            Entry entry;
            entry.packAsked = source.wantsPack();
            bool hasTexture = false;
            const PackTexture how = source.createPackTexture(
                key, texels,
                [&](const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t scale) {
                    GpuTex texture = make(pixels, int(width), int(height));
                    if (!texture)
                        return bool(entry.texture);
                    entry.texture = std::move(texture);
                    entry.scale = scale;
                    return true;
                },
                hasTexture);
            entry.pending = how == PackTexture::StillDecoding;
            copyPlace(entry, texels);
            entry.key = key;
            entry.lastUsed = frame;
            if (entry.texture) {
                byKey[key] = std::move(entry);
                ++made;
            }
        }
        pendingByKey.clear();
        for (auto& [contentKey, texels] : pendingByContent) {
            GpuTex texture = make(texels.pixels.data(), int(texels.width), int(texels.height));
            if (!texture)
                continue;
            Entry entry;
            copyPlace(entry, texels);
            entry.texture = std::move(texture);
            entry.lastUsed = frame;
            byContent[contentKey] = std::move(entry);
            ++made;
        }
        pendingByContent.clear();
        for (auto& [movieKey, asked] : pendingMovies) {
            Entry entry;
            copyPlace(entry, asked.texels);
            std::vector<uint32_t> pixels;
            int scale = 1;
            if (film && film(asked.pack, asked.frame, asked.texels, pixels, scale) && scale >= 1) {
                entry.texture = make(pixels.data(), scale * int(asked.texels.width), scale * int(asked.texels.height));
                entry.scale = uint32_t(scale);
            }
            if (!entry.texture) {
                entry.texture = make(asked.texels.pixels.data(), int(asked.texels.width), int(asked.texels.height));
                entry.scale = 1;
                entry.pending = true;
            }
            if (!entry.texture)
                continue;
            entry.movie = true;
            entry.lastUsed = frame;
            byContent[movieKey] = std::move(entry);
            ++made;
        }
        pendingMovies.clear();
        std::erase_if(byContent, [frame](const auto& item) {
            return item.second.movie && item.second.lastUsed + kMovieFramesKept < frame;
        });
        evictOld(byKey, frame);
        evictOld(byContent, frame);
    }

    // Lets every texture go and forgets every lookup and everything queued.
    void empty()
    {
        byKey.clear();
        byContent.clear();
        drawIds[0].clear();
        drawIds[1].clear();
        pendingByKey.clear();
        pendingByContent.clear();
        pendingMovies.clear();
    }

    Stats stats() const
    {
        Stats s;
        s.entries = byKey.size();
        for (const auto& [key, entry] : byKey) {
            s.scaled += entry.scale > 1 ? 1 : 0;
            s.pending += entry.pending ? 1 : 0;
            s.largestScale = std::max(s.largestScale, entry.scale);
        }
        return s;
    }

    std::map<ReplacementKey, Entry> byKey;
    std::unordered_map<uint64_t, Entry> byContent;
    // Draw id to content key: [0] filled while the console draws, [1] read by lookups.
    std::unordered_map<uint32_t, uint64_t> drawIds[2];
    std::map<ReplacementKey, TextureImage> pendingByKey;
    std::unordered_map<uint64_t, TextureImage> pendingByContent;
    std::unordered_map<uint64_t, PendingMovie> pendingMovies;
    SceneCapture* capture = nullptr;
    std::function<void(const Gpu&, const DrawCmd&)> savedHook;
    // Windows decoded, textures made, paletted draws whose palette no upload of the frame
    // wrote (drawn from whatever video memory held there), those of them the pack holds a
    // replacement for, and windows widened for filtering.
    uint64_t asked = 0, made = 0, unownedPaletteDraws = 0, unownedPalettePackDraws = 0, widened = 0;

private:
    static void copyPlace(Entry& entry, const TextureImage& texels)
    {
        entry.width = texels.width;
        entry.height = texels.height;
        entry.x = texels.x;
        entry.y = texels.y;
        entry.texelsPerWord = texels.texelsPerWord;
    }

    template <typename Map>
    static void evictOld(Map& map, uint64_t frame)
    {
        if (map.size() <= kEntriesBeforeEviction)
            return;
        std::erase_if(map, [frame](const auto& item) { return item.second.lastUsed + kFramesKept < frame; });
    }
};

} // namespace qv
