#pragma once
// The compiled key map: one binding list for the base and one per context of the title's
// controls, built from the title's controls and the person's controls file, and the state
// the frame's reading keeps per key between frames.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/pad_target.h"

namespace qv {

class ControlsFile;
class TitleControls;
struct PadState;

class KeyMap {
public:
    struct Entry {
        int32_t code = 0;
        PadTarget target;
    };
    static constexpr size_t keyCount = 256;

    // Rebuilds every list; the problems text names the keys that bind nothing.
    void build(const TitleControls& controls, std::string& problems, const ControlsFile* file);
    // A scratch build; true when it names no problem, else the problems as the reason.
    [[nodiscard]] static bool tryBuild(const TitleControls& controls, const ControlsFile* file, std::string& reason);
    [[nodiscard]] static bool tryLine(const TitleControls& controls, std::string& reason);
    // The key's code, or 0 after appending a problem for a name that is no key or a key
    // the host keeps.
    static int32_t resolveKey(const std::string& name, const std::string& prefix, std::string& problems);

    // The list's keys by target in listing order ("select=rshift  start=enter ...").
    std::string describe(size_t list) const;
    void describeTarget(size_t list, const NamedPadTarget& target, std::string& text) const;
    // How a context's list differs from the base; empty when it does not.
    std::string describeContext(int32_t context) const;
    // The targets the key drives in a list, joined by "+".
    std::string targetsOfKey(size_t list, int32_t code) const;
    bool usesMouse() const;
    // The list a context reads: its own when it has one, else the base.
    size_t listOfContext(int32_t context) const;

    // The keys and mouse into a pad, once a frame.
    void readPad(PadState& pad, bool inFront, int32_t context, bool pointerInside);
    // Presses a key for the debugger: count frames, -1 until let go, 0 to let go.
    [[nodiscard]] bool injectKey(const std::string& name, int32_t count, std::string& reason);
    void releaseInjected();
    std::string describeInjected() const;
    std::string describeHeldThrough() const;

    // Asked whether a key is down; a key is never down without it.
    std::function<bool(int32_t code)> keyState;
    std::vector<std::vector<Entry>> lists;
    std::vector<std::string> contextNames;
    std::vector<int32_t> keysInUse;
    std::array<bool, keyCount> held{};
    std::array<bool, keyCount> ignored{};
    std::array<int32_t, keyCount> listAtPress{};
    std::array<int32_t, keyCount> injected{};
    int32_t listInForce = 0;
    bool frontLastFrame = false;
    float mouseHalf[4] = {}; // up, down, left, right
    bool wheelNotch[2] = {}; // up, down

private:
    struct Effect {
        uint16_t buttons = 0;
        int32_t axes[4] = {};
        bool operator==(const Effect&) const = default;
    };
    Effect effectOf(size_t list, int32_t code) const;
    void clearKeyState();
};

} // namespace qv
