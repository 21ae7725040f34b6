#pragma once

#include <cstdint>

namespace qv {

class Gpu;
struct DrawCmd;

// What the GPU tells an attached scene capture while it works. The capture implements
// it and is attached with Gpu::attachCapture; the GPU never owns it.
class GpuCaptureHooks {
public:
    // What a polygon's packet gave the GPU, per vertex: position words with their tags
    // and RAM addresses, colours with their tags.
    struct PolygonWords {
        uint32_t positions[4] = {};
        uint32_t positionTags[4] = {};
        uint32_t sources[4] = {};
        uint32_t colours[4] = {};
        uint32_t colourTags[4] = {};
        uint8_t count = 3;
    };

    // The display state handed over at every vertical blank.
    struct Display {
        uint16_t width = 320;
        uint16_t height = 240;
        bool interlace = false;
        bool colour24 = false;
        uint16_t startX = 0;
        uint16_t startY = 0;
        bool pal = false;
    };

    // Around a CPU-to-VRAM transfer: its rectangle, each word with the RAM address it
    // came from (0 for the port), and its end.
    virtual void beginUpload(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
    virtual void uploadWord(uint32_t word, uint32_t sourceAddress) = 0;
    virtual void endUpload() = 0;
    // The id the open upload gives its pixels; 0 when none is open.
    virtual uint32_t openUploadId() const = 0;
    // The per-pixel upload map, 1024 x 512 ids laid out as video memory.
    virtual uint32_t* uploadMap() = 0;
    // Every polygon, with the sequence number its draw command receives.
    virtual void linkVertices(const PolygonWords& words, uint32_t sequence) = 0;
    // A textured polygon or rectangle before it is listed: which uploads its texels and
    // palette come from, and the movie frame it shows.
    virtual void noteTextureSource(const Gpu& gpu, DrawCmd& cmd) = 0;
    // A textured draw command, before its pixels are written.
    virtual void drawHook(const Gpu& gpu, const DrawCmd& cmd) = 0;
    // The vertical blank: the display state, then the capture's end of frame.
    virtual void endFrame(const Display& display) = 0;

protected:
    ~GpuCaptureHooks() = default;
};

} // namespace qv
