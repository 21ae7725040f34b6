#pragma once
// The textures a modern frame is drawn into: the main set at the picture's size (colour
// targets only with MSAA, the depth always), two slots each holding one finished picture
// at one sample, and the linear depths the motion pass writes (one a slot, one for the
// frame). Made when the frame asks, kept while size, sample count and the linear flag fit.

#include "render/d3d12/device/d3d12_device_door.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
class D3D12Planes;

struct PictureTargetSet {
    D3D12Texture linearColour; // R16G16B16A16_FLOAT, only with MSAA and the linear flag
    D3D12Texture layer;        // R8_UNORM, only with MSAA
    D3D12Texture colour;       // B8G8R8A8_UNORM, only with MSAA
    D3D12Texture depth;        // typeless, always
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t samples = 0; // the MSAA count as asked, unclamped
    bool linear = false;
    std::string error;

    void release();
};

struct D3D12PictureSlot {
    D3D12Texture linearColour;
    D3D12Texture layer;
    D3D12Texture colour;
    D3D12Texture linearDepth; // only when the main depth can be read
    bool flag = false;        // set per picture by the frame's draw sequence
    // The picture is the engine's world (the modern or the linear one), which the scan-out
    // composes through the sun's post chain; it goes with the picture when it is copied.
    bool world = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t samples = 0; // the main targets' MSAA count, so that a change remakes the slot

    D3D12PictureSlot() = default;
    D3D12PictureSlot(D3D12PictureSlot&& other) noexcept { *this = std::move(other); }
    D3D12PictureSlot& operator=(D3D12PictureSlot&& other) noexcept;
    void release();
};

// The records kept for the ledger's frames, each naming the slot holding its picture.
class KeptFrameRecords {
public:
    struct Record {
        uint64_t frame = 0;
        uint32_t picture = 0; // slot index + 1
    };
    // Removes the records of the picture, keeping the rest in order.
    void dropPicture(uint32_t picture);
    void clear() { records.clear(); }
    std::vector<Record> records;
};

class D3D12PictureTargets {
    static constexpr float kBlack[4] = {0, 0, 0, 1};

public:
    D3D12PictureTargets(D3D12Gpu& gpu, const D3D12Planes& planes) : gpu_(gpu), planes_(planes) {}

    // False for a zero size (the error text kept) or a refusal (the error text says why).
    [[nodiscard]] bool ensurePictureTargets(uint32_t width, uint32_t height, bool linear);
    // Index 0 or 1; a refusal leaves the slot empty and the error text set.
    [[nodiscard]] bool ensurePictureSlot(uint32_t index, uint32_t width, uint32_t height, bool linear);
    // The slot's linear depth at that size, remade (and cleared) when the size moved; none
    // when the slot has none or the device refuses the new size (the old one is kept).
    D3D12Texture* slotLinearDepth(uint32_t slot, uint32_t width, uint32_t height);
    // The frame-level linear depth. A refusal is not asked again until planesRemade.
    [[nodiscard]] bool ensureLinearDepth(uint32_t width, uint32_t height);
    // Slot `to` made like slot `from` and given its colour, layer and linear colour, and
    // with them whether it holds the world.
    [[nodiscard]] bool copyTarget(uint32_t from, uint32_t to);
    // The planes were made again: the linear depth may be asked for again.
    void planesRemade();

    // Moves the texture to its render-target layout and clears it whole.
    void clearTarget(D3D12Texture& texture, const float colour[4]);

    PictureTargetSet set;
    std::array<D3D12PictureSlot, 2> slots;
    D3D12Texture frameLinearDepth;
    bool linearDepthRefused = false;
    uint64_t linearDepthGeneration = 0;
    KeptFrameRecords kept;

private:
    uint32_t msaa() const;
    [[nodiscard]] bool makeColour(D3D12Texture& out, uint32_t width, uint32_t height, DXGI_FORMAT format,
                                  uint32_t samples, bool shaderView, std::string* reason, const float* clear = kBlack);
    [[nodiscard]] bool makeLinearDepth(D3D12Texture& out, uint32_t width, uint32_t height);

    D3D12Gpu& gpu_;
    const D3D12Planes& planes_;
};

} // namespace qv
