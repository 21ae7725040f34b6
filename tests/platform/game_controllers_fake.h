#pragma once
// A game pad library for tests: pads are plugged into users and unplugged at will, every
// read and every rumble is counted, and the library can lack reading or rumbling.

#include <array>
#include <optional>
#include <vector>

#include "platform/game_controllers.h"

namespace qv::plat {

class FakeGamepads final : public GamepadLibrary {
public:
    struct Rumble {
        uint32_t user = 0;
        uint16_t left = 0;
        uint16_t right = 0;
        bool operator==(const Rumble&) const = default;
    };

    explicit FakeGamepads(std::string name = "fake pads", bool reads = true, bool rumbles = true)
        : name_(std::move(name)), reads_(reads), rumbles_(rumbles)
    {}

    std::string name() const override { return name_; }
    bool canRead() const override { return reads_; }
    bool canRumble() const override { return rumbles_; }
    bool read(uint32_t user, GamepadReading& reading) override;
    void rumble(uint32_t user, uint16_t left, uint16_t right) override;

    std::array<std::optional<GamepadReading>, gamepadUsers> pads; // empty: nothing plugged in
    std::vector<uint32_t> reads;                                  // the users asked, in order
    std::vector<Rumble> rumbles;

private:
    std::string name_;
    bool reads_;
    bool rumbles_;
};

} // namespace qv::plat
