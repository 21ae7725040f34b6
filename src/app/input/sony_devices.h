#pragma once
// Finding and opening PlayStation pads among the HID devices, and the order they are
// tried in.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid.h"

namespace qv::sony {

struct Candidate {
    std::string path;
    uint8_t kind = 0; // kindDualShock4 or kindDualSense
    bool adapter = false;
    bool edge = false;
};

// An open pad.
struct Device {
    std::unique_ptr<plat::HidDevice> handle;
    std::string path;
    uint8_t kind = 0;
    bool adapter = false;
    bool edge = false;
    bool bluetooth = false;
    bool writable = false;
    std::string transportReason;
    uint16_t inputLength = 0;
    uint16_t outputLength = 0;
    uint16_t featureLength = 0;
};

// "DualShock 4", "DualSense Edge" and so on; "no PlayStation pad" for another kind.
std::string padName(uint8_t kind, bool adapter, bool edge);

std::vector<Candidate> listCandidates(plat::Hid& hid);
// False with an empty reason for a device that is no pad, so nothing is said about it.
[[nodiscard]] bool openCandidate(plat::Hid& hid, const Candidate& candidate, Device& device, std::string& reason);
// The indices of the candidates to try: fresh ones in listing order, then those passed
// over, oldest first; the one just passed over is left out.
std::vector<size_t> orderCandidates(const std::vector<Candidate>& candidates,
                                    const std::map<std::string, uint64_t>& passedOver,
                                    const std::string& justPassedOver);

} // namespace qv::sony
