#include "app/settings/audio_settings.h"

#include "app/settings/graphics_settings.h"

namespace qv {

AudioSettings readAudioSettings(const GraphicsSettings& settings)
{
    AudioSettings read;
    read.output = settings.getString("audio.output", read.output);
    read.buffer = settings.getString("audio.buffer", read.buffer);
    read.bufferMs = settings.getInt("audio.buffer_ms", read.bufferMs);
    return read;
}

} // namespace qv
