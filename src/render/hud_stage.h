#pragma once

// The recreated HUD's stage as the frame code sees it: whether the backend's overlay can
// draw it and has started, whether this frame's HUD is the recreated one, the ring of the
// title's HUD reads, the per-draw marks of the console's own HUD, and the console frames
// that drew nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qv {

struct RendererOptions;

// One read of the title's HUD state: its record as the title module wrote it, the console
// frame it belongs to and the vsync it was read at.
struct HudRead {
    std::vector<uint8_t> record;
    uint64_t frame = 0;
    uint64_t vsync = 0;
};

struct HudStage {
    static constexpr size_t readLimit = 8;

    // Keeps the read as the newest, dropping the oldest past eight.
    void keep(HudRead read);
    // The settings ask for the recreated HUD, and the backend's overlay can draw and has started.
    bool canDraw() const;
    // This frame's HUD is the recreated one, and it can be drawn.
    bool drawsRecreated() const { return recreated && canDraw(); }
    // A console frame that drew nothing: its display rectangle (x0, y0, x1, y1) and frame
    // number, counted when the recreated HUD has a read to draw over it.
    void noteEmptyFrame(const std::array<int32_t, 4>& display, uint64_t frame);

    const RendererOptions* settings = nullptr;
    bool overlayAble = false;
    bool overlayStarted = false;
    std::string overlayStatus;
    bool recreated = false;
    std::deque<HudRead> reads; // newest first
    std::vector<uint8_t> marks; // per draw sequence number: set for the console's own HUD
    std::array<int32_t, 4> emptyDisplay{};
    uint64_t emptyFrame = 0;
    uint64_t emptyFrames = 0;
};

} // namespace qv
