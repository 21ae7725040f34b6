#pragma once
// Model packages the renderer's tests hand over: the renderer only keeps them and tells
// them apart by their owner, so each is a distinct owner with nothing inside.

#include <cstddef>
#include <memory>

namespace qv {

struct ModelPackage;

inline std::shared_ptr<const ModelPackage> distinctPackage()
{
    const auto owner = std::make_shared<std::byte>();
    return {owner, reinterpret_cast<const ModelPackage*>(owner.get())};
}

} // namespace qv
