#pragma once
// What the host's interface asks of each frame on Direct3D 12: where in the window it shows
// the game (none: the whole window), whether it shows the game inside itself as a picture,
// the size it lays itself out for and its draw over the picture; and the picture the game is
// scanned out into when the interface shows it inside itself.

#include "render/d3d12/device/d3d12_device_door.h"

#include <cstdint>
#include <functional>

namespace qv {

struct FrameInput;

class D3D12HostInterface {
public:
    // The asks the frame input carries, taken with each frame.
    void take(const FrameInput& input);

    // The rectangle of the window the game is shown in, and whether there is one.
    int32_t x() const { return x_; }
    int32_t y() const { return y_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool placesGame() const { return width_ > 0 && height_ > 0; }
    // The interface shows the game inside itself, as a picture of its own.
    bool inside() const { return inside_; }
    // The size the interface lays itself out for (0 by 0 when none), and whether the
    // picture and the HUD follow it on a chain of the size: when it shows the game inside
    // itself, or the chain is at least its size.
    uint32_t referenceWidth() const { return referenceWidth_; }
    uint32_t referenceHeight() const { return referenceHeight_; }
    bool referenced(uint32_t chainWidth, uint32_t chainHeight) const
    {
        return referenceWidth_ != 0 && referenceHeight_ != 0 &&
               (inside_ || (chainWidth >= referenceWidth_ && chainHeight >= referenceHeight_));
    }

    // Whether the interface draws over the picture; its draw, counted.
    bool draws() const { return static_cast<bool>(draw_); }
    void draw()
    {
        draw_();
        ++draws_;
    }
    uint64_t drawCount() const { return draws_; }

    // The picture the game goes into when the interface shows it inside itself, made again
    // only when the interface's size changes; none when the interface does not ask for one
    // or the device refuses it.
    D3D12Texture* ensureInterfacePicture(D3D12Gpu& gpu);
    // The picture as made last (empty before the first), and let go with the device.
    const D3D12Texture& madePicture() const { return picture_; }
    void release() { picture_ = D3D12Texture(); }

private:
    // The device tests' look inside the hub reaches the draw and the picture too.
    friend struct D3D12HubProbe;

    int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    bool inside_ = false;
    uint32_t referenceWidth_ = 0, referenceHeight_ = 0;
    std::function<void()> draw_;
    uint64_t draws_ = 0;
    D3D12Texture picture_;
};

} // namespace qv
