#pragma once

#include <cstdint>

namespace qv {

// One corner of a draw command: its position after the drawing offset, its colour and
// its texture coordinate.
struct DrawVertex {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint16_t u = 0;
    uint16_t v = 0;
};

// One draw command of the GPU as the renderers, the texture cache and the traces see
// it: what was drawn, with which texture and palette, under which drawing state.
struct DrawCmd {
    enum Kind : uint8_t { triangle, quad, line, rectangle, fill, vramWrite };

    // The inclusive texel range the command samples; wraps (when given) is set for a
    // sprite whose range passes texel 255.
    void texelBounds(int& uMin, int& vMin, int& uMax, int& vMax, bool* wraps = nullptr) const;
    // A sprite cut to its drawing area (an axis it is flipped in stays whole); false when
    // the cut leaves nothing or changes nothing.
    bool clipSprite(DrawCmd& out) const;

    uint8_t kind = triangle;
    // 0 opaque; 1 B/2 + F/2, 2 B + F, 3 B - F, 4 B + F/4.
    uint8_t blend = 0;
    // 0 untextured; 1 4-bit palette, 2 8-bit palette, 3 15-bit direct.
    uint8_t depth = 0;
    uint8_t shaded = 0;
    uint8_t raw = 0;
    uint8_t dither = 0;
    uint8_t flipX = 0;
    uint8_t flipY = 0;
    uint8_t vertexCount = 3;
    DrawVertex vertices[4];
    uint16_t pageX = 0;
    uint16_t pageY = 0;
    uint16_t clutX = 0;
    uint16_t clutY = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t sequence = 0;
    uint32_t packetRecord = 0;
    int16_t areaX1 = 0;
    int16_t areaY1 = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    int16_t areaX2 = 0;
    int16_t areaY2 = 0;
    uint32_t textureWindow = 0;
    uint8_t maskSet = 0;
    uint8_t maskCheck = 0;
    // Video-memory writes: the entry's index in the frame's write list.
    uint32_t writeIndex = 0;
    // What the scene capture learns about the texture and palette sampled.
    uint32_t textureUpload = 0;
    uint32_t paletteUpload = 0;
    uint8_t textureSource = 0;
    uint8_t paletteInsideUpload = 0;
    uint8_t paletteCopyMask = 0;
    uint16_t paletteSourceX = 0;
    uint16_t paletteSourceY = 0;
    uint64_t paletteHash = 0;
    uint64_t movieFrame = 0;
    // RAM address of the packet's first word; 0 for words written through the port.
    uint32_t sourceAddress = 0;
};

} // namespace qv
