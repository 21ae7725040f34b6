#pragma once
// A block card for tests: devices with names that open or refuse as the test says, blocks
// kept whole as they are handed over, and a play position the test moves.

#include "platform/pcm_card.h"

#include <map>
#include <mutex>
#include <vector>

namespace qv::plat {

class FakePcmCard final : public PcmCard {
public:
    struct Device {
        std::string name;
        int32_t refusal = 0; // 0 opens
        PcmDeviceState state = PcmDeviceState::active;
    };

    std::vector<Device> devices;
    int32_t defaultRefusal = 0; // 0: the default device opens
    int32_t preferred = -1;
    std::map<int32_t, std::string> errorTexts;

    // The card plays this many more frames of what it was handed.
    void playFrames(uint64_t frames);
    // The next `times` blocks are refused with this code.
    void refuseWrites(int times, int32_t code);
    void losePosition(bool lost);

    std::vector<std::vector<int16_t>> blocks() const;
    int32_t openedDevice() const;
    bool isOpen() const;

    uint32_t deviceCount() override { return uint32_t(devices.size()); }
    std::string deviceName(uint32_t device) override { return device < devices.size() ? devices[device].name : ""; }
    PcmDeviceState deviceState(uint32_t device) override
    {
        return device < devices.size() ? devices[device].state : PcmDeviceState::notPresent;
    }
    int32_t preferredDevice() override { return preferred; }
    [[nodiscard]] bool open(int32_t device, int32_t& code) override;
    void close() override;
    [[nodiscard]] bool write(const int16_t* pairs, uint32_t count, int32_t& code) override;
    [[nodiscard]] bool playedBytes(uint64_t& bytes) override;
    std::string errorText(int32_t code) override;

private:
    mutable std::mutex lock;
    std::vector<std::vector<int16_t>> handed;
    uint64_t written = 0;
    uint64_t played = 0;
    int refusing = 0;
    int32_t refusalCode = 0;
    bool positionLost = false;
    bool opened = false;
    int32_t openDevice = -2;
};

} // namespace qv::plat
