#include "render/sky/engine_sky.h"

namespace qv {

void EngineSky::setGlow(int levels)
{
    if (!enabled || !hasDome || levels < 0)
        return;
    glowLevels_ = levels;
    ++glowsTaken_;
}

} // namespace qv
