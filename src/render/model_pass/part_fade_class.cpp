#include "render/model_pass/part_fade_class.h"

namespace qv {

int32_t primitiveRole(int32_t primitiveLevel, int32_t level, int32_t fadeLevel)
{
    if (primitiveLevel < 0)
        return 0;
    if (primitiveLevel == level)
        return fadeLevel >= 0 ? 1 : 0;
    if (primitiveLevel == fadeLevel)
        return 2;
    return -1;
}

} // namespace qv
