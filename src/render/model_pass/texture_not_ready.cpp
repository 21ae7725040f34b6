#include "render/model_pass/texture_not_ready.h"

namespace qv {

std::string textureNotReadyNote(const std::string& asset, const std::string& role, const std::string& picture)
{
    return asset + ": " + role + " " + picture +
           " was not made ready (render/pictures/asset_textures, prepareBlockTextures) and is drawn without";
}

} // namespace qv
