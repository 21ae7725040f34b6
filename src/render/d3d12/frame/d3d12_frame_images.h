#pragma once
// The pictures a Direct3D 12 frame made for its batches (numbered from 1 in the order made,
// handed back to the device layer's pool when the next frame is built), and the records the
// frame's texture lookups handed out, one a texture, so that each batch keeps its own.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/frame/console_frame_backend.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qv {

class D3D12FrameImages {
public:
    // A picture kept for the frame; its number.
    uint32_t add(std::unique_ptr<D3D12Texture> texture)
    {
        images_.push_back(std::move(texture));
        return uint32_t(images_.size());
    }
    size_t count() const { return images_.size(); }
    // The picture of a number from 1 to count().
    D3D12Texture* image(uint32_t number) { return images_[number - 1].get(); }
    // The frame's pictures go back to the device layer's pool, and the list is emptied.
    void returnAll(D3D12Gpu& gpu);

    // The record the frame hands out for a texture, and the records forgotten as a frame is built.
    BackendTexture& recordFor(const D3D12Texture& texture) { return handedOut_[&texture]; }
    void forgetRecords() { handedOut_.clear(); }
    // Everything let go with the device.
    void release()
    {
        forgetRecords();
        images_.clear();
    }

private:
    // The device tests' look inside the hub reaches the pictures too.
    friend struct D3D12HubProbe;

    std::vector<std::unique_ptr<D3D12Texture>> images_;
    std::unordered_map<const D3D12Texture*, BackendTexture> handedOut_;
};

} // namespace qv
