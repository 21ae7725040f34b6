#pragma once
// HID devices for tests: each keeps a queue of input reports that reads hand out, records
// every output report written, answers feature reports, and can refuse writing, refuse
// opening, fail writes or go away on demand. Thread-safe: a test feeds reports while a
// reader thread reads them.

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/hid.h"

namespace qv::plat {

class FakeHid final : public Hid {
public:
    struct Device {
        HidListing listing;
        HidCaps caps;
        bool readOnly = false;        // opening for writing fails with hidAccessDenied
        uint32_t openError = 0;       // when not 0, every open fails with it
        uint32_t writeError = 0;      // when not 0, every write fails with it
        std::vector<uint8_t> feature; // the feature report answered, whatever its id
        std::deque<std::vector<uint8_t>> reports;
        std::vector<std::vector<uint8_t>> written;
        bool gone = false;
        int opens = 0;
    };

    void add(Device device);
    void remove(const std::string& path); // unplugged: listed no more, reads fail
    void feed(const std::string& path, std::vector<uint8_t> report);
    // A copy of the device's record as it stands.
    Device device(const std::string& path);

    std::vector<HidListing> list() override;
    std::unique_ptr<HidDevice> open(const std::string& path, bool writable, uint32_t& error) override;

private:
    friend class FakeHidDevice;
    std::mutex lock_;
    std::condition_variable fed_;
    std::map<std::string, Device> devices_;
    std::vector<std::string> order_;
};

} // namespace qv::plat
