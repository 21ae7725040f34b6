#pragma once
// The per-command function the Direct3D backends hook on the scene capture through the
// console texture cache: for each textured draw it finds the texture the draw samples,
// stamps a cached one as used and queues what is missing for the cache's next update:
// film frames drawn as textures, textures looked up by key (replaced from the texture pack)
// and texture windows known by their content.
#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "render/pictures/console_texture_cache.h"
#include "render/pictures/vram_texels.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qv {

class MoviePacks;
class SpriteShapes;
class TitleModule;
struct MovieDecode;
struct RendererOptions;

// What the function reads besides the cache: the palette staging of the scene resolve, the
// texture pack, the movie packs, the options, and the title with the sprite shapes it
// counts among its sun's draws; each may be empty.
struct FrameTextureInputs {
    // The palette the draw's texels are read through where the title staged it elsewhere,
    // with its hash; none when it cannot say.
    std::function<std::optional<std::vector<uint16_t>>(const Gpu&, const DrawCmd&, uint64_t& hash)> stagedPalette;
    ReplacementSource* source = nullptr;
    MoviePacks* movies = nullptr;
    const RendererOptions* options = nullptr;
    TitleModule* title = nullptr;
    SpriteShapes* sprites = nullptr;
};

// A draw of a film frame: the pack and frame it stands for, its key in the cache and the
// film box's texels to make it from.
struct FilmDraw {
    int pack = -1;
    uint32_t frame = 0;
    uint64_t key = 0;
    const MovieDecode* decode = nullptr;
};

// The draw's palette (16 or 256 colours) and its key: the staged palette where the scene
// resolve knows one, else the colours at the draw's palette position.
struct DrawPalette {
    std::vector<uint16_t> colours;
    uint64_t key = 0;
};

namespace frame_textures {

// The film frame the draw samples as a texture, when it reads a whole 15-bit picture-decoder
// upload a movie pack holds; asks the decoder for it. Counts uploads no pack holds.
std::optional<FilmDraw> filmOfDraw(const SceneCapture& capture, const DrawCmd& cmd, const FrameTextureInputs& in);
// The sun's sprites are analysed when the sun or the sky is drawn modern and the title
// counts the draw among the sun's.
void noteSprite(const Gpu& gpu, const DrawCmd& cmd, const FrameTextureInputs& in, const DrawPalette& palette);
// Whether a made film texture that was drawn from the console's texels can now be made.
bool filmReady(const FrameTextureInputs& in, const FilmDraw& film);
TextureImage filmTexels(const Gpu& gpu, const MovieDecode& decode);
DrawPalette drawPalette(const Gpu& gpu, const DrawCmd& cmd, const FrameTextureInputs& in);
// Textures of a whole upload looked up by key: 15-bit textures drawn from an upload.
bool keyedLookup(const DrawCmd& cmd);
ReplacementKey keyOf(const SceneCapture& capture, const DrawCmd& cmd, uint64_t paletteKey);
// The upload the draw samples, at the place that holds its first texel.
TextureImage uploadTexels(const Gpu& gpu, const SceneCapture& capture, const DrawCmd& cmd, const DrawPalette& palette);
// Texels of the draw's texture page, inclusive.
struct TexelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
// The draw's texel rectangle, widened by a texel each side for blended filtering where the
// draw allows it; `widened` tells whether it grew.
TexelRect windowRect(const DrawCmd& cmd, const RendererOptions* options, bool& widened);
bool packWanted(const FrameTextureInputs& in);
// Whether a pack entry made while its picture decoded is still waiting for it.
bool stillDecoding(const FrameTextureInputs& in, const ReplacementKey& key);

} // namespace frame_textures

struct FrameTextures {
    template <typename GpuTex>
    static void noteDraw(ConsoleTextureCache<GpuTex>& cache, const Gpu& gpu, const DrawCmd& cmd,
                         const FrameTextureInputs& in, uint64_t frame)
    {
        using namespace frame_textures;
        if (!cache.capture || cmd.depth == 0)
            return;
        const SceneCapture& capture = *cache.capture;
        const DrawPalette palette = drawPalette(gpu, cmd, in);
        noteSprite(gpu, cmd, in, palette);
        if (const std::optional<FilmDraw> film = filmOfDraw(capture, cmd, in)) {
            cache.drawIds[0][cmd.sequence] = film->key;
            if (auto known = cache.byContent.find(film->key); known != cache.byContent.end()) {
                known->second.lastUsed = frame;
                if (!known->second.pending || !filmReady(in, *film))
                    return;
            }
            if (cache.pendingMovies.count(film->key) != 0)
                return;
            cache.pendingMovies[film->key] = {film->pack, int(film->frame), filmTexels(gpu, *film->decode)};
            ++cache.asked;
            return;
        }
        const bool keyed = keyedLookup(cmd);
        if (!palette.colours.empty() && cmd.paletteUpload == 0) {
            ++cache.unownedPaletteDraws;
            if (packWanted(in)) {
                const ReplacementKey key = keyOf(capture, cmd, palette.key);
                const ReplacementStore* store = in.source->openedStore();
                if (store && store->contains(key.key, key.palette, key.depth))
                    ++cache.unownedPalettePackDraws;
            }
        }
        if (keyed) {
            const ReplacementKey key = keyOf(capture, cmd, palette.key);
            if (in.source && in.source->textureExport.wants(key)) {
                in.source->textureExport.captured[key] = uploadTexels(gpu, capture, cmd, palette);
                ++cache.asked;
            }
            if (auto known = cache.byKey.find(key); known != cache.byKey.end()) {
                known->second.lastUsed = frame;
                if (known->second.packAsked == packWanted(in) && (!known->second.pending || stillDecoding(in, key)))
                    return;
            }
            if (cache.pendingByKey.count(key) != 0)
                return;
            cache.pendingByKey[key] = uploadTexels(gpu, capture, cmd, palette);
            ++cache.asked;
            return;
        }
        bool widened = false;
        const TexelRect rect = windowRect(cmd, in.options, widened);
        if (widened)
            ++cache.widened;
        noteWindow(cache, gpu, cmd, palette, rect, frame);
    }

    // The texels of a rectangle of the draw's texture page, known by their content: a known
    // texture is stamped as used, an unknown one queued once.
    template <typename GpuTex>
    static void noteWindow(ConsoleTextureCache<GpuTex>& cache, const Gpu& gpu, const DrawCmd& cmd,
                           const DrawPalette& palette, const frame_textures::TexelRect& rect, uint64_t frame)
    {
        TextureImage texels = decodeDrawWindow(gpu.vram, cmd,
                                               palette.colours.empty() ? nullptr : palette.colours.data(), rect.left,
                                               rect.top, rect.right, rect.bottom);
        cache.drawIds[0][cmd.sequence] = texels.contentKey;
        if (auto known = cache.byContent.find(texels.contentKey); known != cache.byContent.end()) {
            known->second.lastUsed = frame;
            return;
        }
        if (cache.pendingByContent.count(texels.contentKey) != 0)
            return;
        const uint64_t contentKey = texels.contentKey;
        cache.pendingByContent[contentKey] = std::move(texels);
        ++cache.asked;
    }
};

} // namespace qv
