// Console executables: the header, then the load into the console's memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/exe_header.h"
#include "console/system.h"
#include "console_once.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    qv::ExeHeader header;
    if (!qv::readExeHeader(bytes, header))
        return 0;
    (void)header.textFits(bytes.size());
    qv::System& sys = qv::fuzz::freshConsole();
    std::string reason;
    (void)sys.loadExe(bytes, reason);
    return 0;
}
