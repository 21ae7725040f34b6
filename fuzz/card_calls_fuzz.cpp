// The memory-card calls a title makes, on a formatted card in port 1 and none in port 2.
#include <cstddef>
#include <cstdint>

#include "card_calls.h"
#include "console/system.h"
#include "console_once.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    qv::System& sys = qv::fuzz::freshConsole();
    sys.memoryCards[0].insertBlank();
    qv::fuzz::CardCalls(data, size).run(sys);
    return 0;
}
