#include "app/vrr/vrr_library.h"

namespace qv {

bool VrrLibrary::load(std::string& error)
{
    std::string why;
    if (plat::loadLibrary(file_, library_, why))
        return true;
    error = std::string("no ") + vendor_ + " driver's library on this machine (" + file_ + ")";
    return false;
}

std::string VrrLibrary::wouldNotBegin(const char* call, const std::string& answer) const
{
    return std::string("the ") + vendor_ + " library would not begin (" + call + " answered " + answer + ")";
}

} // namespace qv
