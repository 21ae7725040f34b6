#pragma once

// Whether the output the backend's window lies on offers overlay planes.

#include <string>

namespace qv {

namespace plat {
class Window;
namespace gfx {
class DxgiFactory;
}
} // namespace plat

// "overlay planes: ..." without indent or line feed: supported or not on the first output of
// the window's monitor, naming the output and its adapter, or unknown and why.
std::string overlayPlanesReport(const plat::Window& window, plat::gfx::DxgiFactory* factory);

} // namespace qv
