// A structures' material library: library.txt from text of any bytes, its pictures absent
// but for one small picture the first material may name.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "input_file.h"
#include "world/terrain/structure_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const qv::fuzz::InputFolder& files = qv::fuzz::inputFolder();
    const std::string folder = std::filesystem::path(files.write("library.txt", data, size)).parent_path().string();
    qv::StructureLibrary library;
    std::string reason;
    if (qv::readMaterialLibrary(library, folder, reason) &&
        library.texels.size() !=
            (2 * library.materials.size() + (library.weather ? 1 : 0)) * library.side * library.side * 4)
        __builtin_trap();
    return 0;
}
