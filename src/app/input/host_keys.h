#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class HostWindow;

// The keys' help text that start-up prints, five lines.
extern const char kHostKeysHelp[];

// F12 by its host key code: the game runs unpaced for as long as it is held.
constexpr int32_t turboKey = 123;

// What the host keys do, each given by the part of the host that owns it; an empty one
// leaves its key without an action.
struct HostKeyActions {
    std::function<void()> screenshot;                               // F2, prints its answer
    std::function<void()> gpuTrace;                                 // F6, starts or stops; prints its answer
    std::function<bool(const std::string&, std::string&)> renderer; // F9 with "next"
    std::function<void(std::string&)> reloadSettings;               // F7
    std::function<bool(const std::string&, std::string&)> mode;     // ~ with "next"
    std::function<bool(const std::string&, std::string&)> hud;      // + with "next"
    std::function<void()> fullscreen;                               // F11, prints what it does
    std::function<void()> mark;                                     // M, prints the mark
    std::function<void()> pause;                                    // P: holds the run, or lets it go
    std::function<void(int32_t frames)> step;                       // F3, F4, F5: 1, 10, 60 frames
    std::function<void(int32_t frames)> stepBack;                   // F1, F8: 1, 10 frames back
};

// Fills the window's key slots; the commands' answers are printed with a line end.
void registerHostKeys(HostWindow& window, const HostKeyActions& actions);

} // namespace qv
