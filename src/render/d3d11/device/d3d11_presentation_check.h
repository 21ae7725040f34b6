#pragma once
// The presentation self-test: the backend's own final composite drawn into a 4 x 1 target
// from known inputs on a deferred context, read back and compared with the CPU's copy of
// the same sums: the HUD passes through, the world's tone map is finite and follows the
// exposure, the sun's visibility test sees a visible and an occluded sun, and the three
// film curves agree forwards and through their inverses.

#include "platform/gfx/d3d11_objects.h"

#include <array>
#include <string>

namespace qv {

namespace plat::gfx {
class D3d11Context;
class D3d11Device;
} // namespace plat::gfx

// What every probe draws with: the inputs at t0 to t3 and t49, the target, its staging copy
// and the sampler.
struct CompositeProbeSet {
    plat::gfx::D3d11Device* device = nullptr;
    plat::gfx::D3d11Context* context = nullptr;
    plat::gfx::D3d11Shader* vertex = nullptr;
    plat::gfx::D3d11Shader* pixel = nullptr;
    plat::gfx::Ref<plat::gfx::D3d11ShaderResourceView> source, zero, mask, hud;
    plat::gfx::Ref<plat::gfx::D3d11Texture2D> target, staging;
    plat::gfx::Ref<plat::gfx::D3d11RenderTargetView> targetView;
    plat::gfx::Ref<plat::gfx::D3d11SamplerState> sampler;
};

// Four texels of four floats.
using ProbeTexels = std::array<std::array<float, 4>, 4>;

// One draw of the composite with the exposure, debug view, sun x and film curve, read back;
// false when a block, the draw or the read-back failed.
[[nodiscard]] bool drawCompositeProbe(const CompositeProbeSet& set, float exposure, float debugView, float sunX,
                                      int curve, ProbeTexels& out);

// The report line, "presentation: PASS ..." or a FAIL naming the step or the counts.
std::string presentationSelfTest(plat::gfx::D3d11Device& device, plat::gfx::D3d11Context& context,
                                 plat::gfx::D3d11Shader* vertex, plat::gfx::D3d11Shader* pixel);

} // namespace qv
