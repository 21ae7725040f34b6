#include "app/settings/pictures_words.h"

#include "app/settings/graphics_settings.h"
#include "app/settings/settings_keys.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace qv {

namespace {

constexpr std::array<const char*, 10> phases = {
    "not in its loop (the loop has ended, or not begun)",
    "between two pictures",
    "asleep until the frame rate limit's next picture is due",
    "waiting for room on the display, or for the driver's moment to begin a picture",
    "waiting for the picture before to be on the screen",
    "waiting for the game's next step: it has shown all the world's data there is",
    "posing the world and building a picture",
    "inside a picture's present (composing it, or in the swap chain's Present)",
    "drawing a vblank's scheduled poses",
    "waiting for the next lend: a picture begun now would still be building when the game's vblank asks for the "
    "renderer",
};

constexpr size_t watchdogLimit = 519;
constexpr double longestStallMs = 10000.0;

} // namespace

std::string threadSetting(const GraphicsSettings& settings)
{
    return settings.getString(setting::rendererThread);
}

ThreadMode threadModeOf(const std::string& setting)
{
    if (setting == "off")
        return ThreadMode::off;
    if (setting == "lockstep")
        return ThreadMode::lockstep;
    return ThreadMode::on;
}

const char* phaseWords(int32_t phase)
{
    return phase > 0 && phase < static_cast<int32_t>(phases.size()) ? phases[phase] : phases[0];
}

std::string describePhase(int32_t phase, double forMs, uint64_t presentedSinceLend)
{
    const char* words = phaseWords(phase);
    if (words == phases[0])
        return words;
    char text[256];
    std::snprintf(text, sizeof text, "%s, for %.1f ms; %llu picture(s) presented since it was lent", words, forMs,
                  static_cast<unsigned long long>(presentedSinceLend));
    return text;
}

std::string watchdogMessage(double ms, const std::string& loopState, const std::string& reason)
{
    char head[96];
    std::snprintf(head, sizeof head, "the pictures' thread has not handed the renderer back for %.0f ms: it is ", ms);
    std::string message = head + loopState + ". The main thread waits for it, wanting the renderer for " + reason;
    if (message.size() > watchdogLimit)
        message.resize(watchdogLimit);
    return message;
}

std::string watchdogLogLine(const std::string& message)
{
    return message +
           ". The game waits while a picture takes this long; a lower modern.internal_scale draws smaller pictures "
           "sooner, and renderer.thread off draws them on the game's own thread. Said once: `threads` counts how often "
           "the watchdog spoke since";
}

std::string stallReply(const std::string& argument)
{
    const double ms = argument.size() > 5 ? std::strtod(argument.c_str() + 5, nullptr) : 0.0;
    if (ms > 0.0 && ms <= longestStallMs) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "the pictures' loop stands still %.0f ms at its next picture on a paced run of the engine's "
                      "world; `threads` afterwards says what the watchdog said\n",
                      ms);
        return text;
    }
    return "threads stall MS: a time of up to ten seconds\n";
}

} // namespace qv
