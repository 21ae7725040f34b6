#include "model/material_library.h"

namespace qv {

int32_t MaterialLibrary::find(const std::string& name) const
{
    std::string wanted = name;
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && name.size() - dot == 4) {
        bool digits = true;
        for (size_t i = dot + 1; i < name.size(); ++i)
            digits = digits && name[i] >= '0' && name[i] <= '9';
        if (digits)
            wanted.resize(dot);
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted)
            return int32_t(i);
    return -1;
}

} // namespace qv
