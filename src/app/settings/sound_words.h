#pragma once

// The sound output's small describers: the block card's failures, devices and default, and the
// playback devices with the sound servers' state.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

namespace plat {
class PcmCard;
enum class PcmDeviceState;
} // namespace plat

// "error " + the code, then ": " and the card's own words for it when it has some.
std::string winmmErrorText(plat::PcmCard& card, int32_t code);
// The device's name between double quotes, or "(no name)".
std::string winmmDeviceName(plat::PcmCard& card, uint32_t device);
// ", device N, " + its name when the system says which device the default one is.
std::string winmmDefaultDevice(plat::PcmCard& card);
// A device's state in words: "active", "disabled", "not present", "unplugged", else
// "in a state Windows does not name".
std::string endpointStateName(plat::PcmDeviceState state);
// The playback devices present, the default marked, each with its state (those not present
// only counted), then the sound servers' state.
std::vector<std::string> listEndpoints(plat::PcmCard& card);

} // namespace qv
