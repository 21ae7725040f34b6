#pragma once
// The programs the Direct3D 12 backend needs from its first frame: the shader settings
// read into the run's compile setup, DXIL or DXBC chosen, the warm-up of the pipelines
// listed by earlier runs started, the 37 programs of the console picture, its scene
// depth, mip chains, overlay, sun, atmosphere bake and movies compiled and registered,
// and the console draws' two vertex layouts. The upscaling programs are made on first use.

#include "render/d3d12/pipelines/d3d12_pipeline_list.h"
#include "render/d3d12/pipelines/d3d12_program_compile.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

class BackendSettings;
class D3D12Pipelines;
class D3D12Programs;
struct ShaderLog;

// One program of a fixed set: its group, entry point and profile.
struct ProgramEntry {
    uint8_t group;
    const char* entry;
    const char* target;
};

class D3D12ProgramSet {
public:
    static constexpr size_t startCount = 48;
    static constexpr size_t upscaleCount = 4;
    static const std::array<ProgramEntry, startCount> startPrograms;
    static const std::array<ProgramEntry, upscaleCount> upscalePrograms;

    // Reads the settings (their defaults without a store), makes renderer.shader_defines the
    // run's define lines in the shader log `shared` with the other backend, installs the
    // program-name hook and starts the warm-up (`warmsAllPipelines`: the title asks that the
    // ground's and the water's pipelines be warmed too), then compiles and registers the
    // programs in order;
    // the first that fails ends it, with its sentence. A missing DXC is no failure: the
    // programs are then DXBC and the log says why.
    [[nodiscard]] bool createPrograms(const BackendSettings* settings, ShaderLog& shared, const DxcLoader& dxc,
                                      const std::filesystem::path& cacheFolder, D3D12Programs& programs,
                                      D3D12Pipelines& pipelines, bool warmsAllPipelines, unsigned hardwareThreads,
                                      std::string* error);
    // Makes the four upscaling programs once; one that fails stays null and is not tried
    // again.
    void createUpscalePrograms(D3D12Programs& programs);

    // The program of a group and entry of the start set or the upscaling set; null when it
    // is not made.
    const D3D12Program* program(uint8_t group, const char* entry) const;
    bool dxil() const { return dxil_; }
    const std::string& status() const { return status_; }
    const std::string& definesB() const { return definesB_; }
    uint32_t threeElementLayout() const { return layouts_[0]; }
    uint32_t sixElementLayout() const { return layouts_[1]; }
    const ProgramLog& programLog() const { return log_; }
    ProgramLog& programLog() { return log_; }
    const D3D12CompileSetup& setup() const { return setup_; }

    // A quarter of the hardware threads, at least one and at most four.
    static uint32_t warmThreads(unsigned hardwareThreads);
    // The filter that keeps the ground's and the water's pipelines from being warmed.
    static bool warmsWithoutGround(const PipelineListEntry& entry);

private:
    D3D12CompileSetup setup_;
    bool dxil_ = false;
    std::string status_;
    std::string definesB_;
    std::array<const D3D12Program*, startCount> made_{};
    std::array<const D3D12Program*, upscaleCount> upscale_{};
    bool upscaleTried_ = false;
    std::array<uint32_t, 2> layouts_{};
    ProgramLog log_;
};

} // namespace qv
