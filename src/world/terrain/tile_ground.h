#pragma once
// The tile set: the modern ground made from the title's own ground tiles, with one texture
// atlas holding every distinct texture region the tile kinds use, decoded to colour beside a
// mask plane and a palette-entry plane so that the renderers can follow the console's
// palette changes, and a mesh laid cell by cell over the map (and a ring past it), cut into
// square chunks of cells for drawing.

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

// A drawn vertex: its position relative to its chunk's origin, its atlas coordinates as
// fractions of the atlas and its RGBA8 colour.
struct TileVertex {
    float x = 0;
    float height = 0;
    float z = 0;
    float u = 0;
    float v = 0;
    uint32_t colour = 0;
};

// A square of cells drawn together. Its indices are relative to its first vertex.
struct TileChunk {
    int32_t firstColumn = 0; // relative to the map: the ring's are negative
    int32_t firstRow = 0;
    double originX = 0; // world units
    double originZ = 0;
    float extentX = 0;
    float extentZ = 0;
    float lowest = 0; // vertex heights
    float highest = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0;
};

struct TileGround {
    std::vector<TileVertex> vertices; // chunk after chunk
    std::vector<uint32_t> indices;    // three a triangle
    std::vector<TileChunk> chunks;    // by rows of chunks; chunks without triangles are absent
    uint32_t chunkCells = 1;
    uint32_t chunksAcross = 0;
    uint32_t chunksDown = 0;
    int32_t firstColumn = 0; // the built area, the ring included
    int32_t firstRow = 0;
    uint32_t columns = 0;
    uint32_t rows = 0;
    float cellUnits = 0;
    float units = 0;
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
    TilePackRecord pack;
    uint32_t cells = 0;             // built cells that hold a kind
    uint32_t quads = 0;             // kind quads laid
    uint32_t triangles = 0;         // in the finished mesh
    uint32_t degenerate = 0;        // triangles dropped as degenerate
    uint32_t transparentTexels = 0; // region texels whose colour word is 0
    uint32_t weldPlaces = 0;
    uint32_t weldedPoints = 0;
    uint32_t junctionsSplit = 0; // points the T-junction split inserted
    uint32_t stepsLeft = 0;      // what the clean-up left, counted whether it ran or not
    uint32_t junctionsLeft = 0;
    uint32_t alignedFaces = 0; // quads corrected by align.txt
    uint32_t alignCuts = 0;    // corners their cuts made
    uint32_t alignRounded = 0; // corrected quads with a cut that had no whole point near enough
    double buildSeconds = 0;
    std::string error;
    bool built = false; // a finished build

    // Spreads opaque colours into the transparent texels of every region's rectangle.
    void bleedRegions();
};

// Spreads the colours of the opaque texels of a rectangle (RGBA8 words, `stride` apart a row)
// into its transparent ones, nearest first, their alpha kept 0.
void bleedIntoTransparent(uint32_t* texels, uint32_t stride, uint32_t width, uint32_t height);

} // namespace qv
