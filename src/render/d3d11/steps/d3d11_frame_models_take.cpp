// The hand-over of the frame's object models to the model pass: the placed models the
// packages lent (the paints they wear queued to be made), the camera the frame's world is
// seen from, the smoke's records the
// models' trails left and the flames of their burning motors; and of the streaks the
// stage's view leaves: its lamp streaks and flares and the title's effect primitives, with
// the atlas of their texels; and of the stage's lamps, which light the models.
#include "render/d3d11/d3d11_impl.h"

#include "render/frame/frame_models_lend.h"
#include "render/frame/frame_models_objects.h"
#include "render/scene/model_emitters.h"
#include "world/host/host_world.h"
#include "world/host/prim_atlas.h"

#include <algorithm>

namespace qv {

void D3D11Renderer::Impl::takeObjectModels()
{
    D3D11FrameModels& frameModels = modelViews.handed();
    std::vector<PlacedModelView> views;
    std::vector<std::vector<NodeTransform>> nodes;
    if (!lentObjectModels(scene, frameModels.camera, views, nodes))
        return;
    frameModels.placed.clear();
    frameModels.placed.reserve(views.size());
    for (size_t i = 0; i < views.size(); ++i)
        frameModels.placed.push_back({views[i], std::move(nodes[i]), {}});
    // The paints the placed models wear are made at the frame's end, ahead of their draws.
    for (const PlacedModelView& view : views)
        modelPass.queuePaint(view.paint);
    const SceneModels& models = *scene.objectModels;
    const ModelResolver& resolver = models.resolver;
    frameModels.puffs = resolver.trailPuffs;
    frameModels.ribbons = resolver.trailRibbons;
    frameModels.effectOrigin = resolver.trailOrigin;
    // Each smoking motor that burns is a flame cone at its exit, along its direction.
    flamesOfGlows(resolver.emitted.glows, frameModels.flames);
    frameModels.exhausts.clear();
    frameModels.exhaustModels = models.exhausts;
    frameModels.seconds = resolver.clock.seconds;
}

void D3D11Renderer::Impl::takeFrameStreaks(const StageFrame* stage)
{
    D3D11FrameModels& frameModels = modelViews.handed();
    const StageFrame& views = stage ? *stage : scene.stage;
    const std::shared_ptr<const PrimAtlasImage>& atlas = views.effectAtlas;
    frameModels.atlas = atlas && atlas->whole() ? atlas : nullptr;
    frameModels.streaks.clear();
    modelViews.addStreaksOfView(views.streakQuads, views.effectDraws, frameModels.streaks);
}

const StageFrame* D3D11Renderer::Impl::drawnWorldStage() const
{
    return hostWorld && hostWorld->worldDrawn() ? &hostWorld->stage() : nullptr;
}

double D3D11Renderer::Impl::worldMetresPerUnit() const
{
    if (!drawnWorldStage())
        return 0.0;
    // The title's own measure, else the one its first drawn body's package gives its units.
    const WorldHistory& steps = hostWorld->history();
    const double given = steps.count() ? steps.slot(steps.count() - 1).world.metresPerUnit : 0.0;
    if (given > 0.0)
        return given;
    const std::vector<BodyModel>& bodies = hostWorld->bodyModels();
    return !bodies.empty() && bodies.front().model.scale > 0 ? 1.0 / double(bodies.front().model.scale) : 0.0;
}

void D3D11Renderer::Impl::takeStageLights(const StageFrame* stage)
{
    D3D11FrameModels& frameModels = modelViews.handed();
    // The models are lit by the stage's lamps; the frame's block takes the nearest of them. A
    // console frame of the modern world is lit by the lamps of the world's last step.
    const StageFrame* world = stage ? stage : drawnWorldStage();
    const StageFrame& lit = world ? *world : scene.stage;
    std::vector<PointLight>& lights = frameModels.lighting.pointLights;
    lights.clear();
    for (const StageLight& lamp : lit.lights)
        lights.push_back({{lamp.position[0], lamp.position[1], lamp.position[2]},
                          lamp.reach,
                          {lamp.colour[0], lamp.colour[1], lamp.colour[2]}});
}

void D3D11Renderer::Impl::lendCatalogue(ModelCatalogue* catalogue)
{
    D3D11FrameModels& frameModels = modelViews.handed();
    // What was taken points into the catalogue that was lent.
    if (lendObjectCatalogue(scene, catalogue))
        frameModels.placed.clear();
}

} // namespace qv
