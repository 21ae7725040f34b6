#pragma once
// The PlayStation pads' reader: a thread that finds a DualShock 4 or DualSense among the
// HID devices, reads its input reports into a shared state the main thread copies once a
// frame, and writes output reports that run its motors as the main thread asks.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/input/sony_devices.h"
#include "app/input/sony_reports.h"
#include "platform/events.h"

namespace qv::sony {

// What the reader knows, copied whole by the main thread.
struct SharedState {
    bool lookedFor = false;
    bool open = false;
    bool present = false;
    uint8_t kind = 0;
    bool adapter = false;
    bool edge = false;
    bool bluetooth = false;
    std::string transportReason;
    bool writable = false;
    ReportKind lastReport = ReportKind::nothing;
    PadReading pad;
    uint64_t reportsRead = 0;
    uint32_t reportsDropped = 0; // by their checksum
    bool firmwareRead = false;
    uint16_t firmwareVersion = 0;
    bool newerRumble = false;
    uint32_t motorWrites = 0;
    uint32_t motorWritesFailed = 0;
    uint8_t lastLarge = 0;
    uint8_t lastSmall = 0;
    uint32_t passedOver = 0;
    uint32_t statusChanges = 0;
};

class Reader {
public:
    using ListFunction = std::function<std::vector<Candidate>()>;
    using OpenFunction = std::function<bool(const Candidate&, Device&, std::string&)>;

    struct Timings {
        uint32_t searchIntervalMs = 2000;
        uint32_t noPadPatienceMs = 2000;
        uint32_t writeHoldOffMs = 1000;
        uint32_t waitSliceMs = 100;
    };

    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() { stop(); }

    void start(ListFunction list, OpenFunction open);
    void stop(); // not from the reader thread
    bool running() const { return thread_.joinable(); }

    SharedState snapshot();
    std::string status();
    void setStatus(const std::string& text);
    // Whether the request changed; the reader writes it at its next pass.
    bool requestMotors(uint8_t large, uint8_t small);

    Timings timings;

    // The thread's parts, each on its own.
    void run();
    [[nodiscard]] bool openNext(Device& device, const std::string& justPassedOver);
    enum class Served { stopped = 0, gone = 1, noPad = 2 };
    Served serve(Device& device);
    void takeReport(Device& device, std::span<const uint8_t> report);
    [[nodiscard]] bool writeMotors(Device& device, uint8_t large, uint8_t small);
    void writeDone(bool succeeded, uint32_t error);
    void readFirmware(Device& device);

private:
    struct Timing {
        int64_t lastPadMs = 0;
        int64_t nextWriteMs = 0;
        int64_t nextCheckMs = 0;
        uint8_t inFlightLarge = 0;
        uint8_t inFlightSmall = 0;
        uint8_t ackedLarge = 0;
        uint8_t ackedSmall = 0;
    };

    std::thread thread_;
    plat::Event stop_{plat::Event::Reset::manual};
    std::mutex lock_;
    SharedState shared_;                          // under lock_
    std::string status_;                          // under lock_
    uint8_t requestLarge_ = 0, requestSmall_ = 0; // under lock_
    ListFunction list_;
    OpenFunction open_;
    std::map<std::string, uint64_t> passedOver_;
    // The open device's, reader thread only.
    Timing timing_;
    uint8_t sequence_ = 0;
    bool firmwareAsked_ = false;
    bool firmwareRead_ = false;
    uint16_t firmwareVersion_ = 0;
    int32_t checksumScore_ = 0;
};

} // namespace qv::sony
