#include "platform/gfx/result.h"

#include <cstdio>

namespace qv::plat::gfx {

std::string resultText(Result result)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(result));
    return text;
}

} // namespace qv::plat::gfx
