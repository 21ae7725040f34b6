#pragma once
// The host's gamepads: an XInput-style pad from the first pad library that reads, and a
// PlayStation pad through the HID reader beside it; their five settings, the mapping of a
// stick to the console pad's bytes, the trigger threshold, the motors of both, the news of
// the PlayStation pad and the gamepad report. Main thread only; the HID reader's shared
// state is copied under its lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/input/host_pads.h"
#include "app/input/sony_reader.h"
#include "platform/game_controllers.h"

namespace qv {

class GraphicsSettings;

namespace plat {
class Hid;
}

struct StickSettings {
    float deadzone = 0.0f;
    float sensitivity = 1.33f;
};

// A stick's X and Y (-1 to 1, Y down) to two pad bytes: scaled by the sensitivity, with a
// radial deadzone measured on the scaled stick.
void stickToPad(float x, float y, const StickSettings& settings, uint8_t& padX, uint8_t& padY);
// A pad byte as a stick position from -1 to 1.
float padAxisToFloat(uint8_t axis);
// The byte a trigger must lie above to press l2 or r2.
uint8_t triggerThreshold(float trigger);

class Gamepads final : public HostPads {
public:
    // The pad libraries are tried in order; the HID devices are where the PlayStation
    // reader looks for its pads.
    Gamepads(std::vector<plat::GamepadLoader> loaders, std::shared_ptr<plat::Hid> hid);
    ~Gamepads() override;

    void applySettings(const GraphicsSettings& settings) override;
    PadState readXInput(bool inFront) override;
    PadState readPlayStation(bool inFront) override;
    void setMotors(float large, float small) override;
    uint32_t buttons() override;
    std::string describe(const std::string& gamepadSetting) override;
    void stop() override;

    // Prints what changed in the snapshot since it was last announced.
    void announce();
    void stickOfSettings(float x, float y, uint8_t& padX, uint8_t& padY) const;
    bool libraryLoaded() const { return library_ != nullptr; }
    int32_t userInUse() const { return user_; }

    float deadzone = 0.0f;
    float sensitivity = 1.33f;
    float trigger = 0.25f;
    float rumble = 1.0f;
    sony::Reader reader;
    sony::SharedState snapshot;

private:
    struct Announced {
        bool present = false;
        uint8_t kind = 0;
        bool adapter = false;
        bool edge = false;
        bool bluetooth = false;
        uint32_t statusChanges = 0;
    };
    // The last reading of the XInput-style pad, for the report.
    struct LastReading {
        plat::GamepadReading raw;
        uint8_t bytes[4] = {0x80, 0x80, 0x80, 0x80}; // right X, right Y, left X, left Y
    };

    void loadLibrary();
    void startPads();
    std::string describeXInput() const;
    std::string describePlayStation(const sony::SharedState& state);

    std::vector<plat::GamepadLoader> loaders_;
    std::shared_ptr<plat::Hid> hid_;
    std::unique_ptr<plat::GamepadLibrary> library_;
    int32_t user_ = -1;
    int64_t lastScanMs_ = 0;
    bool scanned_ = false;
    uint16_t sentLeft_ = 0;
    uint16_t sentRight_ = 0;
    LastReading last_;
    Announced announced_;
    bool applied_ = false;
};

} // namespace qv
