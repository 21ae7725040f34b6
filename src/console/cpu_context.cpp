#include "console/cpu_context.h"

#include <cstring>
#include <type_traits>

#include "cpu/registers.h"

namespace qv::rec {

static_assert(std::is_trivially_copyable_v<CpuContext>);

void initCpuContext(CpuContext& ctx)
{
    std::memset(&ctx, 0, sizeof ctx);
    ctx.cop0[cop0::status] = statusAtReset;
    ctx.cop0[cop0::processorId] = processorRevision;
}

} // namespace qv::rec
