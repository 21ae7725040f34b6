#include "render/d3d12/model/d3d12_model_prepare.h"

#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/model_pass/model_pass_lighting.h"

#include <algorithm>

namespace qv {

ModelLightingWords lightingWords(const D3D12ModelFrame& frame)
{
    const bool lit = litBySkyAndSun(frame);
    const LightingChoice choice = LightingChoice::choose(LightingKind(frame.backdropKind), lit, frame.exposure,
                                                         frame.skyExposure);
    ModelLightingWords words;
    words.kind = uint8_t(choice.kind);
    words.worldLit = choice.atmosphere;
    words.second = lit ? frame.lightingSecond : true;
    words.exposure = choice.exposure;
    return words;
}

void writeWalkWords(const D3D12ModelFrame& frame, const RtSwitches& rt, bool ground, bool eye, ModelFrame& block)
{
    const auto when = [](bool b, Float4 v) { return b ? v : Float4{}; };
    block.mfRt3 = when(ground,
                       {float(rt.groundViews[0]), float(rt.groundViews[1]), rt.groundOrigin[0], rt.groundOrigin[1]});
    block.mfRt4 = when(ground || eye,
                       {float(frame.eye[0]), float(frame.eye[1]), float(frame.eye[2]), ground ? rt.groundCell : 0.0f});
    block.mfRt5 = when(ground, {rt.heightNodes, rt.colourScale, rt.heightOffset, rt.heightScale});
}

void writeRtConstants(const D3D12ModelFrame& frame, const ModelLightingWords& words,
                      const std::array<bool, 11>& switches, const RtSwitches& rt, ModelFrame& block)
{
    const ModelRayAsks& ask = frame.rays;
    const bool top = rt.topLevelReady;
    const bool sun = top && ask.shadows;
    const bool ao = top && ask.occlusion && rt.occlusionProgram;
    // The software tree carries each triangle's look, which the hardware's rays take from
    // the geometry table.
    const bool looks = rt.geometryTable || frame.softwareRays;
    const bool refl = top && ask.reflections && looks;
    const bool gi = top && ask.gi && looks && rt.probeProgram && words.kind == 0;
    const bool table = top && rt.geometryTable;
    const bool world = (refl || gi) && rt.groundInRays && rt.worldInTopLevel;
    // Walked in software, the ground is traced by its maps for every feature that walks.
    const bool walkedGround = frame.softwareRays && top && rt.groundInRays && (refl || ao || gi || ask.pathTracing);
    const bool ground = (table && rt.groundInRays && (world || ao)) || walkedGround;
    const bool forest = table && rt.forestInTopLevel;
    const auto on = [](bool b) { return b ? 1.0f : 0.0f; };
    const auto when = [](bool b, Float4 v) { return b ? v : Float4{}; };

    const float shadowRays = float(std::clamp(ask.shadowRays, 1, 64));
    const float aoRays = float(std::clamp(ask.occlusionRays, 1, 32));
    const float giRays = float(std::clamp(ask.giRays, 32, 4096));
    const int32_t pixelRays = std::clamp(ask.giPixelRays, 0, 16);
    block.mfRt = {on(sun), sun ? shadowRays : 0, ao ? aoRays : 0, on(ao && switches[2])};
    block.mfRt2 = {on(refl), refl ? ask.reflectRoughness : 0, table ? float(rt.tableFirst) : 0,
                   on(table) + 2 * on(world)};
    // The eye takes the rays into the world's space, for the ground's maps and the world's
    // and the forest's trees.
    const bool walkedWorld = frame.softwareRays && top && rt.worldTreeInRays;
    const bool walkedForest = frame.softwareRays && top && rt.forestTreeInRays;
    writeWalkWords(frame, rt, ground, walkedWorld || walkedForest, block);
    block.mfRt6 = when(
        forest, {float(rt.forestViews[0]), float(rt.forestViews[1]), float(rt.forestViews[2]), rt.forestFirstIndex});
    block.mfRt7 = when(forest, {rt.forestVerticesPerInstance, rt.forestVertexBase, 1, 0});
    // The occlusion takes the buildings: in the top level where one stands near, or the
    // world's tree where the rays are walked.
    const bool buildings = ao && rt.occlusionTakesBuildings &&
                           ((rt.worldInTopLevel && rt.buildingQueryArmed && rt.buildingQuery && rt.buildingQuery()) ||
                            walkedWorld);
    block.mfRt8 = {forest && rt.forestSecondView ? float(rt.forestViews[3]) : 0,
                   on(ao && ground && rt.occlusionTakesGround),
                   on(ao && (forest || walkedForest) && rt.occlusionTakesForest), on(buildings)};
    const bool variant = refl && rt.reflectionVariant;
    const bool screenRays = sun && rt.sunScreenRays > 0;
    block.mfRt9 = {on(variant), variant || screenRays ? float(rt.frameSeed & 0xFFFFFFu) : 0,
                   variant ? rt.variantRoughness : 0, screenRays ? rt.sunScreenRays : 0};
    block.mfRt10 = {on(gi), gi ? giRays : 0, on(gi && ground),
                    gi && switches[0] && pixelRays > 0 ? float(pixelRays) : 0};
}

} // namespace qv
