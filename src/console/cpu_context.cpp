#include "console/cpu_context.h"

#include <cstring>
#include <type_traits>

namespace qv::rec {

static_assert(std::is_trivially_copyable_v<CpuContext>);

void initCpuContext(CpuContext& ctx)
{
    std::memset(&ctx, 0, sizeof ctx);
    ctx.cop0[cop0Status] = 0x10900000;
    ctx.cop0[cop0PrId] = 2;
}

} // namespace qv::rec
