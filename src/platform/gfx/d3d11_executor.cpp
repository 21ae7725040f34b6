#include "platform/gfx/d3d11_executor.h"

#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/dxgi_adapter.h"

namespace qv::plat::gfx {

D3d11ExecutorScope::D3d11ExecutorScope(D3d11Device& device, D3d11Executor& executor)
    : device_(device), executor_(executor), previous_(device.shared()->installExecutor(&executor)),
      memory_(device.adapter() ? device.adapter()->desc().memory : nullptr)
{
    if (memory_)
        memory_->attach(executor_);
}

D3d11ExecutorScope::~D3d11ExecutorScope()
{
    if (memory_)
        memory_->detach(executor_);
    executor_.leave();
    device_.shared()->installExecutor(previous_);
}

} // namespace qv::plat::gfx
