#pragma once
// Plain textures given back for reuse: by a key of their size and format, each with the
// fence value the GPU must reach before it is handed out again, and the bytes they hold
// (each counted as width × height × 4). Counts the asks it met and those it did not.

#include "render/d3d12/device/d3d12_texture.h"

#include <cstdint>
#include <deque>
#include <unordered_map>

namespace qv {

class D3D12TexturePool {
public:
    // ((width << 24) xor height) << 16, xor the format widened with its sign, on 64 bits.
    static uint64_t key(uint32_t width, uint32_t height, DXGI_FORMAT format);
    // A texture of the size and format whose fence value `completed` has reached, moved
    // into out (a hit); false when there is none (a miss).
    bool take(uint32_t width, uint32_t height, DXGI_FORMAT format, uint64_t completed, D3D12Texture& out);
    // Holds the texture until the fence reaches `fence`, unless that would take the pool
    // past `limit` bytes: then false, and the texture is left with the caller.
    bool hold(D3D12Texture& texture, uint64_t fence, uint64_t limit);
    void clear();

    uint64_t bytes() const { return bytes_; }
    uint64_t hits() const { return hits_; }
    uint64_t misses() const { return misses_; }

private:
    struct Entry {
        uint64_t fence;
        D3D12Texture texture;
    };
    std::unordered_map<uint64_t, std::deque<Entry>> entries_;
    uint64_t bytes_ = 0;
    uint64_t hits_ = 0;
    uint64_t misses_ = 0;
};

} // namespace qv
