#pragma once

// The words the pictures' thread is described with: the `renderer.thread` setting, the
// loop's phases, the watchdog's message and the `threads` command's control replies.

#include <cstdint>
#include <string>

namespace qv {

class GraphicsSettings;

enum class ThreadMode : int32_t { off = 0, lockstep = 1, on = 2 };

// "renderer.thread" as stored, "on" when absent.
std::string threadSetting(const GraphicsSettings& settings);
// "off" and "lockstep" exactly; every other text is on.
ThreadMode threadModeOf(const std::string& setting);

// What the pictures' loop does in a phase; an unknown phase reads as phase 0.
const char* phaseWords(int32_t phase);
// The phase's words, and past phase 0 how long it has lasted and the pictures since the lend.
std::string describePhase(int32_t phase, double forMs, uint64_t presentedSinceLend);

// The watchdog's message on a recall still waiting after ms, cut at 519 characters.
std::string watchdogMessage(double ms, const std::string& loopState, const std::string& reason);
// The watchdog's first message of a run as the log shows it, after its tag: why the game waited and what
// the player can change; the watchdog's later messages are counted, not printed.
std::string watchdogLogLine(const std::string& message);

// The reply to `threads` with an argument that begins with "stall".
std::string stallReply(const std::string& argument);

} // namespace qv
