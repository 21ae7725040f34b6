#include "platform/thread_id.h"

#include <unistd.h>

namespace qv::plat {

uint32_t currentThreadId()
{
    return static_cast<uint32_t>(::gettid());
}

} // namespace qv::plat
