#include "render/d3d11/model/d3d11_model_pass.h"

#include "platform/clock.h"
#include "render/model_pass/model_package_views.h"

#include <algorithm>

namespace qv {

namespace {

// How long after its first use a driver may still be rebuilding a program.
constexpr uint64_t kRebuildFrames = 180;
constexpr double kRebuildSeconds = 3.0;
// The models a frame's pass draws: the programs' node and shadow tables hold 127.
constexpr size_t kModelsDrawn = 127;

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

void D3D11ModelPass::makeGpuCopies(const ModelPackage& package)
{
    ++copiesMade;
    if (const ModelAssetView* asset = packageViews ? packageViews->assetOf(package) : nullptr)
        uploadModelAsset(*asset);
}

void D3D11ModelPass::addToStore(const ModelPackage& package)
{
    ++storeAdds;
    if (const ModelAssetView* asset = packageViews ? packageViews->assetOf(package) : nullptr)
        uploadModelAsset(*asset);
}

void D3D11ModelPass::noteOnce(const std::string& text)
{
    if (std::find(notes.begin(), notes.end(), text) == notes.end())
        notes.push_back(text);
}

void D3D11ModelPass::noteModelsHanded(size_t count)
{
    if (count > kModelsDrawn)
        noteOnce(std::to_string(count) + " models handed to the pass, which draws the first " +
                 std::to_string(kModelsDrawn));
}

bool D3D11ModelPass::takeEnvironmentKey(uint64_t key)
{
    if (environmentCaptures != 0 && key == environmentKey)
        return false;
    ++environmentCaptures;
    environmentKey = key;
    return true;
}

void D3D11ModelPass::releaseDeviceObjects()
{
    smokeLayer = Target{};
    objects = D3D11ModelObjects{};
    shTarget = Target{};
    dfgTarget = Target{};
    resourcesTried = false;
    resourcesReady = false;
    error.clear();
    device = nullptr;
    context = nullptr;
}

} // namespace qv
