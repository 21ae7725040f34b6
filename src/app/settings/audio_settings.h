#pragma once

#include "app/settings/settings_keys.h"

#include <cstdint>
#include <string>

namespace qv {

class GraphicsSettings;

// The sound output's settings, as read: only an output of exactly "wasapi" asks for the
// stream and only a buffer of exactly "managed" for the managed buffer.
struct AudioSettings {
    std::string output{setting::audioOutput.defaultText};
    std::string buffer{setting::audioBuffer.defaultText};
    int32_t bufferMs = int32_t(setting::audioBufferMs.fallback);
};

AudioSettings readAudioSettings(const GraphicsSettings& settings);

} // namespace qv
