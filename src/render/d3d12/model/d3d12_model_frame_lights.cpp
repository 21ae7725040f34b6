// The frame's lights handed to ReSTIR DI once a world's run: the ring numbers them against
// the last frame's, and the pass gives it its buffers and binds what it staged.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/model/d3d12_pass_light_device.h"

#include <algorithm>

namespace qv {

namespace {

constexpr size_t kLampMapSlot = 70;
constexpr size_t kKeptRowsSlot = 69;
constexpr size_t kOffsetsSlot = 71;

} // namespace

void D3D12ModelPass::fillFrameLightRing(const D3D12ModelFrame& frame)
{
    std::vector<FrameLightEntry> entries;
    for (const GridLamp& lamp : frame.lamps) {
        const bool measured = lamp.profile >= 0 && size_t(lamp.profile) < frame.lampTables.size();
        entries.push_back({lamp.position, lamp.reach, measured ? lamp.profile : -1});
    }
    // The grid's rows of the frame's own lamps, seven a lamp.
    const LampGrid& grid = state_.grid;
    std::vector<float> rows;
    const size_t lampRows = std::min<size_t>(size_t(grid.stats.lamps) * kLightRows, grid.rows.size());
    for (size_t r = 0; r < lampRows; ++r)
        rows.insert(rows.end(), grid.rows[r].begin(), grid.rows[r].end());

    FrameLightFrame f;
    f.lights = entries;
    f.lightRows = rows;
    f.gridExists = state_.gridInUse;
    f.raysOn = state_.frameBlock.mfRt[0] > 0;
    f.pathTracer = frame.rays.pathTracing;
    f.pathPermute = frame.pathPermute;
    f.lightEachPixel = frame.rays.gi && programs_.ray("psGiRt");
    f.lampProgram = programs_.ray("psLampRt") != nullptr;
    f.asked = frame.lampShadows;
    f.biasCorrection = frame.rtxdiBias;
    f.width = uint32_t(frame.viewport[2]);
    f.height = uint32_t(frame.viewport[3]);
    f.historyUsable = rays_.history.valid();
    PassLightDevice device(*gpu_, lights_, [this](D3D12Texture& view, const std::vector<float>& items) {
        return stageArray(view, items.data(), uint32_t(items.size() / 4));
    });
    lights_.ring.fill(f, lights_.library, device, state_.frameBlock);
    state_.lamps = lampShadowsText(lights_.ring.facts(frame.lampShadows, frame.rtxdiBias));
    const bool staged = lights_.ring.lightsStaged();
    setTexture(kLampMapSlot, staged ? &lights_.lampMap : nullptr);
    setTexture(kKeptRowsSlot, staged ? &lights_.keptRows : nullptr);
    setTexture(kOffsetsSlot, staged ? &lights_.offsets : nullptr);
}

} // namespace qv
