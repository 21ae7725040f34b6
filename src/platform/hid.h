#pragma once
// HID devices as the PlayStation pads use them: listing the devices with their vendor and
// product, opening one for reading and writing or for reading only, reading its input
// reports, writing output reports and asking for a feature report.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qv::plat {

struct HidListing {
    std::string path;
    uint16_t vendor = 0;
    uint16_t product = 0;
};

// What the device's report descriptor says: its top-level usage and the longest report of
// each direction in bytes, the report id's byte included.
struct HidCaps {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t inputLength = 0;
    uint16_t outputLength = 0;
    uint16_t featureLength = 0;
};

// The error numbers an open or a write fails with, in the platform's own numbering; these
// two mean another program holds the device.
inline constexpr uint32_t hidAccessDenied = 5;
inline constexpr uint32_t hidSharingViolation = 32;

class HidDevice {
public:
    virtual ~HidDevice() = default;
    // One input report into the buffer: its byte count, 0 when none came within the
    // timeout, -1 when the device failed or went.
    virtual int read(std::span<uint8_t> buffer, int timeoutMs) = 0;
    [[nodiscard]] virtual bool write(std::span<const uint8_t> report, uint32_t& error) = 0;
    // The feature report whose id is the buffer's byte 0, into the buffer.
    [[nodiscard]] virtual bool getFeature(std::span<uint8_t> buffer) = 0;
    virtual HidCaps caps() const = 0;
};

class Hid {
public:
    virtual ~Hid() = default;
    virtual std::vector<HidListing> list() = 0;
    // Null with the error when the device cannot be opened with the access asked for.
    virtual std::unique_ptr<HidDevice> open(const std::string& path, bool writable, uint32_t& error) = 0;
};

// The devices under Linux's hidraw: listed from the sysfs class folder, opened under the
// device folder.
std::unique_ptr<Hid> makeLinuxHid(const std::string& sysClassFolder = "/sys/class/hidraw",
                                  const std::string& deviceFolder = "/dev");

// The usage and report lengths a report descriptor declares.
HidCaps capsOfDescriptor(std::span<const uint8_t> descriptor);

} // namespace qv::plat
