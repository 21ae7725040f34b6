#pragma once
// Why the advanced atmosphere is or is not fitted, in the reports' words.

#include <string>

namespace qv {

struct RendererOptions;

// What the atmosphere's status is chosen from.
struct AtmosphereState {
    const RendererOptions* options = nullptr;
    bool backendHasPass = false;
    bool titleNamedSky = false;
    bool worldCamera = false;
    bool prepared = false; // a prepared atmosphere is in use
    bool fitSucceeded = false;
    std::string fitMessage; // empty before the first fit
};
// Why the advanced atmosphere is not fitted; empty when its last fit succeeded. The text
// lives as long as the state.
const char* atmosphereStatusName(const AtmosphereState& state);

} // namespace qv
