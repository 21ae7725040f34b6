#pragma once
// The small passes around Ray Reconstruction: the colour cap before it (the brightest
// light cut at a ceiling into an over buffer carried along the motion, the colour scaled
// to follow the exposure slowly), the noise pass on the colour handed over, and the give
// pass that draws its output into the picture and gives the over light back.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <array>
#include <cstdint>

namespace qv {

class D3D12Gpu;
struct D3D12DrawState;
struct D3D12Program;

struct RrPrograms {
    const D3D12Program* vsUpscale = nullptr;
    const D3D12Program* psRrNoise = nullptr;
    const D3D12Program* psRrCap = nullptr;
    const D3D12Program* psRrGive = nullptr;
};

// debug.rr_scale: "off", a positive number, or "on" (follow the exposure).
struct RrScaleSetting {
    enum Mode { off, fixed, follow };
    Mode mode = follow;
    float value = 0.0f;
};

class D3D12RrPasses {
public:
    // The colour's scale for this frame: the setting's number, none when off, else the
    // exposure, moving at most 2% a frame toward a band of 1/16 to 16 times it.
    static float nextScale(const RrScaleSetting& setting, float exposure, bool history, float lastScale);

    // Caps the source over the rectangle {x0, y0, x1, y1} at the ceiling into the capped
    // colour and the current over buffer; false when the programs, the textures or the
    // draw are missing (the caller then hands over the uncapped colour).
    [[nodiscard]] bool capColourForRr(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed,
                                      const RrPrograms& programs, D3D12Texture& source, const int32_t rect[4],
                                      float ceiling, bool historyAllowed, D3D12Texture* motion,
                                      const RrScaleSetting& setting, float exposure);
    // Multiplies the colour over the rectangle by 1 plus a noise of the amount.
    void drawRrNoise(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, const RrPrograms& programs,
                     D3D12Texture& colour, const D3D12_RECT& rect, float amount, uint32_t seed);
    // Ray Reconstruction's output into the target rectangle, from the render rectangle;
    // without the programs a plain copy to the target rectangle's corner.
    void drawRrGive(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, const RrPrograms& programs,
                    D3D12Texture& target, const D3D12_RECT& targetRect, const D3D12_RECT& renderRect,
                    D3D12Texture& output, float ceiling, D3D12Texture* shade);
    // The given ceiling and the smaller of the recent ones above 0.
    float leastCeiling(float ceiling) const;

    D3D12Texture capped;
    std::array<D3D12Texture, 2> over;
    uint32_t currentOver = 0;
    bool overValid = false;
    float scale = 0.0f;
    float ceilingInWorld = 0.0f; // written by the caller for the report
    std::array<float, 8> recentCeilings{};
    uint64_t ceilingCount = 0;
    uint64_t givesWithCeiling = 0;
    uint64_t givesWithShade = 0;
    uint64_t noisePasses = 0;

private:
    [[nodiscard]] bool ensureCapTextures(D3D12Gpu& gpu, const D3D12Texture& source);
};

} // namespace qv
