#include "platform/gfx/d3d12_executor.h"

#include "platform/gfx/d3d12_device.h"

namespace qv::plat::gfx {

D3d12ExecutorScope::D3d12ExecutorScope(D3d12Device& device, D3d12Executor& executor)
    : device_(device), executor_(executor)
{
    // The scope hands the device back its earlier executor when it ends, so it keeps the
    // device until then, whoever else lets it go first.
    device_.addRef();
    device_.installExecutor(&executor_);
    device_.config().adapter.memory->attach(executor_);
}

D3d12ExecutorScope::~D3d12ExecutorScope()
{
    device_.config().adapter.memory->detach(executor_);
    executor_.leave();
    device_.removeExecutor(&executor_);
    device_.release();
}

} // namespace qv::plat::gfx
