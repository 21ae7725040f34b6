#include "base/model_file_names.h"

#include "base/ascii_case.h"

namespace qv {

bool isGltfFileName(const std::string& name)
{
    const auto endsIn = [&](std::string_view suffix) {
        return name.size() >= suffix.size() &&
               equalsIgnoringCase(std::string_view(name).substr(name.size() - suffix.size()), suffix);
    };
    return endsIn(".gltf") || endsIn(".glb");
}

} // namespace qv
