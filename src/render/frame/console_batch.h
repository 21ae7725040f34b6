#pragma once

// The modern frame's vertex and batch records: a frame is one list of vertices and one of
// batches, each batch a run of vertices drawn with one texture, blend and pass set.

#include <cstdint>
#include <vector>

namespace qv {

struct BackendTexture;

// x and y are console pixels for a flat vertex (h = 0) and camera-space x and y for a 3D
// one, which the batch shader projects as h * (x, y) / z + (cx, cy).
struct ConsoleVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float cx = 0.0f;
    float cy = 0.0f;
    float h = 0.0f;
    float sz = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t colour = 0; // red in the low byte, then green, blue and alpha
};

// The batch kinds, as the reports name them: "prim", "image", "fill", the ground, a marker
// and an extra marker.
enum class BatchKind : uint8_t { draw, upload, fill, ground, marker, extraMarker };

// Where a sprite's texels lie in video memory and how they sit against its screen position.
struct PictureSource {
    uint8_t known = 0;
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0; // exclusive
    int32_t y1 = 0;
    int32_t dx = 0; // texel minus screen position
    int32_t dy = 0;
    uint8_t mustFind = 0; // the batch is not drawn unless a picture holds the source
};

// A glow or lens sprite a batch draws in place of its texels.
struct SpriteSourceRecord {
    float x = 0.0f;
    float y = 0.0f;
    float size = 0.0f;
    uint8_t angleMode = 0;
};

struct SharedEdge {
    uint8_t present = 0;
    int16_t line = 0;
    int16_t moveU = 0;
    int16_t moveV = 0;
};

struct ConsoleBatch {
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t sequence = 0;
    uint8_t drawKind = 0; // the command's kind: tri, quad, line, rect, fill, image
    BatchKind batchKind = BatchKind::draw;
    const BackendTexture* texture = nullptr;
    // The key of the upload its texels come from, as texture dumps and packs name the
    // texture and the title's anchor rules name it by tex= (0 for none).
    uint64_t texelsKey = 0;
    uint64_t paletteUpload = 0;
    uint8_t byIdentity = 0;
    int32_t textureOrigin[2] = {};
    int32_t pageOrigin[2] = {};
    uint32_t window[4] = {};        // mask x, mask y, offset x, offset y, in texels
    SharedEdge sharedEdges[4] = {}; // left, right, top, bottom
    const BackendTexture* nextTexture = nullptr;
    uint8_t pageCross = 0;
    uint32_t picture = 0;
    uint8_t blend = 0;
    uint8_t raw = 0;
    uint8_t maskSet = 0;
    uint8_t maskCheck = 0;
    uint8_t is3D = 0;
    uint8_t flat = 0;
    uint8_t noFog = 0;
    uint8_t fitFlag = 0;
    uint8_t dither = 0;
    uint8_t clearDepthBefore = 0;
    uint8_t uploadFlag = 0;
    uint16_t uploadWords[2] = {};
    PictureSource feedbackSource;
    uint8_t insetMatched = 0;
    int32_t insetRect[4] = {};
    const SpriteSourceRecord* spriteSource = nullptr;
    uint64_t textureHandle = 0;
    uint8_t sunBatch = 0;
    float sun[12] = {};
    float skyCode = 0.0f;
    uint32_t starIndex = 0;
    uint8_t uniformColour = 0;
    float glow[3] = {};
    uint64_t secondHandle = 0;
    float pictureScale[2] = {1.0f, 1.0f};
    uint16_t extraIndex = 0;
    uint8_t extraIsKind10 = 0;
    uint8_t fromExtra = 0; // made from one of the frame's extras, not from a draw
    int32_t clip[4] = {};  // x0, y0, x1, y1 (exclusive)
    std::vector<uint16_t> pixels;
    uint16_t pixelRect[4] = {};
};

} // namespace qv
