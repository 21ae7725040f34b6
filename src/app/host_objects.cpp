#include "app/host_objects.h"

namespace qv {

namespace {

HostObjects* running = nullptr;

} // namespace

HostObjects* runningHost()
{
    return running;
}

void setRunningHost(HostObjects* host)
{
    running = host;
}

} // namespace qv
