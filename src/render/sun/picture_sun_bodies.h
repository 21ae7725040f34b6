#pragma once

// The sun body of each recent picture of the frame's own, so that the effects of a shown
// picture follow the sun of the frame that drew it.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

// A frame's sun body: whether it was drawn, where (console pixels) and how strongly.
struct SunBodyRecord {
    // Whether the sun lies near the view (left, top, width, height): within one and a half
    // views of it on either axis.
    bool nearView(float left, float top, float width, float height) const;

    bool drawn = false;
    float x = 0.0f;
    float y = 0.0f;
    float weight = 0.0f;
};

class PictureSunBodies {
public:
    static constexpr size_t kLimit = 8;

    // Keeps the record under the picture id, replacing the one kept before under it; the
    // oldest goes past eight. Id 0 keeps nothing.
    void keep(uint64_t picture, const SunBodyRecord& record);
    // The record kept under the picture id, or null.
    const SunBodyRecord* find(uint64_t picture) const;

private:
    std::vector<std::pair<uint64_t, SunBodyRecord>> entries_; // oldest first
};

} // namespace qv
