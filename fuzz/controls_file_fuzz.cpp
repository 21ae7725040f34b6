// The person's controls file, and the key map built from it over the title's controls.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/input/controls_file.h"
#include "app/input/key_map.h"
#include "core/title_controls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    qv::ControlsFile file;
    file.parse(std::string(reinterpret_cast<const char*>(data), size));
    static const qv::TitleControls controls;
    qv::KeyMap map;
    std::string problems;
    map.build(controls, problems, &file);
    return 0;
}
