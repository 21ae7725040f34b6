#pragma once
// The copy of each frame's scanned-out picture kept on the GPU, and the reads of it: the
// first read copies and waits for the GPU; from then on every frame's copy also goes to the
// readback buffer, so that the next read waits only for that frame's fence. The window as
// composed by the host's interface and a half-float layer are read through a buffer of
// their own.

#include "render/d3d12/device/d3d12_device_door.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class D3D12PictureReads {
public:
    // A rectangle of the picture in its pixels, and one asked for, which may reach past it.
    struct Region {
        uint32_t x = 0, y = 0, width = 0, height = 0;
    };
    struct Area {
        int32_t x = 0, y = 0, width = 0, height = 0;
    };

    // The frame's scanned-out target copied into the kept picture (made again when its size
    // or format changes), and into the readback buffer too once a read asked for the copy
    // before it. After the frame's submission, noteFence keeps the fence that copy waits on.
    void keep(D3D12Gpu& gpu, D3D12Texture& target);
    void noteFence(D3D12Gpu& gpu);
    // The chain was made again or resized: no picture is held until the next present.
    void forget() { copyPresent_ = false; }
    // The last kept picture read back, only the area within it when one is given (clipped
    // to the picture; the whole picture when nothing of it is left), each pixel's fourth
    // byte cleared; false with error().
    bool read(D3D12Gpu& gpu, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height, const Area* within);

    // The window the host's interface composed this frame, copied; composed() until the
    // next frame the interface does not compose, or the copy is refused.
    void keepWindow(D3D12Gpu& gpu, D3D12Texture& target);
    void windowNotComposed() { windowComposed_ = false; }
    bool composed() const { return windowComposed_; }
    bool readWindowPicture(D3D12Gpu& gpu, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);

    // A layer of four half floats a texel read back as floats' bits in row order; false
    // when its buffer is refused or would not map.
    static bool readSmokeLayer(D3D12Gpu& gpu, D3D12Texture& layer, std::vector<uint32_t>& words, uint32_t& width,
                               uint32_t& height);

    // Whether a picture is held, the reads brought across (and of them
    // those read from the buffer the frame before filled), and the last read's refusal.
    bool present() const { return copyPresent_; }
    uint64_t reads() const { return reads_; }
    uint64_t readsBuffered() const { return readsBuffered_; }
    const std::string& error() const { return error_; }

private:
    // The device tests' look inside the hub reaches the copies too.
    friend struct D3D12HubProbe;

    [[nodiscard]] bool ensureReadback(D3D12Gpu& gpu, uint32_t width, uint32_t height, std::string* error);

    D3D12Texture pictureCopy_;
    bool copyPresent_ = false;
    uint64_t copyCount_ = 0;
    D3D12HostBuffer readback_;
    uint32_t readbackWidth_ = 0, readbackHeight_ = 0, readbackPitch_ = 0;
    uint64_t readCopy_ = 0;     // the copy last read out of the buffer
    uint64_t askedCopy_ = 0;    // the copy whose successor also goes to the buffer; 0 none
    uint64_t bufferedCopy_ = 0; // the copy the buffer holds
    uint64_t readbackFence_ = 0;
    bool readbackCopied_ = false; // a copy went to the buffer this frame, its fence not yet stored
    uint64_t reads_ = 0, readsBuffered_ = 0;
    bool windowComposed_ = false;
    D3D12Texture windowCopy_;
    std::string error_;
};

} // namespace qv
