#pragma once

// A paint of a model's materials as the drawing sees it: the image uses it replaces and a
// prepared texture for each, published by the thread that makes it through its state.

#include "model/d3d11_model_upload.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace qv {

struct PaintTextures {
    enum State : int { Making = 0, Made = 1, NotMade = -1 };
    // Set last by the maker: the lists are complete once it reads Made.
    std::atomic<int> state{Making};
    std::vector<int32_t> imageUses;
    std::vector<PreparedImage> textures; // one per entry of imageUses
};

} // namespace qv
