// What the shared frame code asks of this backend while it builds a frame: the console's
// textures from the cache, the frame's own pictures, and the steps this backend has no
// pass for yet, which answer that they have nothing.
#include "render/d3d12/d3d12_impl.h"

#include "platform/log.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/shaders/shader_defines.h"
#include "world/ground/terrain_stage.h"

namespace qv {

namespace {

// The record the builder reads of a cached texture, stamped as used.
template <typename Entry>
const BackendTexture* handOut(D3D12FrameImages& records, Entry& entry, uint64_t frame)
{
    entry.lastUsed = frame;
    const D3D12Texture& texture = *entry.texture;
    BackendTexture& out = records.recordFor(texture);
    out = BackendTexture();
    out.width = entry.width;
    out.height = entry.height;
    out.scale = float(entry.scale);
    out.view = const_cast<D3D12Texture*>(&texture);
    out.originX = int32_t(entry.x);
    out.originY = int32_t(entry.y);
    return &out;
}

} // namespace

bool D3D12Renderer::Impl::ensureTarget(const TargetSize& size, std::string* error)
{
    if (pictureTargets.ensurePictureTargets(size.width, size.height, size.linear))
        return true;
    if (error)
        *error = pictureTargets.set.error;
    return false;
}

bool D3D12Renderer::Impl::ensureTargetAt(unsigned index, const TargetSize& size, std::string* error)
{
    if (index < pictureTargets.slots.size() &&
        pictureTargets.ensurePictureSlot(index, size.width, size.height, size.linear))
        return true;
    if (error)
        *error = pictureTargets.set.error;
    return false;
}

bool D3D12Renderer::Impl::copyTarget(int from, int to, std::string* error)
{
    const int slots = int(pictureTargets.slots.size());
    if (from >= 0 && from < slots && to >= 0 && to < slots && from != to &&
        pictureTargets.copyTarget(uint32_t(from), uint32_t(to)))
        return true;
    if (error)
        *error = pictureTargets.set.error;
    return false;
}

D3D12ConsoleCopies::Mirror D3D12Renderer::Impl::consoleMirror()
{
    return {&planes.vramMirror, &planes.msaaMirror, mirrorNeedsResolve, planes.options().internalScale};
}

D3D12Texture* D3D12Renderer::Impl::mirrorRectCopy(const int32_t rect[4])
{
    return consoleCopies.mirrorRectCopy(consoleMirror(), frameFlow.hooked(), rect);
}

const BackendTexture* D3D12Renderer::Impl::findTexture(const ReplacementKey& key)
{
    auto found = textureCache.byKey.find(key);
    if (found == textureCache.byKey.end() || !found->second.texture)
        return nullptr;
    return handOut(frameImages, found->second, frameFlow.hooked());
}

const BackendTexture* D3D12Renderer::Impl::findTextureById(uint32_t id)
{
    const auto& ids = textureCache.drawIds[1];
    auto content = ids.find(id);
    if (content == ids.end())
        return nullptr;
    auto found = textureCache.byContent.find(content->second);
    if (found == textureCache.byContent.end() || !found->second.texture)
        return nullptr;
    return handOut(frameImages, found->second, frameFlow.hooked());
}

int D3D12Renderer::Impl::addImage(const uint32_t* pixels, int width, int height)
{
    auto texture = std::make_unique<D3D12Texture>();
    if (!pixels || width < 1 || height < 1 ||
        !gpu.textureFromPixels(pixels, uint32_t(width), uint32_t(height), *texture))
        return 0;
    return int(frameImages.add(std::move(texture)));
}

void D3D12Renderer::Impl::returnImageTextures()
{
    frameImages.returnAll(gpu);
}

// No light tables are drawn by this backend yet, so no source has a texture.
int D3D12Renderer::Impl::textureHandle(const void*, unsigned)
{
    return 0;
}

// The advanced ground's programs are made the first time its readiness is asked, and the
// ground renderer's device objects with them; the stage is ready once its ground is on the
// device, whether or not the forest's assets are made yet, and its city once the city's
// programs and parts are. The tile stage's ground is ready once its tile set is on the
// device.
void D3D12Renderer::Impl::checkStageReady()
{
    TerrainStage& stage = *resolve.terrain;
    if (tileStage()) {
        const bool programsMade = programSet.program(0, "vsTile") != nullptr;
        stage.backendReady = programsMade && tileGround.ready;
        stage.notReadyReason = !programsMade                 ? "the tile programs are not made"
                               : tileGround.ready            ? ""
                               : !tileGround.reason.empty()  ? tileGround.reason
                               : !stage.tiles.status.empty() ? stage.tiles.status
                                                             : "the tile set is not uploaded yet";
        return;
    }
    if (gpu.device()) {
        const auto make = [this](const ProgramEntry* entries, const D3D12Program** places, size_t count,
                                 const std::string* defines) {
            D3D12CompileSetup setup = programSet.setup();
            if (defines)
                setup.settings.defines = commonDefines(*defines);
            // The ground's programs read what this backend's rays hand them (the sea's
            // reflections among them); Direct3D 11's programs of the same text read none of it.
            setup.settings.defines += "#define QV_GROUND_RAYS 1\n";
            return makeProgramList(setup, programSet.dxil(), programs, programSet.programLog(), entries, places, count);
        };
        (void)createWorldPrograms(worldPrograms, make, programSet.definesB());
        if (worldPrograms.made && worldPrograms.groundReason.empty() && !terrain.deviceObjectsMade() &&
            terrainReason.empty()) {
            terrain.usePrograms(&worldPrograms, programs.createInputLayout(patchInputLayout()));
            if (!terrain.createDeviceObjects(gpu, terrainReason))
                logStatus("d3d12", "the ground renderer's device objects: %s", terrainReason.c_str());
        }
    }
    const bool made = terrain.deviceObjectsMade();
    if (made && !terrain.forest() && forestReason.empty()) {
        if (pollTreeAssets(trees, makeTrees)) {
            if (forest.createForestObjects(gpu, pipelines, drawState, mipChain, trees.assets, forestReason)) {
                terrain.useForest(&forest);
                releaseTreeAssetMeshes(trees.assets);
            } else {
                logStatus("d3d12", "the forest's device objects: %s", forestReason.c_str());
            }
        } else if (trees.failed) {
            forestReason = "forest assets failed: " + trees.failure;
        }
    }
    // The ground does not wait for the forest: its trees join it once their assets are made.
    stage.backendReady = made && terrain.onDevice();
    if (!made)
        stage.notReadyReason = forestAssetsLoading()                 ? "forest assets are loading on a worker"
                               : !worldPrograms.groundReason.empty() ? worldPrograms.groundReason
                               : terrainReason.empty()               ? "the ground's programs are not made yet"
                                                                     : terrainReason;
    else
        stage.notReadyReason = terrain.onDevice() ? "" : "the ground is not uploaded yet";
    terrain.checkCityReady(stage);
}

} // namespace qv
