// The pictures' thread's texts from outside: the `threads` command's argument and the
// scheduled poses' settings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/recordings/poses_log.h"
#include "app/settings/pictures_words.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)qv::stallReply(text);
    (void)qv::threadModeOf(text);
    const int32_t poses = qv::posesAsked(text);
    if (poses < 0 || poses > 16)
        __builtin_trap();
    if (qv::scheduledPoseTimes(1000, poses).size() != static_cast<std::size_t>(poses))
        __builtin_trap();
    uint64_t first = 0;
    uint64_t last = 0;
    (void)qv::poseDumpRange(text, first, last);
    (void)qv::logFolder(text);
    return 0;
}
