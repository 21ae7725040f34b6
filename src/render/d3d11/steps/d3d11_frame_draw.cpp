// The built frame drawn into the planes: the title's 2D primitives, fills, uploads and
// copies replayed into the VRAM mirror at the internal scale, each batch with the passes its
// draw state asks for, and a batch over the world drawn into the frame's own picture too.
#include "render/d3d11/d3d11_impl.h"

#include "platform/log.h"
#include "render/d3d11/device/d3d11_device_door.h"
#include "render/frame/batch_draw_state.h"
#include "render/frame/batch_list_world.h"
#include "render/frame/batch_rect.h"
#include "render/frame/console_pass.h"
#include "render/frame/wide_batch.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint32_t kBatchBlock = 1;
constexpr uint32_t kFrameBlock = 0;

gfx::D3d11Viewport viewportOf(const DisplayMap& map)
{
    const DisplayMap::Viewport v = map.viewport();
    return {v.x, v.y, v.width, v.height, v.minDepth, v.maxDepth};
}

bool isCopy(const ConsoleBatch& batch)
{
    return batch.batchKind == BatchKind::upload && batch.uploadFlag == VramWrite::copy;
}

// The frame's camera as the scene-depth pass draws its rows from it.
ViewSource viewSourceOf(const CameraSource& camera, double worldMetresPerUnit)
{
    ViewSource view;
    view.present = camera.positioned;
    std::copy(std::begin(camera.rotation), std::end(camera.rotation), view.rotation);
    std::copy(std::begin(camera.position), std::end(camera.position), view.translation);
    view.projectionDistance = camera.lensH;
    view.centre[0] = camera.screenOffset[0];
    view.centre[1] = camera.screenOffset[1];
    view.metresPerUnit = camera.groundScale > 0.0f ? camera.groundScale : float(worldMetresPerUnit);
    view.label = camera.source;
    return view;
}

} // namespace

void D3D11Renderer::Impl::uploadBuffer(gfx::D3d11Buffer* buffer, const void* bytes, size_t length)
{
    if (!buffer)
        return;
    if (length > buffer->desc().byteWidth) {
        length = buffer->desc().byteWidth;
        consoleDraw.noteUploadCut();
    }
    gfx::D3d11Mapped mapped;
    if (gfx::failed(context->map(*buffer, 0, gfx::D3d11MapKind::WriteDiscard, mapped)))
        return;
    std::memcpy(mapped.data, bytes, length);
    context->unmap(*buffer, 0);
}

void D3D11Renderer::Impl::setFrameConstants(const DisplayMap& map)
{
    const std::array<float, 12> block = {map.width,
                                         map.height,
                                         map.scaleY,
                                         map.scaleX,
                                         map.originX,
                                         map.originY,
                                         map.spanLeft,
                                         map.spanRight,
                                         map.offsetX,
                                         map.offsetY,
                                         coverageShift(options),
                                         0.0f};
    if (!consoleDraw.frameBlockDue(block))
        return;
    // The draws joined so far are drawn under the state they were joined in: before any of it
    // changes.
    drawConsoleRun();
    uploadBuffer(states.blocks[size_t(ConsoleBlock::Frame)].get(), block.data(), sizeof block);
    consoleDraw.noteFrameBlock(block);
}

void D3D11Renderer::Impl::uploadVertices()
{
    const std::vector<ConsoleVertex>& vertices = builder.vertices;
    if (vertices.empty())
        return;
    drawConsoleRun();
    if (!consoleDraw.fitVertices(*device, vertices.size()))
        return;
    uploadBuffer(consoleDraw.vertices(), vertices.data(), vertices.size() * sizeof(ConsoleVertex));
    consoleDraw.bindVertices(*context);
}

