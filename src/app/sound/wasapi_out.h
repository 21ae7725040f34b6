#pragma once

// The "wasapi" way: a feeder thread that opens the shared stream, feeds the managed buffer
// to it each time the stream's event fires, watches for the default device changing or the
// device going away, makes the stream again when it can, and logs each of these as an
// event in the sound account.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/sound/stream_device.h"
#include "platform/events.h"

namespace qv {

class ManagedBuffer;

class WasapiOut {
public:
    struct Waits {
        double startMs = 5000.0;
        double stopMs = 1000.0;
        double retryMs = 1000.0;
        double defaultCheckMs = 1000.0;
        double upMs = 100.0;
        double downMs = 50.0;
    };

    // What the feeder thread and its starter share; the thread holds its own reference.
    struct Shared {
        std::unique_ptr<StreamDevice> device;
        Waits waits;
        std::mutex lock;
        std::condition_variable changed;
        bool answered = false;
        bool opened = false;
        bool abandoned = false;
        bool finished = false;
        std::string message;
        std::mutex secondLock; // the buffer pointer
        ManagedBuffer* buffer = nullptr;
        std::atomic<bool> running{true};
        std::atomic<bool> streamUp{false};
        std::atomic<uint64_t> madeAgain{0};
        plat::Event wake{plat::Event::Reset::automatic};
    };

    WasapiOut();
    ~WasapiOut();
    WasapiOut(const WasapiOut&) = delete;
    WasapiOut& operator=(const WasapiOut&) = delete;

    [[nodiscard]] bool start(ManagedBuffer& buffer, std::string& reason);
    void stop(double waitMs);
    StreamInfo streamInfo() const;
    uint64_t madeAgain() const;
    // Wakes the feeder; the host does once a frame.
    void wake();
    // The stream's measured lag and its stated latency (ms); -1e9 and -1 without a stream.
    double lagMs() const;
    double latencyMs() const;

    std::function<std::unique_ptr<StreamDevice>()> factory;
    Waits waits;

private:
    static void run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared;
    std::thread thread;
};

} // namespace qv
