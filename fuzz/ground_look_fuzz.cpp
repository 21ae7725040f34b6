// A ground look's look.txt: its lines from text of any bytes, then, for a small side, the
// whole read with its pictures (absent ones fail) and its baked meadows.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "input_file.h"
#include "world/terrain/ground_look.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qv::GroundLook look;
    std::string reason;
    if (!qv::parseGroundLookText(text, look, reason) || look.side > 64)
        return 0;
    const qv::fuzz::InputFolder& files = qv::fuzz::inputFolder();
    const std::string folder = std::filesystem::path(files.write("look.txt", data, size)).parent_path().string();
    // A look that reads holds every role's two pictures, or none when it names no role.
    if (qv::readGroundLook(folder, look, &reason) && !look.texels.empty() &&
        look.texels.size() != 72u * look.side * look.side)
        __builtin_trap();
    return 0;
}
