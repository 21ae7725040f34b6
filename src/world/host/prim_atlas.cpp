#include "world/host/prim_atlas.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace qv {

namespace {

// The page's colour mode: 4-bit, 8-bit or 15-bit texels.
constexpr uint16_t modeBits = 0x180;
constexpr uint16_t mode8 = 0x80;
constexpr uint16_t mode15 = 0x100;

void appendColour(uint16_t c, std::vector<uint8_t>& out)
{
    auto widen = [](uint16_t five) { return uint8_t((five << 3) | (five >> 2)); };
    out.push_back(widen(c & 31));
    out.push_back(widen((c >> 5) & 31));
    out.push_back(widen((c >> 10) & 31));
    out.push_back(c == 0 ? 0 : (c & 0x8000) ? 128 : 255);
}

// Puts a box of that size at the end of the current shelf, or on a new one below it; false
// when the square of that side has no room for it.
struct Shelves {
    uint32_t x = 0, y = 0, height = 0;

    bool put(uint32_t side, uint32_t width, uint32_t boxHeight, uint32_t& placeX, uint32_t& placeY)
    {
        if (width > side || boxHeight > side)
            return false;
        if (x + width > side) {
            y += height;
            x = 0;
            height = 0;
        }
        if (y + boxHeight > side)
            return false;
        placeX = x;
        placeY = y;
        x += width;
        height = std::max(height, boxHeight);
        return true;
    }
};

} // namespace

PrimAtlas::BoxKey PrimAtlas::keyOf(uint16_t page, uint16_t palette, const uint8_t* u, const uint8_t* v, size_t corners)
{
    BoxKey key;
    key.page = page & 0x19F;
    key.palette = (page & modeBits) == mode15 ? 0 : palette;
    key.firstU = *std::min_element(u, u + corners);
    key.lastU = *std::max_element(u, u + corners);
    key.firstV = *std::min_element(v, v + corners);
    key.lastV = *std::max_element(v, v + corners);
    return key;
}

void sampleAtlasBox(const uint16_t* video, const PrimAtlas::BoxKey& key, std::vector<uint8_t>& out)
{
    out.clear();
    out.reserve(size_t(key.width()) * key.height() * 4);
    const uint32_t pageColumn = 64u * (key.page & 15u);
    const uint32_t pageRow = (key.page & 0x10) ? 256u : 0u;
    const uint16_t mode = key.page & modeBits;
    const uint16_t* palette = video + size_t((key.palette >> 6) & 511) * 1024;
    const uint32_t paletteColumn = 16u * (key.palette & 63u);
    for (uint32_t i = 0; i < key.height(); ++i) {
        const uint16_t* row = video + size_t((key.firstV + i + pageRow) % 512) * 1024;
        for (uint32_t j = 0; j < key.width(); ++j) {
            const uint32_t u = key.firstU + j;
            uint16_t colour = 0;
            if (mode == 0) {
                const uint32_t index = (row[(pageColumn + u / 4) % 1024] >> (4 * (u & 3))) & 15;
                colour = palette[(paletteColumn + index) % 1024];
            } else if (mode == mode8) {
                const uint32_t index = (row[(pageColumn + u / 2) % 1024] >> (8 * (u & 1))) & 255;
                colour = palette[(paletteColumn + index) % 1024];
            } else {
                colour = row[(pageColumn + u) % 1024];
            }
            appendColour(colour, out);
        }
    }
}

std::string PrimAtlas::describePage(uint16_t page, uint16_t palette)
{
    char text[64];
    std::snprintf(text, sizeof text, "page %u,%u clut %u,%u", (page & 15u) * 64u, (page & 0x10) ? 256u : 0u,
                  (palette & 63u) * 16u, (palette >> 6) & 511u);
    return text;
}

void PrimAtlas::beginFrame(const std::vector<uint16_t>& video)
{
    video_ = video.size() >= videoWords ? video.data() : nullptr;
    sampled_.clear();
    missesThisFrame_ = 0;
    recovered_ = false;
}

const PrimAtlas::Box* PrimAtlas::findBox(const BoxKey& key) const
{
    auto found = boxes_.find(key);
    return found == boxes_.end() ? nullptr : &found->second;
}

