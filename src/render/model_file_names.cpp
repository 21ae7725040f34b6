#include "render/model_file_names.h"

namespace qv {

namespace {

bool endsInLowered(const std::string& name, const std::string& suffix)
{
    if (name.size() < suffix.size())
        return false;
    const size_t start = name.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = name[start + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

} // namespace

bool isGltfFileName(const std::string& name)
{
    return endsInLowered(name, ".gltf") || endsInLowered(name, ".glb");
}

} // namespace qv
