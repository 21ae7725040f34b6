#pragma once
// The block card: 44,100 Hz stereo frames of two signed 16-bit samples handed over in
// blocks that the card plays in order. The default device is tried first; the others are
// listed by number.

#include <cstdint>
#include <memory>
#include <string>

namespace qv::plat {

// What the system says of a listed device.
enum class PcmDeviceState { active, disabled, notPresent, unplugged, other };

class PcmCard {
public:
    static constexpr int32_t defaultDevice = -1;

    virtual ~PcmCard() = default;
    // The playback devices the system lists.
    virtual uint32_t deviceCount() = 0;
    // A device's name; empty when the system gives none.
    virtual std::string deviceName(uint32_t device) = 0;
    // The device's state, asked of the system each time: a device that opens, or that another
    // program holds, is active.
    virtual PcmDeviceState deviceState(uint32_t device) = 0;
    // The number of the device the default one stands for; -1 when the system does not say.
    virtual int32_t preferredDevice() = 0;
    // Opens the default device or a numbered one; a refusal gives its code.
    [[nodiscard]] virtual bool open(int32_t device, int32_t& code) = 0;
    virtual void close() = 0;
    // Hands one block to the card without waiting; a refusal gives its code.
    [[nodiscard]] virtual bool write(const int16_t* pairs, uint32_t count, int32_t& code) = 0;
    // The bytes the card has played since it opened; false when it cannot tell.
    [[nodiscard]] virtual bool playedBytes(uint64_t& bytes) = 0;
    // The system's own words for a code; empty when it has none.
    virtual std::string errorText(int32_t code) = 0;
};

// The card over ALSA's PCM interface.
std::unique_ptr<PcmCard> makeAlsaCard();

// ALSA's own complaints (a machine without a card has many, and SDL's audio reaches ALSA
// too) would go to standard error; the refusals are put in words by their callers instead.
void quietAlsa();

} // namespace qv::plat
