#pragma once

// The display output the backend's window is on, as DXGI describes it.

#include <string>

namespace qv {

namespace plat {
class Window;
namespace gfx {
class DxgiFactory;
}
} // namespace plat

// "  output: NAME, WxH; colour space ...; N bits a colour; luminance ... nits\n", or why
// the output is not known.
std::string outputReport(const plat::Window* window, plat::gfx::DxgiFactory* factory);

} // namespace qv