void D3D11Renderer::Impl::bindConsoleState()
{
    drawConsoleRun();
    secondDraw = false;
    const uint32_t samples = std::max(options.msaa, 1u);
    if (inOwnTarget) {
        gfx::D3d11RenderTargetView* targets[2] = {
            samples > 1 ? pictureTargets.set().colourTarget.get() : pictureTargets.slot(ownSlot).colourTarget.get(),
            samples > 1 ? pictureTargets.set().layerTarget.get() : pictureTargets.slot(ownSlot).layerTarget.get()};
        context->setRenderTargets(2, targets, pictureTargets.set().depthView.get());
        consoleView = ownMap;
    } else {
        gfx::D3d11RenderTargetView* targets[2] = {samples > 1 && planes.made().multisampledTarget
                                                      ? planes.made().multisampledTarget.get()
                                                      : planes.made().mirrorTarget.get(),
                                                  nullptr};
        uint32_t count = 1;
        if (layerCollected) {
            targets[1] = layerPlanes.drawTarget(samples);
            count = 2;
        }
        context->setRenderTargets(count, targets, planes.made().depthView.get());
        consoleView = videoMemoryMap(std::max(options.internalScale, 1u));
    }
    const gfx::D3d11Viewport viewport = viewportOf(consoleView);
    context->setViewports(1, &viewport);
    context->setRasterizerState(states.consoleRasterizer.get());
    context->setInputLayout(states.consoleLayout.get());
    context->setTopology(gfx::D3d11Topology::TriangleList);
    context->setShader(gfx::ShaderStage::Vertex, states.programs[size_t(DeviceProgram::ConsoleVs)].get());
    context->setShader(gfx::ShaderStage::Pixel, states.programs[size_t(DeviceProgram::ConsolePs)].get());
    gfx::D3d11Buffer* frameAndBatch[2] = {states.blocks[size_t(ConsoleBlock::Frame)].get(),
                                          states.blocks[size_t(ConsoleBlock::Batch)].get()};
    gfx::D3d11Buffer* atmo = states.blocks[size_t(ConsoleBlock::Atmo)].get();
    for (const gfx::ShaderStage stage : {gfx::ShaderStage::Vertex, gfx::ShaderStage::Pixel}) {
        context->setConstantBuffers(stage, kFrameBlock, 2, frameAndBatch);
        context->setConstantBuffers(stage, kAtmoBlock, 1, &atmo);
    }
    gfx::D3d11SamplerState* point = states.pointSampler.get();
    gfx::D3d11SamplerState* linear = states.linearSampler.get();
    context->setSamplers(gfx::ShaderStage::Pixel, 0, 1, &point);
    context->setSamplers(gfx::ShaderStage::Pixel, 2, 1, &linear);
    if (skyTables.made())
        skyTables.bind(*context);
    consoleDraw.forgetFrameBlock();
    setFrameConstants(consoleView);
    if (samples > 1 && !inOwnTarget)
        mirrorMultisampled = true;
}

