#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qv::plat {

bool lowerThreadPriority()
{
    // On Linux a nice value set for a thread id applies to that thread alone.
    const id_t self = id_t(::syscall(SYS_gettid));
    return ::setpriority(PRIO_PROCESS, self, ::getpriority(PRIO_PROCESS, self) + 2) == 0;
}

} // namespace qv::plat
