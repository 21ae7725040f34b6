#pragma once

#include <cstdint>

namespace qv {

class SceneCapture;

// The graphics unit: GP0 drawing and transfer words, GP1 display control, the status
// word and video memory.
class Gpu {
public:
    // One GP0 word; the DMA passes each word's capture tag and the RAM address it was
    // read from, the port passes 0 for both.
    void writeGp0(uint32_t word, uint32_t tag, uint32_t sourceAddress);
    void writeGp1(uint32_t word);
    uint32_t readData();
    uint32_t readStatus() const;
    void reset();
    // The console's vertical blank: the frame is published.
    void vblank();
    // The interlace field flips at every vertical blank.
    void invertField() { oddField = !oddField; }

    bool oddField = false;
    // Not owned; null while no scene capture is attached.
    SceneCapture* capture = nullptr;

private:
    uint32_t drawMode = 0;
};

} // namespace qv
