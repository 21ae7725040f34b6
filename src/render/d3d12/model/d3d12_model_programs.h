#pragma once
// The model pass's four sets of programs, each made on the first frame that needs it and
// never remade: the 41 model programs, three micromap variants of them at shader model
// 6.9, the nine ray-query programs and the path tracer's 19. A set that fails keeps its
// reason in words for the rest of the run; only the model programs' failure is printed.

#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

struct D3D12Program;
class D3D12Programs;

// The shader groups the model pass compiles from.
constexpr uint8_t kModelProgramGroup = 8;
constexpr uint8_t kRayProgramGroup = 13;

struct ModelProgramRow {
    uint8_t group;
    const char* entry;
    const char* profile;
    const char* micromapProfile; // the profile taken with the micromap variants, or null
};

// What decides whether the micromap variants are made.
struct MicromapAsk {
    uint32_t raytracingTier = 0; // the device's, as Direct3D numbers it (12: tier 1.2)
    uint32_t shaderModel = 0;    // the device's highest, 0x69 for 6.9
    std::string dxcVersion;      // "dxcompiler 1.9", empty without DXC
    bool micromapsOff = false;   // debug.rt_micromaps = off
    bool worldHasForest = false;
    bool nearForestTraced = false; // renderer.rt_shadows, rt_ao or rt_reflections
};

class D3D12ModelPrograms {
public:
    static constexpr size_t modelCount = 46;
    static constexpr size_t rayCount = 9;
    static constexpr size_t pathCount = 19;
    static const std::array<ModelProgramRow, modelCount> modelRows;
    static const std::array<ModelProgramRow, 3> micromapRows;
    static const std::array<ModelProgramRow, rayCount> rayRows;
    static const std::array<ModelProgramRow, pathCount> pathRows;

    // Compiles and registers one row at the profile given: empty on success, else the
    // compiler's sentence or the program list's reason, with `refusedByList` telling which.
    using Maker = std::function<std::string(const ModelProgramRow& row, const char* profile, bool dxil,
                                            const D3D12Program*& out, bool& refusedByList)>;

    // Once a run: the model programs in order, the first failure ending them (and printed);
    // then the micromap variants when everything asks for them.
    void createModelPrograms(const Maker& make, bool dxil, const MicromapAsk& ask);
    // The model programs, then once the ray-query programs: each of the nine made on its
    // own, so that a program the device's form lacks leaves only its own pass off.
    void createRayQueryPrograms(const Maker& make, bool dxil, const MicromapAsk& ask);
    // The model programs, then once the path programs: in DXIL all nineteen or none; in the
    // form that walks the frame's tree (a device without inline ray queries) each on its own.
    void createPathPrograms(const Maker& make, bool dxil, const MicromapAsk& ask);

    bool attempted() const { return attempted_; }
    const std::string& failure() const { return failure_; }
    const D3D12Program* model(size_t index) const { return model_[index]; }
    // The model program of that entry point (null when not made or unknown).
    const D3D12Program* model(const char* entry) const;
    bool micromapsMade() const { return micromapsMade_; }
    const std::string& micromapReason() const { return micromapReason_; }
    const D3D12Program* ray(size_t index) const { return ray_[index]; }
    const D3D12Program* ray(const char* entry) const;
    const std::string& rayFailure() const { return rayFailure_; }
    const D3D12Program* path(size_t index) const { return path_[index]; }
    const D3D12Program* path(const char* entry) const;
    const std::string& pathFailure() const { return pathFailure_; }
    bool pathAttempted() const { return pathAttempted_; }
    // The path programs are DXIL, which reaches the first pass's light through the heap.
    bool pathDxil() const { return pathDxil_; }
    // The model programs were made as DXIL.
    bool dxil() const { return dxil_; }
    // The program whose draws write the Ray Reconstruction guides: psModel when every
    // model program was made.
    const D3D12Program* guideSource() const;
    // psPathCompositeRr when it and psPathComposite were made and it writes six targets.
    const D3D12Program* pathCompositeTwin() const;

private:
    std::string micromapRefusal(bool dxil, const MicromapAsk& ask) const;

    bool attempted_ = false;
    bool dxil_ = false;
    std::string failure_;
    std::array<const D3D12Program*, modelCount> model_{};
    bool micromapsMade_ = false;
    std::string micromapReason_;
    bool rayAttempted_ = false;
    std::string rayFailure_;
    std::array<const D3D12Program*, rayCount> ray_{};
    bool pathAttempted_ = false;
    std::string pathFailure_;
    bool pathDxil_ = false;
    std::array<const D3D12Program*, pathCount> path_{};
};

// The model programs' compile setup: the backend's with QV_MODEL_RAYS, so that the models'
// shading reads what the frame's rays lit (Direct3D 11's programs of the same text trace
// none and bind none of it), and on a device with inline ray queries (tier 1.1 or above)
// QV_RT_HARDWARE, so that their DXIL asks the hardware for each ray where every other
// device walks the host's tree.
D3D12CompileSetup modelCompileSetup(const D3D12CompileSetup& setup, uint32_t raytracingTier);

// The maker that compiles through the backend's compile front, with the model programs'
// setup for the device's tier, and registers with the program list.
D3D12ModelPrograms::Maker modelProgramMaker(const D3D12CompileSetup& setup, uint32_t raytracingTier,
                                            D3D12Programs& programs, ProgramLog& log);

// Whether a DXC version text ("dxcompiler 1.9") reads as 1.9 or later.
bool dxcHasShaderModel69(const std::string& versionText);

} // namespace qv