void D3D11Renderer::Impl::drawFrame()
{
    if (!device || !context || !planes.made().mirror)
        return;
    // The poses this frame's models are drawn at are the ones the next frame carries, whether
    // the frame is drawn before its present or, a quiet one, after it.
    if (scene.stageTake.objects.built())
        scene.stageTake.objects.commit();
    const uint32_t scale = std::max(options.internalScale, 1u);
    consoleView = videoMemoryMap(scale);
    ownMap = consoleView;
    consoleDraw.forgetFrameBlock();
    setFrameConstants(consoleView);
    uploadAtmoBlock();

    // A console frame drawn before the pose it left its ground to has the ground follow its
    // own view, or the ground is drawn from what the frame before it left.
    builder.followOwedGround(scene, options, *this);
    // The last frame's tile ground counts are this frame's from here on.
    ground.beginFrame();
    consoleRun.beginFrame();

    atmosphereOn = options.skyMode == SkyMode::physical && scene.atmosphere.ready();
    if (atmosphereOn) {
        gpuTiming.beginSpan(GpuTiming::Span::Atmosphere);
        prepareAtmosphere();
        gpuTiming.endSpan(GpuTiming::Span::Atmosphere);
        atmosphereOn = skyTables.made() && skyTables.correctionView();
    }
    // This backend draws the fitted atmosphere once its tables are made.
    scene.atmosphere.drawEnabled = options.skyMode == SkyMode::physical && skyTables.made();

    // The frame's picture of its own.
    const std::vector<ConsoleBatch>& batches = builder.batches;
    const BatchListWorld scan = batchListWorld(batches);
    const bool drawsAnything = scan.drawsAnything;
    PictureInput ask;
    ask.worldRect = worldRect;
    ask.hasWorldRect = worldRect.x1 > worldRect.x0 && worldRect.y1 > worldRect.y0;
    ask.hasBatches = !batches.empty();
    ask.drawsWorld = scan.drawsWorld;
    ask.drawsIntoPicture = drawsAnything;
    const auto [outputWidth, outputHeight] = outputSize();
    ask.hostWidth = outputWidth;
    ask.hostHeight = outputHeight;
    ask.chosenWidth = outputWidth;
    ask.chosenHeight = outputHeight;
    ask.internalScale = scale;
    ask.displayRect = displayRect();
    ask.hostFrame = frameSerial;
    picturePlan = beginPicture(ask);
    // The slot the frame draws into: the one it continues, or the free one the plan opened
    // (the plan names a slot only when it continues one).
    const int32_t opened = scene.pictures.current;
    ownPicture = picturePlan.plan.hasPicture && opened >= 0 && opened <= 1 && pictureTargets.set().depthView;
    ownSlot = ownPicture ? uint32_t(opened) : 0;
    ownMap = ownPicture ? picturePlan.plan.map : videoMemoryMap(scale);
    consoleView = videoMemoryMap(scale);
    if (ownPicture) {
        static constexpr float kLayerClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const uint32_t samples = std::max(options.msaa, 1u);
        const D3D11PictureTargets::Slot& slot = pictureTargets.slot(ownSlot);
        gfx::D3d11RenderTargetView* layer = samples > 1 ? pictureTargets.set().layerTarget.get()
                                                        : slot.layerTarget.get();
        if (!picturePlan.plan.continues && layer)
            context->clearRenderTargetView(*layer, kLayerClear);
        context->clearDepthStencilView(*pictureTargets.set().depthView, gfx::kClearDepth | gfx::kClearStencil, 0.0f, 0);
    }

    // This backend meters no exposure, which the busy answer reads.
    scene.atmosphere.metering.hasMeter = false;
    // The frame's layers are collected in the layer plane when the sun's layer effects want
    // them.
    const bool collecting = showStages.layer && drawsAnything && makeLayerPlanes();
    const bool collectedBefore = layerCollectedLast;
    layerCollected = collecting;

    gpuTiming.beginSpan(GpuTiming::Span::Scene);
    inOwnTarget = ownPicture;
    insetView.doneThisFrame = false;
    sceneDepth.overEarlier = false;
    // The world's depth is resolved once the world is drawn, over the rectangle the title drew
    // it into: a title that draws into the buffer off display draws its world away from the
    // display's rectangle, which the world's depth would never reach.
    insetView.asked = scan.drawsWorld;
    insetView.depthRect = ask.hasWorldRect ? worldRect : displayRect();
    sceneDepth.scissor = insetView.depthRect;
    sceneDepth.camera = viewSourceOf(modelViews.handed().camera, worldMetresPerUnit());
    uploadAtmoBlock();
    if (collecting)
        layerPlanes.clearLayerPlane(context.get(), worldRect, !collectedBefore);
    bindConsoleState();
    uploadVertices();
    if (options.depth && planes.made().depthView)
        context->clearDepthStencilView(*planes.made().depthView, gfx::kClearDepth, 0.0f, 0);
    depthWritten = false;
    modelViews.startFrame(scan.modelOrder);

    const uint32_t worldOrder = scan.worldOrder;
    bool worldPassed = false, groundTaken = false;
    for (uint32_t index = 0; index < batches.size(); ++index) {
        const ConsoleBatch& batch = batches[index];
        // The ground laid at the world's last draw belongs to the world: it does not end it, so
        // it is drawn where the world is, in the frame's own picture when there is one.
        const bool passes = batch.sequence > worldOrder && batch.batchKind != BatchKind::ground;
        // The draws joined so far go to the device before the models, the ground or the
        // world's end take it.
        if (batch.batchKind == BatchKind::marker || batch.batchKind == BatchKind::extraMarker ||
            batch.batchKind == BatchKind::ground || (!worldPassed && passes))
            drawConsoleRun();
        // The models take the place of the console's draws they stand for, at their marker,
        // over the title's 3D drawn before those, and the effects they give off go with them.
        if (batch.batchKind == BatchKind::marker && !modelViews.modelsTaken()) {
            drawModelsOnce(worldPassed);
            drawFrameEffects();
            // The world's depth waited for them, to hold the models the picture was drawn with.
            if (worldPassed && drawSceneDepth())
                rebindConsoleState();
        }
        if (!worldPassed && passes) {
            worldPassed = true;
            // The world's models and effects go where the title drew its world, unless they
            // stand for draws the title makes later. Its depth, for its insets and the depth
            // topics, is taken with the models in it: past them when they come later, unless
            // the world went into a picture of the frame's own, which they are not drawn into.
            if (!modelViews.standForDraw()) {
                drawModelsOnce();
                drawFrameEffects();
            }
            const bool modelsLater = modelViews.standForDraw() && !modelViews.modelsTaken() && !inOwnTarget;
            if (!modelsLater && drawSceneDepth() && !inOwnTarget)
                rebindConsoleState();
            if (inOwnTarget)
                leaveOwnTarget();
        }
        switch (batch.batchKind) {
        case BatchKind::extraMarker:
            // An inset's two markers: the first has the frame's models and effects drawn (once a
            // frame), the second draws the models again into the inset.
            if (batch.extraIsKind10) {
                drawModelInset(batch.extraIndex);
            } else {
                drawModelsOnce();
                drawFrameEffects();
            }
            break;
        case BatchKind::ground:
            // The advanced world at the first ground batch, wherever the title's order puts it:
            // a ground laid after the world's models (at the world's last draw) is drawn there.
            if (!groundTaken) {
                groundTaken = true;
                static_cast<void>(ground.drawWorldLayer(groundFace()));
            }
            break;
        default:
            if (batch.vertexCount > 0)
                drawTwoD(batch);
            break;
        }
    }
    drawConsoleRun();
    gfx::D3d11ShaderResourceView* none = nullptr;
    context->setShaderResources(gfx::ShaderStage::Pixel, 0, 1, &none);
    drawModelsOnce();
    drawFrameEffects();
    if (drawSceneDepth())
        bindConsoleState();
    leaveOwnTarget();
    gpuTiming.endSpan(GpuTiming::Span::Scene);

    if (collecting) {
        gpuTiming.beginSpan(GpuTiming::Span::LayerPlane);
        context->setRenderTargets(0, nullptr, nullptr);
        layerPlanes.resolve(*context);
        layerCollectedLast = true;
        gpuTiming.endSpan(GpuTiming::Span::LayerPlane);
    } else if (drawsAnything) {
        layerCollected = false;
        layerCollectedLast = false;
        layerPlanes.noteNotCollected();
    }

    if (ownPicture) {
        context->setRenderTargets(0, nullptr, nullptr);
        const uint32_t samples = std::max(options.msaa, 1u);
        const D3D11PictureTargets::Slot& slot = pictureTargets.slot(ownSlot);
        if (samples > 1 && slot.layer && pictureTargets.set().layer)
            context->resolveSubresource(*slot.layer, 0, *pictureTargets.set().layer, 0, DXGI_FORMAT_R8_UNORM);
        endPicture(worldRect, frameSerial);
    }
}

