#include "platform/sound_stream.h"

#include "platform/pcm_card.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace qv::plat {

namespace {

constexpr int rate = 44100;
// SDL asks for this many frames at a time: a period of 10 ms, as a shared stream's is.
constexpr uint16_t periodFrames = 441;
// The stream's buffer holds three periods, as a shared stream's does.
constexpr uint32_t bufferPeriods = 3;

std::string describeFormat(const SDL_AudioSpec& spec)
{
    const unsigned bits = SDL_AUDIO_BITSIZE(spec.format);
    std::string text = std::to_string(unsigned(spec.channels)) + " ch " + std::to_string(spec.freq) + " Hz " +
                       std::to_string(bits) + "-bit";
    if (SDL_AUDIO_ISFLOAT(spec.format))
        text += " float";
    return text;
}

class SdlSoundStream final : public SoundStream {
public:
    ~SdlSoundStream() override { close(); }

    bool open(StreamFacts& facts, StreamFault& fault, std::string& reason) override
    {
        close();
        quietAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            fault = StreamFault::noServer;
            reason = std::string("SDL's audio would not start: ") + SDL_GetError();
            return false;
        }
        subsystem = true;
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = periodFrames;
        want.callback = &SdlSoundStream::pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            fault = SDL_GetNumAudioDevices(0) == 0 ? StreamFault::noDevice : StreamFault::refused;
            reason = std::string("the default device would not open: ") + SDL_GetError();
            close();
            return false;
        }
        {
            std::lock_guard guard(lock);
            buffer.assign(size_t(have.samples) * bufferPeriods * 2, 0);
            head = 0;
            level = 0;
            taken = 0;
        }
        facts = StreamFacts{};
        facts.deviceName = defaultDevice();
        if (facts.deviceName.empty()) {
            const char* driver = SDL_GetCurrentAudioDriver();
            facts.deviceName = std::string("the ") + (driver ? driver : "unnamed") + " driver's device";
        }
        openedName = facts.deviceName;
        SDL_AudioSpec mix{};
        char* name = nullptr;
        facts.mixText = SDL_GetDefaultAudioInfo(&name, &mix, 0) == 0 ? describeFormat(mix) : describeFormat(have);
        SDL_free(name);
        facts.bufferFrames = uint32_t(have.samples) * bufferPeriods;
        facts.periodMs = double(have.samples) * 1000.0 / rate;
        facts.latencyMs = facts.periodMs;
        SDL_PauseAudioDevice(device, 0);
        return true;
    }

    void close() override
    {
        if (device != 0) {
            SDL_CloseAudioDevice(device);
            device = 0;
        }
        if (subsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystem = false;
        }
    }

    Event& readyEvent() override { return ready; }

    void threadEnds() override { SDL_TLSCleanup(); }

    bool queued(uint32_t& frames, StreamFault& fault) override
    {
        if (!usable(fault))
            return false;
        std::lock_guard guard(lock);
        frames = level;
        return true;
    }

    bool write(const int16_t* pairs, uint32_t count, StreamFault& fault) override
    {
        if (!usable(fault))
            return false;
        std::lock_guard guard(lock);
        const uint32_t capacity = uint32_t(buffer.size() / 2);
        if (count > capacity - level) {
            fault = StreamFault::refused;
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t at = (head + level + i) % capacity;
            buffer[2 * at] = pairs[2 * i];
            buffer[2 * at + 1] = pairs[2 * i + 1];
        }
        level += count;
        return true;
    }

    uint64_t position() override
    {
        std::lock_guard guard(lock);
        return taken;
    }

    std::string defaultDevice() override
    {
        char* name = nullptr;
        SDL_AudioSpec spec{};
        if (SDL_GetDefaultAudioInfo(&name, &spec, 0) != 0 || !name) {
            // Drivers that cannot name their default keep the name the stream opened with.
            return openedName;
        }
        std::string text = name;
        SDL_free(name);
        return text;
    }

private:
    bool usable(StreamFault& fault)
    {
        if (device == 0) {
            fault = StreamFault::notOpen;
            return false;
        }
        if (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
            fault = StreamFault::deviceLost;
            return false;
        }
        return true;
    }

    // SDL's audio thread: the device takes a period; what the buffer lacks is silence.
    static void pull(void* self, Uint8* bytes, int length)
    {
        auto& stream = *static_cast<SdlSoundStream*>(self);
        auto* out = reinterpret_cast<int16_t*>(bytes);
        const uint32_t wanted = uint32_t(length) / 4;
        uint32_t given = 0;
        {
            std::lock_guard guard(stream.lock);
            const uint32_t capacity = uint32_t(stream.buffer.size() / 2);
            given = std::min(wanted, stream.level);
            for (uint32_t i = 0; i < given; ++i) {
                const uint32_t at = (stream.head + i) % capacity;
                out[2 * i] = stream.buffer[2 * at];
                out[2 * i + 1] = stream.buffer[2 * at + 1];
            }
            if (capacity != 0)
                stream.head = (stream.head + given) % capacity;
            stream.level -= given;
            stream.taken += given;
        }
        std::memset(out + 2 * given, 0, size_t(wanted - given) * 4);
        stream.ready.set();
    }

    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    std::string openedName;
    Event ready{Event::Reset::automatic};
    std::mutex lock; // the buffer, shared with SDL's audio thread
    std::vector<int16_t> buffer;
    uint32_t head = 0;
    uint32_t level = 0;
    uint64_t taken = 0;
};

} // namespace

std::unique_ptr<SoundStream> makeSdlSoundStream()
{
    return std::make_unique<SdlSoundStream>();
}

bool raiseAudioPriority(std::string& words)
{
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    const int realTime = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
    if (realTime == 0) {
        words = "the system's real-time audio priority";
        return true;
    }
    // Without the right to real time, a better nice level for this thread alone.
    if (::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), -11) == 0) {
        words = "a raised nice level (no real-time priority: error " + std::to_string(realTime) + ")";
        return true;
    }
    words = "its own priority (no audio priority: error " + std::to_string(errno) + ")";
    return false;
}

std::string serviceState(const std::string& server)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime && *runtime ? runtime : "/run/user/" + std::to_string(::getuid());
    const std::string path = server == "pulse" ? folder + "/pulse/native" : folder + "/" + server;
    if (::access(path.c_str(), F_OK) != 0)
        return "not installed";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return "not asked (its socket's path is too long)";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        return "not asked (error " + std::to_string(errno) + ")";
    const bool answers = ::connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socketFd);
    return answers ? "running" : "stopped";
}

} // namespace qv::plat
