#pragma once
// The device tests' look inside the ground: its objects, uploads and pass state, which no
// code of the renderer reaches but the ground's own verbs.
#include "render/d3d11/ground/d3d11_ground.h"

#include <cstdint>

namespace qv {

struct D3D11GroundProbe {
    static D3D11GroundState& state(D3D11Ground& ground) { return ground; }
    static const D3D11GroundState& state(const D3D11Ground& ground) { return ground; }
    // The ground's own blocks, samplers and texels that its passes bind.
    struct Bound {
        plat::gfx::D3d11Buffer *water, *canopy, *city;
        plat::gfx::D3d11SamplerState *waterSampler, *shadowSampler, *barkSampler;
        plat::gfx::D3d11ShaderResourceView *zeroTexel, *clearTexel;
    };
    static Bound bound(const D3D11Ground& g)
    {
        return {g.waterBlock.get(),    g.canopyBlock.get(), g.cityBlock.get(),      g.waterSampler.get(),
                g.shadowSampler.get(), g.barkSampler.get(), g.zeroTexel.view.get(), g.clearTexel.view.get()};
    }
    // A stage list's buffer grown as the list uploads grow theirs.
    [[nodiscard]] static bool growList(D3D11Ground& ground, const D3D11GroundFace& face,
                                       D3D11GroundState::DynamicList& list, uint32_t count)
    {
        return ground.ensureStructuredBuffer(face, list, count);
    }
};

namespace test {

inline D3D11GroundState& groundState(D3D11Ground& ground)
{
    return D3D11GroundProbe::state(ground);
}
inline const D3D11GroundState& groundState(const D3D11Ground& ground)
{
    return D3D11GroundProbe::state(ground);
}

} // namespace test
} // namespace qv