void D3D11Renderer::Impl::clearSceneDepth()
{
    drawConsoleRun();
    if (planes.made().depthView)
        context->clearDepthStencilView(*planes.made().depthView, gfx::kClearDepth, 0.0f, 0);
    if (ownPicture && pictureTargets.set().depthView)
        context->clearDepthStencilView(*pictureTargets.set().depthView, gfx::kClearDepth, 0.0f, 0);
}

void D3D11Renderer::Impl::drawTwoD(const ConsoleBatch& batch)
{
    const bool copy = isCopy(batch);
    const bool pinned = batch.batchKind == BatchKind::draw && batch.is3D;
    const LedgerRect rect = batchRect(batch);
    // A draw that stays in the target it was begun in may join the draws before it; any
    // other batch is drawn after them.
    const bool joinable = batch.batchKind == BatchKind::draw && !batch.clearDepthBefore &&
                          !(inOwnTarget && !pinned && !worldRect.contains(rect)) &&
                          !(ownPicture && !inOwnTarget && rect.overlaps(worldRect));
    if (!joinable)
        drawConsoleRun();
    if (batch.batchKind == BatchKind::upload && !copy && !batch.pixels.empty() && rawPlane)
        copyVramRegionWrapped(*context, *rawPlane, batch.pixelRect[0], batch.pixelRect[1], batch.pixelRect[2],
                              batch.pixelRect[3], batch.pixels.data());
    if (batch.clearDepthBefore && options.depth)
        clearSceneDepth();
    const bool hasArea = rect.x1 > rect.x0 && rect.y1 > rect.y0;
    bool followed = false;
    if (copy && hasArea && !batch.maskCheck) {
        const LedgerRect source{batch.uploadWords[0], batch.uploadWords[1], batch.uploadWords[0] + (rect.x1 - rect.x0),
                                batch.uploadWords[1] + (rect.y1 - rect.y0)};
        followed = scene.followCopy(source, rect, frameSerial, *this);
    }
    if (!followed) {
        noteVideoMemoryWrite(rect, pinned);
    }

    if (inOwnTarget && !pinned) {
        if (worldRect.contains(rect)) {
            drawBatch(batch, joinable);
            return;
        }
        const bool straddles = rect.overlaps(worldRect);
        if (straddles) {
            consoleDraw.noteDrawnInBoth();
            drawBatch(batch);
        } else {
            consoleDraw.noteMovedToMirror();
        }
        inOwnTarget = false;
        bindConsoleState();
        drawBatch(batch);
        inOwnTarget = true;
        bindConsoleState();
        return;
    }
    drawBatch(batch, joinable);
    if (ownPicture && !inOwnTarget && rect.overlaps(worldRect)) {
        inOwnTarget = true;
        bindConsoleState();
        inOwnTarget = false;
        secondDraw = true;
        drawBatch(batch);
        bindConsoleState();
    }
}

