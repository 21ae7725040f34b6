#include "app/input/pad_state.h"

#include <cstdlib>

namespace qv {

void PadState::merge(const PadState& other)
{
    buttons |= other.buttons;
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(other.axes[i]) - 0x80) > std::abs(int(axes[i]) - 0x80))
            axes[i] = other.axes[i];
}

} // namespace qv
