#pragma once
// The Direct3D 11 report's lines for the advanced sun: its settings and bloom chain, and
// what the passes ran.

#include "render/d3d11/d3d11_renderer.h"

#include <string>

namespace qv {

// The "stages" and "ran" lines when the sun is advanced, else nothing.
std::string sunShowLines(const D3D11Renderer::Impl& backend);

} // namespace qv
