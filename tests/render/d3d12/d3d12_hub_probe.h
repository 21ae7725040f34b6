#pragma once
// The device tests' look inside the Direct3D 12 hub: the device layer and its programs,
// the frame's maps, flags and counts, what the host's frame input lent and the objects of
// each concern the hub's steps drive, which no code of the renderer outside the hub reads.
#include "render/d3d12/d3d12_impl.h"

namespace qv {

struct D3D12HubProbe {
    using Hub = D3D12Renderer::Impl;
    static auto& advancedWorld(Hub& hub) { return hub.advancedWorld; }
    static const auto& advancedWorld(const Hub& hub) { return hub.advancedWorld; }
    static auto& atmosphere(Hub& hub) { return hub.atmosphere; }
    static const auto& atmosphere(const Hub& hub) { return hub.atmosphere; }
    static auto& batchCounts(Hub& hub) { return hub.batchCounts; }
    static const auto& batchCounts(const Hub& hub) { return hub.batchCounts; }
    static auto& blankTexture(Hub& hub) { return hub.blankTexture; }
    static const auto& blankTexture(const Hub& hub) { return hub.blankTexture; }
    static auto& builder(Hub& hub) { return hub.builder; }
    static const auto& builder(const Hub& hub) { return hub.builder; }
    static auto& chain(Hub& hub) { return hub.chain; }
    static const auto& chain(const Hub& hub) { return hub.chain; }
    static auto& consoleWords(Hub& hub) { return hub.consoleWords; }
    static const auto& consoleWords(const Hub& hub) { return hub.consoleWords; }
    static auto& consoleCopies(Hub& hub) { return hub.consoleCopies; }
    static const auto& consoleCopies(const Hub& hub) { return hub.consoleCopies; }
    static auto& depthResolves(Hub& hub) { return hub.depthResolves; }
    static const auto& depthResolves(const Hub& hub) { return hub.depthResolves; }
    static auto& depthViewsDrawn(Hub& hub) { return hub.depthViewsDrawn; }
    static const auto& depthViewsDrawn(const Hub& hub) { return hub.depthViewsDrawn; }
    static auto& display(Hub& hub) { return hub.display; }
    static const auto& display(const Hub& hub) { return hub.display; }
    static auto& drawFailures(Hub& hub) { return hub.drawFailures; }
    static const auto& drawFailures(const Hub& hub) { return hub.drawFailures; }
    static auto& drawState(Hub& hub) { return hub.drawState; }
    static const auto& drawState(const Hub& hub) { return hub.drawState; }
    static auto& executorSeat(Hub& hub) { return hub.executorSeat; }
    static const auto& executorSeat(const Hub& hub) { return hub.executorSeat; }
    static auto& exposureMeter(Hub& hub) { return hub.exposureMeter; }
    static const auto& exposureMeter(const Hub& hub) { return hub.exposureMeter; }
    static auto& fixedStates(Hub& hub) { return hub.fixedStates; }
    static const auto& fixedStates(const Hub& hub) { return hub.fixedStates; }
    static auto& forest(Hub& hub) { return hub.forest; }
    static const auto& forest(const Hub& hub) { return hub.forest; }
    static auto& forestReason(Hub& hub) { return hub.forestReason; }
    static const auto& forestReason(const Hub& hub) { return hub.forestReason; }
    static auto& frameAtmosphere(Hub& hub) { return hub.frameAtmosphere; }
    static const auto& frameAtmosphere(const Hub& hub) { return hub.frameAtmosphere; }
    static auto& frameBlock(Hub& hub) { return hub.frameBlock; }
    static const auto& frameBlock(const Hub& hub) { return hub.frameBlock; }
    static auto& frameDestination(Hub& hub) { return hub.frameDestination; }
    static const auto& frameDestination(const Hub& hub) { return hub.frameDestination; }
    static auto& frameEffects(Hub& hub) { return hub.frameEffects; }
    static const auto& frameEffects(const Hub& hub) { return hub.frameEffects; }
    static auto& frameMap(Hub& hub) { return hub.frameMap; }
    static const auto& frameMap(const Hub& hub) { return hub.frameMap; }
    static auto& frameRadiance(Hub& hub) { return hub.frameRadiance; }
    static const auto& frameRadiance(const Hub& hub) { return hub.frameRadiance; }
    static auto& frameRecords(Hub& hub) { return hub.frameRecords; }
    static const auto& frameRecords(const Hub& hub) { return hub.frameRecords; }
    static auto& frameSteps(Hub& hub) { return hub.frameSteps; }
    static const auto& frameSteps(const Hub& hub) { return hub.frameSteps; }
    static auto& frameTimes(Hub& hub) { return hub.frameTimes; }
    static const auto& frameTimes(const Hub& hub) { return hub.frameTimes; }
    static auto& frameWalk(Hub& hub) { return hub.frameWalk; }
    static const auto& frameWalk(const Hub& hub) { return hub.frameWalk; }
    static auto& gpu(Hub& hub) { return hub.gpu; }
    static const auto& gpu(const Hub& hub) { return hub.gpu; }
    static auto& gpuClock(Hub& hub) { return hub.gpuClock; }
    static const auto& gpuClock(const Hub& hub) { return hub.gpuClock; }
    static auto& groundFrames(Hub& hub) { return hub.groundFrames; }
    static const auto& groundFrames(const Hub& hub) { return hub.groundFrames; }
    static auto& groundPatches(Hub& hub) { return hub.groundPatches; }
    static const auto& groundPatches(const Hub& hub) { return hub.groundPatches; }
    static auto& groundUploadError(Hub& hub) { return hub.groundUploadError; }
    static const auto& groundUploadError(const Hub& hub) { return hub.groundUploadError; }
    static auto& groundUploadMs(Hub& hub) { return hub.groundUploadMs; }
    static const auto& groundUploadMs(const Hub& hub) { return hub.groundUploadMs; }
    static auto& history(Hub& hub) { return hub.history; }
    static const auto& history(const Hub& hub) { return hub.history; }
    static auto& hostUi(Hub& hub) { return hub.hostUi; }
    static const auto& hostUi(const Hub& hub) { return hub.hostUi; }
    static auto& hud(Hub& hub) { return hub.hud; }
    static const auto& hud(const Hub& hub) { return hub.hud; }
    static auto& lightRecordBytes(Hub& hub) { return hub.lightRecordBytes; }
    static const auto& lightRecordBytes(const Hub& hub) { return hub.lightRecordBytes; }
    static auto& lightRecords(Hub& hub) { return hub.lightRecords; }
    static const auto& lightRecords(const Hub& hub) { return hub.lightRecords; }
    static auto& makeTrees(Hub& hub) { return hub.makeTrees; }
    static const auto& makeTrees(const Hub& hub) { return hub.makeTrees; }
    static auto& maker(Hub& hub) { return hub.maker; }
    static const auto& maker(const Hub& hub) { return hub.maker; }
    static auto& mipChain(Hub& hub) { return hub.mipChain; }
    static const auto& mipChain(const Hub& hub) { return hub.mipChain; }
    static auto& mirrorNeedsResolve(Hub& hub) { return hub.mirrorNeedsResolve; }
    static const auto& mirrorNeedsResolve(const Hub& hub) { return hub.mirrorNeedsResolve; }
    static auto& modelCamera(Hub& hub) { return hub.modelCamera; }
    static const auto& modelCamera(const Hub& hub) { return hub.modelCamera; }
    static auto& modelPass(Hub& hub) { return hub.modelPass; }
    static const auto& modelPass(const Hub& hub) { return hub.modelPass; }
    static auto& modelTrailsDrawn(Hub& hub) { return hub.modelTrailsDrawn; }
    static const auto& modelTrailsDrawn(const Hub& hub) { return hub.modelTrailsDrawn; }
    static auto& modelViews(Hub& hub) { return hub.modelViews; }
    static const auto& modelViews(const Hub& hub) { return hub.modelViews; }
    static auto& models(Hub& hub) { return hub.models; }
    static const auto& models(const Hub& hub) { return hub.models; }
    static auto& modernGround(Hub& hub) { return hub.modernGround; }
    static const auto& modernGround(const Hub& hub) { return hub.modernGround; }
    static auto& motion(Hub& hub) { return hub.motion; }
    static const auto& motion(const Hub& hub) { return hub.motion; }
    static auto& movieTextures(Hub& hub) { return hub.movieTextures; }
    static const auto& movieTextures(const Hub& hub) { return hub.movieTextures; }
    static auto& objectModels(Hub& hub) { return hub.objectModels; }
    static const auto& objectModels(const Hub& hub) { return hub.objectModels; }
    static auto& packagesLoaded(Hub& hub) { return hub.packagesLoaded; }
    static const auto& packagesLoaded(const Hub& hub) { return hub.packagesLoaded; }
    static auto& packagesToUpload(Hub& hub) { return hub.packagesToUpload; }
    static const auto& packagesToUpload(const Hub& hub) { return hub.packagesToUpload; }
    static auto& pictureReads(Hub& hub) { return hub.pictureReads; }
    static const auto& pictureReads(const Hub& hub) { return hub.pictureReads; }
    static auto& pictureTargets(Hub& hub) { return hub.pictureTargets; }
    static const auto& pictureTargets(const Hub& hub) { return hub.pictureTargets; }
    static auto& pictureToPlace(Hub& hub) { return hub.pictureToPlace; }
    static const auto& pictureToPlace(const Hub& hub) { return hub.pictureToPlace; }
    static auto& picturesContinued(Hub& hub) { return hub.picturesContinued; }
    static const auto& picturesContinued(const Hub& hub) { return hub.picturesContinued; }
    static auto& picturesPlaced(Hub& hub) { return hub.picturesPlaced; }
    static const auto& picturesPlaced(const Hub& hub) { return hub.picturesPlaced; }
    static auto& picturesStarted(Hub& hub) { return hub.picturesStarted; }
    static const auto& picturesStarted(const Hub& hub) { return hub.picturesStarted; }
    static auto& pipelines(Hub& hub) { return hub.pipelines; }
    static const auto& pipelines(const Hub& hub) { return hub.pipelines; }
    static auto& planes(Hub& hub) { return hub.planes; }
    static const auto& planes(const Hub& hub) { return hub.planes; }
    static auto& programSet(Hub& hub) { return hub.programSet; }
    static const auto& programSet(const Hub& hub) { return hub.programSet; }
    static auto& programs(Hub& hub) { return hub.programs; }
    static const auto& programs(const Hub& hub) { return hub.programs; }
    static auto& publishedFrame(Hub& hub) { return hub.publishedFrame; }
    static const auto& publishedFrame(const Hub& hub) { return hub.publishedFrame; }
    static auto& rateState(Hub& hub) { return hub.rateState; }
    static const auto& rateState(const Hub& hub) { return hub.rateState; }
    static auto& replacements(Hub& hub) { return hub.replacements; }
    static const auto& replacements(const Hub& hub) { return hub.replacements; }
    static auto& resolve(Hub& hub) { return hub.resolve; }
    static const auto& resolve(const Hub& hub) { return hub.resolve; }
    static auto& rounding(Hub& hub) { return hub.rounding; }
    static const auto& rounding(const Hub& hub) { return hub.rounding; }
    static auto& rrGuides(Hub& hub) { return hub.rrGuides; }
    static const auto& rrGuides(const Hub& hub) { return hub.rrGuides; }
    static auto& rrPasses(Hub& hub) { return hub.rrPasses; }
    static const auto& rrPasses(const Hub& hub) { return hub.rrPasses; }
    static auto& rrPrograms(Hub& hub) { return hub.rrPrograms; }
    static const auto& rrPrograms(const Hub& hub) { return hub.rrPrograms; }
    static auto& scanOutDraws(Hub& hub) { return hub.scanOutDraws; }
    static const auto& scanOutDraws(const Hub& hub) { return hub.scanOutDraws; }
    static const auto& scanOutClears(const Hub& hub) { return hub.scanOutClears; }
    static auto& sceneDepth(Hub& hub) { return hub.sceneDepth; }
    static const auto& sceneDepth(const Hub& hub) { return hub.sceneDepth; }
    static auto& shadingRates(Hub& hub) { return hub.shadingRates; }
    static const auto& shadingRates(const Hub& hub) { return hub.shadingRates; }
    static auto& shownRect(Hub& hub) { return hub.shownRect; }
    static const auto& shownRect(const Hub& hub) { return hub.shownRect; }
    static auto& standIn(Hub& hub) { return hub.standIn; }
    static const auto& standIn(const Hub& hub) { return hub.standIn; }
    static auto& sunPost(Hub& hub) { return hub.sunPost; }
    static const auto& sunPost(const Hub& hub) { return hub.sunPost; }
    static auto& surface(Hub& hub) { return hub.surface; }
    static const auto& surface(const Hub& hub) { return hub.surface; }
    static auto& terrain(Hub& hub) { return hub.terrain; }
    static const auto& terrain(const Hub& hub) { return hub.terrain; }
    static auto& terrainReason(Hub& hub) { return hub.terrainReason; }
    static const auto& terrainReason(const Hub& hub) { return hub.terrainReason; }
    static auto& textureCache(Hub& hub) { return hub.textureCache; }
    static const auto& textureCache(const Hub& hub) { return hub.textureCache; }
    static auto& tileGround(Hub& hub) { return hub.tileGround; }
    static const auto& tileGround(const Hub& hub) { return hub.tileGround; }
    static auto& timing(Hub& hub) { return hub.timing; }
    static const auto& timing(const Hub& hub) { return hub.timing; }
    static auto& trees(Hub& hub) { return hub.trees; }
    static const auto& trees(const Hub& hub) { return hub.trees; }
    static auto& upscalePlan(Hub& hub) { return hub.upscalePlan; }
    static const auto& upscalePlan(const Hub& hub) { return hub.upscalePlan; }
    static auto& upscaleSet(Hub& hub) { return hub.upscaleSet; }
    static const auto& upscaleSet(const Hub& hub) { return hub.upscaleSet; }
    static auto& upscalerEval(Hub& hub) { return hub.upscalerEval; }
    static const auto& upscalerEval(const Hub& hub) { return hub.upscalerEval; }
    static auto& viewConstants(Hub& hub) { return hub.viewConstants; }
    static const auto& viewConstants(const Hub& hub) { return hub.viewConstants; }
    static auto& vramTexture(Hub& hub) { return hub.vramTexture; }
    static const auto& vramTexture(const Hub& hub) { return hub.vramTexture; }
    static auto& worldCarry(Hub& hub) { return hub.worldCarry; }
    static const auto& worldCarry(const Hub& hub) { return hub.worldCarry; }
    static auto& worldPrograms(Hub& hub) { return hub.worldPrograms; }
    static const auto& worldPrograms(const Hub& hub) { return hub.worldPrograms; }
    static auto& worldRays(Hub& hub) { return hub.worldRays; }
    static const auto& worldRays(const Hub& hub) { return hub.worldRays; }
    static auto& worldRect(Hub& hub) { return hub.worldRect; }
    static const auto& worldRect(const Hub& hub) { return hub.worldRect; }
    static auto& worldSettle(Hub& hub) { return hub.worldSettle; }
    static const auto& worldSettle(const Hub& hub) { return hub.worldSettle; }
    static auto& worldView(Hub& hub) { return hub.worldView; }
    static const auto& worldView(const Hub& hub) { return hub.worldView; }
    static auto& worldsPlaced(Hub& hub) { return hub.worldsPlaced; }
    static const auto& worldsPlaced(const Hub& hub) { return hub.worldsPlaced; }
    // Inside the frames' flow: its serials, flags and counts.
    static auto& drawsPutOff(Hub& hub) { return hub.frameFlow.putOff_; }
    static const auto& drawsPutOff(const Hub& hub) { return hub.frameFlow.putOff_; }
    static auto& drawsBeforePresent(Hub& hub) { return hub.frameFlow.drawnBefore_; }
    static const auto& drawsBeforePresent(const Hub& hub) { return hub.frameFlow.drawnBefore_; }
    static auto& framesEnded(Hub& hub) { return hub.frameFlow.ended_; }
    static const auto& framesEnded(const Hub& hub) { return hub.frameFlow.ended_; }
    static auto& frameDrawn(Hub& hub) { return hub.frameFlow.drawn_; }
    static const auto& frameDrawn(const Hub& hub) { return hub.frameFlow.drawn_; }
    static auto& drawAfterPresent(Hub& hub) { return hub.frameFlow.drawAfter_; }
    static const auto& drawAfterPresent(const Hub& hub) { return hub.frameFlow.drawAfter_; }
    static auto& newContent(Hub& hub) { return hub.frameFlow.content_; }
    static const auto& newContent(const Hub& hub) { return hub.frameFlow.content_; }
    static auto& framesHooked(Hub& hub) { return hub.frameFlow.hooked_; }
    static const auto& framesHooked(const Hub& hub) { return hub.frameFlow.hooked_; }
    static auto& framesBuilt(Hub& hub) { return hub.frameFlow.built_; }
    static const auto& framesBuilt(const Hub& hub) { return hub.frameFlow.built_; }
    static auto& framesNeverDrawn(Hub& hub) { return hub.frameFlow.neverDrawn_; }
    static const auto& framesNeverDrawn(const Hub& hub) { return hub.frameFlow.neverDrawn_; }
    static auto& redraws(Hub& hub) { return hub.frameFlow.redraws_; }
    static const auto& redraws(const Hub& hub) { return hub.frameFlow.redraws_; }
    // Inside the host interface: its draw, the draws counted and its picture.
    static auto& drawHostUi(Hub& hub) { return hub.hostInterface.draw_; }
    static const auto& hostInterfaceDraws(const Hub& hub) { return hub.hostInterface.draws_; }
    static const auto& interfacePicture(const Hub& hub) { return hub.hostInterface.picture_; }
    // Inside the settle.
    static auto& settleAsked(Hub& hub) { return hub.settleState.asked_; }
    static const auto& settleAsked(const Hub& hub) { return hub.settleState.asked_; }
    static auto& settleRunning(Hub& hub) { return hub.settleState.running_; }
    static const auto& settleRunning(const Hub& hub) { return hub.settleState.running_; }
    // Inside the frame's pictures.
    static const auto& images(const Hub& hub) { return hub.frameImages.images_; }
    // Inside the picture's reads: the copies made, the copy the readback buffer holds and
    // the window's copy.
    static const auto& copyCount(const Hub& hub) { return hub.pictureReads.copyCount_; }
    static const auto& bufferedCopy(const Hub& hub) { return hub.pictureReads.bufferedCopy_; }
    static auto& windowCopy(Hub& hub) { return hub.pictureReads.windowCopy_; }
    // Inside the film's textures: its planes and the scan-out's state.
    static const auto& moviePlanes(const Hub& hub) { return hub.movieTextures.planes_; }
    static auto& movieScanOut(Hub& hub) { return hub.movieTextures.state_; }
};

} // namespace qv
