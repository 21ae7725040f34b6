#pragma once
// `renderer info` of this backend: the topic its words name, or the whole report.

#include "render/d3d11/d3d11_renderer.h"

#include <string>

namespace qv {

// Runs the topic the words name and gives its text; any other text gives the whole report.
// It never fails: every failure is a sentence in the text.
std::string rendererInfoCommand(D3D11Renderer::Impl& backend, const std::string& text);

// The whole report, in its fixed order.
std::string d3d11Report(D3D11Renderer::Impl& backend);

// The console's video memory as the mirror holds it: 512 rows of 1024 16-bit texels, no
// header, written to the path.
std::string dumpRawVram(D3D11Renderer::Impl& backend, const std::string& path);

// The advanced ground's resources read back into the folder, a listing line each; a sentence
// when the ground is not on the device.
std::string groundDump(D3D11Renderer::Impl& backend, const std::string& folder);

} // namespace qv
