#include "render/d3d12/lights/d3d12_restir_library.h"

#include "base/lowbias32.h"

#include <cmath>
#include <memory>

namespace qv {

namespace {

uint32_t blocksOver(uint32_t pixels)
{
    return (pixels + kReservoirBlock - 1) / kReservoirBlock;
}

class OwnRestirContext : public RtxdiContext {
public:
    OwnRestirContext(uint32_t offsets, uint32_t width, uint32_t height)
        : layout_(reservoirLayoutFor(width, height)), offsetMask_(offsets - 1)
    {}
    RtxdiReservoirLayout reservoirLayout() const override { return layout_; }
    void setFrameIndex(uint32_t index) override
    {
        frameIndex_ = index;
        resampling_.uniformRandomNumber = frameRandomNumber(index);
    }
    RtxdiResampling resampling() const override { return resampling_; }
    void setResampling(const RtxdiResampling& parameters) override
    {
        // The random number follows the frame index alone.
        const uint32_t random = resampling_.uniformRandomNumber;
        resampling_ = parameters;
        resampling_.uniformRandomNumber = random;
    }
    RtxdiRuntime runtime() const override { return {offsetMask_, 0, frameIndex_}; }

private:
    RtxdiReservoirLayout layout_;
    uint32_t offsetMask_;
    uint32_t frameIndex_ = 0;
    RtxdiResampling resampling_;
};

} // namespace

RtxdiReservoirLayout reservoirLayoutFor(uint32_t width, uint32_t height)
{
    RtxdiReservoirLayout layout;
    layout.blockRowPitch = blocksOver(width) * kReservoirBlock * kReservoirBlock;
    layout.arrayPitch = layout.blockRowPitch * blocksOver(height);
    return layout;
}

uint32_t frameRandomNumber(uint32_t frameIndex)
{
    return lowbias32(frameIndex ^ 0x9E3779B9u);
}

std::vector<int8_t> neighborOffsetPattern(uint32_t count)
{
    // The plastic number's two-dimensional sequence, kept where it falls inside the disc
    // and outside a small hole about the pixel itself.
    constexpr double kA1 = 0.7548776662466927;
    constexpr double kA2 = 0.5698402909980532;
    std::vector<int8_t> pattern;
    pattern.reserve(size_t(count) * 2);
    for (uint64_t n = 0; pattern.size() < size_t(count) * 2; ++n) {
        const double x = std::fmod(0.5 + kA1 * double(n), 1.0) * 2.0 - 1.0;
        const double y = std::fmod(0.5 + kA2 * double(n), 1.0) * 2.0 - 1.0;
        const double r2 = x * x + y * y;
        if (r2 > 1.0 || r2 < 0.01)
            continue;
        pattern.push_back(int8_t(std::lround(x * 127.0)));
        pattern.push_back(int8_t(std::lround(y * 127.0)));
    }
    return pattern;
}

RtxdiLibrary ownRestirLibrary()
{
    RtxdiLibrary library;
    library.makeContext = [](uint32_t offsets, uint32_t width, uint32_t height) -> std::unique_ptr<RtxdiContext> {
        if (width == 0 || height == 0 || offsets == 0)
            return nullptr;
        return std::make_unique<OwnRestirContext>(offsets, width, height);
    };
    library.neighborOffsets = neighborOffsetPattern;
    return library;
}

} // namespace qv
