#include "render/d3d12/pipelines/d3d12_fixed_programs.h"

#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_programs.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint8_t kTerrain = 6;
constexpr uint8_t kModel = 8;
constexpr uint8_t kMotion = 10;
constexpr uint8_t kUpscale = 11;
constexpr uint8_t kVrs = 12;

std::string makeOne(const D3D12CompileSetup& setup, const ProgramEntry& e, bool dxil, D3D12Programs& programs,
                    ProgramLog& log, const D3D12Program*& out)
{
    return makeSetProgram(setup, e.group, e.entry, e.target, dxil, programs, log, out);
}

} // namespace

std::string makeProgramList(const D3D12CompileSetup& setup, bool dxil, D3D12Programs& programs, ProgramLog& log,
                            const ProgramEntry* entries, const D3D12Program** places, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const ProgramEntry& e = entries[i];
        std::vector<uint8_t> bytecode;
        std::string error;
        if (!compileD3D12Program(setup, e.group, e.entry, e.target, dxil, bytecode, log, &error))
            return error;
        places[i] = programs.addProgram(std::move(bytecode), &error);
        if (!places[i])
            return std::string("program ") + e.entry + ": " + error;
    }
    return {};
}

D3D12FixedPrograms::D3D12FixedPrograms(std::vector<ProgramEntry> entries)
    : entries_(std::move(entries)), made_(entries_.size(), nullptr)
{}

bool D3D12FixedPrograms::make(const D3D12CompileSetup& setup, bool dxil, D3D12Programs& programs, ProgramLog& log)
{
    if (std::all_of(made_.begin(), made_.end(), [](const D3D12Program* p) { return p != nullptr; }))
        return true;
    if (tried_)
        return false;
    tried_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        failure_ = makeOne(setup, entries_[i], dxil, programs, log, made_[i]);
        if (!failure_.empty())
            return false;
    }
    return true;
}

std::vector<ProgramEntry> D3D12FixedPrograms::motionEntries()
{
    return {{kMotion, "vsMotion", "vs_5_0"}, {kMotion, "psMotion", "ps_5_0"}, {kMotion, "psMotionShow", "ps_5_0"}};
}

std::vector<ProgramEntry> D3D12FixedPrograms::shadingRateEntries()
{
    return {{kVrs, "csVrsStep", "cs_5_0"}, {kVrs, "csVrsRate", "cs_5_0"}};
}

std::vector<ProgramEntry> D3D12FixedPrograms::upscaleEntries()
{
    return {{kUpscale, "vsUpscale", "vs_5_0"},  {kUpscale, "psWorldBit", "ps_5_0"}, {kUpscale, "psUpscale", "ps_5_0"},
            {kUpscale, "psLayerMs", "ps_5_0"},  {kUpscale, "psLayerOne", "ps_5_0"}, {kUpscale, "psRaiseMs", "ps_5_0"},
            {kUpscale, "psRaiseOne", "ps_5_0"}, {kUpscale, "psColourMs", "ps_5_0"}, {kUpscale, "psPlace", "ps_5_0"},
            {kUpscale, "psProbe", "ps_5_0"}};
}

const std::array<ProgramEntry, 9> D3D12RrPrograms::entries = {{
    {kTerrain, "psPatchRr", "ps_5_0"},
    {kTerrain, "psBuildingRr", "ps_5_0"},
    {kTerrain, "psFoliageRr", "ps_5_0"},
    {kTerrain, "psFoliageFarRr", "ps_5_0"},
    {kTerrain, "psCityRr", "ps_5_0"},
    {kTerrain, "psStructRr", "ps_5_0"},
    {kTerrain, "psCarRr", "ps_5_0"},
    {kModel, "psModelRr", "ps_5_0"},
    {kModel, "psModelRr", "ps_6_9"},
}};

bool D3D12RrPrograms::make(const D3D12CompileSetup& setup, bool dxil, D3D12Programs& programs, ProgramLog& log,
                           const std::array<const D3D12Program*, baseCount>& bases, bool modelSm69,
                           D3D12DrawState& state)
{
    if (!failure_.empty())
        return false;
    if (!tried_) {
        tried_ = true;
        for (size_t i = 0; i < baseCount; ++i) {
            failure_ = makeOne(setup, entries[i], dxil, programs, log, made_[i]);
            if (!failure_.empty()) {
                made_.fill(nullptr);
                return false;
            }
        }
    }
    if (modelSm69 && bases[7] && !ninthTried_) {
        ninthTried_ = true;
        ninthFailure_ = makeOne(setup, entries[8], true, programs, log, made_[8]);
    }
    for (size_t i = 0; i < baseCount; ++i) {
        const D3D12Program* variant = i == 7 && modelSm69 ? made_[8] : made_[i];
        if (registered_[i] || !bases[i] || !variant)
            continue;
        registered_[i] = true;
        if (variant->targetOutputs == 6)
            state.variants[bases[i]->id] = variant;
    }
    return true;
}

} // namespace qv
