#include "app/settings/audio_settings.h"

#include "app/settings/graphics_settings.h"
#include "app/settings/settings_keys.h"

namespace qv {

AudioSettings readAudioSettings(const GraphicsSettings& settings)
{
    AudioSettings read;
    read.output = settings.getString(setting::audioOutput);
    read.buffer = settings.getString(setting::audioBuffer);
    read.bufferMs = settings.getInt(setting::audioBufferMs);
    return read;
}

} // namespace qv
