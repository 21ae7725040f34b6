// The world's side of a frame on this backend: the stage's ground put on the device and
// patched, the ground frame record of the current view, and the frame's draw sequence, which
// decides what world the frame draws, lays out its picture, runs the ground's frame step and
// cascades, has the sea's reflections traced and walks the batch list with the ground drawn
// at its batch.
#include "render/d3d12/d3d12_impl.h"

#include "platform/log.h"
#include "render/d3d12/carry/d3d12_carry_door.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/frame/d3d12_frame_door.h"
#include "render/d3d12/ground/d3d12_ground_door.h"
#include "render/d3d12/rays/d3d12_check_depth_keep.h"
#include "render/frame/batch_list_world.h"
#include "render/frame/console_batch.h"
#include "render/pass_prep/city_upload.h"
#include "render/pass_prep/water_block.h"
#include "world/atmosphere/atmo_constants.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace qv {

namespace {

// What the ground passes read of the renderer's configuration.
TerrainPassSettings passSettings(const RendererOptions& options)
{
    TerrainPassSettings s;
    s.depth = options.depth;
    s.city = options.terrainCity;
    s.depthFirst = options.terrainDepthFirst == DepthFirst::all    ? "all"
                   : options.terrainDepthFirst == DepthFirst::near ? "near"
                                                                   : "none";
    s.treePrepass = options.treePrepass;
    s.earlyDepth = options.earlyDepth;
    s.buildingsFirst = options.buildingsFirst;
    s.cascadeSide = options.groundCascadeSide;
    s.depthInColour = options.worldDepthInColour;
    s.farHoleless = options.farHoleless;
    s.show = options.terrainShow == 0 ? std::string() : std::to_string(options.terrainShow);
    s.programsB = options.terrainProgramsB;
    s.patchPrograms = options.terrainPatchPrograms;
    s.foliageStable = options.foliageStable;
    s.canopyCapture = options.canopyCapture;
    return s;
}

} // namespace