const PrimAtlas::Box* PrimAtlas::use(const BoxKey& key)
{
    auto miss = [&]() -> const Box* {
        ++missesThisFrame_;
        ++missesOverRun_;
        return nullptr;
    };
    if (!video_)
        return miss();
    auto found = boxes_.find(key);
    if (found == boxes_.end()) {
        Box box;
        box.width = key.width();
        box.height = key.height();
        const bool placed = place(box);
        found = boxes_.emplace(key, std::move(box)).first;
        if (!placed && !repack()) {
            // The largest atlas is full: the boxes no primitive of this frame samples make
            // room for the new ones, once a frame, so that new effects are textured again.
            bool fits = false;
            if (!recovered_) {
                recovered_ = true;
                std::erase_if(boxes_, [&](const auto& entry) {
                    return entry.first != key &&
                           std::find(sampled_.begin(), sampled_.end(), entry.first) == sampled_.end();
                });
                dirty_ = true;
                fits = layOut(largestSide);
            }
            if (!fits) {
                boxes_.erase(key);
                return miss();
            }
            found = boxes_.find(key);
        }
    }
    if (std::find(sampled_.begin(), sampled_.end(), key) == sampled_.end())
        sampled_.push_back(key);
    return &found->second;
}

bool PrimAtlas::place(Box& box)
{
    Shelves shelves{cursorX_, shelfY_, shelfHeight_};
    if (!shelves.put(side_, box.width, box.height, box.x, box.y))
        return false;
    cursorX_ = shelves.x;
    shelfY_ = shelves.y;
    shelfHeight_ = shelves.height;
    return true;
}

bool PrimAtlas::repack()
{
    for (uint32_t side = side_; side < largestSide;)
        if (layOut(side *= 2))
            return true;
    return false;
}

bool PrimAtlas::layOut(uint32_t side)
{
    std::vector<std::pair<const BoxKey*, Box*>> order;
    for (auto& [key, box] : boxes_)
        order.emplace_back(&key, &box);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second->height > b.second->height; });
    std::vector<std::pair<uint32_t, uint32_t>> places(order.size());
    Shelves rows;
    for (size_t i = 0; i < order.size(); ++i)
        if (!rows.put(side, order[i].second->width, order[i].second->height, places[i].first, places[i].second))
            return false;
    for (size_t i = 0; i < order.size(); ++i) {
        order[i].second->x = places[i].first;
        order[i].second->y = places[i].second;
        order[i].second->changed = true;
    }
    side_ = side;
    cursorX_ = rows.x;
    shelfY_ = rows.y;
    shelfHeight_ = rows.height;
    dirty_ = true;
    return true;
}

std::shared_ptr<const PrimAtlasImage> PrimAtlas::image()
{
    const bool dirty = std::exchange(dirty_, false);
    bool changed = false;
    if (video_) {
        std::vector<BoxKey> keys = sampled_;
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        std::vector<uint8_t> texels;
        for (const BoxKey& key : keys) {
            auto found = boxes_.find(key);
            if (found == boxes_.end())
                continue;
            Box& box = found->second;
            sampleAtlasBox(video_, key, texels);
            if (box.isNew || texels != box.texels) {
                box.texels.swap(texels);
                box.isNew = false;
                box.changed = true;
                changed = true;
            }
        }
    }
    if ((!dirty && !changed && image_) || boxes_.empty())
        return image_;
    auto made = std::make_shared<PrimAtlasImage>();
    made->width = made->height = side_;
    made->texels.assign(size_t(side_) * side_ * 4, 0);
    for (auto& [key, box] : boxes_) {
        box.changed = false;
        // Only a box that holds its texels and lies wholly inside the atlas is copied.
        if (box.height == 0 || box.texels.size() != size_t(box.width) * box.height * 4 || box.x + box.width > side_ ||
            box.y + box.height > side_)
            continue;
        for (uint32_t row = 0; row < box.height; ++row)
            std::copy_n(box.texels.begin() + ptrdiff_t(size_t(row) * box.width * 4), size_t(box.width) * 4,
                        made->texels.begin() + ptrdiff_t((size_t(box.y + row) * side_ + box.x) * 4));
    }
    made->version = ++version_;
    image_ = made;
    return image_;
}

std::string PrimAtlas::describe() const
{
    char text[256];
    std::snprintf(text, sizeof text, "atlas %ux%u, %zu boxes kept, %zu sampled this frame, version %llu", side_, side_,
                  boxes_.size(), sampled_.size(), static_cast<unsigned long long>(version_));
    std::string line = text;
    if (missesThisFrame_ > 0 || missesOverRun_ > 0) {
        std::snprintf(text, sizeof text,
                      "; %u primitives' boxes not placed this frame (%u over the run: no video memory, or past %u "
                      "texels a side) - drawn untextured",
                      missesThisFrame_, missesOverRun_, largestSide);
        line += text;
    }
    return line;
}

} // namespace qv