void D3D11Renderer::Impl::drawBatch(const ConsoleBatch& batch, bool mayJoin)
{
    if (isCopy(batch) && replayCopyAtScale(batch))
        return;
    const BatchDrawState state = batchDrawState(batch, options.depth, atmosphereOn);
    // A pass its texture's texels cannot reach is not drawn. A batch of two passes draws
    // both over each of its pixels before the next batch: its passes join nothing.
    bool draws[2] = {};
    uint32_t drawn = 0;
    for (uint32_t i = 0; i < state.passCount; ++i) {
        draws[i] = passDrawsTexels(batch, state.passes[i]);
        drawn += draws[i] ? 1 : 0;
    }
    consoleDraw.notePasses(state.atmosphereAsGradient, state.passCount - drawn);
    mayJoin = mayJoin && drawn == 1;
    for (uint32_t i = 0; i < state.passCount; ++i) {
        if (!draws[i])
            continue;
        const BatchPass& pass = state.passes[i];
        gfx::D3d11ShaderResourceView* texture = static_cast<gfx::D3d11ShaderResourceView*>(
            passConsoleTexture(batch, pass));
        if (const uint32_t image = passImage(batch, pass, consoleDraw.imageCount()))
            texture = consoleDraw.image(image);
        drawConsoleBatch(batch, pass, texture, mayJoin);
    }
}

