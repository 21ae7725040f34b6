// Title profiles.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/title_profile.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("title.profile", data, size);
    qv::TitleProfile profile;
    std::string error;
    (void)profile.read(path, &error);
    return 0;
}
