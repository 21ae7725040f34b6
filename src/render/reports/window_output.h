#pragma once

// The display output the backend's window lies on, as DXGI describes it: its colours and
// luminance, and whether it offers overlay planes.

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

// "  output: NAME, WxH; colour space ...; N bits a colour; luminance ... nits\n", or why
// the output is not known.
std::string outputReport(const plat::Window* window, plat::gfx::DxgiFactory* factory);

} // namespace qv