void D3D11Renderer::Impl::drawConsoleRun()
{
    if (!consoleRun.open())
        return;
    const D3D11ConsoleRun::Draw run = consoleRun.close();
    context->draw(run.count, run.first);
}

void D3D11Renderer::Impl::drawConsoleBatch(const ConsoleBatch& batch, const BatchPass& pass,
                                           gfx::D3d11ShaderResourceView* texture, bool mayJoin)
{
    uint32_t worldOrder = UINT32_MAX;
    BatchDrawInfo info = batchDrawInfo(batch, pass, texture != nullptr, worldOrder, atmosphereOn, scene, &options,
                                       false, 0.0f);
    gfx::D3d11ShaderResourceView* feedback = nullptr;
    if (batch.feedbackSource.known && texture) {
        feedback = feedbackPicture(batch, info.fbMap);
        if (!scene.feedback.countRead(batch, feedback != nullptr, pass.kind < 0.5f))
            return;
    }
    const ConsolePassLook look = consolePassLook(info, pass);

    // A pass without a texture or a feedback picture samples a blank texel there, so that
    // the program's textures are always views (a zero fbMap keeps it from being read).
    if (!texture)
        texture = consoleDraw.blankTexture(*device);
    if (!feedback)
        feedback = consoleDraw.blankTexture(*device);
    gfx::D3d11ShaderResourceView* next = batch.nextTexture
                                             ? static_cast<gfx::D3d11ShaderResourceView*>(batch.nextTexture->view)
                                             : nullptr;
    gfx::D3d11ShaderResourceView* profiles[2] = {profileTextures.texture(batch.textureHandle),
                                                 profileTextures.texture(batch.secondHandle)};
    const DisplayMap::TargetRect cut = consoleView.toTargetRect(batch.clip[0], batch.clip[1], batch.clip[2],
                                                                batch.clip[3]);
    // The atmosphere's sky is drawn by its own program, which reads the sky's tables, and the sun
    // batch by its own, which reads the sun's place and size.
    const bool atmosphereSky = pass.kind > 9.5f && pass.kind < 10.5f;
    const bool sunDisc = pass.kind > 6.5f && pass.kind < 7.5f;
    gfx::D3d11Shader* ownProgram = atmosphereSky ? states.programs[size_t(DeviceProgram::SkyPs)].get()
                                   : sunDisc     ? states.programs[size_t(DeviceProgram::SunPs)].get()
                                                 : nullptr;
    // A pass bound as the run before it is drawn with it; a widened, feedback, sky or sun one
    // alone.
    const bool joins = mayJoin && !batch.feedbackSource.known && !ownProgram && !drawsWidened(consoleView);
    const D3D11ConsoleRun::State bound{look,
                                       {texture, next, profiles[0], profiles[1], feedback},
                                       {cut.left, cut.top, cut.right, cut.bottom}};
    if (joins && consoleRun.continues(bound, batch.firstVertex)) {
        static_cast<void>(consoleRun.take(bound, batch.firstVertex, batch.vertexCount));
        return;
    }
    drawConsoleRun();
    uploadBuffer(states.blocks[size_t(ConsoleBlock::Batch)].get(), look.block.data(), sizeof look.block);
    context->setShaderResources(gfx::ShaderStage::Pixel, 0, 1, &texture);
    context->setShaderResources(gfx::ShaderStage::Pixel, 57, 1, &next);
    context->setShaderResources(gfx::ShaderStage::Pixel, 2, 2, profiles);
    context->setShaderResources(gfx::ShaderStage::Pixel, 47, 1, &feedback);

    gfx::D3d11BlendState* blend = look.blend == PassBlend::noColour        ? states.noColourBlend.get()
                                  : look.blend == PassBlend::alphaWeighted ? states.alphaBlend[look.blendMode].get()
                                                                           : states.consoleBlend[look.blendMode].get();
    const float factors[4] = {look.blendFactor, look.blendFactor, look.blendFactor, look.blendFactor};
    context->setBlendState(blend, factors, 0xFFFFFFFFu);
    if (look.depthOff)
        context->setDepthStencilState(states.depthOff.get(), 0);
    else
        context->setDepthStencilState(
            states.depthStates[depthStencilIndex(look.maskCheck, look.maskSet, look.depthKind)].get(), look.maskSet);
    const gfx::D3d11Rect scissor{cut.left, cut.top, cut.right, cut.bottom};
    context->setScissorRects(1, &scissor);
    if (look.writesDepth)
        depthWritten = true;
    if (joins) {
        static_cast<void>(consoleRun.take(bound, batch.firstVertex, batch.vertexCount));
        return;
    }
    if (ownProgram)
        context->setShader(gfx::ShaderStage::Pixel, ownProgram);
    if (!drawsWidened(consoleView))
        context->draw(batch.vertexCount, batch.firstVertex);
    else
        drawWidened(batch, pass);
    if (ownProgram)
        context->setShader(gfx::ShaderStage::Pixel, states.programs[size_t(DeviceProgram::ConsolePs)].get());
}

