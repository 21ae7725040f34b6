// Ray Reconstruction's guides in the frame: once a frame before the world's passes the
// renderer decides whether the frame makes them, from the settings, Streamline's state and
// what the frame draws, and binds them for the frame's draws into the view's world picture.
#include "render/d3d12/d3d12_impl.h"

#include "render/d3d12/model/d3d12_model_door.h"

#include <algorithm>

namespace qv {

std::array<const D3D12Program*, D3D12RrPrograms::baseCount> D3D12Renderer::Impl::rrBases() const
{
    std::array<const D3D12Program*, D3D12RrPrograms::baseCount> bases{};
    std::copy(worldPrograms.surfaces.begin(), worldPrograms.surfaces.end(), bases.begin());
    bases[7] = models ? models->programs().guideSource() : nullptr;
    return bases;
}

bool D3D12Renderer::Impl::makeRrPrograms()
{
    const bool sm69 = models && models->programs().micromapsMade();
    return rrPrograms.make(programSet.setup(), programSet.dxil(), programs, programSet.programLog(), rrBases(), sm69,
                           drawState);
}

bool D3D12Renderer::Impl::hasGuidePrograms() const
{
    const D3D12Program* source = models ? models->programs().guideSource() : nullptr;
    return source && drawState.variants.count(source->id) != 0;
}

void D3D12Renderer::Impl::prepareRayReconstructionGuides()
{
    const RendererOptions& options = planes.options();
    const D3D12FrameRecord& record = frameRecords.ring()[frameFlow.hooked() % D3D12FrameRecords::kRing];
    // The view's world picture is the colour target the frame's bindings put its world into.
    D3D12Texture* picture = drawState.targets[0];
    RrGuideAsk ask;
    ask.rayReconstruction = options.rayReconstruction;
    ask.rrReady = streamline.rayReconstructionReady();
    ask.upscalerDlss = options.upscaler == Upscaler::dlss;
    ask.dlssReady = streamline.dlssReady();
    ask.modernWorld = record.frame == frameFlow.hooked() && record.hasWorld && record.modern;
    ask.linearHdrWorld = frameRadiance;
    ask.evaluate = options.dlssEvaluate;
    ask.constantGuides = !options.rrGuides;
    ask.rtReflections = options.rtReflections;
    ask.glossy = options.rrGlossy;
    ask.glossyRoughness = options.rrGlossyRoughness;
    ask.rtShadows = options.rtShadows;
    ask.shadowRays = uint32_t(std::max(options.rrShadowRays, 0));
    // The twins are made once Ray Reconstruction, ready, is asked of DLSS with the passes'
    // own guides; a failure leaves the models plain, with its reason in the guides' line.
    const bool twinsAsked = ask.rayReconstruction && ask.rrReady && ask.upscalerDlss && ask.dlssReady &&
                            !ask.constantGuides;
    const bool twinsMade = twinsAsked && makeRrPrograms();
    ask.guidePrograms = hasGuidePrograms();
    ask.width = picture ? picture->width : 0;
    ask.height = picture ? picture->height : 0;
    rrGuides.prepare(gpu, ask);
    const std::array<const D3D12Program*, D3D12RrPrograms::baseCount> bases = rrBases();
    for (size_t i = 0; i < bases.size(); ++i)
        rrGuides.twinned[i] = bases[i] && drawState.variants.count(bases[i]->id) != 0;
    rrGuides.modelsPlain = twinsAsked && !twinsMade ? rrPrograms.failure() : std::string();
    rrGuides.jitterPhases = upscalePlan.phases;
    rrGuides.bind(drawState, picture);
}

std::string D3D12Renderer::Impl::describeRayReconstructionGuides() const
{
    return rrGuides.describe(drawState.ownSetCommits - rrGuides.commitsAtBind());
}

} // namespace qv
