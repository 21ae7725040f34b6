#include "render/frame/frame_textures.h"

#include "base/fnv64.h"
#include "core/scene_parts.h"
#include "core/title_module.h"
#include "render/frame/sprite_shapes.h"
#include "render/movie/movie_packs.h"
#include "render/pictures/vram_texels.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>

namespace qv {

CaptureUpload::Origin texelPlacement(const SceneCapture& capture, const DrawCmd& cmd);

namespace frame_textures {

namespace {

constexpr uint8_t kDirectColour = 3;
constexpr uint8_t kFifteenBitDecode = 3;

int paletteColours(const DrawCmd& cmd)
{
    return cmd.depth == 1 ? 16 : cmd.depth == 2 ? 256 : 0;
}

} // namespace

std::optional<FilmDraw> filmOfDraw(const SceneCapture& capture, const DrawCmd& cmd, const FrameTextureInputs& in)
{
    if (cmd.movieFrame == 0 || cmd.depth != kDirectColour || !in.movies || !in.options || !in.options->modernMovies ||
        !in.movies->drawsMovies)
        return std::nullopt;
    const MovieDecode* decode = capture.findDecode(cmd.movieFrame);
    if (!decode || decode->depth != kFifteenBitDecode || !in.movies->refresh())
        return std::nullopt;
    FilmDraw film;
    if (!in.movies->frameFor(decode->id, decode->fingerprint, film.pack, film.frame)) {
        if (decode->id != in.movies->lastWindowInNoPack) {
            ++in.movies->windowInNoPack;
            in.movies->lastWindowInNoPack = decode->id;
        }
        return std::nullopt;
    }
    in.movies->decoder.want(film.pack, int(film.frame));
    in.movies->noteShown();
    film.key = fnv64Step(fnv64Step(fnv64Step(fnv64Start, uint64_t(film.pack)), film.frame),
                         uint64_t(decode->x) << 16 | decode->y);
    film.decode = decode;
    return film;
}

void noteSprite(const Gpu& gpu, const DrawCmd& cmd, const FrameTextureInputs& in, const DrawPalette& palette)
{
    if (!in.sprites || !in.title || !in.options)
        return;
    const RendererOptions& options = *in.options;
    if (options.sunMode != SunMode::modern && options.sunMode != SunMode::advanced &&
        options.skyMode != SkyMode::physical)
        return;
    const int part = in.title->partOfDraw(cmd);
    const ScenePart* row = part > 0 ? partRow(uint32_t(part)) : nullptr;
    if (row && row->group == PartGroup::sun)
        in.sprites->note(gpu.vram, cmd, palette.colours.empty() ? nullptr : palette.colours.data());
}

bool filmReady(const FrameTextureInputs& in, const FilmDraw& film)
{
    return in.movies && in.movies->decoder.picture(film.pack, int(film.frame)) != nullptr;
}

TextureImage filmTexels(const Gpu& gpu, const MovieDecode& decode)
{
    const uint32_t width = std::max<uint32_t>(decode.width, 1);
    const uint32_t height = std::max<uint32_t>(decode.height, 1);
    return decodeFrameTexture(gpu.vram, kDirectColour, decode.x, decode.x + width - 1, decode.y, decode.y + height - 1,
                              nullptr);
}

DrawPalette drawPalette(const Gpu& gpu, const DrawCmd& cmd, const FrameTextureInputs& in)
{
    DrawPalette palette;
    const int colours = paletteColours(cmd);
    if (colours == 0)
        return palette;
    if (in.stagedPalette) {
        uint64_t hash = 0;
        std::optional<std::vector<uint16_t>> staged = in.stagedPalette(gpu, cmd, hash);
        if (staged && staged->size() >= size_t(colours)) {
            palette.colours = std::move(*staged);
            palette.key = hash;
            return palette;
        }
    }
    palette.key = fnv64Start;
    for (int i = 0; i < colours; ++i) {
        const uint16_t colour = gpu.vram.at(uint32_t(cmd.clutX + i) & 1023, cmd.clutY & 511);
        palette.colours.push_back(colour);
        palette.key = fnv64Step(palette.key, colour);
    }
    return palette;
}

bool keyedLookup(const DrawCmd& cmd)
{
    return cmd.textureUpload != 0 && cmd.depth == kDirectColour;
}

ReplacementKey keyOf(const SceneCapture& capture, const DrawCmd& cmd, uint64_t paletteKey)
{
    ReplacementKey key;
    key.key = cmd.textureUpload < capture.uploads.size() ? capture.uploads[cmd.textureUpload].hash : 0;
    key.palette = paletteKey;
    key.depth = cmd.depth == 1 ? 4 : cmd.depth == 2 ? 8 : 15;
    return key;
}

TextureImage uploadTexels(const Gpu& gpu, const SceneCapture& capture, const DrawCmd& cmd, const DrawPalette& palette)
{
    const CaptureUpload::Origin origin = texelPlacement(capture, cmd);
    const CaptureUpload& upload = capture.uploads[cmd.textureUpload];
    const uint32_t width = std::max<uint32_t>(upload.width, 1);
    const uint32_t height = std::max<uint32_t>(upload.height, 1);
    return decodeFrameTexture(gpu.vram, cmd.depth, origin.x, origin.x + width - 1, origin.y, origin.y + height - 1,
                              palette.colours.empty() ? nullptr : palette.colours.data());
}

TexelRect windowRect(const DrawCmd& cmd, const RendererOptions* options, bool& widened)
{
    TexelRect r;
    cmd.texelBounds(r.left, r.top, r.right, r.bottom);
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    widened = false;
    const bool blends = options && (options->textureLinear || options->anisotropy > 1);
    if (blends && (cmd.kind == DrawCmd::triangle || cmd.kind == DrawCmd::quad) && (cmd.textureWindow & 0x3FF) == 0) {
        const TexelRect grown{std::max(r.left - 1, 0), std::max(r.top - 1, 0), std::min(r.right + 1, 255),
                              std::min(r.bottom + 1, 255)};
        widened = grown.left != r.left || grown.top != r.top || grown.right != r.right || grown.bottom != r.bottom;
        r = grown;
    }
    return r;
}

bool packWanted(const FrameTextureInputs& in)
{
    return in.source && in.source->wantsPack();
}

bool stillDecoding(const FrameTextureInputs& in, const ReplacementKey& key)
{
    ReplacementStore* store = in.source ? in.source->openedStore() : nullptr;
    const ReplacementImage* image = nullptr;
    return store && store->textureAsync(key.key, key.palette, key.depth, &image) == ReplacementStore::Fetch::Decoding;
}

} // namespace frame_textures

} // namespace qv
