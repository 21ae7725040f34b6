#include "platform/nrd.h"

#include <system_error>

namespace qv::plat::nrd {

std::unique_ptr<Integration> makeIntegration(const std::filesystem::path& programFolder, void*, void*, const Callbacks&,
                                             std::string& reason)
{
    // The denoisers and their render interface are Windows libraries: this platform never
    // loads one, whether or not a file of that name lies beside the program.
    std::error_code error;
    reason = std::filesystem::exists(programFolder / "NRD.dll", error) ? "NRD.dll would not load"
                                                                       : "NRD.dll is not beside the program";
    return nullptr;
}

} // namespace qv::plat::nrd