void D3D11Renderer::Impl::drawWidened(const ConsoleBatch& batch, const BatchPass& pass)
{
    const DisplayMap view = consoleView;
    for (const DisplayMap& piece :
         widenedPieces(scene.wide, batch, pass, builder.vertices, view, !inOwnTarget, frameCounter)) {
        setFrameConstants(piece);
        context->draw(batch.vertexCount, batch.firstVertex);
    }
    setFrameConstants(view);
}

bool D3D11Renderer::Impl::replayCopyAtScale(const ConsoleBatch& batch)
{
    const uint32_t scale = std::max(options.internalScale, 1u);
    const uint32_t w = batch.pixelRect[2], h = batch.pixelRect[3];
    if (scale == 1 || !redrawsCopyAtScale(batch) || !planes.made().mirror || inOwnTarget)
        return false;
    const uint32_t needW = scale * w, needH = scale * h;
    if (!consoleCopies.growReplay(*device, needW, needH))
        return false;
    // The mirror is drawn into single-sampled here, so what it holds is what was drawn.
    resolveMsaa();
    context->setRenderTargets(0, nullptr, nullptr);
    for (const VramPiece& piece : wrappedVramPieces(batch.uploadWords[0], batch.uploadWords[1], w, h)) {
        const uint32_t dx = piece.firstWord % w, dy = piece.firstWord / w;
        const gfx::Box box{
            scale * piece.x, scale * piece.y, 0, scale * (piece.x + piece.width), scale * (piece.y + piece.height), 1};
        consoleCopies.copyToReplay(*context, *planes.made().mirror, scale * dx, scale * dy, box);
    }
    bindConsoleState();
    const ScaledCopy passes = scaledCopy(batch, float(needW) / float(consoleCopies.replayWidth()),
                                         float(needH) / float(consoleCopies.replayHeight()));
    drawConsoleBatch(passes.picture, passes.picturePass, consoleCopies.replayView());
    const uint32_t image = passImage(batch, passes.maskPass, consoleDraw.imageCount());
    drawConsoleBatch(batch, passes.maskPass, consoleDraw.image(image));
    consoleDraw.noteCopyReplayed();
    return true;
}

