#pragma once
// The film on the Direct3D 12 device: the scan-out state kept from refresh to refresh, the
// textures the film's Y, Cb and Cr planes and the game's kept pixels are uploaded into, and
// how many refreshes showed the film.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/movie/scan_out_plan.h"

#include <array>
#include <cstdint>

namespace qv {

struct MoviePlan;

class D3D12MovieTextures {
public:
    // The refresh's movie plan turned into the layers to draw at the offset in the target.
    ScanOutPlan& prepare(const MoviePlan& movie, int32_t offsetX, int32_t offsetY);
    // The plan's three planes uploaded into their textures (made again when a size or format
    // changes), and its overlay unless it cannot be, when the plan drops it; false when the
    // device refuses a plane, as a texture or in its upload, and the picture held is let go.
    [[nodiscard]] bool write(D3D12Gpu& gpu, ScanOutPlan& plan);
    // The textures the film's programs read: its planes at t0-t2, the kept pixels at t3.
    D3D12Texture& plane(size_t index) { return planes_[index]; }
    D3D12Texture& overlay() { return overlay_; }
    static constexpr size_t planeCount = 3;
    // A refresh that drew every item of the film, and how many did.
    void countPicture() { ++pictures_; }
    uint64_t pictures() const { return pictures_; }
    // The textures and the state let go with the device.
    void release();

private:
    // The device tests' look inside the hub reaches the planes and the state too.
    friend struct D3D12HubProbe;

    ScanOutState state_;
    std::array<D3D12Texture, planeCount> planes_;
    D3D12Texture overlay_;
    uint64_t pictures_ = 0;
};

} // namespace qv
