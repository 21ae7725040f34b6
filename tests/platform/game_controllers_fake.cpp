#include "platform/game_controllers_fake.h"

namespace qv::plat {

bool FakeGamepads::read(uint32_t user, GamepadReading& reading)
{
    reads.push_back(user);
    if (user >= gamepadUsers || !pads[user])
        return false;
    reading = *pads[user];
    return true;
}

void FakeGamepads::rumble(uint32_t user, uint16_t left, uint16_t right)
{
    rumbles.push_back({user, left, right});
}

} // namespace qv::plat
