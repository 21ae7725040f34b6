#include "app/settings/sound_words.h"

#include "platform/pcm_card.h"
#include "platform/sound_stream.h"

namespace qv {

std::string winmmErrorText(plat::PcmCard& card, int32_t code)
{
    const std::string words = card.errorText(code);
    return "error " + std::to_string(code) + (words.empty() ? "" : ": " + words);
}

std::string winmmDeviceName(plat::PcmCard& card, uint32_t device)
{
    const std::string name = card.deviceName(device);
    return name.empty() ? "(no name)" : "\"" + name + "\"";
}

std::string winmmDefaultDevice(plat::PcmCard& card)
{
    const int32_t preferred = card.preferredDevice();
    if (preferred < 0)
        return "";
    return ", device " + std::to_string(preferred) + ", " + winmmDeviceName(card, uint32_t(preferred));
}

std::vector<std::string> listEndpoints(plat::PcmCard& card)
{
    const uint32_t count = card.deviceCount();
    const int32_t preferred = card.preferredDevice();
    std::vector<std::string> lines;
    lines.push_back("the system's playback devices (ALSA): " + std::to_string(count) + " here" +
                    (preferred < 0 ? "; the system names no default playback device" : ""));
    for (uint32_t device = 0; device < count; ++device)
        lines.push_back("  " + winmmDeviceName(card, device) + (int32_t(device) == preferred ? ", the default" : "") +
                        ": active");
    lines.push_back("the PulseAudio sound server " + plat::serviceState("pulse") + ", the PipeWire sound server " +
                    plat::serviceState("pipewire-0"));
    return lines;
}

} // namespace qv
