#pragma once
// `renderer info` of this backend: the topic its words name, or the whole report.

#include "render/d3d11/d3d11_renderer.h"

#include <string>

namespace qv {

class D3D11ModelPass;

namespace plat::gfx {
class D3d11Context;
class D3d11Device;
} // namespace plat::gfx

// Runs the topic the words name and gives its text; any other text gives the whole report.
// It never fails: every failure is a sentence in the text.
std::string rendererInfoCommand(D3D11Renderer::Impl& backend, const std::string& text);

// The whole report, in its fixed order.
std::string d3d11Report(D3D11Renderer::Impl& backend);

// The console's video memory as the mirror holds it: 512 rows of 1024 16-bit texels, no
// header, written to the path.
std::string dumpRawVram(D3D11Renderer::Impl& backend, const std::string& path);

// The model pass's own textures (environment and specular cubes, coefficients, split-sum
// table, shadow map, depth copy, occlusion, colour copy, smoke and haze) read back into the
// folder, a listing line each; "the model pass has not drawn\n" before its first world run.
std::string dumpModelPassTextures(const D3D11ModelPass& pass, plat::gfx::D3d11Device* device,
                                  plat::gfx::D3d11Context* context, const std::string& folder);

// The words after "canopy ": KIND and PATH; the kind's four captured views written to PATH,
// their light in the top row and their sun share as grey in the bottom one.
std::string canopyResponses(D3D11Renderer::Impl& backend, const std::string& words);

// The two air tables read back and checked against the atmosphere model.
std::string airCheck(D3D11Renderer::Impl& backend);

// The seven tables of the advanced sky read back into files named from the prefix, a
// listing line each; a table not made is listed as none.
std::string dumpAtmosphereTables(D3D11Renderer::Impl& backend, const std::string& prefix);

// `renderer info depth X Y`: the depth at a console pixel through the newest resolve that
// held it; `dumpdepth PATH`: the last resolve's depth as a picture.
std::string depthAtPixel(D3D11Renderer::Impl& backend, float x, float y);
std::string dumpDepth(D3D11Renderer::Impl& backend, const std::string& path);

} // namespace qv
