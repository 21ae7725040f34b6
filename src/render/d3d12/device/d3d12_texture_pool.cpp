#include "render/d3d12/device/d3d12_texture_pool.h"

#include <utility>

namespace qv {

namespace {

uint64_t poolBytesOf(uint32_t width, uint32_t height)
{
    return uint64_t(width) * height * 4;
}

} // namespace

uint64_t D3D12TexturePool::key(uint32_t width, uint32_t height, DXGI_FORMAT format)
{
    return ((uint64_t(width) << 24 ^ height) << 16) ^ uint64_t(int64_t(format));
}

bool D3D12TexturePool::take(uint32_t width, uint32_t height, DXGI_FORMAT format, uint64_t completed, D3D12Texture& out)
{
    if (auto list = entries_.find(key(width, height, format)); list != entries_.end())
        for (auto entry = list->second.begin(); entry != list->second.end(); ++entry)
            if (entry->fence <= completed) {
                out = std::move(entry->texture);
                list->second.erase(entry);
                bytes_ -= poolBytesOf(width, height);
                ++hits_;
                return true;
            }
    ++misses_;
    return false;
}

bool D3D12TexturePool::hold(D3D12Texture& texture, uint64_t fence, uint64_t limit)
{
    const uint64_t bytes = poolBytesOf(texture.width, texture.height);
    if (bytes_ + bytes > limit)
        return false;
    bytes_ += bytes;
    entries_[key(texture.width, texture.height, texture.format)].push_back({fence, std::move(texture)});
    return true;
}

void D3D12TexturePool::clear()
{
    entries_.clear();
    bytes_ = 0;
}

} // namespace qv
