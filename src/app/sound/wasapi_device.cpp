#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "app/sound/sound_card.h"
#include "app/sound/stream_device.h"
#include "platform/sound_stream.h"

namespace qv {

namespace {

class WasapiDevice final : public StreamDevice {
public:
    explicit WasapiDevice(std::unique_ptr<plat::SoundStream> chosen) : stream(std::move(chosen)), render(*this) {}
    ~WasapiDevice() override { close(); }

    void enterThread() override
    {
        std::string words;
        static_cast<void>(plat::raiseAudioPriority(words));
        std::lock_guard guard(infoLock);
        threadText = words;
    }

    void leaveThread() override
    {
        close();
        stream->threadEnds();
    }

    bool open(bool prefill, std::string& reason) override
    {
        close();
        plat::StreamFacts facts;
        plat::StreamFault fault = plat::StreamFault::none;
        std::string said;
        if (!stream->open(facts, fault, said)) {
            const char* words = fault == plat::StreamFault::noServer   ? "no device enumerator, "
                                : fault == plat::StreamFault::noDevice ? "no default playback device, "
                                                                       : "the stream refused, ";
            reason = words + streamFaultName(int32_t(fault)) + (said.empty() ? "" : ": " + said);
            return false;
        }
        if (facts.bufferFrames == 0) {
            reason = "no buffer size, " + streamFaultName(int32_t(plat::StreamFault::refused));
            stream->close();
            return false;
        }
        openedName = facts.deviceName;
        render.reset(facts.bufferFrames, facts.periodMs);
        lag.store(-1e9);
        if (prefill) {
            std::vector<int16_t> silence(size_t(facts.bufferFrames) * 2, 0);
            render.write(silence.data(), facts.bufferFrames);
        }
        period = facts.periodMs;
        latency.store(facts.latencyMs);
        std::lock_guard guard(infoLock);
        streamInfo.endpointName = facts.deviceName;
        streamInfo.mixText = facts.mixText;
        streamInfo.latencyMs = facts.latencyMs;
        streamInfo.periodMs = facts.periodMs;
        streamInfo.bufferFrames = facts.bufferFrames;
        return true;
    }

    void close() override
    {
        stream->close();
        render.bufferFrames = 0;
        render.lastError = 0;
    }

    bool defaultChanged() override
    {
        const std::string now = stream->defaultDevice();
        return !now.empty() && now != openedName;
    }

    plat::Event& readyEvent() override { return stream->readyEvent(); }
    SoundCard& card() override { return render; }
    int32_t lastError() override { return render.lastError; }

    void measureClock() override
    {
        const double heardFrames = double(stream->position());
        std::lock_guard guard(infoLock);
        streamInfo.writtenNotHeardMs = (double(render.framesWritten) - heardFrames) * 1000.0 / 44100.0;
        if (render.queued != 0) {
            const double past = streamInfo.writtenNotHeardMs - render.queued * 1000.0 / 44100.0;
            streamInfo.pastBufferMs = past;
            lag.store(past);
        }
    }

    double periodMs() override { return period; }

    StreamInfo info() override
    {
        std::lock_guard guard(infoLock);
        StreamInfo copy = streamInfo;
        copy.threadText = threadText;
        return copy;
    }

    double latencyMs() override { return latency.load(); }
    double lagMs() override { return lag.load(); }

private:
    class Card final : public SoundCard {
    public:
        explicit Card(WasapiDevice& owner) : device(owner) {}

        void reset(uint32_t frames, double periodMs)
        {
            bufferFrames = frames;
            queued = 0;
            levelIsKnown = true;
            lastQueued = 0;
            played = 0;
            framesWritten = 0;
            period = std::max(1u, uint32_t(periodMs * soundFramesPerMs));
        }

        uint32_t room() override { return queued < bufferFrames ? bufferFrames - queued : 0; }
        bool levelKnown() override { return levelIsKnown; }

        double poll() override
        {
            uint32_t held = 0;
            plat::StreamFault fault = plat::StreamFault::none;
            if (!device.stream->queued(held, fault)) {
                lastError = int32_t(fault);
                queued = bufferFrames;
                levelIsKnown = false;
                lastQueued = 0;
                played = 0;
                return 0.0;
            }
            levelIsKnown = true;
            if (held < lastQueued)
                played += lastQueued - held;
            lastQueued = queued = held;
            return held;
        }

        bool write(const int16_t* frames, uint32_t count) override
        {
            plat::StreamFault fault = plat::StreamFault::none;
            if (!device.stream->write(frames, count, fault)) {
                lastError = int32_t(fault);
                return false;
            }
            queued += count;
            lastQueued += count;
            framesWritten += count;
            return true;
        }

        double takePlayed() override
        {
            const uint32_t given = std::min(played, period);
            played = 0;
            return given;
        }

        bool hasDeviceClock() override { return true; }
        double periodFrames() override { return period; }

        WasapiDevice& device;
        uint32_t bufferFrames = 0;
        uint32_t queued = 0;
        uint32_t period = 441;
        bool levelIsKnown = true;
        uint32_t lastQueued = 0;
        uint32_t played = 0;
        int32_t lastError = 0;
        uint64_t framesWritten = 0;
    };

    std::unique_ptr<plat::SoundStream> stream;
    std::string openedName;
    double period = 0.0;
    Card render;
    std::mutex infoLock;
    StreamInfo streamInfo;
    std::string threadText;
    std::atomic<double> latency{-1.0};
    std::atomic<double> lag{-1e9};
};

} // namespace

std::unique_ptr<StreamDevice> makeWasapiDevice(std::unique_ptr<plat::SoundStream> stream)
{
    return std::make_unique<WasapiDevice>(std::move(stream));
}

std::unique_ptr<StreamDevice> makeWasapiDevice()
{
    return makeWasapiDevice(plat::makeSdlSoundStream());
}

std::string streamFaultName(int32_t fault)
{
    switch (plat::StreamFault(fault)) {
    case plat::StreamFault::none: return "STREAM_OK";
    case plat::StreamFault::noServer: return "STREAM_NO_SERVER";
    case plat::StreamFault::noDevice: return "STREAM_NO_DEVICE";
    case plat::StreamFault::refused: return "STREAM_REFUSED";
    case plat::StreamFault::deviceLost: return "STREAM_DEVICE_LOST";
    case plat::StreamFault::notOpen: return "STREAM_NOT_OPEN";
    }
    return "STREAM_FAULT_" + std::to_string(fault);
}

} // namespace qv
