// Whether the backend is still preparing, and why.
#include "render/d3d11/d3d11_impl.h"

#include "base/time_units.h"
#include "platform/clock.h"
#include "render/frame/stage_waits.h"

namespace qv {

bool D3D11Renderer::Impl::busy(std::string* reason) const
{
    if (stageWaits(scene.terrain.get(), scene.atmosphere, reason))
        return true;
    uint64_t frames = 0;
    if (modelPass.recentFirstUse(monotonicMs() / 1000.0, frames)) {
        if (reason)
            *reason = "a model program first used " + std::to_string(frames) +
                      " frames ago: the driver may still be rebuilding it";
        return true;
    }
    if (reason)
        reason->clear();
    return false;
}

} // namespace qv
