#pragma once
// The model pass's texture dump of `renderer info modeldump`.

#include <string>

namespace qv {

class D3D11ModelPass;

namespace plat::gfx {
class D3d11Context;
class D3d11Device;
} // namespace plat::gfx

// The model pass's own textures (environment and specular cubes, coefficients, split-sum
// table, shadow map, depth copy, occlusion, colour copy, smoke and haze) read back into the
// folder, a listing line each; "the model pass has not drawn\n" before its first world run.
std::string dumpModelPassTextures(const D3D11ModelPass& pass, plat::gfx::D3d11Device* device,
                                  plat::gfx::D3d11Context* context, const std::string& folder);

} // namespace qv
