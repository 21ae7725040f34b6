#include "render/d3d12/d3d12_streamline.h"

#include <system_error>

namespace qv {

bool AbsentStreamline::load(bool, bool, std::string& reason)
{
    std::error_code error;
    reason = std::filesystem::exists(folder_ / "sl.interposer.dll", error)
                 ? "sl.interposer.dll would not load"
                 : "sl.interposer.dll is not beside the program";
    return false;
}

bool AbsentStreamline::startDlss(ID3D12Device10*, std::string& reason)
{
    reason = "Streamline is not loaded";
    return false;
}

bool AbsentStreamline::startReflex(ID3D12Device10*, std::string& reason)
{
    reason = "Streamline is not loaded";
    return false;
}

} // namespace qv
