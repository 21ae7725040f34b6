#pragma once
// The device tests' look inside the Direct3D 11 hub: the device group, the frame's maps,
// flags and counts, the states made with the device, what the host's frame input lent and
// the objects of each concern the hub's steps drive, which no code of the renderer outside
// the hub reads.
#include "render/d3d11/d3d11_impl.h"

namespace qv {

struct D3D11HubProbe {
    using Hub = D3D11Renderer::Impl;
    static auto& chain(Hub& hub) { return hub.chain; }
    static const auto& chain(const Hub& hub) { return hub.chain; }
    static auto& context(Hub& hub) { return hub.context; }
    static const auto& context(const Hub& hub) { return hub.context; }
    static auto& frameRecord(Hub& hub) { return hub.frameRecord; }
    static const auto& frameRecord(const Hub& hub) { return hub.frameRecord; }
    static auto& gpuTiming(Hub& hub) { return hub.gpuTiming; }
    static const auto& gpuTiming(const Hub& hub) { return hub.gpuTiming; }
    static auto& modelPass(Hub& hub) { return hub.modelPass; }
    static const auto& modelPass(const Hub& hub) { return hub.modelPass; }
    static auto& options(Hub& hub) { return hub.options; }
    static const auto& options(const Hub& hub) { return hub.options; }
    static auto& presentTimings(Hub& hub) { return hub.presentTimings; }
    static const auto& presentTimings(const Hub& hub) { return hub.presentTimings; }
    static auto& presentWindow(Hub& hub) { return hub.presentWindow; }
    static const auto& presentWindow(const Hub& hub) { return hub.presentWindow; }
    static auto& scene(Hub& hub) { return hub.scene; }
    static const auto& scene(const Hub& hub) { return hub.scene; }
    static auto& states(Hub& hub) { return hub.states; }
    static const auto& states(const Hub& hub) { return hub.states; }
    static auto& adapterAsked(Hub& hub) { return hub.adapterAsked; }
    static const auto& adapterAsked(const Hub& hub) { return hub.adapterAsked; }
    static auto& adapterMb(Hub& hub) { return hub.adapterMb; }
    static const auto& adapterMb(const Hub& hub) { return hub.adapterMb; }
    static auto& builder(Hub& hub) { return hub.builder; }
    static const auto& builder(const Hub& hub) { return hub.builder; }
    static auto& consoleDraw(Hub& hub) { return hub.consoleDraw; }
    static const auto& consoleDraw(const Hub& hub) { return hub.consoleDraw; }
    static auto& depthResolves(Hub& hub) { return hub.depthResolves; }
    static const auto& depthResolves(const Hub& hub) { return hub.depthResolves; }
    static auto& device(Hub& hub) { return hub.device; }
    static const auto& device(const Hub& hub) { return hub.device; }
    static auto& displayColour24(Hub& hub) { return hub.displayColour24; }
    static const auto& displayColour24(const Hub& hub) { return hub.displayColour24; }
    static auto& displayHeight(Hub& hub) { return hub.displayHeight; }
    static const auto& displayHeight(const Hub& hub) { return hub.displayHeight; }
    static auto& displayWidth(Hub& hub) { return hub.displayWidth; }
    static const auto& displayWidth(const Hub& hub) { return hub.displayWidth; }
    static auto& displayX(Hub& hub) { return hub.displayX; }
    static const auto& displayX(const Hub& hub) { return hub.displayX; }
    static auto& displayY(Hub& hub) { return hub.displayY; }
    static const auto& displayY(const Hub& hub) { return hub.displayY; }
    static auto& frameCounter(Hub& hub) { return hub.frameCounter; }
    static const auto& frameCounter(const Hub& hub) { return hub.frameCounter; }
    static auto& gpuClock(Hub& hub) { return hub.gpuClock; }
    static const auto& gpuClock(const Hub& hub) { return hub.gpuClock; }
    static auto& gpuWait(Hub& hub) { return hub.gpuWait; }
    static const auto& gpuWait(const Hub& hub) { return hub.gpuWait; }
    static auto& ground(Hub& hub) { return hub.ground; }
    static const auto& ground(const Hub& hub) { return hub.ground; }
    static auto& hud(Hub& hub) { return hub.hud; }
    static const auto& hud(const Hub& hub) { return hub.hud; }
    static auto& layerCollected(Hub& hub) { return hub.layerCollected; }
    static const auto& layerCollected(const Hub& hub) { return hub.layerCollected; }
    static auto& layerPlanes(Hub& hub) { return hub.layerPlanes; }
    static const auto& layerPlanes(const Hub& hub) { return hub.layerPlanes; }
    static auto& modelViews(Hub& hub) { return hub.modelViews; }
    static const auto& modelViews(const Hub& hub) { return hub.modelViews; }
    static auto& ownMap(Hub& hub) { return hub.ownMap; }
    static const auto& ownMap(const Hub& hub) { return hub.ownMap; }
    static auto& ownPicture(Hub& hub) { return hub.ownPicture; }
    static const auto& ownPicture(const Hub& hub) { return hub.ownPicture; }
    static auto& ownSlot(Hub& hub) { return hub.ownSlot; }
    static const auto& ownSlot(const Hub& hub) { return hub.ownSlot; }
    static auto& pictureTargets(Hub& hub) { return hub.pictureTargets; }
    static const auto& pictureTargets(const Hub& hub) { return hub.pictureTargets; }
    static auto& planes(Hub& hub) { return hub.planes; }
    static const auto& planes(const Hub& hub) { return hub.planes; }
    static auto& rawPlane(Hub& hub) { return hub.rawPlane; }
    static const auto& rawPlane(const Hub& hub) { return hub.rawPlane; }
    static auto& reseeds(Hub& hub) { return hub.reseeds; }
    static const auto& reseeds(const Hub& hub) { return hub.reseeds; }
    static auto& sceneDepth(Hub& hub) { return hub.sceneDepth; }
    static const auto& sceneDepth(const Hub& hub) { return hub.sceneDepth; }
    static auto& settings(Hub& hub) { return hub.settings; }
    static const auto& settings(const Hub& hub) { return hub.settings; }
    static auto& shaders(Hub& hub) { return hub.shaders; }
    static const auto& shaders(const Hub& hub) { return hub.shaders; }
    static auto& showStages(Hub& hub) { return hub.showStages; }
    static const auto& showStages(const Hub& hub) { return hub.showStages; }
    static auto& skyTables(Hub& hub) { return hub.skyTables; }
    static const auto& skyTables(const Hub& hub) { return hub.skyTables; }
    static auto& softwareDefaults(Hub& hub) { return hub.softwareDefaults; }
    static const auto& softwareDefaults(const Hub& hub) { return hub.softwareDefaults; }
    static auto& sunShow(Hub& hub) { return hub.sunShow; }
    static const auto& sunShow(const Hub& hub) { return hub.sunShow; }
    static auto& targetStatus(Hub& hub) { return hub.targetStatus; }
    static const auto& targetStatus(const Hub& hub) { return hub.targetStatus; }
    static auto& textureCache(Hub& hub) { return hub.textureCache; }
    static const auto& textureCache(const Hub& hub) { return hub.textureCache; }
    static auto& worldRect(Hub& hub) { return hub.worldRect; }
    static const auto& worldRect(const Hub& hub) { return hub.worldRect; }
    static auto& largestSamples(Hub& hub) { return hub.largestSamples; }
    static const auto& largestSamples(const Hub& hub) { return hub.largestSamples; }
    static auto& frameMap(Hub& hub) { return hub.frameMap; }
    static const auto& frameMap(const Hub& hub) { return hub.frameMap; }
    static auto& consoleView(Hub& hub) { return hub.consoleView; }
    static const auto& consoleView(const Hub& hub) { return hub.consoleView; }
    static auto& inOwnTarget(Hub& hub) { return hub.inOwnTarget; }
    static const auto& inOwnTarget(const Hub& hub) { return hub.inOwnTarget; }
    static auto& depthWritten(Hub& hub) { return hub.depthWritten; }
    static const auto& depthWritten(const Hub& hub) { return hub.depthWritten; }
    static auto& insetView(Hub& hub) { return hub.insetView; }
    static const auto& insetView(const Hub& hub) { return hub.insetView; }
    static auto& atmosphereOn(Hub& hub) { return hub.atmosphereOn; }
    static const auto& atmosphereOn(const Hub& hub) { return hub.atmosphereOn; }
    static auto& hostUiDrawn(Hub& hub) { return hub.hostUiDrawn; }
    static const auto& hostUiDrawn(const Hub& hub) { return hub.hostUiDrawn; }
    static auto& hostPictureX(Hub& hub) { return hub.hostPictureX; }
    static const auto& hostPictureX(const Hub& hub) { return hub.hostPictureX; }
    static auto& hostPictureY(Hub& hub) { return hub.hostPictureY; }
    static const auto& hostPictureY(const Hub& hub) { return hub.hostPictureY; }
    static auto& hostPictureWidth(Hub& hub) { return hub.hostPictureWidth; }
    static const auto& hostPictureWidth(const Hub& hub) { return hub.hostPictureWidth; }
    static auto& hostPictureHeight(Hub& hub) { return hub.hostPictureHeight; }
    static const auto& hostPictureHeight(const Hub& hub) { return hub.hostPictureHeight; }
    static auto& frameSerial(Hub& hub) { return hub.frameSerial; }
    static const auto& frameSerial(const Hub& hub) { return hub.frameSerial; }
    static auto& profileTextures(Hub& hub) { return hub.profileTextures; }
    static const auto& profileTextures(const Hub& hub) { return hub.profileTextures; }
    static auto& offscreenOutput(Hub& hub) { return hub.offscreenOutput; }
    static const auto& offscreenOutput(const Hub& hub) { return hub.offscreenOutput; }
    static auto& hostWorld(Hub& hub) { return hub.hostWorld; }
    static const auto& hostWorld(const Hub& hub) { return hub.hostWorld; }
    static auto& frameGpu(Hub& hub) { return hub.frameGpu; }
    static const auto& frameGpu(const Hub& hub) { return hub.frameGpu; }
    static auto& frameCapture(Hub& hub) { return hub.frameCapture; }
    static const auto& frameCapture(const Hub& hub) { return hub.frameCapture; }
    static auto& hostWidth(Hub& hub) { return hub.hostWidth; }
    static const auto& hostWidth(const Hub& hub) { return hub.hostWidth; }
    static auto& hostHeight(Hub& hub) { return hub.hostHeight; }
    static const auto& hostHeight(const Hub& hub) { return hub.hostHeight; }
    static auto& pictureX(Hub& hub) { return hub.pictureX; }
    static const auto& pictureX(const Hub& hub) { return hub.pictureX; }
    static auto& pictureY(Hub& hub) { return hub.pictureY; }
    static const auto& pictureY(const Hub& hub) { return hub.pictureY; }
    static auto& pictureWidth(Hub& hub) { return hub.pictureWidth; }
    static const auto& pictureWidth(const Hub& hub) { return hub.pictureWidth; }
    static auto& pictureHeight(Hub& hub) { return hub.pictureHeight; }
    static const auto& pictureHeight(const Hub& hub) { return hub.pictureHeight; }
    static auto& offscreen(Hub& hub) { return hub.offscreen; }
    static const auto& offscreen(const Hub& hub) { return hub.offscreen; }
    static auto& drawHostUi(Hub& hub) { return hub.drawHostUi; }
    static const auto& drawHostUi(const Hub& hub) { return hub.drawHostUi; }
    static auto& picturePlan(Hub& hub) { return hub.picturePlan; }
    static const auto& picturePlan(const Hub& hub) { return hub.picturePlan; }
    static auto& movie(Hub& hub) { return hub.movie; }
    static const auto& movie(const Hub& hub) { return hub.movie; }
    static auto& executor(Hub& hub) { return hub.executor; }
    static const auto& executor(const Hub& hub) { return hub.executor; }
    static auto& executorScope(Hub& hub) { return hub.executorScope; }
    static const auto& executorScope(const Hub& hub) { return hub.executorScope; }
};

} // namespace qv
