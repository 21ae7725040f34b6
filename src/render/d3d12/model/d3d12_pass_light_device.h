#pragma once
// The frame's lights' device side over the model pass's buffers: the reservoirs and the
// neighbour offsets made on the device, the reservoirs' view put in the frame's heap, and
// the lamp map and kept rows staged by the pass's stager.

#include "render/d3d12/lights/d3d12_lights_door.h"
#include "render/d3d12/model/d3d12_model_slots.h"

#include <functional>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;

class PassLightDevice : public FrameLightDevice {
public:
    using Stager = std::function<bool(D3D12Texture&, const std::vector<float>&)>;
    PassLightDevice(D3D12Gpu& gpu, ModelFrameLights& lights, Stager stage);

    [[nodiscard]] bool makeReservoirs(uint64_t bytes, std::string& reason) override;
    void dropReservoirs() override;
    bool offsetsExist() const override;
    [[nodiscard]] bool makeOffsets(std::string& reason) override;
    [[nodiscard]] bool writeOffsets(const std::vector<float>& entries) override;
    [[nodiscard]] bool reservoirView(uint32_t& heapIndex) override;
    [[nodiscard]] bool stageLights(const std::vector<float>& lampMap, const std::vector<float>& keptRows) override;

private:
    D3D12Gpu& gpu_;
    ModelFrameLights& lights_;
    Stager stage_;
};

} // namespace qv
