#pragma once

#include <cstdint>
#include <string>

namespace qv {

class GraphicsSettings;

// The sound output's settings, as read: only an output of exactly "wasapi" asks for the
// stream and only a buffer of exactly "managed" for the managed buffer.
struct AudioSettings {
    std::string output = "wasapi";
    std::string buffer = "fixed";
    int32_t bufferMs = 50;
};

AudioSettings readAudioSettings(const GraphicsSettings& settings);

} // namespace qv
