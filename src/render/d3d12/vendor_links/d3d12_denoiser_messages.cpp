#include "render/d3d12/vendor_links/d3d12_denoiser_messages.h"

#include <string>

namespace qv {

void nrdMessage(int type, const char* file, uint32_t line, const char* message, void* user)
{
    if (type <= 1 || !user)
        return;
    *static_cast<std::string*>(user) = std::string(message ? message : "") + " (" + (file ? file : "") + ":" +
                                       std::to_string(line) + ")";
}

} // namespace qv
