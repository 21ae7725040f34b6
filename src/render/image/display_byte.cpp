#include "render/image/display_byte.h"

#include <cmath>

namespace qv {

int toDisplayByte(float linear)
{
    float y = std::pow(std::fmax(0.25f * linear, 0.0f), 0.45454544f) * 255.0f + 0.5f;
    return y > 255.0f ? 255 : static_cast<int>(y);
}

} // namespace qv
