#include "app/input/gamepads.h"

#include <algorithm>
#include <cmath>

#include "app/input/pad_bits.h"
#include "app/settings/graphics_settings.h"
#include "app/settings/settings_keys.h"
#include "platform/clock.h"
#include "platform/hid.h"
#include "platform/log.h"

namespace qv {

namespace {

// While no pad is in use, the users are asked at most this often.
constexpr int64_t scanIntervalMs = 2000;

struct ButtonPair {
    uint16_t gamepad;
    uint16_t pad;
};

constexpr ButtonPair buttonPairs[] = {
    {plat::gamepadA, padCross},       {plat::gamepadB, padCircle},        {plat::gamepadX, padSquare},
    {plat::gamepadY, padTriangle},    {plat::gamepadLeftShoulder, padL1}, {plat::gamepadRightShoulder, padR1},
    {plat::gamepadBack, padSelect},   {plat::gamepadStart, padStart},     {plat::gamepadLeftThumb, padL3},
    {plat::gamepadRightThumb, padR3}, {plat::gamepadUp, padUp},           {plat::gamepadDown, padDown},
    {plat::gamepadLeft, padLeft},     {plat::gamepadRight, padRight},
};

int64_t nowMs()
{
    return plat::monotonicNs() / 1'000'000;
}

// One half of an axis, scaled and held to a byte.
int halfAxis(float magnitude, float scale)
{
    return int(std::clamp(255.0f * scale * magnitude, 0.0f, 255.0f));
}

float stickAxis(int16_t value)
{
    return value < 0 ? float(value) / 32768.0f : float(value) / 32767.0f;
}

} // namespace

void stickToPad(float x, float y, const StickSettings& settings, uint8_t& padX, uint8_t& padY)
{
    const float scale = std::clamp(settings.sensitivity, 0.01f, 3.0f);
    const int negX = halfAxis(x < 0 ? -x : 0.0f, scale), posX = halfAxis(x > 0 ? x : 0.0f, scale);
    const int negY = halfAxis(y < 0 ? -y : 0.0f, scale), posY = halfAxis(y > 0 ? y : 0.0f, scale);
    if (settings.deadzone > 0) {
        const float dx = float(posX - negX) / 255.0f, dy = float(posY - negY) / 255.0f;
        if (std::sqrt(dx * dx + dy * dy) <= std::min(settings.deadzone, 1.0f)) {
            padX = padY = 0x80;
            return;
        }
    }
    padX = uint8_t((posX >> 1) - ((negX + 1) >> 1) + 128);
    padY = uint8_t((posY >> 1) - ((negY + 1) >> 1) + 128);
}

float padAxisToFloat(uint8_t axis)
{
    const int v = axis * 257 - 32768;
    return v < 0 ? float(v) / 32768.0f : float(v) / 32767.0f;
}

uint8_t triggerThreshold(float trigger)
{
    // Settings above 100 would need a threshold past a byte: they hold it at 255, which no
    // trigger passes.
    return uint8_t(std::min(std::max(trigger, 0.01f) * 255.0f, 255.0f));
}

Gamepads::Gamepads(std::vector<plat::GamepadLoader> loaders, std::shared_ptr<plat::Hid> hid)
    : loaders_(std::move(loaders)), hid_(std::move(hid))
{}

Gamepads::~Gamepads()
{
    stop();
}

void Gamepads::applySettings(const GraphicsSettings& settings)
{
    deadzone = float(settings.getInt(setting::inputDeadzone)) / 100.0f;
    sensitivity = float(settings.getInt(setting::inputSensitivity)) / 100.0f;
    trigger = float(settings.getInt(setting::inputTrigger)) / 100.0f;
    rumble = float(settings.getInt(setting::inputRumble)) / 100.0f;
    const bool running = library_ || reader.running();
    if (settings.getBool(setting::inputGamepad)) {
        if (!running)
            startPads();
    } else if (running) {
        stop();
    }
    if (applied_)
        return;
    applied_ = true;
    if (library_ || reader.running())
        logStatus("gamepad", "%s%s%s", library_ ? library_->name().c_str() : "no XInput",
                  reader.running() ? " and PlayStation pads" : "", rumble > 0 ? ", rumble on" : ", rumble off");
}

void Gamepads::startPads()
{
    if (hid_) {
        std::shared_ptr<plat::Hid> hid = hid_;
        reader.start([hid] { return sony::listCandidates(*hid); },
                     [hid](const sony::Candidate& candidate, sony::Device& device, std::string& reason) {
                         return sony::openCandidate(*hid, candidate, device, reason);
                     });
    }
    loadLibrary();
    if (library_)
        return;
    if (reader.running())
        logStatus("gamepad", "XInput is not on this machine; PlayStation pads only");
    else
        logStatus("gamepad", "none can be read on this machine; keyboard only");
}

void Gamepads::loadLibrary()
{
    for (const plat::GamepadLoader& load : loaders_) {
        std::unique_ptr<plat::GamepadLibrary> library = load();
        if (library && library->canRead()) {
            library_ = std::move(library);
            return;
        }
    }
}

PadState Gamepads::readXInput(bool inFront)
{
    PadState pad;
    if (!library_)
        return pad;
    plat::GamepadReading reading;
    if (user_ >= 0 && !library_->read(uint32_t(user_), reading)) {
        user_ = -1;
        sentLeft_ = sentRight_ = 0xFFFF;
    }
    if (user_ < 0) {
        const int64_t now = nowMs();
        if (scanned_ && now - lastScanMs_ < scanIntervalMs)
            return pad;
        scanned_ = true;
        lastScanMs_ = now;
        for (uint32_t user = 0; user < plat::gamepadUsers && user_ < 0; ++user)
            if (library_->read(user, reading))
                user_ = int32_t(user);
        if (user_ < 0)
            return pad;
    }
    last_.raw = reading;
    const StickSettings stick{deadzone, sensitivity};
    // The readings' Y grows upwards, the pad's downwards.
    stickToPad(stickAxis(reading.leftX), -stickAxis(reading.leftY), stick, last_.bytes[2], last_.bytes[3]);
    stickToPad(stickAxis(reading.rightX), -stickAxis(reading.rightY), stick, last_.bytes[0], last_.bytes[1]);
    if (!inFront)
        return pad;
    for (const ButtonPair& pair : buttonPairs)
        if (reading.buttons & pair.gamepad)
            pad.buttons |= pair.pad;
    const uint8_t threshold = triggerThreshold(trigger);
    if (reading.leftTrigger > threshold)
        pad.buttons |= padL2;
    if (reading.rightTrigger > threshold)
        pad.buttons |= padR2;
    std::copy(std::begin(last_.bytes), std::end(last_.bytes), pad.axes);
    return pad;
}

PadState Gamepads::readPlayStation(bool inFront)
{
    PadState pad;
    if (!reader.running())
        return pad;
    snapshot = reader.snapshot();
    announce();
    if (!snapshot.present || !inFront)
        return pad;
    const sony::PadReading& read = snapshot.pad;
    stickOfSettings(padAxisToFloat(read.leftX), padAxisToFloat(read.leftY), pad.axes[2], pad.axes[3]);
    stickOfSettings(padAxisToFloat(read.rightX), padAxisToFloat(read.rightY), pad.axes[0], pad.axes[1]);
    pad.buttons = read.buttons;
    const uint8_t threshold = triggerThreshold(trigger);
    if (read.l2 > threshold)
        pad.buttons |= padL2;
    if (read.r2 > threshold)
        pad.buttons |= padR2;
    return pad;
}

void Gamepads::stickOfSettings(float x, float y, uint8_t& padX, uint8_t& padY) const
{
    stickToPad(x, y, {deadzone, sensitivity}, padX, padY);
}

void Gamepads::setMotors(float large, float small)
{
    const float strength = std::clamp(rumble, 0.0f, 1.0f);
    large = std::clamp(large, 0.0f, 1.0f) * strength;
    small = std::clamp(small, 0.0f, 1.0f) * strength;
    if (reader.running())
        (void)reader.requestMotors(uint8_t(large * 255.0f + 0.5f), uint8_t(small * 255.0f + 0.5f));
    if (!library_ || !library_->canRumble() || user_ < 0)
        return;
    const uint16_t left = uint16_t(large * 65535.0f);
    const uint16_t right = uint16_t(small * 65535.0f);
    if (left == sentLeft_ && right == sentRight_)
        return;
    library_->rumble(uint32_t(user_), left, right);
    sentLeft_ = left;
    sentRight_ = right;
}

uint32_t Gamepads::buttons()
{
    if (!reader.running())
        return 0;
    const sony::SharedState state = reader.snapshot();
    return state.present ? state.pad.buttons : 0;
}

void Gamepads::stop()
{
    if (library_) {
        setMotors(0.0f, 0.0f);
        library_.reset();
    }
    user_ = -1;
    scanned_ = false;
    sentLeft_ = sentRight_ = 0;
    reader.stop();
    snapshot = sony::SharedState{};
    announced_ = Announced{};
}

} // namespace qv
