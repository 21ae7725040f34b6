// The title module's own profile lines: a profile read with the module attached, so that
// every line the host does not take goes to the module's directive readers; then the world
// of a frame described over an empty console, which reads what those lines named.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/quillore_module.h"
#include "core/title_profile.h"
#include "core/title_world.h"
#include "cpu/bus.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("title.profile", data, size);
    // A module folder that does not exist: no course's stage folder is ever found.
    qv::QuilloreModule module(path + ".none");
    qv::TitleProfile profile;
    profile.titleModule = &module;
    std::string error;
    (void)profile.read(path, &error);
    // One console for the process: the module only reads it.
    static const qv::Bus console;
    qv::TitleWorld world;
    (void)module.describeWorld(console, world);
    return 0;
}
