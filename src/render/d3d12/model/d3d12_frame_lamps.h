#pragma once
// The frame's lamps as the model pass's lamp grid takes them: the lights the scene's
// objects carried for the frame, the measured tables their numbers point into (held while
// the frame is) and the stage's beam table with its lean.

#include "render/d3d12/lights/d3d12_lights_door.h"

#include <memory>
#include <vector>

namespace qv {

struct D3D12ModelFrame;
struct SceneModels;
struct StageFrame;

class D3D12FrameLamps {
public:
    // In place of the last frame's; no objects: no lamps.
    void take(const SceneModels* models, const StageFrame& stage);
    void clear();
    // Points the model frame at them.
    void into(D3D12ModelFrame& frame) const;

    const std::vector<GridLamp>& lamps() const { return lamps_; }

private:
    std::vector<GridLamp> lamps_;
    std::vector<std::shared_ptr<const LampTable>> held_;
    std::vector<const LampTable*> tables_;
    std::vector<float> beam_;
    float beamAngle_ = -1.0f;
};

} // namespace qv
