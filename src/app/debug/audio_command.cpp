#include "app/debug/audio_command.h"

#include "app/sound/audio_out.h"

namespace qv {

DebugHost::Command audioCommand(AudioOut& out)
{
    DebugHost::Command command;
    command.name = "audio";
    command.help = "the sound card's side: the way chosen, frames handed to it and discarded, the depth, dry spells, "
                   "the rate, the last second's account and the device";
    command.handler = [&out](const std::string&, std::string* reply) {
        *reply = out.describe();
        return true;
    };
    return command;
}

} // namespace qv
