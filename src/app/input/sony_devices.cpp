#include "app/input/sony_devices.h"

#include <algorithm>

#include "app/input/sony_reports.h"

namespace qv::sony {

namespace {

constexpr uint16_t sonyVendor = 0x054C;

struct KnownProduct {
    uint16_t product;
    uint8_t kind;
    bool adapter;
    bool edge;
};

constexpr KnownProduct knownProducts[] = {
    {0x05C4, kindDualShock4, false, false}, {0x09CC, kindDualShock4, false, false},
    {0x0BA0, kindDualShock4, true, false},  {0x0CE6, kindDualSense, false, false},
    {0x0DF2, kindDualSense, false, true},
};

constexpr uint16_t desktopPage = 1;
constexpr uint16_t joystickUsage = 4;
constexpr uint16_t gamePadUsage = 5;

std::string lowered(const std::string& path)
{
    std::string text = path;
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        c = byte > 127 ? '?' : char(std::tolower(byte));
    }
    return text;
}

} // namespace

std::string padName(uint8_t kind, bool adapter, bool edge)
{
    if (kind == kindDualShock4)
        return adapter ? "DualShock 4 (wireless adapter)" : "DualShock 4";
    if (kind == kindDualSense)
        return edge ? "DualSense Edge" : "DualSense";
    return "no PlayStation pad";
}

std::vector<Candidate> listCandidates(plat::Hid& hid)
{
    std::vector<Candidate> candidates;
    for (const plat::HidListing& listing : hid.list()) {
        if (listing.vendor != sonyVendor)
            continue;
        for (const KnownProduct& known : knownProducts)
            if (known.product == listing.product)
                candidates.push_back({listing.path, known.kind, known.adapter, known.edge});
    }
    return candidates;
}

bool openCandidate(plat::Hid& hid, const Candidate& candidate, Device& device, std::string& reason)
{
    uint32_t error = 0;
    bool writable = true;
    std::unique_ptr<plat::HidDevice> handle = hid.open(candidate.path, true, error);
    if (!handle) {
        writable = false;
        handle = hid.open(candidate.path, false, error);
    }
    if (!handle) {
        const bool held = error == plat::hidAccessDenied || error == plat::hidSharingViolation;
        reason = "a " + padName(candidate.kind, candidate.adapter, candidate.edge) +
                 " is there and could not be opened: error " + std::to_string(error) +
                 (held ? " (another program holds it)" : "");
        return false;
    }
    const plat::HidCaps caps = handle->caps();
    if (caps.usagePage != desktopPage || (caps.usage != joystickUsage && caps.usage != gamePadUsage) ||
        caps.inputLength < 10)
        return false;
    const std::string path = lowered(candidate.path);
    if (path.size() >= 36 && path.find("00001124-0000-1000-8000-00805f9b34fb") != std::string::npos) {
        device.bluetooth = true;
        device.transportReason = "its path is the Bluetooth HID service's";
    } else if (path.size() >= 8 && path.find("vid_054c") != std::string::npos) {
        device.bluetooth = false;
        device.transportReason = "its path names its USB ids";
    } else {
        device.bluetooth = caps.inputLength > 64;
        device.transportReason = "by its reports' size";
    }
    device.handle = std::move(handle);
    device.path = candidate.path;
    device.kind = candidate.kind;
    device.adapter = candidate.adapter;
    device.edge = candidate.edge;
    device.writable = writable;
    device.inputLength = caps.inputLength;
    device.outputLength = caps.outputLength;
    device.featureLength = caps.featureLength;
    return true;
}

std::vector<size_t> orderCandidates(const std::vector<Candidate>& candidates,
                                    const std::map<std::string, uint64_t>& passedOver,
                                    const std::string& justPassedOver)
{
    std::vector<size_t> fresh, given;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!justPassedOver.empty() && candidates[i].path == justPassedOver)
            continue;
        (passedOver.contains(candidates[i].path) ? given : fresh).push_back(i);
    }
    std::stable_sort(given.begin(), given.end(), [&](size_t a, size_t b) {
        return passedOver.at(candidates[a].path) < passedOver.at(candidates[b].path);
    });
    fresh.insert(fresh.end(), given.begin(), given.end());
    return fresh;
}

} // namespace qv::sony
