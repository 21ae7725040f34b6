// ZIP archives: the directory, then every member it lists.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/zip_reader.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("input.zip", data, size);
    qv::ZipReader zip;
    std::string reason;
    if (!zip.readDirectory(path, &reason, true))
        return 0;
    std::vector<std::string> names;
    for (const qv::ZipReader::Member& member : zip.members())
        names.push_back(member.name);
    for (const std::string& name : names) {
        std::vector<uint8_t> bytes;
        (void)zip.readMember(name, bytes, &reason);
    }
    return 0;
}
