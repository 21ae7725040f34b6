#pragma once
// The advanced water's wave spectrum on the Direct3D 12 device: up to three cascades, each
// its amplitudes uploaded from the wave field the processor builds, a transform scratch and
// three packed fields with their mip chains, all of the field's side. Made again when a keyed wave setting changes;
// once a drawn frame each active cascade is advanced to the frame's time and transformed
// along its rows, then along its columns and packed: two dispatches. A failed build stays off for the ground renderer's
// life.

#include "render/d3d12/device/d3d12_device_door.h"
#include "world/ground/water_waves.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

class D3D12Gpu;
class D3D12MipChain;
class D3D12Pipelines;
class TerrainStage;
struct D3D12DrawState;
struct D3D12Program;
struct RendererOptions;

class D3D12WaveSpectrum {
public:
    struct Cascade {
        D3D12Texture amplitudes; // waveH0_: R32G32B32A32_FLOAT, one level
        D3D12Texture scratch;    // waveScratch_: four planes of side x side complex values
        D3D12Texture slope;      // waveSlope_: R16G16B16A16_FLOAT, down to 1 x 1
        D3D12Texture shape;      // waveShape_
        D3D12Texture fold;       // waveFold_
    };

    // csWaveRow and csWaveCol, as the world programs made them.
    void setPrograms(const std::array<const D3D12Program*, 2>& programs) { programs_ = programs; }

    // True when the spectrum is current for the settings: made now, or before for the
    // same key. False at once unless the advanced water draws the spectrum's waves, no
    // earlier build failed and the programs exist.
    [[nodiscard]] bool makeWaveSpectrum(D3D12Gpu& gpu, const RendererOptions& options, const TerrainStage& stage);
    // Advances every active cascade to the time, transforms and packs it, and draws its
    // three fields' chains again; nothing before the spectrum is made.
    void drawWaterWaves(D3D12Gpu& gpu, D3D12DrawState& drawState, D3D12Pipelines& pipelines, D3D12MipChain& chains,
                        float time, const RendererOptions& options);

    // Set each frame by the ground's frame step.
    void setActive(uint32_t cascade, bool active)
    {
        if (cascade < kWaveCascades)
            active_[cascade] = active;
    }

    // Which cascades the frame step last set advancing.
    const std::array<bool, kWaveCascades>& active() const { return active_; }
    bool made() const { return made_; }
    uint64_t key() const { return key_; }
    const std::string& reason() const { return reason_; }
    double buildSeconds() const { return buildSeconds_; }
    uint32_t cascadeCount() const { return constants_.cascadeCount; }
    const WaveField& field() const { return field_; }
    const WaveConstants& constants() const { return constants_; }
    const Cascade& cascade(uint32_t i) const { return cascades_[i]; }
    const std::array<std::array<float, 12>, kWaveCascades>& lastBlocks() const { return lastBlocks_; }
    uint32_t sampler() const { return sampler_; }
    uint64_t builds() const { return builds_; }
    uint64_t cascadesTransformed() const { return transformed_; }
    uint64_t frames() const { return frames_; }
    // The builds the device refused and the transforms' dispatches and chains it refused.
    uint64_t failures() const { return refused_; }

private:
    std::array<const D3D12Program*, 2> programs_{};
    bool made_ = false;
    uint64_t key_ = 0;
    std::string reason_;
    double buildSeconds_ = 0;
    WaveField field_;
    WaveConstants constants_;
    std::array<bool, kWaveCascades> active_{};
    std::array<Cascade, kWaveCascades> cascades_;
    std::array<std::array<float, 12>, kWaveCascades> lastBlocks_{};
    uint32_t sampler_ = 0;
    uint64_t builds_ = 0;
    uint64_t transformed_ = 0;
    uint64_t frames_ = 0;
    uint64_t refused_ = 0;
};

} // namespace qv
