#include "world/terrain/tile_atlas.h"

#include "base/append_note.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/tile_ground.h"
#include "world/terrain/tile_rect_order.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace qv {

namespace {

constexpr uint16_t kNoEntry = 0xFFFF;

// Finds or adds each quad's region and the align rules that hold it.
void listRegions(const TerrainSet& set, TileGround& ground, std::vector<std::vector<QuadTexture>>& quads)
{
    std::unordered_map<uint64_t, uint32_t> numbers;
    quads.assign(set.kinds.size(), {});
    for (size_t k = 0; k < set.kinds.size(); ++k)
        for (const TerrainQuad& quad : set.kinds[k].quads) {
            const TileRegion region = TileRegion::fromQuad(quad);
            const auto [at, added] = numbers.try_emplace(region.key(), uint32_t(ground.regions.size()));
            if (added)
                ground.regions.push_back(region);
            QuadTexture texture;
            texture.region = at->second;
            for (const AlignRule& rule : set.align) {
                if (!rule.holds(region))
                    continue;
                const AlignRule*& slot = rule.alongV ? texture.alongV : texture.alongU;
                if (!slot)
                    slot = &rule;
            }
            quads[k].push_back(texture);
        }
}

// Shelves from the top left, the tallest regions first.
bool pack(const TileBuildParams& params, TileGround& ground)
{
    std::vector<TileRect> order;
    order.reserve(ground.regions.size());
    for (const TileRegion& region : ground.regions)
        order.push_back({region.uMin, region.vMin, region.uMax, region.vMax, uint32_t(order.size())});
    std::sort(order.begin(), order.end(), tileRectBefore);
    const uint64_t g = params.gutter;
    uint64_t x = 0, y = 0, shelf = 0;
    for (const TileRect& rect : order) {
        TileRegion& region = ground.regions[rect.index];
        const uint64_t w = region.width() + 2 * g;
        if (w > params.atlas) {
            ground.error = "a texture region is wider than the atlas";
            return false;
        }
        if (x + w > params.atlas) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        region.atlasX = uint32_t(x + g);
        region.atlasY = uint32_t(y + g);
        x += w;
        shelf = std::max(shelf, region.height() + 2 * g);
    }
    ground.atlasWidth = params.atlas;
    ground.atlasHeight = uint32_t((y + shelf + 3) / 4 * 4);
    return true;
}

void decodeRegion(const TerrainSet& set, TileGround& ground, const TileRegion& region)
{
    const int32_t page = set.pageIndex(region.page, region.pageY);
    const uint32_t row = set.paletteRowOf(region.palette);
    const int64_t g = ground.gutter, w = region.width(), h = region.height();
    for (int64_t dy = -g; dy < h + g; ++dy)
        for (int64_t dx = -g; dx < w + g; ++dx) {
            const int64_t sx = std::clamp<int64_t>(dx, 0, w - 1), sy = std::clamp<int64_t>(dy, 0, h - 1);
            uint16_t word = 0, entry = kNoEntry;
            if (page >= 0) {
                const size_t at = size_t(page) * 65536 + size_t((region.vMin + sy) % 256) * 256 +
                                  size_t((region.uMin + sx) % 256);
                // The texels are the title's 4-bit indexes: a larger byte keeps its low bits.
                const uint32_t t = at < set.page_texels.size() ? set.page_texels[at] & 15u : 0;
                const uint32_t e = row * 16 + t;
                if (e < ground.paletteWords.size()) {
                    entry = uint16_t(e);
                    word = ground.paletteWords[e];
                }
            }
            const size_t texel = size_t(region.atlasY + dy) * ground.atlasWidth + size_t(region.atlasX + dx);
            const uint32_t red = (word & 31u) << 3, green = ((word >> 5) & 31u) << 3, blue = ((word >> 10) & 31u) << 3;
            ground.colourTexels[texel] = red | green << 8 | blue << 16 | (word != 0 ? 0xFF000000u : 0u);
            ground.maskTexels[texel] = (word & 0x8000) ? 0xFF : word == 0 ? 0x80 : 0;
            ground.paletteEntries[texel] = entry;
            if (word == 0 && dx >= 0 && dx < w && dy >= 0 && dy < h)
                ++ground.transparentTexels;
        }
}

} // namespace

