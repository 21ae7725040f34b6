#pragma once

// The effect primitives' texels in one square RGBA texture: each box of the console's video
// memory that a primitive samples is copied once into its place on a shelf of the atlas,
// and the image is made again only when a box is added, moved or its texels change.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct PrimAtlasImage {
    uint32_t width = 0;
    uint32_t height = 0;
    // RGBA, row after row.
    std::vector<uint8_t> texels;
    uint64_t version = 0;

    // Whether it has a size and holds every texel of it.
    bool whole() const { return width > 0 && height > 0 && texels.size() >= size_t(width) * height * 4; }
};

class PrimAtlas {
public:
    // A box of a texture page under a palette: the first and last u and v of its texels.
    struct BoxKey {
        uint16_t page = 0;
        uint16_t palette = 0;
        uint8_t firstU = 0, firstV = 0, lastU = 0, lastV = 0;

        auto operator<=>(const BoxKey&) const = default;
        uint32_t width() const { return uint32_t(lastU - firstU) + 1; }
        uint32_t height() const { return uint32_t(lastV - firstV) + 1; }
    };
    struct Box {
        uint32_t x = 0, y = 0, width = 0, height = 0;
        // RGBA, 4 a texel, row after row.
        std::vector<uint8_t> texels;
        bool isNew = true;
        bool changed = false;
    };

    static constexpr uint32_t firstSide = 256;
    static constexpr uint32_t largestSide = 2048;
    // The console's video memory: 1024 x 512 words.
    static constexpr size_t videoWords = 1024 * 512;

    // The key of a primitive's texels: the page with its page and colour-mode bits alone,
    // the palette (none for 15-bit texels) and the bounds of its corners' u and v.
    static BoxKey keyOf(uint16_t page, uint16_t palette, const uint8_t* u, const uint8_t* v, size_t corners);
    // "page X,Y clut X,Y": where a page and a palette lie in video memory.
    static std::string describePage(uint16_t page, uint16_t palette);

    // Begins a frame's gathering over a copy of video memory, used only when it is whole.
    void beginFrame(const std::vector<uint16_t>& video);
    // The place of a primitive's box: found, else made and placed, the atlas repacked into
    // a larger side when it is full; at the largest side the boxes this frame does not
    // sample are dropped for it once. Null, counted as a miss, when there is no video
    // memory or the box cannot be placed: the primitive is then drawn untextured.
    const Box* use(const BoxKey& key);
    const Box* findBox(const BoxKey& key) const;
    // Places a box on the shelves, left to right and top to bottom; false when it finds no room.
    [[nodiscard]] bool place(Box& box);
    // Lays every box again, tallest first, in a side twice as large, while the side is
    // below the largest; false (nothing moved) when they fit in none.
    [[nodiscard]] bool repack();
    // The atlas of this frame's texels; the same image while nothing changed.
    std::shared_ptr<const PrimAtlasImage> image();
    // The atlas line of the reports.
    std::string describe() const;

    uint32_t side() const { return side_; }
    size_t boxes() const { return boxes_.size(); }
    uint32_t missesThisFrame() const { return missesThisFrame_; }
    uint32_t missesOverRun() const { return missesOverRun_; }

private:
    // Lays every box in rows of a square of that side; false when they do not fit.
    [[nodiscard]] bool layOut(uint32_t side);

    const uint16_t* video_ = nullptr;
    std::map<BoxKey, Box> boxes_;
    std::vector<BoxKey> sampled_;
    uint32_t side_ = firstSide;
    uint32_t cursorX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool dirty_ = false;
    // The boxes not sampled were dropped this frame to make room.
    bool recovered_ = false;
    uint64_t version_ = 0;
    uint32_t missesThisFrame_ = 0;
    uint32_t missesOverRun_ = 0;
    std::shared_ptr<const PrimAtlasImage> image_;
};

// The box's texels, read from the console's video memory (PrimAtlas::videoWords words).
void sampleAtlasBox(const uint16_t* video, const PrimAtlas::BoxKey& key, std::vector<uint8_t>& out);

} // namespace qv
