#pragma once
// The renderer's fixed sets of programs, made on first need through the compile front:
// the motion vectors', the shading rates' and the upscaler's sets, each made once with
// its first failure kept for the renderer's life, and the Ray Reconstruction variants,
// which write the frame's colour and four guide targets and are registered with the draw
// state as the six-output variants of their base programs.

#include "render/d3d12/pipelines/d3d12_program_compile.h"
#include "render/d3d12/pipelines/d3d12_program_set.h"

#include <array>
#include <string>
#include <vector>

namespace qv {

class D3D12Programs;
struct D3D12DrawState;

// Makes the entries in order into their places until the first failure, which it gives
// back (empty when all were made). A compile failure is the compiler's text unchanged.
std::string makeProgramList(const D3D12CompileSetup& setup, bool dxil, D3D12Programs& programs, ProgramLog& log,
                            const ProgramEntry* entries, const D3D12Program** places, size_t count);

// A set made once: a failed attempt is not made again, and its failure text stays.
class D3D12FixedPrograms {
public:
    explicit D3D12FixedPrograms(std::vector<ProgramEntry> entries);
    // True when every program exists; otherwise makes them on the first call only. A
    // compile failure reads "program <entry>: " and the compiler's words.
    [[nodiscard]] bool make(const D3D12CompileSetup& setup, bool dxil, D3D12Programs& programs, ProgramLog& log);
    const D3D12Program* program(size_t index) const { return made_[index]; }
    const std::string& failure() const { return failure_; }

    // The sets: motion vectors, shading rates and the upscaler with its layers.
    static std::vector<ProgramEntry> motionEntries();
    static std::vector<ProgramEntry> shadingRateEntries();
    static std::vector<ProgramEntry> upscaleEntries();

private:
    std::vector<ProgramEntry> entries_;
    std::vector<const D3D12Program*> made_;
    bool tried_ = false;
    std::string failure_;
};

class D3D12RrPrograms {
public:
    static constexpr size_t baseCount = 8;
    static const std::array<ProgramEntry, 9> entries;

    // Makes the first eight once (the first failure empties them all and every later
    // call gives false), the ninth (shader model 6.9, always DXIL) once when `modelSm69`
    // and the base model program exists, then registers each pair whose variant writes
    // six targets. `bases`: the world's patch, building, foliage, far foliage, city and
    // structure pixel programs, the car program and the model pixel program.
    [[nodiscard]] bool make(const D3D12CompileSetup& setup, bool dxil, D3D12Programs& programs, ProgramLog& log,
                            const std::array<const D3D12Program*, baseCount>& bases, bool modelSm69,
                            D3D12DrawState& state);
    const D3D12Program* variant(size_t index) const { return made_[index]; }
    const std::string& failure() const { return failure_; }
    const std::string& ninthFailure() const { return ninthFailure_; }

private:
    std::array<const D3D12Program*, 9> made_{};
    std::array<bool, baseCount> registered_{};
    bool tried_ = false;
    bool ninthTried_ = false;
    std::string failure_;
    std::string ninthFailure_;
};

} // namespace qv
