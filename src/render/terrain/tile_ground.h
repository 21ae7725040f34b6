#pragma once
// The tile set: the modern ground made from the title's own ground tiles, with one texture
// atlas holding every distinct texture region the tile kinds use, decoded to colour beside a
// mask plane and a palette-entry plane so that the renderers can follow the console's
// palette changes.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct TerrainQuad;

// One build's settings.
struct TileBuildParams {
    uint32_t chunk = 0;  // cells along a drawing chunk's side; 0 or 1 make chunks of one cell
    int32_t ring = 0;    // cells built past the map on every side; below 1 none
    uint32_t gutter = 0; // texels kept round every region in the atlas
    uint32_t atlas = 0;  // the atlas width in texels
    bool weld = false;   // weld the border points and split the T-junctions
    bool pack = false;   // read the tile pack after the build
    uint32_t side = 0;   // the largest texture side the tile pack may make (0: no limit)
};

// One texture region; its first eight bytes are its identity.
struct TileRegion {
    uint8_t page = 0;
    uint8_t pageY = 0;
    uint16_t palette = 0;
    uint8_t uMin = 0, vMin = 0, uMax = 0, vMax = 0;
    uint32_t atlasX = 0; // where texel (uMin, vMin) lies in the atlas
    uint32_t atlasY = 0;

    static TileRegion fromQuad(const TerrainQuad& quad);
    uint64_t key() const;
    // The region's seven numbers as the tile pack names it: "page pageY palette uMin vMin
    // uMax vMax".
    std::string packKey() const;
    uint32_t width() const { return uint32_t(uMax) - uMin + 1; }
    uint32_t height() const { return uint32_t(vMax) - vMin + 1; }
};

// What reading the tile pack did, for the renderer's reports.
struct TilePackRecord {
    bool asked = false;
    bool found = false; // pack.texture opened as a pack
    std::string path;
    std::string notes; // joined by "; "
    uint32_t regionCount = 0;
    uint32_t used = 0;
    uint32_t missing = 0;
    uint32_t refused = 0;
    uint32_t repeated = 0; // drawn at a smaller multiple than the pack's
    double seconds = 0;

    // Adds a note while the notes are under 600 characters.
    void note(const std::string& text);
};

struct TileGround {
    uint32_t atlasWidth = 0; // at the title's own texels
    uint32_t atlasHeight = 0;
    uint32_t gutter = 0;
    std::vector<uint8_t> maskTexels;      // 0xFF semi-transparent word, 0x80 the word 0, else 0
    std::vector<TileRegion> regions;      // in the order first met
    std::vector<uint16_t> paletteEntries; // palette row x 16 + texel index, 0xFFFF none
    std::vector<uint16_t> paletteWords;   // the folder's
    bool paletteVram = false;
    uint32_t paletteVramX = 0;
    uint32_t paletteVramY = 0;
    uint32_t colourScale = 1; // colour texels a side per atlas texel
    uint32_t colourWidth = 0;
    uint32_t colourHeight = 0;
    std::vector<uint32_t> colourTexels; // RGBA8, red in the low byte
    uint32_t transparentTexels = 0;     // region texels whose colour word is 0
    std::string error;
    TilePackRecord pack;

    // Spreads opaque colours into the transparent texels of every region's rectangle.
    void bleedRegions();
};

// Spreads the colours of the opaque texels of a rectangle (RGBA8 words, `stride` apart a row)
// into its transparent ones, nearest first, their alpha kept 0.
void bleedIntoTransparent(uint32_t* texels, uint32_t stride, uint32_t width, uint32_t height);

} // namespace qv