void D3D12Renderer::Impl::uploadGround()
{
    const TerrainStage& stage = *resolve.terrain;
    if (!gpu.device())
        return;
    if (tileStage()) {
        uploadTiles();
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    if (!terrain.deviceObjectsMade())
        error = terrainReason.empty() ? "the ground renderer's device objects are not made" : terrainReason;
    else if (!terrain.uploadParts(gpu, pipelines, drawState, mipChain, stage, error))
        logStatus("d3d12", "the ground was not uploaded: %s", error.c_str());
    else
        uploadCityParts(stage);
    groundUploadError = error;
    groundUploadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // Of the published ground, this whole upload alone reads the meadow's colour (a refresh
    // patches the ground's own maps): the device's picture is the one kept.
    resolve.terrain->meadow.letGoOfColour();
}

// The city's parts were staged and recorded with the ground's: a city that cannot be made is
// not drawn, the ground is.
void D3D12Renderer::Impl::uploadCityParts(const TerrainStage&)
{
    if (!terrain.city().reason.empty())
        logStatus("d3d12", "the city was not uploaded: %s", terrain.city().reason.c_str());
}

// The shared change record names no rectangles of the ground's own maps, so a change patches
// each map whole, without the remaking of the other parts a whole upload costs.
void D3D12Renderer::Impl::refreshGround(const GroundChange&)
{
    const TerrainStage& stage = *resolve.terrain;
    if (tileStage() || !terrain.onDevice() || !stage.ground || !stage.ground->built || !stage.set)
        return;
    const TerrainGround& ground = *stage.ground;
    const TerrainSet& set = *stage.set;
    GroundMaps maps;
    GroundPatchRects rects;
    if (ground.heights.size() >= size_t(ground.heightsAcross) * ground.heightsDown) {
        maps.heights = ground.heights.data();
        maps.heightRow = ground.heightsAcross;
        rects.heights = {0, 0, ground.heightsAcross, ground.heightsDown};
    }
    const size_t texels = size_t(ground.texelsAcross) * ground.texelsDown;
    if (ground.cover.size() >= texels && ground.colour.size() >= texels) {
        maps.cover = ground.cover.data();
        maps.colour = ground.colour.data();
        maps.surfaceRow = ground.texelsAcross;
        rects.surface = {0, 0, ground.texelsAcross, ground.texelsDown};
    }
    if (ground.cellKinds.size() >= size_t(set.grid_width) * set.grid_height) {
        maps.kinds = ground.cellKinds.data();
        maps.kindRow = set.grid_width;
        rects.kinds = {0, 0, set.grid_width, set.grid_height};
    }
    patchGround(gpu, pipelines, drawState, mipChain, terrain.slots(), maps, rects, groundPatches);
}

void D3D12Renderer::Impl::makeGroundFrame(GroundFrame& out)
{
    TerrainStage& stage = *resolve.terrain;
    terrain.noteTreeCounts(stage);
    const RendererOptions& options = planes.options();
    groundSettings = passSettings(options);
    out = GroundFrame();
    out.stage = &stage;
    out.settings = &groundSettings;
    out.frameSerial = frameFlow.hooked();
    out.timing = &timing;
    // The ground's constant block as the stage wrote it for the frame's camera, told whether
    // the picture is drawn in radiance (its colours then go as light); the depth and mask
    // passes draw with the same rows.
    static_assert(sizeof(stage.constants) % 16 == 0, "the ground's block is whole rows");
    TerrainConstants rows = stage.constants;
    rows.tLookMeta[1] = frameRadiance ? 1.0f : 0.0f;
    out.camera = gpu.uploadConstants(
        &rows, uint32_t(sizeof rows),
        std::max(uint32_t(sizeof rows), programs.largestConstants()[D3D12Terrain::kTerrainSlot]));
    out.secondCamera = out.camera;
    // The water block of the frame: a ground without a water map is dry.
    WaterBlock water;
    buildWaterBlock(water, terrain.slots()[size_t(GroundSlot::Water)].resource ? &stage.water : nullptr, options,
                    {stage.constants.tSun[0], stage.constants.tSun[1], stage.constants.tSun[2]});
    out.water = gpu.uploadConstants(
        &water, uint32_t(sizeof water),
        std::max(uint32_t(sizeof water), programs.largestConstants()[D3D12Terrain::kWaterSlot]));
    out.waterRows = water;
    out.hasWaterRows = true;
    out.skyTaps = uint32_t(std::max(options.skyTaps, 0));
    out.frameBlock = drawState.constants[0];
    out.frameRows = frameBlock.data();
    out.groundSampler = fixedStates.pointClampSampler;
    out.sharedSampler = fixedStates.linearClampSampler;
    // The view's depth record (test and write, the console's mask left alone) and the
    // plane's record that marks the mask where the ground stands.
    out.view = options.depth ? fixedStates.maskDepth[maskDepthIndex(0, 1, false)] : fixedStates.noDepth;
    out.viewStencil = 0;
    out.mask = fixedStates.maskDepth[maskDepthIndex(1, 1, false)];
    out.maskStencil = 1;
    out.buildings = options.terrainBuildings ? 1.0f : 0.0f;
    out.forest = options.terrainFoliage;
    out.canopyCapture = terrain.stands().done;
    out.viewport = drawState.viewport;
    // The ground covers the title's drawing area and nothing past it: drawn into the mirror,
    // the rest of video memory holds the title's textures and its other buffer.
    const DisplayMap::TargetRect area = frameMap.toTargetRect(
        stage.offsetX + stage.x0, stage.offsetY + stage.y0, stage.offsetX + stage.x1 + 1, stage.offsetY + stage.y1 + 1);
    out.scissor = {area.left, area.top, area.right, area.bottom};
    out.rateImage = shadingRates.groundRates(rateState, frameMap.targetWidth, frameMap.targetHeight,
                                             frameFlow.hooked());
    handSeaOver(out);
}

// The ground's draw holds the city's buildings and structures and the patches shaded with
// water, each counted by the ground's own tallies of the frame; the forest's trees are drawn
// by indirect arguments, beside the draw state's count.
void D3D12Renderer::Impl::carveGroundPasses()
{
    const D3D12City& city = terrain.city();
    const auto& counts = terrain.counts().frame;
    framePasses.carve("city", city.colourDraws + city.structureDraws, 0);
    framePasses.carve("water", counts.colourGroups - std::min(counts.noWaterGroups, counts.colourGroups), 0);
    framePasses.carve("forest", counts.foliageColour, 0, true);
}

namespace {

// The frame's step names; the step timer matches them by address first.
constexpr const char* kBeforeWalk = "before the walk";
constexpr const char* kWalk = "the walk";
constexpr const char* kModels = "the models";
constexpr const char* kInsetModels = "an inset's models";
constexpr const char* kTrails = "the trails";
constexpr const char* kWorldDepth = "the world's depth";
constexpr const char* kPictureFinished = "the picture finished";
constexpr const char* kGround = "the ground";

} // namespace

// The walk's steps on this backend: the console's records, the ground at its batch, the
// world's and the insets' models, the models' trails, the world's depth with its motion,
// and the picture steps that put the finished world and picture into the mirror.
class D3D12Renderer::Impl::WalkSteps final : public FrameWalkSteps {
public:
    WalkSteps(D3D12Renderer::Impl& impl, FrameDestination& destination) : impl_(impl), destination_(destination) {}
    void worldModels() override
    {
        impl_.frameSteps.mark(kWalk);
        impl_.drawWorldModels();
        impl_.frameSteps.mark(kModels);
    }
    void insetModels(uint32_t inset) override
    {
        impl_.frameSteps.mark(kWalk);
        impl_.drawInsetModels(inset);
        impl_.frameSteps.mark(kInsetModels);
    }
    void trails() override
    {
        impl_.timing.probe("world: before its trails");
        impl_.drawModelTrails();
        impl_.timing.probe("world: its trails");
        impl_.frameSteps.mark(kTrails);
    }
    bool motionVectors() override
    {
        impl_.openPass("world depth");
        const bool drew = impl_.drawMotionVectors();
        impl_.closePass();
        impl_.timing.probe("world: its depth and motion");
        impl_.frameSteps.mark(kWorldDepth);
        return drew;
    }
    void bindFrameAgain() override { impl_.bindFrameConstants(destination_); }
    void finishPicture(bool radiance, bool recordsFollow) override
    {
        impl_.resolveCarriedWorld(destination_);
        worldFinished_ = true;
        if (radiance) {
            impl_.openPass("tone");
            impl_.finishWorldStep(recordsFollow);
            impl_.closePass();
            impl_.timing.probe("world: toned into its picture");
            // The world's light is in its composed picture now: what the title draws over it
            // goes into that picture, as display colours.
            destination_.linear = false;
            static_cast<void>(impl_.setRadiance(false));
        } else {
            impl_.openPass("picture placed");
            impl_.placePictureInMirror();
            impl_.closePass();
        }
        impl_.frameSteps.mark(kPictureFinished);
    }
    void ground() override
    {
        impl_.frameSteps.mark(kWalk);
        impl_.timing.beginSpan(GpuTiming::Span::Terrain);
        if (impl_.tileStage()) {
            impl_.openPass("tile ground");
            static_cast<void>(impl_.drawModernGround());
            impl_.closePass();
        } else {
            GroundFrame frame;
            impl_.makeGroundFrame(frame);
            if (RayDepthCheck* forest = askedCheck(RtCheckTarget::Forest))
                frame.aroundNearForest = [this, forest](bool after) { keepDepth(forest, after); };
            RayDepthCheck* world = askedCheck(RtCheckTarget::World);
            // The ground is opaque over whatever the title drew before it.
            impl_.drawState.setBlend(impl_.fixedStates.opaqueBlend, nullptr);
            impl_.openPass("ground");
            keepDepth(world, false);
            if (impl_.terrain.drawGround(impl_.gpu, impl_.drawState, frame))
                ++impl_.groundFrames;
            keepDepth(world, true);
            impl_.closePass();
            impl_.carveGroundPasses();
        }
        impl_.timing.endSpan(GpuTiming::Span::Terrain);
        impl_.bindFrameConstants(destination_);
        impl_.frameSteps.mark(kGround);
    }
    // The world's and the near forest's depth checks compare the pixels the ground's step and
    // its near trees laid depth in: the scene's depth is copied as each begins and finishes.
    RayDepthCheck* askedCheck(RtCheckTarget target)
    {
        if (!impl_.models || !impl_.models->depthCheck(target).asked)
            return nullptr;
        return &impl_.models->depthCheck(target);
    }
    void keepDepth(RayDepthCheck* check, bool after)
    {
        if (check && impl_.drawState.depthTarget)
            keepCheckDepth(impl_.gpu, *impl_.drawState.depthTarget, impl_.planes.depthShaderFormat(), *check, after);
    }
    void drawRecord(const ConsoleBatch& batch, uint32_t) override
    {
        impl_.openPass(recordPass(batch));
        impl_.drawConsoleRecord(batch);
        impl_.closePass();
    }
    // Drawn once more into the picture's targets through the picture's map, the frame's
    // plain bindings put back after.
    void drawIntoPicture(const ConsoleBatch& batch, uint32_t) override
    {
        impl_.bindFrameConstants(destination_);
        impl_.openPass(recordPass(batch));
        impl_.drawBatchRecord(batch);
        impl_.closePass();
        impl_.bindFrameConstants();
    }
    // A record outside the picture is drawn out of radiance, and the picture entered again
    // in radiance after it.
    void leavePicture() override
    {
        if (destination_.linear)
            static_cast<void>(impl_.setRadiance(false));
        impl_.bindFrameConstants();
    }
    void enterPicture() override
    {
        if (destination_.linear)
            static_cast<void>(impl_.setRadiance(true));
        impl_.bindFrameConstants(destination_);
    }
    bool fogBand(const ConsoleBatch&, bool& applies) override
    {
        applies = false;
        return false;
    }

private:
    // The pass a console record counts in: the sky the atmosphere fills, the title's own 3D,
    // and its 2D, which once the world is finished is the title's HUD over its world.
    const char* recordPass(const ConsoleBatch& batch) const
    {
        if (batch.skyCode > 9.5f)
            return "sky";
        if (batch.is3D)
            return "title 3D";
        return worldFinished_ ? "HUD" : "title 2D";
    }

    D3D12Renderer::Impl& impl_;
    FrameDestination& destination_;
    bool worldFinished_ = false;
};

void D3D12Renderer::Impl::meterExposure(D3D12Texture& picture)
{
    AtmoStage& sky = resolve.atmosphere;
    const D3D12Program* vertex = programSet.program(0, "bvs");
    const D3D12Program* pixel = programSet.program(0, "bpsMeter");
    const bool runs = sky.metered() && vertex && pixel && exposureMeter.ensureExposureMeter(gpu);
    sky.metering.hasMeter = runs;
    if (!runs)
        return;
    const uint32_t frame = uint32_t(frameFlow.hooked());
    exposureMeter.takeReadings(gpu, frame, sky.medium.meteringLowPercent, sky.medium.meteringHighPercent, sky.metering);
    timing.beginSpan(GpuTiming::Span::Meter);
    openPass("exposure");
    const uint32_t bytes = uint32_t(viewConstants.size());
    const D3D12_GPU_VIRTUAL_ADDRESS view = gpu.uploadConstants(viewConstants.data(), bytes,
                                                               std::max(bytes, programs.largestConstants()[3]));
    const uint64_t refused = exposureMeter.refused;
    static_cast<void>(exposureMeter.draw(gpu, drawState, picture, vertex, pixel, view, frame));
    drawFailures += exposureMeter.refused - refused;
    closePass();
    timing.endSpan(GpuTiming::Span::Meter);
}

void D3D12Renderer::Impl::probeEightBit()
{
    std::string reason;
    if (!makeUpscalePrograms(&reason)) {
        rounding = RoundingRecord{};
        rounding.measured = true;
        rounding.text = "the carry's programs: " + reason;
        return;
    }
    const FixedState fixed = copyFixedState(fixedStates);
    rounding = probeEightBitRounding(gpu, drawState, upscaleSet.program(UpscaleSet::vsUpscale),
                                     upscaleSet.program(UpscaleSet::psProbe), &fixed);
    // The probe waited for its readback; the frame goes on in a list of its own.
    gpu.openCommandList();
    bindFrameConstants();
}

void D3D12Renderer::Impl::drawFrame()
{
    if (!gpu.device() || !planes.vramMirror.resource)
        return;
    // The poses this frame's models are drawn at are the ones the next frame carries.
    if (resolve.stageTake.objects.built())
        resolve.stageTake.objects.commit();
    gpu.openCommandList();
    const RendererOptions& options = planes.options();
    TerrainStage& stage = *resolve.terrain;
    const uint32_t scale = std::max(options.internalScale, 1u);
    lightRecords = 0;
    // The physical sky's tables brought up to date; the frame draws the atmosphere once its
    // sky and its correction exist.
    timing.beginSpan(GpuTiming::Span::Atmosphere);
    openPass("sky tables");
    frameAtmosphere = updateAtmosphereTables() && atmosphere.sky.resource && atmosphere.skyRecords.resource;
    closePass();
    timing.endSpan(GpuTiming::Span::Atmosphere);
    // The frame's atmosphere as every program reading b3 sees it: the sky the console's and
    // the ground's draws fill, the display mapping of the picture and the exposure meter.
    AtmoConstants atmo;
    resolve.atmosphere.envConstants(atmo);
    static_assert(sizeof atmo == sizeof worldView, "the Atmo block fills the world camera's view record");
    std::memcpy(worldView.data(), &atmo, sizeof atmo);
    static_cast<void>(setRadiance(false));
    // A frame that draws the atmosphere draws the advanced world in linear light.
    resolve.linearLight = frameAtmosphere;
    bindFrameConstants();
    stageBatchVertices();

    // What world the frame draws: the ground renderer's, once its ground is on the device.
    advancedWorld = stage.groundDrawable() && !tileStage() && terrain.deviceObjectsMade() && terrain.onDevice();
    // Or the modern ground's, once its tile set is on the device; its depth mark starts clear.
    const bool modernWorld = stage.groundDrawable() && tileStage() && tileGround.ready;
    modernGround.depthLaid = false;

    // The picture's plan. The frame builder gives no world rectangle yet, so the world is
    // drawn where the title drew it, into video memory's mirror.
    const std::vector<ConsoleBatch>& batches = builder.batches;
    const BatchListWorld scan = batchListWorld(batches);
    // The frame has a world when the builder counted world batches in its main view: the
    // console's own 3D world as well as the stage's ground and models.
    const bool drawsWorld = !batches.empty() && builder.mainView.count > 0;
    // What the host's settle asks of the world; its rays say whether they were ready as
    // the models prepare their frame.
    worldSettle = {};
    worldSettle.advanced = advancedWorld;
    worldSettle.drawn = drawsWorld;
    if (builder.mainView.found) {
        const int32_t* r = builder.mainView.rect;
        worldSettle.weight = worldWeight({r[0], r[1], r[2], r[3]}, displayRect());
    }
    int32_t windowWidth = 0, windowHeight = 0;
    if (surface)
        surface.clientSize(windowWidth, windowHeight);
    PictureInput ask;
    ask.worldRect = worldRect;
    ask.hasWorldRect = worldRect.x1 > worldRect.x0 && worldRect.y1 > worldRect.y0;
    ask.hasBatches = !batches.empty();
    ask.drawsWorld = drawsWorld;
    ask.drawsIntoPicture = scan.drawsAnything;
    ask.advancedWorld = advancedWorld;
    ask.hostWidth = ask.chosenWidth = uint32_t(std::max(windowWidth, 0));
    ask.hostHeight = ask.chosenHeight = uint32_t(std::max(windowHeight, 0));
    ask.internalScale = scale;
    ask.displayRect = {display.x, display.y, display.x + display.width, display.y + display.height};
    ask.hostFrame = frameFlow.hooked();
    const PictureResult picture = resolve.preparePicture(ask, *this);
    FrameDestination destination;
    // The slot the frame draws into: the one it continues, or the free one the plan opened
    // (the plan names a slot only when it continues one).
    const int32_t pictureSlot = resolve.pictures.current;
    destination.ownPicture = picture.plan.hasPicture && pictureSlot >= 0 && pictureSlot <= 1 &&
                             pictureTargets.set.depth.resource;
    destination.slot = destination.ownPicture ? uint32_t(pictureSlot) : 0;
    destination.pictureMap = picture.plan.map;
    // The advanced world in linear light is drawn in radiance, and placed from it.
    destination.linear = destination.ownPicture && picture.kind == PictureKind::advancedLinear;
    frameDestination = destination;
    frameRadiance = destination.linear;
    pictureToPlace = destination.ownPicture;

    // The linear world drawn alone in linear light decodes eight-bit pictures by the
    // device's rounding, measured the first time it is needed.
    if (options.lightLinear && picture.advancedLinear && !picture.modern && !rounding.measured)
        probeEightBit();
    // The world's set goes when neither an upscaler nor linear light may carry the world;
    // else the frame decides whether it carries its world, and makes the set for it.
    if (options.upscaler == Upscaler::none && !options.lightLinear && worldCarry.colour.resource)
        releaseCarry();
    static_cast<void>(decideCarry(picture, destination));
    frameDestination = destination;

    // The history restarts for a settle asked, or running while the world still waits for
    // its models, when the world changes hands, and when the title's camera cuts to another
    // shot.
    std::string waiting;
    const bool stillWaiting = settleState.running() && modelPass && modelPass->busy(&waiting);
    // The camera's motion history is let go with it; a change of hands or a cut counts a cut.
    if (history.settle(settleState.asked(), settleState.running(), stillWaiting)) {
        settleState.restarted();
        motion.history.drop(history.reason(), false);
    }
    if (drawsWorld &&
        history.noteWorld(advancedWorld ? D3D12FrameHistory::Source::Folder : D3D12FrameHistory::Source::TitleFrame,
                          titleSteps.present, titleSteps.shot))
        motion.history.drop(history.reason(), true);

    // Whether the advanced ground is shaded by the rates measured from the frame before.
    decideShadingRates(options.vrs, advancedWorld && picture.modern);

    // The ground's frame step and its shadow cascades, before the walk; the cascades only
    // while the stage's sun casts shadows (its weight, tSun.w, above a half).
    if (advancedWorld) {
        GroundFrame frame;
        makeGroundFrame(frame);
        terrain.frameStep(gpu, drawState, pipelines, mipChain, frame, options, [this] { captureStands(); });
        bindFrameConstants();
        if (stage.constants.tSun[3] > 0.5f) {
            timing.beginSpan(GpuTiming::Span::TerrainShadows);
            openPass("ground shadows");
            makeGroundFrame(frame);
            terrain.drawShadowCascades(gpu, drawState, frame);
            closePass();
            timing.endSpan(GpuTiming::Span::TerrainShadows);
            bindFrameConstants();
        }
        // The sea's reflections by ray, which the ground's water takes when it draws.
        traceSeaReflections();
    }

    // The picture's start: its targets cleared.
    if (destination.ownPicture) {
        D3D12PictureSlot& slot = pictureTargets.slots[destination.slot];
        PictureTargetSet& main = pictureTargets.set;
        D3D12Texture& colour = destination.linear ? (options.msaa > 1 ? main.linearColour : slot.linearColour)
                                                  : (options.msaa > 1 ? main.colour : slot.colour);
        const float black[4] = {0, 0, 0, 1};
        if (destination.worldCarried) {
            // The picture is taken from the carry: nothing of it is cleared.
            if (options.msaa > 1 && makeUpscalePrograms(nullptr))
                resolveCarry(colour, options.msaa > 1 ? &main.layer : &slot.layer);
        } else {
            timing.probe("picture: before its start");
            if (colour.resource && !picture.plan.continues)
                clearColourTarget(gpu, colour, black);
            ++picturesStarted;
            picturesContinued += picture.plan.continues ? 1 : 0;
        }
        clearDepthTarget(gpu, pictureTargets.set.depth, true, true, 0.0f);
        if (!destination.worldCarried)
            timing.probe("picture: its targets cleared");
    }

    // The layer plane is collected when the frame draws in radiance or wants its layer.
    startLayerCollection(destination.linear, scan.drawsAnything);

    D3D12FrameRecord record;
    record.frame = frameFlow.hooked();
    record.batches = uint32_t(batches.size());
    record.hasWorld = drawsWorld;
    record.modern = picture.modern;
    record.linear = picture.advancedLinear;
    record.carried = destination.worldCarried;
    record.world = worldRect;
    record.presentsBefore = uint32_t(chain.presents());
    record.submission = gpu.lastSignaled();
    frameRecords.write(frameFlow.hooked(), record);
    // A picture drawn in radiance keeps the view it was drawn from.
    if (destination.linear && resolve.ledger.currentPicture != 0)
        keptViews.keep(resolve.ledger.currentPicture, worldView);

    static_cast<void>(setRadiance(destination.linear));
    if (destination.worldCarried)
        startCarry();
    bindFrameConstants(destination);
    if (options.depth)
        clearDepthPlane(true, false);
    // Ray Reconstruction's guides for the view's world picture, before the world's passes.
    prepareRayReconstructionGuides();

    // The once-a-frame steps start anew; the world's depth is resolved when the frame draws
    // a world, into its picture slot's plane when it has one.
    modelTrailsDrawn = false;
    modelViews.startFrame();
    sceneDepth.ranThisFrame = false;
    sceneDepth.asked = record.hasWorld;
    sceneDepth.ownPicture = destination.ownPicture;
    sceneDepth.slot = destination.slot;
    sceneDepth.drawnDepth = worldTargets(destination).depth;
    sceneDepth.map = drawnMap(destination);

    FrameWalk::Start start;
    start.ownPicture = destination.ownPicture;
    start.radiance = destination.linear;
    start.plain = destination.ownPicture && !destination.linear;
    start.drawsGround = advancedWorld || modernWorld;
    // The world ends past its ground, and past the draws its models stand for when the title
    // draws those later: its 3D before them is drawn into the world's picture first.
    start.worldOrder = worldStepsOrder(scan.worldOrder, scan.modelOrder);
    start.world = worldRect;
    frameSteps.mark(kBeforeWalk);
    WalkSteps steps(*this, destination);
    walkedBuild = frameFlow.built();
    frameWalk.run(batches, start, steps);
    // The picture steps the walk has not run (each runs once a frame).
    if (frameRadiance || pictureToPlace) {
        resolveCarriedWorld(destination);
        openPass(frameRadiance ? "tone" : "picture placed");
        finishWorldStep(false);
        placePictureInMirror();
        closePass();
        frameSteps.mark(kPictureFinished);
    }
    // The frame's drawing into its picture is over.
    static_cast<void>(setRadiance(false));
    endLayerCollection(scan.drawsAnything);
    if (advancedWorld) {
        D3D12PictureSlot& slot = pictureTargets.slots[destination.slot];
        meterExposure(destination.ownPicture && slot.colour.resource ? slot.colour : planes.vramMirror);
    } else {
        resolve.atmosphere.metering.hasMeter = false;
    }
    bindFrameConstants();

    // The picture's end: its slot keeps the world's rectangle, the map it was drawn by and
    // whether it is the world's.
    if (destination.ownPicture) {
        timing.probe("picture: the frame after its world");
        resolve.pictures.slots[destination.slot] = {worldRect, destination.pictureMap, frameFlow.hooked()};
        pictureTargets.slots[destination.slot].world = picture.modern || picture.advancedLinear;
        resolve.pictures.setSlot(resolve.ledger.currentPicture, int32_t(destination.slot));
    }
}

} // namespace qv
