#include "render/pass_prep/pass_probe_label.h"

namespace qv {

std::string passProbeLabel(bool cascade, bool far, bool mask, uint32_t cascadeIndex, const std::string& name, int level)
{
    std::string label = cascade ? "cascade " + std::to_string(cascadeIndex) : far ? "far" : "near";
    if (mask)
        label += " mask";
    label += ' ';
    label += name;
    if (level >= 0)
        label += " L" + std::to_string(level);
    return label;
}

} // namespace qv
