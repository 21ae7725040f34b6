// The graphics settings file, read with its layers as at start-up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/settings/graphics_settings.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("settings.ini", data, size);
    qv::GraphicsSettings settings;
    settings.makesNoFiles = true;
    std::string reason;
    (void)settings.read(path, &reason);
    (void)settings.unreadKeys();
    return 0;
}
