#include "render/d3d12/model/d3d12_frame_lamps.h"

#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/frame/frame_models_objects.h"
#include "world/stage/stage_frame.h"

#include <algorithm>

namespace qv {

namespace {

// A light of the stage as the grid reads a lamp: its glow's rectangle is its extent and its
// beam code its kind.
GridLamp gridLamp(const StageLight& light)
{
    GridLamp lamp;
    std::copy(std::begin(light.position), std::end(light.position), lamp.position.begin());
    lamp.reach = light.reach;
    std::copy(std::begin(light.colour), std::end(light.colour), lamp.colour.begin());
    std::copy(std::begin(light.facing), std::end(light.facing), lamp.facing.begin());
    lamp.radius = light.radius;
    std::copy(std::begin(light.glowU), std::end(light.glowU), lamp.along.begin());
    lamp.halfHeight = light.glowV;
    lamp.kind = light.beamCode;
    lamp.profile = light.table;
    lamp.profileUp = light.tableUpSign;
    return lamp;
}

} // namespace

void D3D12FrameLamps::clear()
{
    lamps_.clear();
    held_.clear();
    tables_.clear();
    beam_.clear();
    beamAngle_ = -1.0f;
}

void D3D12FrameLamps::take(const SceneModels* models, const StageFrame& stage)
{
    clear();
    if (!models)
        return;
    for (const StageLight& light : models->frameLamps)
        lamps_.push_back(gridLamp(light));
    held_ = stage.lampTables;
    for (const std::shared_ptr<const LampTable>& table : held_)
        tables_.push_back(table.get());
    // The beam's lean belongs to the stage's beam table.
    if (!stage.lampBeam.empty()) {
        beam_ = stage.lampBeam;
        beamAngle_ = stage.lampBeamTilt;
    }
}

void D3D12FrameLamps::into(D3D12ModelFrame& frame) const
{
    frame.lamps = lamps_;
    frame.lampTables = tables_;
    frame.beamTable = beam_;
    frame.beamAngle = beamAngle_;
}

} // namespace qv
