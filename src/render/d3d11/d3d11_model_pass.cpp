#include "render/d3d11/d3d11_model_pass.h"

#include "platform/clock.h"

namespace qv {

namespace {

// How long after its first use a driver may still be rebuilding a program.
constexpr uint64_t kRebuildFrames = 180;
constexpr double kRebuildSeconds = 3.0;

} // namespace

bool D3D11ModelPass::addPackage(const Package& package)
{
    if (!package || !handed.insert(package).second)
        return false;
    added.waiting.push_back(package);
    return true;
}

bool D3D11ModelPass::takePackage(const Package& package)
{
    if (!package)
        return false;
    loaded.waiting.push_back(package);
    return true;
}

void D3D11ModelPass::noteProgramUse(const plat::gfx::D3d11Shader* program)
{
    if (!program)
        return;
    programUses.try_emplace(program, ProgramUse{frameCounter, double(plat::monotonicNs()) / 1e9});
}

bool D3D11ModelPass::recentFirstUse(double nowSeconds, uint64_t& framesAgo) const
{
    bool found = false;
    for (const auto& [program, use] : programUses) {
        const uint64_t frames = frameCounter - use.frame;
        if (frames >= kRebuildFrames || nowSeconds - use.seconds >= kRebuildSeconds)
            continue;
        if (!found || frames < framesAgo)
            framesAgo = frames;
        found = true;
    }
    return found;
}

void D3D11ModelPass::makeGpuCopies(const ModelPackage&)
{
    ++copiesMade;
}

void D3D11ModelPass::addToStore(const ModelPackage&)
{
    ++storeAdds;
}

void D3D11ModelPass::releaseDeviceObjects()
{
    smokeLayer = Target{};
    device = nullptr;
    context = nullptr;
}

} // namespace qv
