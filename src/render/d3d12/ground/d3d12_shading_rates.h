#pragma once
// The shading-rate image measured from a finished world picture: a step plane of each
// tile's largest luminance step and the rate image of Direct3D 12 rates (1x1, 2x2, 4x4) the
// next frame's ground passes read. Both textures follow the picture's tile grid; failures
// go to the report's note in words and the frame goes on without rates.

#include "render/d3d12/device/d3d12_device_door.h"

#include <cstdint>
#include <string>

namespace qv {

class D3D12Gpu;
struct D3D12DrawState;
struct D3D12Program;
struct D3D12RateState;

class D3D12ShadingRates {
public:
    static constexpr uint8_t rate1x1 = 0x0;
    static constexpr uint8_t rate2x2 = 0x5;
    static constexpr uint8_t rate4x4 = 0xA;

    // csVrsStep and csVrsRate; or, when making them failed, the failure, which stops the
    // measurement for good.
    void setPrograms(const D3D12Program* step, const D3D12Program* rate);
    void programsFailed(const std::string& failure);
    bool programsTried() const { return programsTried_; }

    // Measures the picture into the rate image: the frame's 560-byte view block at b3,
    // `serial` the modern frame's, levels[0] the 2x2 level and levels[1] the 4x4 one.
    // Nothing below VRS tier 2, without a tile size, a picture or the programs.
    void measure(D3D12Gpu& gpu, D3D12DrawState& drawState, D3D12Texture& picture, uint64_t viewBlock, uint64_t serial,
                 const float levels[2], D3D12RateState& state);
    // What the frame's decision needs: a rate image with a measured picture.
    bool ratesMeasured() const { return rates_.resource && measuredWidth_ != 0; }
    // The ground side: the rate image for a world target of the size when this frame is
    // shaded and the image was measured at that size (the frame is then noted as the one
    // given the rates); else none.
    D3D12Texture* groundRates(const D3D12RateState& state, uint32_t width, uint32_t height, uint64_t serial);

    // The ground's use of the image: at its start the image becomes the screen's shading-rate
    // image with base rate 1x1 and both combiners passing through (not yet in force); a
    // pass that may be shaded coarsely overrides with the image's rate, the others pass
    // through; after the ground no image is set and the rate is 1x1.
    static void beginGround(D3D12Gpu& gpu, D3D12Texture& rates);
    static void groundPass(D3D12Gpu& gpu, bool coarse);
    static void endGround(D3D12Gpu& gpu);

    // The rate constants as the measurement stages them: vrsSize, vrsRule, vrsPrev.
    static void fillConstants(float out[12], uint32_t width, uint32_t height, uint32_t tile, const float levels[2],
                              bool has4x4, bool shadedBefore);

    const D3D12Texture& stepPlane() const { return steps_; }
    D3D12Texture& rateImage() { return rates_; }
    uint32_t measuredWidth() const { return measuredWidth_; }
    uint32_t measuredHeight() const { return measuredHeight_; }
    uint64_t ratesFrame() const { return ratesFrame_; }
    const std::string& note() const { return note_; }

private:
    const D3D12Program* step_ = nullptr;
    const D3D12Program* rate_ = nullptr;
    bool programsTried_ = false;
    D3D12Texture steps_; // R32_FLOAT, a texel a tile
    D3D12Texture rates_; // R8_UINT, a texel a tile
    uint32_t measuredWidth_ = 0;
    uint32_t measuredHeight_ = 0;
    uint64_t ratesFrame_ = UINT64_MAX;
    std::string note_;
};

} // namespace qv