void D3D11Renderer::Impl::leaveOwnTarget()
{
    if (!inOwnTarget)
        return;
    drawConsoleRun();
    inOwnTarget = false;
    context->setRenderTargets(0, nullptr, nullptr);
    const uint32_t samples = std::max(options.msaa, 1u);
    const D3D11PictureTargets::Slot& slot = pictureTargets.slot(ownSlot);
    if (samples > 1 && slot.colour && pictureTargets.set().colour)
        context->resolveSubresource(*slot.colour, 0, *pictureTargets.set().colour, 0, DXGI_FORMAT_B8G8R8A8_UNORM);
    const DisplayMap whole = videoMemoryMap(std::max(options.internalScale, 1u));
    const DisplayMap::TargetRect cut = whole.toTargetRect(worldRect.x0, worldRect.y0, worldRect.x1, worldRect.y1);
    const gfx::D3d11Viewport viewport{
        float(cut.left), float(cut.top), float(cut.right - cut.left), float(cut.bottom - cut.top), 0.0f, 1.0f};
    const gfx::D3d11Rect scissor{cut.left, cut.top, cut.right, cut.bottom};
    const float left = ownMap.sourceLeft(), top = ownMap.sourceTop();
    const float width = std::max(ownMap.sourceWidth(), 1.0f), height = std::max(ownMap.sourceHeight(), 1.0f);
    const std::array<float, 4> blit = {
        (float(worldRect.x0) - left) * 1024.0f / width, (float(worldRect.y0) - top) * 512.0f / height,
        float(worldRect.x1 - worldRect.x0) * 1024.0f / width, float(worldRect.y1 - worldRect.y0) * 512.0f / height};
    gfx::D3d11RenderTargetView* mirror = samples > 1 && planes.made().multisampledTarget
                                             ? planes.made().multisampledTarget.get()
                                             : planes.made().mirrorTarget.get();
    blitPicture(mirror, viewport, scissor, slot.colourRead.get(), blit);
    if (samples > 1)
        mirrorMultisampled = true;
    bindConsoleState();
    uploadVertices();
}

void D3D11Renderer::Impl::blitPicture(gfx::D3d11RenderTargetView* target, const gfx::D3d11Viewport& viewport,
                                      const gfx::D3d11Rect& scissor, gfx::D3d11ShaderResourceView* picture,
                                      const std::array<float, 4>& blit)
{
    if (!target || !picture)
        return;
    context->setRenderTargets(1, &target, nullptr);
    context->setViewports(1, &viewport);
    context->setScissorRects(1, &scissor);
    context->setInputLayout(nullptr);
    context->setTopology(gfx::D3d11Topology::TriangleList);
    context->setShader(gfx::ShaderStage::Vertex, states.programs[size_t(DeviceProgram::OutputVs)].get());
    context->setShader(gfx::ShaderStage::Pixel, states.programs[size_t(DeviceProgram::OutputPs)].get());
    uploadBuffer(states.blocks[size_t(ConsoleBlock::Blit)].get(), blit.data(), sizeof blit);
    gfx::D3d11Buffer* block = states.blocks[size_t(ConsoleBlock::Blit)].get();
    context->setConstantBuffers(gfx::ShaderStage::Vertex, kBlitBlock, 1, &block);
    gfx::D3d11SamplerState* point = states.pointSampler.get();
    context->setSamplers(gfx::ShaderStage::Pixel, 1, 1, &point);
    context->setShaderResources(gfx::ShaderStage::Pixel, 0, 1, &picture);
    context->setBlendState(states.consoleBlend[0].get(), nullptr, 0xFFFFFFFFu);
    context->setDepthStencilState(states.depthOff.get(), 0);
    context->setRasterizerState(states.consoleRasterizer.get());
    context->draw(3, 0);
    gfx::D3d11ShaderResourceView* none = nullptr;
    context->setShaderResources(gfx::ShaderStage::Pixel, 0, 1, &none);
}

void D3D11Renderer::Impl::resolveMsaa()
{
    if (!mirrorMultisampled || std::max(options.msaa, 1u) <= 1 || !planes.made().multisampled ||
        !planes.made().mirror) {
        mirrorMultisampled = false;
        return;
    }
    context->resolveSubresource(*planes.made().mirror, 0, *planes.made().multisampled, 0, DXGI_FORMAT_B8G8R8A8_UNORM);
    mirrorMultisampled = false;
}

} // namespace qv
