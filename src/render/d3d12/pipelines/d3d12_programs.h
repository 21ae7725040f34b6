#pragma once
// The backend's registered programs and vertex input layouts, beside the device layer:
// ids are 1-based places in their lists and are never reused while the lists live. A
// program's name comes from the naming function the program set installs (the program
// log's name for the bytecode's digest).

#include "render/d3d12/pipelines/d3d12_pipeline_desc.h"
#include "render/d3d12/pipelines/d3d12_program.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class D3D12Programs {
public:
    using NameHook = std::function<std::string(const ProgramDigest&)>;

    // Registers a program: reflects its bindings and gives it the next id. Null, with the
    // reflection's reason, when it is refused; nothing is added then.
    D3D12Program* addProgram(std::vector<uint8_t>&& bytecode, std::string* error);
    // Registers a layout; its id is the number of layouts after adding it.
    uint32_t createInputLayout(D3D12InputLayout&& layout);
    void setNameHook(NameHook hook) { nameHook_ = std::move(hook); }

    // Null for 0 or an id past the list.
    const D3D12Program* program(uint32_t id) const;
    const D3D12InputLayout* inputLayout(uint32_t id) const;
    size_t programCount() const { return programs_.size(); }
    // The largest constant buffer any program declares in each slot b0-b10.
    const uint32_t* largestConstants() const { return largest_; }

private:
    std::vector<std::unique_ptr<D3D12Program>> programs_;
    std::vector<D3D12InputLayout> layouts_;
    uint32_t largest_[D3D12Program::constantSlots] = {};
    NameHook nameHook_;
};

} // namespace qv
