#include "render/d3d12/pipelines/d3d12_programs.h"

#include <algorithm>

namespace qv {

D3D12Program* D3D12Programs::addProgram(std::vector<uint8_t>&& bytecode, std::string* error)
{
    auto program = std::make_unique<D3D12Program>();
    program->bytecode = std::move(bytecode);
    if (!program->reflect(error))
        return nullptr;
    program->id = uint32_t(programs_.size() + 1);
    program->hash = programDigest(program->bytecode);
    if (nameHook_)
        program->name = nameHook_(program->hash);
    for (uint32_t slot = 0; slot < D3D12Program::constantSlots; ++slot)
        largest_[slot] = std::max(largest_[slot], program->constantSizes[slot]);
    programs_.push_back(std::move(program));
    return programs_.back().get();
}

uint32_t D3D12Programs::createInputLayout(D3D12InputLayout&& layout)
{
    layouts_.push_back(std::move(layout));
    return uint32_t(layouts_.size());
}

const D3D12Program* D3D12Programs::program(uint32_t id) const
{
    return id == 0 || id > programs_.size() ? nullptr : programs_[id - 1].get();
}

const D3D12InputLayout* D3D12Programs::inputLayout(uint32_t id) const
{
    return id == 0 || id > layouts_.size() ? nullptr : &layouts_[id - 1];
}

} // namespace qv
