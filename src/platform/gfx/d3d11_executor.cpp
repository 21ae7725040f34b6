#include "platform/gfx/d3d11_executor.h"

#include "platform/gfx/d3d11_device.h"

namespace qv::plat::gfx {

D3d11ExecutorScope::D3d11ExecutorScope(D3d11Device& device, D3d11Executor& executor)
    : device_(device), executor_(executor), previous_(device.shared()->installExecutor(&executor))
{}

D3d11ExecutorScope::~D3d11ExecutorScope()
{
    executor_.leave();
    device_.shared()->installExecutor(previous_);
}

} // namespace qv::plat::gfx
