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

std::string endpointStateName(plat::PcmDeviceState state)
{
    switch (state) {
    case plat::PcmDeviceState::active: return "active";
    case plat::PcmDeviceState::disabled: return "disabled";
    case plat::PcmDeviceState::notPresent: return "not present";
    case plat::PcmDeviceState::unplugged: return "unplugged";
    case plat::PcmDeviceState::other: break;
    }
    return "in a state Windows does not name";
}

std::vector<std::string> listEndpoints(plat::PcmCard& card)
{
    const uint32_t count = card.deviceCount();
    const int32_t preferred = card.preferredDevice();
    std::vector<std::string> devices;
    uint32_t gone = 0;
    for (uint32_t device = 0; device < count; ++device) {
        const plat::PcmDeviceState state = card.deviceState(device);
        if (state == plat::PcmDeviceState::notPresent) {
            ++gone;
            continue;
        }
        devices.push_back("  " + winmmDeviceName(card, device) + (int32_t(device) == preferred ? ", the default" : "") +
                          ": " + endpointStateName(state));
    }
    std::vector<std::string> lines;
    lines.push_back("the system's playback devices (ALSA): " + std::to_string(devices.size()) + " here" +
                    (gone ? ", " + std::to_string(gone) + " more listed and not present" : "") +
                    (preferred < 0 ? "; the system names no default playback device" : ""));
    lines.insert(lines.end(), devices.begin(), devices.end());
    lines.push_back("the PulseAudio sound server " + plat::serviceState("pulse") + ", the PipeWire sound server " +
                    plat::serviceState("pipewire-0"));
    return lines;
}

} // namespace qv
