// A stage folder's runtime.txt: read as the title module reads its stage folders, then what
// it states tested against an empty console.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/course_bindings.h"
#include "cpu/bus.h"
#include "input_file.h"

namespace {

// A module folder with one stage folder, made once.
std::string moduleFolder()
{
    const std::filesystem::path probe = qv::fuzz::inputFolder().write("probe", "");
    const std::filesystem::path folder = probe.parent_path() / "module";
    std::filesystem::create_directories(folder / "stages" / "course");
    return folder.string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const std::string folder = moduleFolder();
    (void)qv::fuzz::inputFolder().write("module/stages/course/runtime.txt", data, size);
    qv::CourseBindings bindings;
    bindings.read(folder);
    static const qv::Bus console;
    std::string path;
    (void)bindings.match(console, path);
    return 0;
}
