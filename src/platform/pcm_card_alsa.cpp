#include "platform/pcm_card.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <string>
#include <vector>

namespace qv::plat {

namespace {

// The card's own buffer holds the eight blocks of 512 frames the sound output keeps with it.
constexpr unsigned latencyUs = 200'000;
constexpr snd_pcm_uframes_t blockFrames = 512;

struct PlaybackDevice {
    std::string id;   // what the device is opened by
    std::string name; // its description's first line
};

// The playback devices ALSA's hints name, in its order.
std::vector<PlaybackDevice> listDevices()
{
    std::vector<PlaybackDevice> devices;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) != 0 || !hints)
        return devices;
    for (void** hint = hints; *hint; ++hint) {
        char* id = snd_device_name_get_hint(*hint, "NAME");
        char* description = snd_device_name_get_hint(*hint, "DESC");
        char* direction = snd_device_name_get_hint(*hint, "IOID");
        const bool playback = !direction || std::string(direction) == "Output";
        if (id && playback && std::string(id) != "null") {
            std::string name = description ? description : "";
            const size_t lineEnd = name.find('\n');
            if (lineEnd != std::string::npos)
                name.resize(lineEnd);
            devices.push_back({id, name});
        }
        free(id);
        free(description);
        free(direction);
    }
    snd_device_name_free_hint(hints);
    return devices;
}

class AlsaCard final : public PcmCard {
public:
    AlsaCard() { quietAlsa(); }
    ~AlsaCard() override { close(); }

    uint32_t deviceCount() override { return uint32_t(devices().size()); }

    std::string deviceName(uint32_t device) override
    {
        const auto& list = devices();
        return device < list.size() ? list[device].name : std::string();
    }

    int32_t preferredDevice() override
    {
        const auto& list = devices();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].id == "default")
                return int32_t(i);
        return -1;
    }

    PcmDeviceState deviceState(uint32_t device) override
    {
        const auto& list = devices();
        if (device >= list.size())
            return PcmDeviceState::notPresent;
        // A device is asked by opening it without waiting and letting it go at once.
        snd_pcm_t* probe = nullptr;
        const int result = snd_pcm_open(&probe, list[device].id.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        if (result == 0)
            snd_pcm_close(probe);
        switch (-result) {
        case 0:
        case EBUSY:
        case EAGAIN: return PcmDeviceState::active;
        case ENOENT:
        case ENODEV:
        case ENXIO: return PcmDeviceState::notPresent;
        case EACCES:
        case EPERM: return PcmDeviceState::disabled;
        case EHOSTDOWN:
        case ENOTCONN: return PcmDeviceState::unplugged;
        default: return PcmDeviceState::other;
        }
    }

    bool open(int32_t device, int32_t& code) override
    {
        close();
        std::string id = "default";
        if (device != defaultDevice) {
            const auto& list = devices();
            if (device < 0 || size_t(device) >= list.size()) {
                code = -ENODEV;
                return false;
            }
            id = list[size_t(device)].id;
        }
        int result = snd_pcm_open(&pcm, id.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        if (result == 0)
            result = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, 44100, 1,
                                        latencyUs);
        if (result == 0)
            result = startAtFirstBlock();
        if (result != 0) {
            code = result;
            close();
            return false;
        }
        written = 0;
        return true;
    }

    void close() override
    {
        if (pcm) {
            snd_pcm_drop(pcm);
            snd_pcm_close(pcm);
            pcm = nullptr;
        }
    }

    bool write(const int16_t* pairs, uint32_t count, int32_t& code) override
    {
        if (!pcm) {
            code = -EBADF;
            return false;
        }
        snd_pcm_sframes_t done = snd_pcm_writei(pcm, pairs, count);
        if (done == -EPIPE || done == -ESTRPIPE) {
            // The card ran dry (or was suspended): start it again and hand the block over.
            snd_pcm_recover(pcm, int(done), 1);
            done = snd_pcm_writei(pcm, pairs, count);
        }
        if (done < 0) {
            code = int32_t(done);
            return false;
        }
        written += uint64_t(done);
        if (uint32_t(done) < count) {
            code = -EAGAIN;
            return false;
        }
        return true;
    }

    bool playedBytes(uint64_t& bytes) override
    {
        if (!pcm)
            return false;
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm, &delay) != 0)
            return false;
        const uint64_t behind = delay > 0 ? uint64_t(delay) : 0;
        bytes = (written > behind ? written - behind : 0) * 4;
        return true;
    }

    std::string errorText(int32_t code) override
    {
        const char* text = snd_strerror(code);
        return text ? text : "";
    }

private:
    // The card starts playing with its first block rather than once its whole buffer is full,
    // which eight blocks never fill.
    int startAtFirstBlock()
    {
        snd_pcm_sw_params_t* params = nullptr;
        int result = snd_pcm_sw_params_malloc(&params);
        if (result != 0)
            return result;
        result = snd_pcm_sw_params_current(pcm, params);
        if (result == 0)
            result = snd_pcm_sw_params_set_start_threshold(pcm, params, blockFrames);
        if (result == 0)
            result = snd_pcm_sw_params(pcm, params);
        snd_pcm_sw_params_free(params);
        return result;
    }

    const std::vector<PlaybackDevice>& devices()
    {
        if (!listed) {
            list = listDevices();
            listed = true;
        }
        return list;
    }

    snd_pcm_t* pcm = nullptr;
    uint64_t written = 0;
    bool listed = false;
    std::vector<PlaybackDevice> list;
};

} // namespace

namespace {

void quiet(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void quietAlsa()
{
    snd_lib_error_set_handler(&quiet);
}

std::unique_ptr<PcmCard> makeAlsaCard()
{
    return std::make_unique<AlsaCard>();
}

} // namespace qv::plat
