#include "render/display/console_renderer.h"

namespace qv {

bool ConsoleRenderer::start(plat::Window* host, std::string&)
{
    window = host;
    return true;
}

} // namespace qv