TileRegion TileRegion::fromQuad(const TerrainQuad& quad)
{
    TileRegion r;
    r.page = quad.page;
    r.pageY = quad.pageY;
    r.palette = quad.paletteRow;
    r.uMin = r.uMax = quad.uv[0];
    r.vMin = r.vMax = quad.uv[1];
    for (size_t i = 0; i < 4; ++i) {
        r.uMin = std::min(r.uMin, quad.uv[2 * i]), r.uMax = std::max(r.uMax, quad.uv[2 * i]);
        r.vMin = std::min(r.vMin, quad.uv[2 * i + 1]), r.vMax = std::max(r.vMax, quad.uv[2 * i + 1]);
    }
    return r;
}

uint64_t TileRegion::key() const
{
    uint64_t k = 0;
    std::memcpy(&k, this, sizeof k);
    return k;
}

std::string TileRegion::packKey() const
{
    return std::to_string(page) + " " + std::to_string(pageY) + " " + std::to_string(palette) + " " +
           std::to_string(uMin) + " " + std::to_string(vMin) + " " + std::to_string(uMax) + " " + std::to_string(vMax);
}

void TilePackRecord::note(const std::string& text)
{
    appendNote(notes, text);
}

void TileGround::bleedRegions()
{
    const uint32_t s = std::max(1u, colourScale);
    for (const TileRegion& r : regions) {
        const size_t x = size_t(r.atlasX - gutter) * s, y = size_t(r.atlasY - gutter) * s;
        bleedIntoTransparent(colourTexels.data() + y * colourWidth + x, colourWidth, (r.width() + 2 * gutter) * s,
                             (r.height() + 2 * gutter) * s);
    }
}

void bleedIntoTransparent(uint32_t* texels, uint32_t stride, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> marked(size_t(width) * height, 0);
    std::deque<size_t> queue;
    bool transparent = false;
    for (size_t i = 0; i < marked.size(); ++i) {
        if (texels[i / width * stride + i % width] < 0x1000000u) {
            transparent = true;
            continue;
        }
        marked[i] = 1;
        queue.push_back(i);
    }
    if (!transparent)
        return;
    while (!queue.empty()) {
        const size_t i = queue.front();
        queue.pop_front();
        const size_t x = i % width, y = i / width;
        const uint32_t rgb = texels[y * stride + x] & 0xFFFFFFu;
        const auto spread = [&](bool inside, size_t n) {
            if (!inside || marked[n])
                return;
            marked[n] = 1;
            texels[n / width * stride + n % width] = rgb;
            queue.push_back(n);
        };
        spread(x > 0, i - 1);
        spread(x + 1 < width, i + 1);
        spread(y > 0, i - width);
        spread(y + 1 < height, i + width);
    }
}

bool buildTileAtlas(const TerrainSet& set, const TileBuildParams& params, TileGround& ground,
                    std::vector<std::vector<QuadTexture>>& quads)
{
    ground.gutter = params.gutter;
    listRegions(set, ground, quads);
    if (!pack(params, ground))
        return false;
    ground.colourScale = 1;
    ground.colourWidth = ground.atlasWidth;
    ground.colourHeight = ground.atlasHeight;
    const size_t texels = size_t(ground.atlasWidth) * ground.atlasHeight;
    ground.colourTexels.assign(texels, 0);
    ground.maskTexels.assign(texels, 0);
    ground.paletteEntries.assign(texels, kNoEntry);
    ground.paletteWords = set.palettes;
    ground.paletteVram = set.palette_vram;
    ground.paletteVramX = set.palette_vram_x;
    ground.paletteVramY = set.palette_vram_y;
    for (const TileRegion& region : ground.regions)
        decodeRegion(set, ground, region);
    ground.bleedRegions();
    return true;
}

} // namespace qv
